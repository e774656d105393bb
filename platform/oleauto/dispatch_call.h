// Calling an IDispatch by member name, as script hosts do, or by DISPID, as compiled hosts do: the
// arguments in the order a script writes them (a put's value last), the member's error description
// handed back.
#pragma once

#include <string>
#include <vector>

#include "oleauto/variant.h"

namespace lumen {

// kind: DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT. `result` may be null; the
// description of a raised error goes to *error when given.
HRESULT InvokeByName(IDispatch* dispatch, const char* name, WORD kind, const std::vector<VARIANT>& args,
                     VARIANT* result, std::string* error = nullptr);
HRESULT InvokeById(IDispatch* dispatch, DISPID dispid, WORD kind, const std::vector<VARIANT>& args, VARIANT* result,
                   std::string* error = nullptr);

}  // namespace lumen
