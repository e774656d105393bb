/*
 * Manages the ownership of VARIANT values: what a clear must free, what a copy must duplicate and
 * how a value moves from one variant to another. The copy functions build the new value in a local
 * variant and hand it to Install, which clears the destination and moves the value in, so a copy
 * that fails leaves the destination as it was. Moves are bitwise and must be followed by
 * VariantInit on the source, or two variants would own one pointer. lumen::Variant wraps the same
 * functions, and its destructor relies on vt matching the stored member.
 */
#include "oleauto/variant.h"

#include <cstring>

#include "oleauto/safearray.h"

namespace lumen {

bool IsValidVariantType(VARTYPE vt) {
  if (vt & VT_RESERVED) return false;
  const VARTYPE base = vt & VT_TYPEMASK;
  bool scalar = false;
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
      // Neither type has a value to point to or to store in an array, so flag bits make it
      // invalid.
      return (vt & ~VT_TYPEMASK) == 0;
    case VT_VARIANT:
      // A VARIANT cannot hold another one inline, only point to one or hold an array of them:
      // 0x400C and 0x200C pass, plain 12 does not.
      return (vt & (VT_BYREF | VT_ARRAY)) != 0;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_ERROR:
    case VT_BOOL:
      scalar = true;
      break;
    // Base types not listed above, VT_DECIMAL among them, are refused with or without flags.
    default:
      break;
  }
  return scalar;
}

size_t VariantValueSize(VARTYPE base) {
  switch (base) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    default:
      return 0;
  }
}

}  // namespace lumen

void VariantInit(VARIANTARG* pvarg) {
  // Zero is VT_EMPTY, and the zeroed union also reads as a null pointer. Nothing is freed, so
  // calling this on a variant that still owns something leaks it.
  if (pvarg) std::memset(static_cast<void*>(pvarg), 0, sizeof(VARIANT));
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  if (!lumen::IsValidVariantType(pvarg->vt)) return DISP_E_BADVARTYPE;
  if (!(pvarg->vt & VT_BYREF)) {
    if (pvarg->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(pvarg->parray);
      // Returning before VariantInit keeps parray in place, so the caller still holds the array
      // and can try again.
      if (FAILED(hr)) return hr;
    } else if (pvarg->vt == VT_BSTR) {
      SysFreeString(pvarg->bstrVal);
    } else if (pvarg->vt == VT_DISPATCH || pvarg->vt == VT_UNKNOWN) {
      // IDispatch derives from IUnknown and both pointers share the union, so punkVal serves for
      // either type.
      if (pvarg->punkVal) pvarg->punkVal->Release();
    }
  }
  VariantInit(pvarg);
  return S_OK;
}

namespace {

// Builds the copy in `out` (VT_EMPTY on entry); out keeps no references when this fails.
HRESULT CopyValue(VARIANT* out, const VARIANT& src) {
  if (src.vt & VT_BYREF) {
    *out = src;
    return S_OK;
  }
  if (src.vt & VT_ARRAY) {
    SAFEARRAY* copy = nullptr;
    HRESULT hr = SafeArrayCopy(src.parray, &copy);
    if (FAILED(hr)) return hr;
    out->vt = src.vt;
    out->parray = copy;
    return S_OK;
  }
  if (src.vt == VT_BSTR) {
    BSTR copy = lumen::Bstr::FromBstr(src.bstrVal).Detach();
    // A null BSTR is a legal value and copies to null; a null copy means lack of memory only when
    // the source had a string.
    if (src.bstrVal && !copy) return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = copy;
    return S_OK;
  }
  *out = src;
  // The bitwise copy duplicated the pointer, and each variant will Release it once, so the copy
  // needs a reference of its own.
  if ((src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) && src.punkVal) src.punkVal->AddRef();
  return S_OK;
}

// Replaces *dest by the value in *fresh, which is left empty. When the old value cannot be freed,
// the fresh one is freed instead.
HRESULT Install(VARIANT* dest, VARIANT* fresh) {
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(fresh);
    return hr;
  }
  *dest = *fresh;
  // Both variants now hold the same pointers. Emptying fresh leaves dest the sole owner and
  // prevents a double free.
  VariantInit(fresh);
  return S_OK;
}

