#include "script_values.h"

#include "oleauto/bstr.h"
#include "oleauto/safearray.h"

namespace lumen::script {

lumen::Variant VariantOfValue(const Value& value) {
  switch (value.kind) {
    case Value::Kind::kLong:
      return lumen::Variant(value.number);
    case Value::Kind::kDouble:
      return lumen::Variant(value.real);
    case Value::Kind::kBool:
      return lumen::Variant(value.flag);
    case Value::Kind::kText:
    case Value::Kind::kReference:
      break;
  }
  return lumen::Variant(value.text.c_str());
}

namespace {

std::string Number(int64_t n) {
  Value v;
  v.kind = Value::Kind::kLong;
  v.number = static_cast<int32_t>(n);
  return n == v.number ? FormatValue(v) : std::to_string(n);
}

std::string Real(double d) {
  Value v;
  v.kind = Value::Kind::kDouble;
  v.real = d;
  return FormatValue(v);
}

}  // namespace

std::string FormatVariant(const VARIANT& value) {
  if (value.vt == (VT_VARIANT | VT_BYREF)) return value.pvarVal ? FormatVariant(*value.pvarVal) : "null";
  if ((value.vt & VT_BYREF) && !(value.vt & VT_ARRAY)) {
    if (!value.byref) return "null";
    VARIANT inner;
    VariantInit(&inner);
    if (FAILED(VariantCopyInd(&inner, &value))) return "vt " + std::to_string(value.vt);
    std::string text = FormatVariant(inner);
    VariantClear(&inner);
    return text;
  }
  if (value.vt & VT_ARRAY) {
    SAFEARRAY* array = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
    LONG low = 0, high = -1;
    if (array) {
      SafeArrayGetLBound(array, 1, &low);
      SafeArrayGetUBound(array, 1, &high);
    }
    return "array of " + std::to_string(static_cast<int64_t>(high) - low + 1);
  }
  switch (value.vt) {
    case VT_EMPTY: return "empty";
    case VT_NULL: return "null";
    case VT_I1: return Number(value.cVal);
    case VT_UI1: return Number(value.bVal);
    case VT_I2: return Number(value.iVal);
    case VT_UI2: return Number(value.uiVal);
    case VT_I4: case VT_INT: return Number(value.lVal);
    case VT_UI4: case VT_UINT: return Number(value.ulVal);
    case VT_I8: return std::to_string(value.llVal);
    case VT_R4: return Real(value.fltVal);
    case VT_R8: case VT_DATE: return Real(value.dblVal);
    case VT_BOOL: return value.boolVal ? "true" : "false";
    case VT_ERROR: return "error " + Number(value.scode);
    case VT_DISPATCH: case VT_UNKNOWN: return value.punkVal ? "object" : "nothing";
    case VT_BSTR: {
      Value text;
      text.kind = Value::Kind::kText;
      text.text = Utf8FromBstr(value.bstrVal);
      return FormatValue(text);
    }
    default:
      return "vt " + std::to_string(value.vt);
  }
}

}  // namespace lumen::script
