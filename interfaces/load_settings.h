// IKvLoadSettings, the settings object the engine hands its filters.
#pragma once

#include "oleauto/types.h"
#include "interfaces/engine_types.h"

inline constexpr char kKvLoadSettingsProgId[] = "KvConfigCom.KvLoadSettings";

// Values the filters read while they load a file, numbered by lumen::kv::enumLongSettings
// and lumen::kv::enumStringSettings; the control passes them through and keeps no copy.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvLoadSettings : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{43ECBE21-4861-49B6-B777-64FACE68D290}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidSetLongValue = 6,
    kDispidSetStringValue = 7,
  };

  virtual HRESULT Reserved7() { return E_NOTIMPL; }  // 7
  virtual HRESULT Reserved8() { return E_NOTIMPL; }  // 8
  virtual HRESULT Reserved9() { return E_NOTIMPL; }  // 9
  virtual HRESULT Reserved10() { return E_NOTIMPL; }  // 10
  virtual HRESULT Reserved11() { return E_NOTIMPL; }  // 11
  virtual HRESULT SetLongValue(LONG setting, LONG value) = 0;  // 12
  virtual HRESULT SetStringValue(LONG setting, BSTR value) = 0;  // 13

 protected:
  ~IKvLoadSettings() = default;
};

inline constexpr IID IID_IKvLoadSettings = IKvLoadSettings::kIid;
