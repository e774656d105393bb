// Reading members of the Inventor reader server's objects by DISPID: objects, numbers and texts, and
// items of its collections.
#pragma once

#include <string>

#include "com/unknown.h"
#include "oleauto/dispatch_call.h"
#include "oleauto/variant.h"

namespace lumen::inventor {

// A member that is an object; E_FAIL when the call answers anything else (or nothing).
inline HRESULT GetObject(IDispatch* object, DISPID id, ComPtr<IDispatch>* out, const std::vector<VARIANT>& args = {}) {
  *out = nullptr;
  if (!object) return E_POINTER;
  Variant result;
  HRESULT hr = InvokeById(object, id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &result);
  if (FAILED(hr)) return hr;
  if (result.vt == VT_DISPATCH && result.pdispVal) {
    *out = ComPtr<IDispatch>(result.pdispVal);
    return S_OK;
  }
  if (result.vt == VT_UNKNOWN && result.punkVal)
    return result.punkVal->QueryInterface(IID_IDispatch, out->put_void());
  return E_FAIL;
}

// Item `index` (from 1) of a collection.
inline HRESULT GetItem(IDispatch* collection, LONG index, ComPtr<IDispatch>* out) {
  return GetObject(collection, 0, out, {Variant(static_cast<int32_t>(index))});
}

inline HRESULT GetLong(IDispatch* object, DISPID id, LONG* out) {
  if (!object) return E_POINTER;
  Variant result;
  HRESULT hr = InvokeById(object, id, DISPATCH_PROPERTYGET, {}, &result);
  if (FAILED(hr)) return hr;
  Variant number;
  if (FAILED(VariantChangeType(&number, &result, 0, VT_I4))) return E_FAIL;
  *out = number.lVal;
  return S_OK;
}

inline HRESULT GetText(IDispatch* object, DISPID id, std::string* out) {
  if (!object) return E_POINTER;
  Variant result;
  HRESULT hr = InvokeById(object, id, DISPATCH_PROPERTYGET, {}, &result);
  if (FAILED(hr)) return hr;
  if (result.vt != VT_BSTR) return E_FAIL;
  *out = result.Utf8();
  return S_OK;
}

}  // namespace lumen::inventor
