// IPropertyPage, the interface through which a host shows a control's property page inside a frame of
// its own, with its standard IID and slot order.
#pragma once

#include "com/unknown.h"
#include "ui/winuser.h"

struct IPropertyPageSite;

struct PROPPAGEINFO {
  ULONG cb;
  LPOLESTR pszTitle;  // task memory, freed by the caller
  SIZE size;          // pixels
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
};

struct IPropertyPage : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B28D-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
  // Creates the page's window as a child of `parent` at `rect`.
  virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  virtual HRESULT Show(UINT command) = 0;
  virtual HRESULT Move(const RECT* rect) = 0;
  virtual HRESULT IsPageDirty() = 0;
  virtual HRESULT Apply() = 0;
  virtual HRESULT Help(LPCOLESTR help_dir) = 0;
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;

 protected:
  ~IPropertyPage() = default;
};

inline constexpr IID IID_IPropertyPage = IPropertyPage::kIid;
