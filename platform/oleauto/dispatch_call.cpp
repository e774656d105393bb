#include "oleauto/dispatch_call.h"

#include "oleauto/bstr.h"

namespace lumen {

HRESULT InvokeByName(IDispatch* dispatch, const char* name, WORD kind, const std::vector<VARIANT>& args,
                     VARIANT* result, std::string* error) {
  if (!dispatch || !name) return E_POINTER;
  Bstr wide(name);
  LPOLESTR names[] = {wide.get()};
  DISPID dispid = 0;
  HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid);
  if (FAILED(hr)) return hr;
  return InvokeById(dispatch, dispid, kind, args, result, error);
}

HRESULT InvokeById(IDispatch* dispatch, DISPID dispid, WORD kind, const std::vector<VARIANT>& args, VARIANT* result,
                   std::string* error) {
  if (!dispatch) return E_POINTER;
  // IDispatch takes its arguments last first.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  const bool is_put = kind == DISPATCH_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), is_put ? &put : nullptr, static_cast<UINT>(reversed.size()), is_put ? 1u : 0u};
  EXCEPINFO exception{};
  HRESULT hr = dispatch->Invoke(dispid, IID_NULL, 0, kind, &params, result, &exception, nullptr);
  if (error && exception.bstrDescription) *error = Utf8FromBstr(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

}  // namespace lumen
