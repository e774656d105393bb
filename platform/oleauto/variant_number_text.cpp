// Numbers in text: the en-US forms read exactly into digits and an exponent, rounded or turned into
// doubles from there, and integers and currency written as text.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "oleauto/variant_text.h"

namespace lumen::variant_text {

namespace {

constexpr size_t kMaxDigits = 40;
constexpr int64_t kMaxExponent = 100000;

void AddDigit(Decimal& d, int digit, bool fraction) {
  if (d.digits.empty() && digit == 0) {
    if (fraction) --d.exponent;
    return;
  }
  if (d.digits.size() < kMaxDigits) {
    d.digits += static_cast<char>('0' + digit);
    if (fraction) --d.exponent;
  } else {
    if (!fraction) ++d.exponent;
    if (digit) d.sticky = true;
  }
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

// Reads a number's text from left to right: the blanks, signs, "$" and parentheses around it.
struct NumberText {
  std::u16string_view s;
  size_t i = 0;
  bool sign = false, currency = false, paren_open = false, paren_closed = false;

  bool More() const { return i < s.size(); }
  void SkipBlanks() {
    while (i < s.size() && IsSpace(s[i])) ++i;
  }
  // Signs, "$" and an opening parenthesis before the digits; signs, "$" and the closing one after.
  void Affixes(Decimal& d, bool after) {
    for (SkipBlanks(); More(); ++i, SkipBlanks()) {
      const char16_t c = s[i];
      if ((c == u'+' || c == u'-') && !sign) {
        sign = true;
        d.negative = c == u'-';
      } else if (c == u'$' && !currency) {
        currency = true;
      } else if (!after && c == u'(' && !paren_open && !sign) {
        paren_open = true;
      } else if (after && c == u')' && paren_open && !paren_closed) {
        paren_closed = true;
      } else {
        break;
      }
    }
  }
};

// "&H" and "&O" numbers; a value past 64 bits is too large for any type.
bool ParseRadixDigits(NumberText& t, Decimal& d) {
  const int base = (t.s[t.i + 1] == u'h' || t.s[t.i + 1] == u'H') ? 16 : 8;
  t.i += 2;
  uint64_t value = 0;
  bool too_big = false, any = false;
  for (; t.More() && DigitValue(t.s[t.i]) < base; ++t.i) {
    const int digit = DigitValue(t.s[t.i]);
    if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) too_big = true;
    else value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    any = true;
  }
  if (!any) return false;
  if (too_big) {
    d.digits = "1";
    d.exponent = kMaxExponent;
  } else {
    for (char c : std::to_string(value)) AddDigit(d, c - '0', false);
  }
  return true;
}

// Digits with thousands commas, a decimal point and an exponent.
bool ParseDecimalDigits(NumberText& t, Decimal& d) {
  std::u16string_view s = t.s;
  const size_t n = s.size();
  size_t& i = t.i;
  bool any = false;
  while (i < n) {
    if (IsDigit(s[i])) {
      AddDigit(d, s[i] - u'0', false);
      any = true;
      ++i;
    } else if (s[i] == u',' && any && i + 1 < n && IsDigit(s[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  if (i < n && s[i] == u'.') {
    for (++i; i < n && IsDigit(s[i]); ++i) {
      AddDigit(d, s[i] - u'0', true);
      any = true;
    }
  }
  if (!any) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    size_t j = i + 1;
    bool negative_exponent = false;
    if (j < n && (s[j] == u'+' || s[j] == u'-')) negative_exponent = s[j++] == u'-';
    if (j >= n || !IsDigit(s[j])) return false;
    int64_t e = 0;
    for (; j < n && IsDigit(s[j]); ++j)
      if (e < kMaxExponent) e = e * 10 + (s[j] - u'0');
    d.exponent += negative_exponent ? -e : e;
    i = j;
  }
  return true;
}

}  // namespace

// The en-US number forms: blanks around, a sign before or after, parentheses for negative, a "$",
// thousands commas, a decimal point, an exponent, and &H / &O for hexadecimal and octal.
std::optional<Decimal> ParseNumber(std::u16string_view s) {
  NumberText t{s};
  Decimal d;
  t.Affixes(d, false);
  const size_t i = t.i;
  const bool radix = i + 1 < s.size() && s[i] == u'&' &&
                     (s[i + 1] == u'h' || s[i + 1] == u'H' || s[i + 1] == u'o' || s[i + 1] == u'O');
  if (!(radix ? ParseRadixDigits(t, d) : ParseDecimalDigits(t, d))) return std::nullopt;
  t.Affixes(d, true);
  if (t.More() || t.paren_open != t.paren_closed) return std::nullopt;
  if (t.paren_open) {
    if (t.sign) return std::nullopt;
    d.negative = true;
  }
  if (d.digits.empty()) d.negative = false;
  return d;
}

// The value x 10^shift rounded to an integer, half to even; false when it has more than 38 digits.
bool RoundDecimal(const Decimal& d, int shift, Int* out) {
  if (d.digits.empty()) {
    *out = 0;
    return true;
  }
  const int64_t n = static_cast<int64_t>(d.digits.size());
  const int64_t e = d.exponent + shift;
  const int64_t integer_digits = n + e;
  if (integer_digits > 38) return false;
  Int value = 0;
  for (int64_t k = 0; k < std::min(n, integer_digits); ++k) value = value * 10 + (d.digits[k] - '0');
  for (int64_t k = n; k < integer_digits; ++k) value *= 10;
  if (integer_digits < n) {
    // The first dropped digit decides, the rest break a tie; a number below 0.1 rounds to zero.
    const int first = integer_digits >= 0 ? d.digits[integer_digits] - '0' : 0;
    bool rest = d.sticky;
    for (int64_t k = std::max<int64_t>(integer_digits + 1, 0); k < n && !rest; ++k) rest = d.digits[k] != '0';
    if (first > 5 || (first == 5 && (rest || (value & 1)))) ++value;
  }
  *out = d.negative ? -value : value;
  return true;
}

HRESULT DecimalToDouble(const Decimal& d, double* out) {
  if (d.digits.empty()) {
    *out = 0.0;
    return S_OK;
  }
  const std::string text = d.digits + "e" + std::to_string(d.exponent);
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (static_cast<int64_t>(d.digits.size()) + d.exponent > 0) return DISP_E_OVERFLOW;
    value = 0.0;
  } else if (result.ec != std::errc()) {
    return DISP_E_TYPEMISMATCH;
  }
  *out = d.negative ? -value : value;
  return S_OK;
}

std::string FormatInteger(Int value) {
  const bool negative = value < 0;
  using Unsigned = unsigned __int128;
  Unsigned magnitude = negative ? -static_cast<Unsigned>(value) : static_cast<Unsigned>(value);
  char buffer[48];
  char* p = buffer + sizeof buffer;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  if (negative) *--p = '-';
  return std::string(p, buffer + sizeof buffer);
}

// Up to four decimals, trailing zeros dropped.
std::string FormatCurrency(int64_t scaled) {
  const bool negative = scaled < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string text(negative ? "-" : "");
  text += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
    std::string tail = digits;
    while (tail.back() == '0') tail.pop_back();
    text += '.';
    text += tail;
  }
  return text;
}

}  // namespace lumen::variant_text
