// IKvEngine, the document engine component: the format filters it knows, their settings, and the formats
// it can save and export to.
#pragma once

#include "oleauto/types.h"

inline constexpr char kKvEngineProgId[] = "KvDocCom.KvEngine";
// The registry key, under HKEY_CURRENT_USER, in which the engine keeps its filter settings.
inline constexpr char kKvFilterSettingsKey[] = "Software\\Kelvanto\\ZurerU\\KvFilters";

// The document engine: the registry of format filters with their settings, and the save and export
// formats it can write. The control makes one by ProgID and tells it to shut down when its window goes.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvEngine : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{0A562321-486E-4407-92CB-C86C8116E421}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidSetFilterKey = 1,
    kDispidShutdown = 2,
    kDispidGetFilterCount = 3,
    kDispidGetSaveFormatCount = 4,
    kDispidGetExportFormatCount = 5,
    kDispidGetFilterInfo = 6,
    kDispidSetFilterExtension = 7,
    kDispidSetFilterPriority = 8,
    kDispidGetExportFormat = 11,
    kDispidShowFilterSetup = 12,
    kDispidSetFilterEnable = 13,
    kDispidGetFilterEnable = 16,
    kDispidGetFilterExtension = 17,
    kDispidSetLoadSettings = 21,
    kDispidGetSaveFormat = 22,
  };

  virtual HRESULT SetFilterKey(LONG root, BSTR key) = 0;  // 7
  virtual HRESULT Shutdown() = 0;  // 8
  virtual HRESULT GetFilterCount(LONG* count) = 0;  // 9
  virtual HRESULT GetSaveFormatCount(LONG* count) = 0;  // 10
  virtual HRESULT GetExportFormatCount(LONG* count) = 0;  // 11
  virtual HRESULT GetFilterInfo(LONG index, BSTR* name, BSTR* prog_id, BSTR* format, BSTR* extensions,
      BSTR* version, LONG* setup) = 0;  // 12
  virtual HRESULT SetFilterExtension(BSTR filter, BSTR patterns) = 0;  // 13
  virtual HRESULT SetFilterPriority(BSTR filter, LONG priority) = 0;  // 14
  virtual HRESULT Reserved15() { return E_NOTIMPL; }  // 15
  virtual HRESULT Reserved16() { return E_NOTIMPL; }  // 16
  virtual HRESULT GetExportFormat(LONG index, BSTR* identifier, BSTR* pattern, BSTR* name, BSTR* extension,
      BSTR* description, LONG* has_options) = 0;  // 17
  virtual HRESULT ShowFilterSetup(LONG parent_window, LONG x, LONG y, BSTR caption, BSTR filter) = 0;  // 18
  virtual HRESULT SetFilterEnable(BSTR filter, VARIANT_BOOL enable) = 0;  // 19
  virtual HRESULT Reserved20() { return E_NOTIMPL; }  // 20
  virtual HRESULT Reserved21() { return E_NOTIMPL; }  // 21
  virtual HRESULT GetFilterEnable(BSTR filter, LONG* enabled) = 0;  // 22
  virtual HRESULT GetFilterExtension(BSTR filter, BSTR* patterns) = 0;  // 23
  virtual HRESULT Reserved24() { return E_NOTIMPL; }  // 24
  virtual HRESULT Reserved25() { return E_NOTIMPL; }  // 25
  virtual HRESULT Reserved26() { return E_NOTIMPL; }  // 26
  virtual HRESULT SetLoadSettings(IDispatch* load_settings) = 0;  // 27
  virtual HRESULT GetSaveFormat(LONG index, BSTR* identifier, BSTR* pattern, BSTR* name, BSTR* extension,
      BSTR* description, LONG* value, LONG* flag_a, LONG* flag_b) = 0;  // 28

 protected:
  ~IKvEngine() = default;
};

inline constexpr IID IID_IKvEngine = IKvEngine::kIid;
