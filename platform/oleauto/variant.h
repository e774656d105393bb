// VARIANT handling under the Windows names: initialise, clear, copy, dereference and coerce, the
// VarXxxFromYyy conversions the coercion is built from, and lumen::Variant, the RAII owner in the manner
// of CComVariant. Text is read and written as the en-US locale does, whatever LCID is passed.
#pragma once

#include <string>
#include <string_view>

#include "oleauto/bstr.h"
#include "oleauto/types.h"

// VariantChangeType(Ex) flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;   // no default-member call on objects
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;     // bool -> text gives "True"/"False", not "-1"/"0"
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_CALENDAR_HIJRI = 0x08;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;     // bool <-> text in the locale's words
inline constexpr USHORT VARIANT_CALENDAR_THAI = 0x20;
inline constexpr USHORT VARIANT_CALENDAR_GREGORIAN = 0x40;
inline constexpr USHORT VARIANT_USE_NLS = 0x80;

// VarXxxFromStr and VarBstrFromXxx flags.
inline constexpr ULONG VAR_TIMEVALUEONLY = 0x00000001;
inline constexpr ULONG VAR_DATEVALUEONLY = 0x00000002;
inline constexpr ULONG VAR_VALIDDATE = 0x00000004;
inline constexpr ULONG VAR_LOCALBOOL = 0x00000010;
inline constexpr ULONG VAR_FORMAT_NOSUBSTITUTE = 0x00000020;
inline constexpr ULONG VAR_FOURDIGITYEARS = 0x00000040;

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (BSTR, interface reference, array; never what a VT_BYREF points to) and
// leaves it VT_EMPTY. DISP_E_BADVARTYPE for a type a VARIANT cannot hold, DISP_E_ARRAYISLOCKED for a
// locked array; the variant is then unchanged.
HRESULT VariantClear(VARIANTARG* pvarg);
// Deep copy into a destination that is cleared first; VT_BYREF values are copied as pointers.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// As VariantCopy, but a VT_BYREF source is copied as the value it points to.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
// Converts to type vt. The source may be the destination. On success the destination's old value is
// freed; on failure the destination is left as it was.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt);

// The conversions under their own names; each goes through VariantChangeTypeEx.
HRESULT VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
HRESULT VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
HRESULT VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
HRESULT VarBstrFromCy(CY cyIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
// dwFlags VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY give only one half.
HRESULT VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
// "True"/"False".
HRESULT VarBstrFromBool(VARIANT_BOOL boolIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
HRESULT VarI2FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, SHORT* psOut);
HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut);
HRESULT VarI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONGLONG* pi64Out);
HRESULT VarR4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, FLOAT* pfltOut);
HRESULT VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE* pdblOut);
HRESULT VarCyFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, CY* pcyOut);
HRESULT VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut);
HRESULT VarBoolFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARIANT_BOOL* pboolOut);
HRESULT VarI2FromR8(DOUBLE dblIn, SHORT* psOut);
HRESULT VarI4FromR8(DOUBLE dblIn, LONG* plOut);
HRESULT VarUI1FromR8(DOUBLE dblIn, BYTE* pbOut);
HRESULT VarCyFromR8(DOUBLE dblIn, CY* pcyOut);
HRESULT VarR8FromCy(CY cyIn, DOUBLE* pdblOut);

namespace lumen {

// Whether a VARIANT may hold this type: the scalar types, VT_BYREF of them or of VT_VARIANT, and
// VT_ARRAY (optionally VT_BYREF) of them or of VT_VARIANT; never VT_BYREF or VT_ARRAY of VT_EMPTY/VT_NULL.
bool IsValidVariantType(VARTYPE vt);
// Bytes of the value of a scalar type (what a VT_BYREF of it points to); 0 for others.
size_t VariantValueSize(VARTYPE base);

// Owns the value of one VARIANT, in the manner of CComVariant. It is a VARIANT with nothing added, so
// an array of Variant can serve as DISPPARAMS::rgvarg.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(int32_t value);
  Variant(int16_t value);
  Variant(uint8_t value);
  Variant(uint32_t value);
  Variant(int64_t value);
  Variant(float value);
  Variant(double value);
  Variant(bool value);  // VT_BOOL, -1 or 0
  // VT_BSTR from UTF-8 text.
  Variant(const char* utf8);
  Variant(std::string_view utf8);
  Variant(const std::string& utf8) : Variant(std::string_view(utf8)) {}
  // VT_BSTR copied from a NUL-terminated wide string.
  Variant(const OLECHAR* text);
  Variant(const Bstr& text);
  Variant(IDispatch* dispatch);  // AddRef'ed; null gives a VT_DISPATCH holding null
  Variant(IUnknown* unknown);
  // VT_ARRAY | element type, holding a copy of the array.
  Variant(const SAFEARRAY* array);
  // Deep copy; a copy that fails leaves VT_ERROR with the failure code, as CComVariant does.
  Variant(const VARIANT& other);
  Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
  Variant(Variant&& other) noexcept;
  ~Variant() { VariantClear(this); }

  Variant& operator=(const VARIANT& other);
  Variant& operator=(const Variant& other) { return *this = static_cast<const VARIANT&>(other); }
  Variant& operator=(Variant&& other) noexcept;

  static Variant Date(DATE date);
  static Variant Currency(LONGLONG scaled_by_10000);
  static Variant Error(SCODE code);
  // The value automation passes for an omitted optional argument.
  static Variant Missing() { return Error(DISP_E_PARAMNOTFOUND); }
  static Variant Null();
  // Takes over a BSTR the caller owns.
  static Variant AdoptBstr(BSTR text);

  HRESULT Clear() { return VariantClear(this); }
  // Takes over the value of *source, which is left VT_EMPTY.
  HRESULT Attach(VARIANT* source);
  // Moves the value into *target (whose old value is freed); this becomes VT_EMPTY.
  HRESULT Detach(VARIANT* target);
  // Copies into *target, which is taken as uninitialised (an out parameter): its old value is not freed.
  HRESULT CopyTo(VARIANT* target) const;
  // Converts in place, or from `source` into this.
  HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr, USHORT flags = 0);

  VARTYPE type() const { return vt; }
  // The text of a VT_BSTR value; empty for any other type.
  std::string Utf8() const;

  // Same type and value; BSTRs by text, interfaces by pointer, arrays by identity.
  friend bool operator==(const Variant& a, const Variant& b);
};

static_assert(sizeof(Variant) == sizeof(VARIANT));

}  // namespace lumen
