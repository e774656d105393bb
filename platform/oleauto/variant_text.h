// The text forms of values: numbers in the en-US forms read from text exactly and written as text,
// and dates read from and written in the "M/D/YYYY h:mm:ss AM" form.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oleauto/types.h"

namespace lumen::variant_text {

using Int = __int128;

// A number read from text: digits x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;    // significant digits without leading zeros; empty for zero
  int64_t exponent = 0;
  bool sticky = false;   // non-zero digits were dropped after `digits`
};


inline bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }
inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The en-US number forms: blanks around, a sign before or after, parentheses for negative, a "$",
// thousands commas, a decimal point, an exponent, and &H / &O for hexadecimal and octal.
std::optional<Decimal> ParseNumber(std::u16string_view s);
// The value x 10^shift rounded to an integer, half to even; false when it has more than 38 digits.
bool RoundDecimal(const Decimal& d, int shift, Int* out);
HRESULT DecimalToDouble(const Decimal& d, double* out);

HRESULT ParseDate(std::u16string_view text, DATE* out);
// "M/D/YYYY h:mm:ss AM": the date alone at midnight, the time alone on 1899-12-30.
HRESULT FormatDate(DATE date, ULONG flags, std::string* out);

std::string FormatInteger(Int value);
// Shortest form with `precision` significant digits, as "%.*G" gives it in the C locale.
template <class Real>
std::string FormatReal(Real value, int precision) {
  if (value == 0) return "0";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  std::string text(buffer, result.ptr);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Up to four decimals, trailing zeros dropped.
std::string FormatCurrency(int64_t scaled);

}  // namespace lumen::variant_text
