// IKvText, the engine's text component.
#pragma once

#include "interfaces/engine_document.h"

inline constexpr char kKvTextProgId[] = "KvTextCom.KvText";

// The text of engine documents: whether a page can be searched, a page's text, and a search that
// SearchNext continues.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvText : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{5E8C5AA3-F023-465F-9D21-D96DC9484E84}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidExtractText = 1,
    kDispidSearch = 6,
    kDispidSearchNext = 7,
    kDispidIsSearchable = 13,
  };

  virtual HRESULT ExtractText(IKvEngineDocument* document, LONG page, BSTR* text) = 0;  // 7
  virtual HRESULT Reserved8() { return E_NOTIMPL; }  // 8
  virtual HRESULT Reserved9() { return E_NOTIMPL; }  // 9
  virtual HRESULT Reserved10() { return E_NOTIMPL; }  // 10
  virtual HRESULT Reserved11() { return E_NOTIMPL; }  // 11
  virtual HRESULT Search(IKvEngineDocument* document, LONG start_page, BSTR text, LONG* hit_page, LONG* x1,
      LONG* y1, LONG* x2, LONG* y2) = 0;  // 12
  virtual HRESULT SearchNext(LONG* hit_page, LONG* x1, LONG* y1, LONG* x2, LONG* y2) = 0;  // 13
  virtual HRESULT Reserved14() { return E_NOTIMPL; }  // 14
  virtual HRESULT Reserved15() { return E_NOTIMPL; }  // 15
  virtual HRESULT Reserved16() { return E_NOTIMPL; }  // 16
  virtual HRESULT Reserved17() { return E_NOTIMPL; }  // 17
  virtual HRESULT Reserved18() { return E_NOTIMPL; }  // 18
  virtual HRESULT IsSearchable(IKvEngineDocument* document, LONG* searchable) = 0;  // 19

 protected:
  ~IKvText() = default;
};

inline constexpr IID IID_IKvText = IKvText::kIid;
