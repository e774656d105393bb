// VariantChangeType and the VarXxxFromYyy conversions. Every conversion reads its source into one
// Scalar and writes the target from it, so that each rule (rounding, ranges, text forms) lives in
// one place.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "oleauto/autodate.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"
#include "oleauto/variant_text.h"

namespace {

using lumen::variant_text::DecimalToDouble;
using lumen::variant_text::FormatCurrency;
using lumen::variant_text::FormatDate;
using lumen::variant_text::FormatInteger;
using lumen::variant_text::FormatReal;
using lumen::variant_text::Int;
using lumen::variant_text::IsSpace;
using lumen::variant_text::ParseDate;
using lumen::variant_text::ParseNumber;
using lumen::variant_text::RoundDecimal;

// ---- The source value ---------------------------------------------------------------------------

enum class Kind { kEmpty, kInteger, kReal, kCurrency, kBoolean, kText, kOther };

// Only the field that matches kind is meaningful. text is a view into the source's BSTR, so a
// Scalar must not outlive the VARIANT it was read from.
struct Scalar {
  Kind kind = Kind::kOther;
  // Int must cover the ranges of both VT_I8 and VT_UI8, and their products with 10,000 in
  // ToCurrency, so that range checks can follow the arithmetic.
  Int integer = 0;
  double real = 0.0;
  int64_t currency = 0;
  int16_t boolean = 0;
  std::u16string_view text;
};

// Types without a case, such as VT_NULL, VT_ERROR, objects and arrays, stay kOther, which the
// converters answer with DISP_E_TYPEMISMATCH.
Scalar Read(const VARIANT& v) {
  Scalar s;
  auto integer = [&](Int value) {
    s.kind = Kind::kInteger;
    s.integer = value;
  };
  switch (v.vt) {
    case VT_EMPTY: s.kind = Kind::kEmpty; break;
    // Whether CHAR is signed depends on the platform; the cast makes byte 0xFF read as -1
    // everywhere.
    case VT_I1: integer(static_cast<int8_t>(v.cVal)); break;
    case VT_UI1: integer(v.bVal); break;
    case VT_I2: integer(v.iVal); break;
    case VT_UI2: integer(v.uiVal); break;
    case VT_I4: integer(v.lVal); break;
    case VT_UI4: integer(v.ulVal); break;
    case VT_INT: integer(v.intVal); break;
    case VT_UINT: integer(v.uintVal); break;
    case VT_I8: integer(v.llVal); break;
    case VT_UI8: integer(v.ullVal); break;
    case VT_R4:
      s.kind = Kind::kReal;
      s.real = v.fltVal;
      break;
    case VT_R8:
    // A DATE is a double counting days, so it converts as a plain number: 2.75 becomes the integer
    // 3.
    case VT_DATE:
      s.kind = Kind::kReal;
      s.real = v.dblVal;
      break;
    case VT_CY:
      s.kind = Kind::kCurrency;
      s.currency = v.cyVal.int64;
      break;
    case VT_BOOL:
      s.kind = Kind::kBoolean;
      // Kept as stored, not reduced to -1 or 0, so a VT_BOOL holding 1 converts to the integer 1.
      s.boolean = v.boolVal;
      break;
    case VT_BSTR:
      s.kind = Kind::kText;
      s.text = lumen::BstrView(v.bstrVal);
      break;
    default:
      break;
  }
  return s;
}

// A currency value rounded to a whole number, half to even.
Int RoundCurrency(int64_t scaled) {
  Int quotient = scaled / 10000;
  const int64_t remainder = scaled % 10000;
  const int64_t magnitude = remainder < 0 ? -remainder : remainder;
  // Division truncates toward zero and the remainder keeps the sign, so the step goes away from
  // zero. 25000 (2.5) has the even quotient 2 and stays 2; 35000 (3.5) has 3 and becomes 4; -35000
  // becomes -4.
  if (magnitude > 5000 || (magnitude == 5000 && (quotient & 1))) quotient += remainder < 0 ? -1 : 1;
  return quotient;
}

// Booleans are cast, so VARIANT_TRUE becomes the all-ones value of an unsigned target.
HRESULT ToInteger(const Scalar& s, Int lo, Int hi, Int* out) {
  Int value = 0;
  switch (s.kind) {
    case Kind::kEmpty:
      break;
    case Kind::kInteger:
      value = s.integer;
      break;
    case Kind::kReal: {
      // A NaN would pass the magnitude test below, since every comparison with it is false, and
      // then reach an undefined cast.
      if (std::isnan(s.real)) return DISP_E_OVERFLOW;
      const double rounded = std::nearbyint(s.real);  // the default rounding mode: half to even
      // Stops infinities and values too large to cast to Int. Smaller values that still do not fit
      // the target are caught by the lo and hi check at the end.
      if (std::fabs(rounded) > 1e38) return DISP_E_OVERFLOW;
      value = static_cast<Int>(rounded);
      break;
    }
    case Kind::kCurrency:
      value = RoundCurrency(s.currency);
      break;
    case Kind::kBoolean:
      value = s.boolean;
      // lo == 0 marks an unsigned target. For VT_UI1 hi is 255, so -1 becomes -1 + 256 = 255; a
      // signed target keeps -1.
      if (value < 0 && lo == 0) value += hi + 1;
      break;
    case Kind::kText: {
      const auto number = ParseNumber(s.text);
      if (!number) return DISP_E_TYPEMISMATCH;
      // The second argument is the number of decimal places kept: 0 here, and 4 in ToCurrency,
      // where the result is thereby already scaled by 10,000.
      if (!RoundDecimal(*number, 0, &value)) return DISP_E_OVERFLOW;
      break;
    }
    case Kind::kOther:
      return DISP_E_TYPEMISMATCH;
  }
  // The range applies to the rounded value: for VT_UI1, 255.4 becomes 255 and fits, while 255.5
  // becomes 256 and overflows.
  if (value < lo || value > hi) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

HRESULT ToDouble(const Scalar& s, double* out) {
  switch (s.kind) {
    case Kind::kEmpty: *out = 0.0; return S_OK;
    // Integers beyond 2^53 may lose their lowest digits here, without an error.
    case Kind::kInteger: *out = static_cast<double>(s.integer); return S_OK;
    case Kind::kReal: *out = s.real; return S_OK;
    case Kind::kCurrency: *out = static_cast<double>(s.currency) / 10000.0; return S_OK;
    case Kind::kBoolean: *out = s.boolean; return S_OK;
    case Kind::kText: {
      const auto number = ParseNumber(s.text);
      if (!number) return DISP_E_TYPEMISMATCH;
      return DecimalToDouble(*number, out);
    }
    case Kind::kOther: break;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ToCurrency(const Scalar& s, int64_t* out) {
  Int value = 0;
  switch (s.kind) {
    case Kind::kEmpty:
      break;
    case Kind::kInteger:
      // The product may exceed 64 bits, which Int absorbs until the final check: 922337203685477
      // still fits as a currency, 922337203685478 does not.
      value = s.integer * 10000;
      break;
    case Kind::kBoolean:
      value = Int{s.boolean} * 10000;
      break;
    case Kind::kCurrency:
      value = s.currency;
      break;
    case Kind::kReal: {
      if (std::isnan(s.real)) return DISP_E_OVERFLOW;
      // Scaling comes before rounding, so the fourth decimal is the last one kept: 1.23456 becomes
      // 12346, that is 1.2346.
      const double rounded = std::nearbyint(s.real * 10000.0);
      // The upper bound is exclusive because 2^63 is a double but INT64_MAX is not. The test runs
      // before the cast, which would be undefined for a value out of range.
      if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return DISP_E_OVERFLOW;
      value = static_cast<Int>(rounded);
      break;
    }
    case Kind::kText: {
      const auto number = ParseNumber(s.text);
      if (!number) return DISP_E_TYPEMISMATCH;
      if (!RoundDecimal(*number, 4, &value)) return DISP_E_OVERFLOW;
      break;
    }
    case Kind::kOther:
      return DISP_E_TYPEMISMATCH;
  }
  if (value < INT64_MIN || value > INT64_MAX) return DISP_E_OVERFLOW;
  *out = static_cast<int64_t>(value);
  return S_OK;
}

// Only text is folded, so word must be passed in lower case.
bool EqualsIgnoringCase(std::u16string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Setting bit 0x20 turns 'T' (0x54) into 't' (0x74). The range test keeps other characters
    // from being altered into a false match.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c | 0x20);
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

HRESULT ToBool(const Scalar& s, bool* out) {
  switch (s.kind) {
    case Kind::kEmpty: *out = false; return S_OK;
    case Kind::kInteger: *out = s.integer != 0; return S_OK;
    // A NaN is unequal to zero and so converts to true.
    case Kind::kReal: *out = s.real != 0.0; return S_OK;
    case Kind::kCurrency: *out = s.currency != 0; return S_OK;
    case Kind::kBoolean: *out = s.boolean != 0; return S_OK;
    case Kind::kText: {
      // The two words are accepted whatever flags the caller passed, in any letter case and with
      // spaces around them. Other text has to parse as a number.
      const std::u16string_view word = Trim(s.text);
      if (EqualsIgnoringCase(word, "true")) {
        *out = true;
        return S_OK;
      }
      if (EqualsIgnoringCase(word, "false")) {
        *out = false;
        return S_OK;
      }
      // Zero is recognised by an empty digit list, so this depends on ParseNumber leaving digits
      // empty for a number that is zero.
      const auto number = ParseNumber(s.text);
      if (!number) return DISP_E_TYPEMISMATCH;
      *out = !number->digits.empty();
      return S_OK;
    }
    case Kind::kOther: break;
  }
  return DISP_E_TYPEMISMATCH;
}

// ---- The conversion -----------------------------------------------------------------------------

HRESULT StoreText(VARIANT* out, const std::string& utf8) {
  BSTR text = lumen::BstrFromUtf8(utf8);
  // vt is set only after the allocation succeeded, so a failure leaves out empty. An empty string
  // must also yield a non-null BSTR, or it would count as lack of memory.
  if (!text) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

// Chooses by src.vt and not by a Scalar's kind, because VT_R4, VT_R8 and VT_DATE all read as kReal
// yet have different text forms.
HRESULT ToText(VARIANT* out, const VARIANT& src, USHORT flags) {
  switch (src.vt) {
    case VT_EMPTY:
      return StoreText(out, "");
    case VT_BOOL:
      // Either flag gives the English words; with neither, VARIANT_TRUE is written as "-1".
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return StoreText(out, src.boolVal ? "True" : "False");
      return StoreText(out, FormatInteger(src.boolVal));
    case VT_R4:
      return StoreText(out, FormatReal(src.fltVal, 7));
    case VT_R8:
      return StoreText(out, FormatReal(src.dblVal, 15));
    case VT_CY:
      return StoreText(out, FormatCurrency(src.cyVal.int64));
    case VT_DATE: {
      std::string text;
      HRESULT hr = FormatDate(src.date, 0, &text);
      return FAILED(hr) ? hr : StoreText(out, text);
    }
    default: {
      const Scalar s = Read(src);
      // Lets only the integer types through; VT_ERROR and VT_UNKNOWN read as kOther and have no
      // text form.
      if (s.kind != Kind::kInteger) return DISP_E_TYPEMISMATCH;
      return StoreText(out, FormatInteger(s.integer));
    }
  }
}

// Sets the limits of the target type, lets ToInteger convert within them, then stores the result.
// The narrowing casts in the second switch lose nothing because the value is already known to lie
// between lo and hi.
HRESULT ToIntegerType(VARIANT* out, const Scalar& s, VARTYPE vt) {
  Int lo, hi;
  switch (vt) {
    case VT_I1: lo = INT8_MIN; hi = INT8_MAX; break;
    case VT_UI1: lo = 0; hi = UINT8_MAX; break;
    case VT_I2: lo = INT16_MIN; hi = INT16_MAX; break;
    case VT_UI2: lo = 0; hi = UINT16_MAX; break;
    case VT_I4:
    case VT_INT: lo = INT32_MIN; hi = INT32_MAX; break;
    case VT_UI4:
    case VT_UINT: lo = 0; hi = UINT32_MAX; break;
    case VT_I8: lo = INT64_MIN; hi = INT64_MAX; break;
    case VT_UI8: lo = 0; hi = UINT64_MAX; break;
    default: return DISP_E_BADVARTYPE;
  }
  Int value;
  HRESULT hr = ToInteger(s, lo, hi, &value);
  if (FAILED(hr)) return hr;
  out->vt = vt;
  switch (vt) {
    case VT_I1: out->cVal = static_cast<CHAR>(static_cast<int8_t>(value)); break;
    case VT_UI1: out->bVal = static_cast<BYTE>(value); break;
    case VT_I2: out->iVal = static_cast<SHORT>(value); break;
    case VT_UI2: out->uiVal = static_cast<USHORT>(value); break;
    case VT_I4: out->lVal = static_cast<LONG>(value); break;
    case VT_INT: out->intVal = static_cast<INT>(value); break;
    case VT_UI4: out->ulVal = static_cast<ULONG>(value); break;
    case VT_UINT: out->uintVal = static_cast<UINT>(value); break;
    case VT_I8: out->llVal = static_cast<LONGLONG>(value); break;
    // Only VT_UI8 arrives here: the first switch has turned away every type that has no case of
    // its own in either one.
    default: out->ullVal = static_cast<ULONGLONG>(value); break;
  }
  return S_OK;
}

// The bytes become the BSTR's contents unchanged, with no character conversion: 4 bytes give a
// string of two characters. Coerce passes only VT_UI1 arrays, so the cell count is also the byte
// count.
HRESULT BytesToText(VARIANT* out, SAFEARRAY* array) {
  if (!array || SafeArrayGetDim(array) != 1) return DISP_E_TYPEMISMATCH;
  const uint64_t count = lumen::SafeArrayCellCount(array);
  // Tested on the 64-bit count, before the cast to UINT could cut it short.
  if (count > lumen::kMaxBstrBytes) return E_OUTOFMEMORY;
  void* data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) return hr;
  BSTR text = SysAllocStringByteLen(static_cast<LPCSTR>(data), static_cast<UINT>(count));
  // Undoes the lock taken by SafeArrayAccessData. It comes before the test of text so that a
  // failed allocation does not leave the array locked and impossible to destroy.
  SafeArrayUnaccessData(array);
  if (!text) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

HRESULT TextToBytes(VARIANT* out, BSTR text) {
  // Counts bytes, not characters, which makes this the inverse of BytesToText: "AB" gives the four
  // bytes 41 00 42 00.
  const UINT count = SysStringByteLen(text);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, count);
  if (!array) return E_OUTOFMEMORY;
  // The array is new and known to nobody else, so it is filled without a lock. The test also keeps
  // a null BSTR, whose length is 0, away from memcpy.
  if (count) std::memcpy(array->pvData, text, count);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
  return S_OK;
}

HRESULT QueryInto(VARIANT* out, IUnknown* source, VARTYPE vt) {
  out->vt = vt;
  out->punkVal = nullptr;
  // A null object converts to a null of the target type; it is not an error.
  if (!source) return S_OK;
  void* object = nullptr;
  // QueryInterface returns a reference that already belongs to the caller, so out takes it over
  // without another AddRef.
  HRESULT hr = source->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
  if (FAILED(hr) || !object) {
    // Takes back the type set above, so a failed conversion leaves out empty as Coerce's callers
    // expect.
    out->vt = VT_EMPTY;
    return DISP_E_TYPEMISMATCH;
  }
  out->punkVal = static_cast<IUnknown*>(object);
  return S_OK;
}

// The value of an object is its default member (DISPID_VALUE), read once: a value that is an object
// again does not convert.
HRESULT ValueOfObject(VARIANT* out, IDispatch* object, LCID lcid, USHORT flags, VARTYPE vt) {
  if ((flags & VARIANT_NOVALUEPROP) || !object) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  lumen::Variant value;
  HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
  // The object's own error code is replaced: to the caller, an object without a readable default
  // member simply does not convert.
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  lumen::Variant result;
  // Goes back through the public function because the member may return a VT_BYREF value, which
  // Coerce does not accept. The added flag makes a second object fail the test at the top, which
  // ends the recursion.
  hr = VariantChangeTypeEx(&result, &value, lcid, static_cast<USHORT>(flags | VARIANT_NOVALUEPROP), vt);
  if (FAILED(hr)) return hr;
  return result.Detach(out);
}

// Converts a source that is not VT_BYREF into `out`, which is VT_EMPTY on entry.
HRESULT Coerce(VARIANT* out, const VARIANT& src, LCID lcid, USHORT flags, VARTYPE vt) {
  // Must come first: it lets VT_NULL, VT_ERROR and arrays convert to their own type, which the
  // tests below would refuse.
  if (src.vt == vt) return VariantCopy(out, &src);
  // Any source converts to VT_EMPTY by dropping its value, VT_NULL included, because this precedes
  // the VT_NULL test.
  if (vt == VT_EMPTY) return S_OK;
  if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (vt == VT_NULL) {
    if (src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out->vt = VT_NULL;
    return S_OK;
  }
  // Arrays are not converted between element types; the only crossings are between a BSTR and a
  // byte array.
  if (vt & VT_ARRAY) {
    if (vt == (VT_ARRAY | VT_UI1) && src.vt == VT_BSTR) return TextToBytes(out, src.bstrVal);
    return DISP_E_TYPEMISMATCH;
  }
  if (src.vt & VT_ARRAY) {
    if (vt == VT_BSTR && src.vt == (VT_ARRAY | VT_UI1)) return BytesToText(out, src.parray);
    return DISP_E_TYPEMISMATCH;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (src.vt != VT_DISPATCH && src.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    return QueryInto(out, src.punkVal, vt);
  }
  // Only VT_DISPATCH has a default member to ask for. A VT_UNKNOWN source falls through, reads as
  // kOther and ends as a type mismatch.
  if (src.vt == VT_DISPATCH) return ValueOfObject(out, src.pdispVal, lcid, flags, vt);

  const Scalar s = Read(src);
  switch (vt) {
    case VT_BSTR:
      return ToText(out, src, flags);
    case VT_BOOL: {
      bool value;
      HRESULT hr = ToBool(s, &value);
      if (FAILED(hr)) return hr;
      out->vt = VT_BOOL;
      out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    case VT_R4:
    case VT_R8: {
      double value;
      HRESULT hr = ToDouble(s, &value);
      if (FAILED(hr)) return hr;
      if (vt == VT_R4) {
        // The negated comparison catches infinities as well as values such as 1e39. A NaN is let
        // through on purpose, and VT_R8 takes infinities too.
        if (!std::isnan(value) && !(std::fabs(value) <= FLT_MAX)) return DISP_E_OVERFLOW;
        out->fltVal = static_cast<float>(value);
      } else {
        out->dblVal = value;
      }
      out->vt = vt;
      return S_OK;
    }
    case VT_DATE: {
      double value;
      // Text must parse as a date; other sources are taken as a number of days.
      HRESULT hr = s.kind == Kind::kText ? ParseDate(s.text, &value) : ToDouble(s, &value);
      if (FAILED(hr)) return hr;
      // Before day zero the fraction still counts the time of day forward, away from zero: -1.75
      // is day -1 at 18:00. The first day therefore reaches down to just above kMinDate - 1, and
      // the last up to just below the next whole day. A NaN fails both comparisons and overflows.
      if (!(value > lumen::kMinDate - 1.0 && value < std::floor(lumen::kMaxDate) + 1.0)) return DISP_E_OVERFLOW;
      out->vt = VT_DATE;
      out->date = value;
      return S_OK;
    }
    case VT_CY: {
      int64_t value;
      HRESULT hr = ToCurrency(s, &value);
      if (FAILED(hr)) return hr;
      out->vt = VT_CY;
      out->cyVal.int64 = value;
      return S_OK;
    }
    // A VT_ERROR source was already copied by the first test, so no other type can become an error
    // code.
    case VT_ERROR:
      return DISP_E_TYPEMISMATCH;
    default:
      return ToIntegerType(out, s, vt);
  }
}

}  // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  if (!lumen::IsValidVariantType(pvarSrc->vt)) return DISP_E_BADVARTYPE;
  // A VT_BYREF target is refused, as the result would need storage to point to.
  if (!lumen::IsValidVariantType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  lumen::Variant plain;
  const VARIANT* from = pvarSrc;
  if (pvarSrc->vt & VT_BYREF) {
    // Works on a dereferenced copy, so Coerce never sees VT_BYREF; plain frees the copy on return.
    HRESULT hr = VariantCopyInd(&plain, pvarSrc);
    if (FAILED(hr)) return hr;
    from = &plain;
  }
  // The conversion builds its result apart from both arguments. This is why source and destination
  // may be the same variant, and why a failure leaves the destination alone until Detach clears
  // it.
  lumen::Variant result;
  HRESULT hr = Coerce(&result, *from, lcid, wFlags, vt);
  if (FAILED(hr)) return hr;
  return result.Detach(pvargDest);
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}

namespace {

// Only VAR_LOCALBOOL has a counterpart among the VariantChangeType flags; other bits are dropped.
// VarBstrFromDate therefore hands its flags straight to FormatDate.
USHORT ChangeFlagsOf(ULONG var_flags) {
  USHORT flags = 0;
  if (var_flags & VAR_LOCALBOOL) flags |= VARIANT_LOCALBOOL;
  return flags;
}

// One conversion into a plain value of the target type.
template <class Out>
HRESULT ConvertTo(const VARIANT& source, LCID lcid, USHORT flags, VARTYPE vt, Out* out) {
  if (!out) return E_INVALIDARG;
  lumen::Variant result;
  HRESULT hr = VariantChangeTypeEx(&result, &source, lcid, flags, vt);
  if (FAILED(hr)) return hr;
  static_assert(sizeof(Out) <= sizeof(result.llVal));
  // Union members share one address, so the first sizeof(Out) bytes are the value, provided Out is
  // the member type of vt. Not for VT_BSTR: result frees its string on return, which is why
  // ConvertToText exists.
  std::memcpy(out, &result.llVal, sizeof(Out));
  return S_OK;
}

HRESULT ConvertToText(const VARIANT& source, LCID lcid, USHORT flags, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  lumen::Variant result;
  HRESULT hr = VariantChangeTypeEx(&result, &source, lcid, flags, VT_BSTR);
  if (FAILED(hr)) return hr;
  *out = result.bstrVal;
  // Disowns the string now held by the caller; otherwise the destructor of result would free it.
  VariantInit(&result);
  return S_OK;
}

template <class Out>
HRESULT ConvertText(LPCOLESTR text, LCID lcid, ULONG flags, VARTYPE vt, Out* out) {
  if (!text) return E_INVALIDARG;
  lumen::Variant source(text);
  // text is not null here, so a null BSTR can only mean that the allocation failed.
  if (!source.bstrVal) return E_OUTOFMEMORY;
  return ConvertTo(source, lcid, ChangeFlagsOf(flags), vt, out);
}

}  // namespace

HRESULT VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  // int32_t selects the VT_I4 constructor among the overloads, and the braces reject a LONG that
  // would be narrowed.
  return ConvertToText(lumen::Variant(int32_t{lIn}), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  return ConvertToText(lumen::Variant(fltIn), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  return ConvertToText(lumen::Variant(dblIn), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromCy(CY cyIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  // The scaled integer is passed as it is, so no digits are lost through a double.
  return ConvertToText(lumen::Variant::Currency(cyIn.int64), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  if (!pbstrOut) return E_INVALIDARG;
  *pbstrOut = nullptr;
  std::string text;
  // Skips VariantChangeTypeEx, whose flags cannot ask for the date or time half alone.
  HRESULT hr = FormatDate(dateIn, dwFlags, &text);
  if (FAILED(hr)) return hr;
  *pbstrOut = lumen::BstrFromUtf8(text);
  return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarBstrFromBool(VARIANT_BOOL boolIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  // Filled by hand because VARIANT_BOOL is a 16-bit integer: Variant(boolIn) would pick the
  // int16_t constructor and give VT_I2, hence "-1" instead of "True".
  lumen::Variant source;
  source.vt = VT_BOOL;
  source.boolVal = boolIn;
  return ConvertToText(source, lcid, static_cast<USHORT>(ChangeFlagsOf(dwFlags) | VARIANT_ALPHABOOL), pbstrOut);
}

HRESULT VarI2FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, SHORT* psOut) {
  // Text is rounded half to even and then checked against the range: "2.5" gives 2, "40000" gives
  // DISP_E_OVERFLOW.
  return ConvertText(strIn, lcid, dwFlags, VT_I2, psOut);
}

HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut) {
  return ConvertText(strIn, lcid, dwFlags, VT_I4, plOut);
}

HRESULT VarI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONGLONG* pi64Out) {
  return ConvertText(strIn, lcid, dwFlags, VT_I8, pi64Out);
}

HRESULT VarR4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, FLOAT* pfltOut) {
  return ConvertText(strIn, lcid, dwFlags, VT_R4, pfltOut);
}

HRESULT VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE* pdblOut) {
  return ConvertText(strIn, lcid, dwFlags, VT_R8, pdblOut);
}

HRESULT VarCyFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, CY* pcyOut) {
  return ConvertText(strIn, lcid, dwFlags, VT_CY, pcyOut);
}

HRESULT VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut) {
  return ConvertText(strIn, lcid, dwFlags, VT_DATE, pdateOut);
}

HRESULT VarBoolFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARIANT_BOOL* pboolOut) {
  // The result is -1 or 0: "TRUE" and "2" give -1, "0" gives 0, and "yes" is a type mismatch.
  return ConvertText(strIn, lcid, dwFlags, VT_BOOL, pboolOut);
}

HRESULT VarI2FromR8(DOUBLE dblIn, SHORT* psOut) {
  // 2.5 gives 2 and 3.5 gives 4; 32767.5 rounds to 32768 and overflows.
  return ConvertTo(lumen::Variant(dblIn), LOCALE_USER_DEFAULT, 0, VT_I2, psOut);
}

HRESULT VarI4FromR8(DOUBLE dblIn, LONG* plOut) {
  return ConvertTo(lumen::Variant(dblIn), LOCALE_USER_DEFAULT, 0, VT_I4, plOut);
}

HRESULT VarUI1FromR8(DOUBLE dblIn, BYTE* pbOut) {
  return ConvertTo(lumen::Variant(dblIn), LOCALE_USER_DEFAULT, 0, VT_UI1, pbOut);
}

HRESULT VarCyFromR8(DOUBLE dblIn, CY* pcyOut) {
  return ConvertTo(lumen::Variant(dblIn), LOCALE_USER_DEFAULT, 0, VT_CY, pcyOut);
}

HRESULT VarR8FromCy(CY cyIn, DOUBLE* pdblOut) {
  // Divides by 10,000: an int64 of 12345 gives 1.2345.
  return ConvertTo(lumen::Variant::Currency(cyIn.int64), LOCALE_USER_DEFAULT, 0, VT_R8, pdblOut);
}
