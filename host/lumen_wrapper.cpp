/*
 * Turns a DISPID and host values into one dispatch call on the control and converts the answer.
 * Reads and method calls pass through Invoke, while Put builds its own argument list; both record
 * the outcome in last_. A caller that cares about a failure must ask LastResult before its next
 * call overwrites it.
 */
#include "host/lumen_wrapper.h"

#include <cmath>
#include <limits>
#include <vector>

#include "oleauto/bstr.h"
#include "oleauto/dispatch_call.h"

namespace lumen::host {

Variant TLumen::Invoke(DISPID id, WORD kind, std::initializer_list<Variant> args) const {
  Variant result;
  if (!control_) {
    last_ = E_POINTER;
    return result;
  }
  // Plain VARIANT copies free nothing, so args remain the owners and must outlive the call.
  std::vector<VARIANT> list(args.begin(), args.end());
  last_ = InvokeById(control_, id, kind, list, kind == DISPATCH_PROPERTYPUT ? nullptr : &result);
  if (FAILED(last_)) return Variant();
  return result;
}

Variant TLumen::Get(DISPID id, std::initializer_list<Variant> index) const {
  return Invoke(id, DISPATCH_PROPERTYGET, index);
}

HRESULT TLumen::Put(DISPID id, const Variant& value, std::initializer_list<Variant> index) const {
  if (!control_) return last_ = E_POINTER;
  std::vector<VARIANT> list(index.begin(), index.end());
  // The new value goes last, after the index: writing 0 for bar 2 sends {2, 0}.
  list.push_back(value);
  return last_ = InvokeById(control_, id, DISPATCH_PROPERTYPUT, list, nullptr);
}

Variant TLumen::Call(DISPID id, std::initializer_list<Variant> args) const {
  return Invoke(id, DISPATCH_METHOD, args);
}

bool ToInt32(const VARIANT& value, int32_t* out) {
  Variant number;
  if (FAILED(VariantChangeType(&number, &value, 0, VT_R8))) return false;
  const double d = number.dblVal;
  // Tested before the cast, which is undefined outside the range: 2147483647.5 is refused, 2.9
  // becomes 2. On failure *out keeps its old value.
  if (!std::isfinite(d) || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
    return false;
  *out = static_cast<int32_t>(d);
  return true;
}

int32_t TLumen::GetInt(DISPID id, std::initializer_list<Variant> index) const {
  int32_t n = -1;
  return ToInt32(Get(id, index), &n) ? n : -1;
}

double TLumen::GetDouble(DISPID id, std::initializer_list<Variant> index) const {
  Variant value = Get(id, index), number;
  if (FAILED(VariantChangeType(&number, &value, 0, VT_R8))) return std::numeric_limits<double>::quiet_NaN();
  return number.dblVal;
}

std::string TLumen::GetString(DISPID id, std::initializer_list<Variant> index) const {
  Variant value = Get(id, index), text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)) || text.vt != VT_BSTR) return std::string();
  return Utf8FromBstr(text.bstrVal);
}

}  // namespace lumen::host