// The value that a VT_BYREF variant points to, copied into `out` (VT_EMPTY on entry).
HRESULT CopyReferenced(VARIANT* out, const VARIANT& src) {
  if (!src.byref) return E_INVALIDARG;
  const VARTYPE vt = src.vt & ~VT_BYREF;
  if (vt == VT_VARIANT) {
    const VARIANT& inner = *src.pvarVal;
    // Ends the chain of references: a VT_BYREF | VT_VARIANT may lead to a VT_BYREF | VT_I4, which
    // is followed once more, but not to another VT_BYREF | VT_VARIANT. Two variants pointing at
    // each other therefore cannot cause endless recursion.
    if (inner.vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
    if (!lumen::IsValidVariantType(inner.vt)) return DISP_E_BADVARTYPE;
    if (inner.vt & VT_BYREF) return CopyReferenced(out, inner);
    return CopyValue(out, inner);
  }
  VARIANT value;
  VariantInit(&value);
  value.vt = vt;
  if (vt & VT_ARRAY) {
    value.parray = *src.pparray;
  } else {
    // Reads exactly the bytes the type has, since the pointer may lead to a lone 2-byte SHORT. The
    // rest of the union stays zero from VariantInit.
    std::memcpy(&value.llVal, src.byref, lumen::VariantValueSize(vt));
  }
  // `value` borrows the referenced BSTR, interface or array; CopyValue takes copies of its own.
  return CopyValue(out, value);
}

}  // namespace

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  if (!lumen::IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  VARIANT copy;
  VariantInit(&copy);
  HRESULT hr = CopyValue(&copy, *pvargSrc);
  if (FAILED(hr)) return hr;
  return Install(pvargDest, &copy);
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
  if (!pvarDest || !pvargSrc) return E_INVALIDARG;
  if (!lumen::IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
  VARIANT copy;
  VariantInit(&copy);
  // The referenced value is copied before Install clears pvarDest, so the source may point at
  // pvarDest itself.
  HRESULT hr = CopyReferenced(&copy, *pvargSrc);
  if (FAILED(hr)) return hr;
  return Install(pvarDest, &copy);
}

namespace lumen {

Variant::Variant(int32_t value) : Variant() {
  vt = VT_I4;
  lVal = value;
}

Variant::Variant(int16_t value) : Variant() {
  vt = VT_I2;
  iVal = value;
}

Variant::Variant(uint8_t value) : Variant() {
  vt = VT_UI1;
  bVal = value;
}

Variant::Variant(uint32_t value) : Variant() {
  vt = VT_UI4;
  ulVal = value;
}

Variant::Variant(int64_t value) : Variant() {
  vt = VT_I8;
  llVal = value;
}

Variant::Variant(float value) : Variant() {
  vt = VT_R4;
  fltVal = value;
}

Variant::Variant(double value) : Variant() {
  vt = VT_R8;
  dblVal = value;
}

Variant::Variant(bool value) : Variant() {
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(const char* utf8) : Variant(std::string_view(utf8 ? utf8 : "")) {}

Variant::Variant(std::string_view utf8) : Variant() {
  vt = VT_BSTR;
  bstrVal = BstrFromUtf8(utf8);
}

Variant::Variant(const OLECHAR* text) : Variant() {
  vt = VT_BSTR;
  // SysAllocString returns null for null text as well as for lack of memory, and vt is VT_BSTR
  // either way. ConvertText tests bstrVal to notice the failure.
  bstrVal = SysAllocString(text);
}

Variant::Variant(const Bstr& text) : Variant() {
  vt = VT_BSTR;
  bstrVal = text.Copy();
}

Variant::Variant(IDispatch* dispatch) : Variant() {
  vt = VT_DISPATCH;
  pdispVal = dispatch;
  // Balances the Release that VariantClear makes from the destructor.
  if (dispatch) dispatch->AddRef();
}

Variant::Variant(IUnknown* unknown) : Variant() {
  vt = VT_UNKNOWN;
  punkVal = unknown;
  if (unknown) unknown->AddRef();
}

Variant::Variant(const SAFEARRAY* array) : Variant() {
  auto* source = const_cast<SAFEARRAY*>(array);
  VARTYPE element;
  SAFEARRAY* copy = nullptr;
  if (!source || FAILED(SafeArrayGetVartype(source, &element)) || FAILED(SafeArrayCopy(source, &copy))) {
    vt = VT_ERROR;
    // A null array gives E_POINTER; a failure of either call gives E_INVALIDARG, whatever code the
    // call returned.
    scode = source ? E_INVALIDARG : E_POINTER;
    return;
  }
  vt = VT_ARRAY | element;
  parray = copy;
}

Variant::Variant(const VARIANT& other) : Variant() {
  HRESULT hr = VariantCopy(this, &other);
  if (FAILED(hr)) {
    vt = VT_ERROR;
    scode = hr;
  }
}

Variant::Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }

Variant& Variant::operator=(const VARIANT& other) {
  HRESULT hr = VariantCopy(this, &other);
  // VariantCopy left the old value in place, so it must be freed before vt is overwritten. If it
  // cannot be freed, as with a locked array, the old value stays and no error is recorded.
  if (FAILED(hr) && SUCCEEDED(VariantClear(this))) {
    vt = VT_ERROR;
    scode = hr;
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without the self test, Install would clear the value and then move the emptied variant onto
  // itself. If the old value cannot be freed, it stays and the one from other is released.
  if (this != &other) Install(this, &other);
  return *this;
}

Variant Variant::Date(DATE date) {
  Variant v;
  v.vt = VT_DATE;
  v.date = date;
  return v;
}

Variant Variant::Currency(LONGLONG scaled_by_10000) {
  Variant v;
  v.vt = VT_CY;
  v.cyVal.int64 = scaled_by_10000;
  return v;
}

Variant Variant::Error(SCODE code) {
  Variant v;
  v.vt = VT_ERROR;
  v.scode = code;
  return v;
}

Variant Variant::Null() {
  Variant v;
  v.vt = VT_NULL;
  return v;
}

Variant Variant::AdoptBstr(BSTR text) {
  Variant v;
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

HRESULT Variant::Attach(VARIANT* source) {
  if (!source) return E_INVALIDARG;
  if (source == this) return S_OK;
  // Checked before this is cleared, so a bad source costs neither side its value.
  if (!IsValidVariantType(source->vt)) return DISP_E_BADVARTYPE;
  HRESULT hr = VariantClear(this);
  if (FAILED(hr)) return hr;
  *static_cast<VARIANT*>(this) = *source;
  VariantInit(source);
  return S_OK;
}

HRESULT Variant::Detach(VARIANT* target) {
  if (!target) return E_INVALIDARG;
  if (target == this) return S_OK;
  // Reads target->vt, so target must be initialised; CopyTo is the one for raw out parameters. On
  // failure both variants keep their values.
  HRESULT hr = VariantClear(target);
  if (FAILED(hr)) return hr;
  *target = *static_cast<VARIANT*>(this);
  VariantInit(this);
  return S_OK;
}

HRESULT Variant::CopyTo(VARIANT* target) const {
  if (!target) return E_INVALIDARG;
  VariantInit(target);
  return VariantCopy(target, this);
}

HRESULT Variant::ChangeType(VARTYPE type, const VARIANT* source, USHORT flags) {
  return VariantChangeType(this, source ? source : this, flags, type);
}

std::string Variant::Utf8() const { return vt == VT_BSTR ? Utf8FromBstr(bstrVal) : std::string(); }

bool operator==(const Variant& a, const Variant& b) {
  if (a.vt != b.vt) return false;
  if (a.vt & (VT_BYREF | VT_ARRAY)) return a.byref == b.byref;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_BSTR:
      return BstrView(a.bstrVal) == BstrView(b.bstrVal);
    // Floating-point values are compared as numbers, not bytes: 0.0 equals -0.0, and a NaN does
    // not equal itself.
    case VT_R4:
      return a.fltVal == b.fltVal;
    case VT_R8:
    case VT_DATE:
      return a.dblVal == b.dblVal;
    default: {
      const size_t size = VariantValueSize(a.vt);
      // Only the bytes of the type count; a VT_I4 compares 4 and ignores whatever the rest of the
      // union holds.
      return size != 0 && std::memcmp(&a.llVal, &b.llVal, size) == 0;
    }
  }
}

}  // namespace lumen
