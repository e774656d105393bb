// Numbers, dates and truth values in text, as automation callers and files hand them to the VARIANT
// conversions: the input as UTF-16 (and as UTF-8 through a BSTR) to every parse, what parses formatted
// back and parsed again, and the variant type change from a string.
#include <cmath>
#include <string>

#include "oleauto/bstr.h"
#include "oleauto/variant.h"

namespace {

void ParseAll(const char16_t* text) {
  const auto* in = reinterpret_cast<LPCOLESTR>(text);
  SHORT i2 = 0;
  LONG i4 = 0;
  LONGLONG i8 = 0;
  FLOAT r4 = 0;
  DOUBLE r8 = 0;
  CY cy{};
  DATE date = 0;
  VARIANT_BOOL truth = 0;
  VarI2FromStr(in, 0, 0, &i2);
  VarI4FromStr(in, 0, 0, &i4);
  VarI8FromStr(in, 0, 0, &i8);
  VarR4FromStr(in, 0, 0, &r4);
  VarCyFromStr(in, 0, 0, &cy);
  VarBoolFromStr(in, 0, 0, &truth);
  if (SUCCEEDED(VarR8FromStr(in, 0, 0, &r8)) && std::isfinite(r8)) {
    SHORT small = 0;
    LONG whole = 0;
    BYTE byte = 0;
    VarI2FromR8(r8, &small);
    VarI4FromR8(r8, &whole);
    VarUI1FromR8(r8, &byte);
    VarCyFromR8(r8, &cy);
  }
  for (ULONG flags : {ULONG(0), ULONG(VAR_DATEVALUEONLY), ULONG(VAR_TIMEVALUEONLY)})
    if (SUCCEEDED(VarDateFromStr(in, 0, flags, &date))) {
      BSTR back = nullptr;
      if (SUCCEEDED(VarBstrFromDate(date, 0, 0, &back))) {
        DATE again = 0;
        VarDateFromStr(reinterpret_cast<LPCOLESTR>(back), 0, 0, &again);
        SysFreeString(back);
      }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string wide(size / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  ParseAll(wide.c_str());
  lumen::Bstr text(std::string(reinterpret_cast<const char*>(data), size));
  if (text.get()) ParseAll(reinterpret_cast<const char16_t*>(text.get()));
  for (VARTYPE type : {VARTYPE(VT_I2), VARTYPE(VT_I4), VARTYPE(VT_R8), VARTYPE(VT_DATE), VARTYPE(VT_BOOL), VARTYPE(VT_CY)}) {
    lumen::Variant from(std::string(reinterpret_cast<const char*>(data), size));
    VARIANT to;
    VariantInit(&to);
    VariantChangeType(&to, &from, 0, type);
    VariantClear(&to);
  }
  return 0;
}
