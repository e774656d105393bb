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

namespace {

using Int = __int128;

// ---- Numbers in text ----------------------------------------------------------------------------

// A number read from text: digits x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;    // significant digits without leading zeros; empty for zero
  int64_t exponent = 0;
  bool sticky = false;   // non-zero digits were dropped after `digits`
};

// More digits than any target type can tell apart; the rest only shift the exponent.
constexpr size_t kMaxDigits = 40;
constexpr int64_t kMaxExponent = 100000;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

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

// ---- Dates in text ------------------------------------------------------------------------------

struct DateToken {
  enum Kind { kNumber, kWord, kSeparator } kind = kNumber;
  uint32_t value = 0;
  int digits = 0;
  std::string word;
  char separator = 0;
};

bool TokenizeDate(std::u16string_view s, std::vector<DateToken>* tokens) {
  for (size_t i = 0; i < s.size();) {
    const char16_t c = s[i];
    if (IsDigit(c)) {
      DateToken t;
      t.kind = DateToken::kNumber;
      for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (t.value < 1000000) t.value = t.value * 10 + (s[i] - u'0');
        ++t.digits;
      }
      tokens->push_back(t);
    } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
      DateToken t;
      t.kind = DateToken::kWord;
      for (; i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z')); ++i)
        t.word += static_cast<char>(s[i] | 0x20);
      tokens->push_back(t);
    } else if (IsSpace(c) || c == u',' || c == u'/' || c == u'-' || c == u'.' || c == u':') {
      DateToken t;
      t.kind = DateToken::kSeparator;
      t.separator = IsSpace(c) ? ' ' : static_cast<char>(c);
      tokens->push_back(t);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

int MonthOfWord(const std::string& word) {
  static constexpr const char* kMonths[12] = {"january", "february", "march",     "april",   "may",      "june",
                                              "july",    "august",   "september", "october", "november", "december"};
  for (int m = 0; m < 12; ++m) {
    const std::string_view name = kMonths[m];
    if (word == name || (word.size() == 3 && name.substr(0, 3) == word) || (m == 8 && word == "sept")) return m + 1;
  }
  return 0;
}

bool IsWeekday(const std::string& word) {
  static constexpr const char* kDays[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                           "thursday", "friday", "saturday"};
  for (const char* day : kDays) {
    const std::string_view name = day;
    if (word == name || (word.size() == 3 && name.substr(0, 3) == word)) return true;
  }
  return false;
}

int MeridiemOfWord(const std::string& word) {
  if (word == "am" || word == "a") return 1;
  if (word == "pm" || word == "p") return 2;
  return 0;
}

// What the tokens of a date text say: the numbers of the date, a month named by a word, and the time.
struct DateParts {
  std::vector<DateToken> numbers;
  int month_word = 0, meridiem = 0;
  bool have_time = false;
  uint32_t hour = 0, minute = 0, second = 0;
};

// Sorts the tokens into the parts: "h:mm[:ss[.f]]" or "h AM" is the time, month and meridiem words are
// noted, weekday names and the "T" of ISO forms are passed over.
HRESULT ReadDateParts(const std::vector<DateToken>& tokens, DateParts* parts) {
  auto separator_at = [&](size_t k, char c) {
    return k < tokens.size() && tokens[k].kind == DateToken::kSeparator && tokens[k].separator == c;
  };
  auto number_at = [&](size_t k) { return k < tokens.size() && tokens[k].kind == DateToken::kNumber; };
  auto meridiem_at = [&](size_t k) {
    return k < tokens.size() && tokens[k].kind == DateToken::kWord && MeridiemOfWord(tokens[k].word) != 0;
  };
  DateParts& p = *parts;
  for (size_t k = 0; k < tokens.size();) {
    const DateToken& t = tokens[k];
    if (t.kind == DateToken::kNumber) {
      if (separator_at(k + 1, ':')) {
        if (p.have_time || !number_at(k + 2)) return DISP_E_TYPEMISMATCH;
        p.have_time = true;
        p.hour = t.value;
        p.minute = tokens[k + 2].value;
        k += 3;
        if (separator_at(k, ':') && number_at(k + 1)) {
          p.second = tokens[k + 1].value;
          k += 2;
          if (separator_at(k, '.') && number_at(k + 1)) k += 2;  // fractions of a second are dropped
        }
      } else if (!p.have_time && (meridiem_at(k + 1) || (separator_at(k + 1, ' ') && meridiem_at(k + 2)))) {
        p.have_time = true;  // "3 PM"
        p.hour = t.value;
        ++k;
      } else {
        p.numbers.push_back(t);
        ++k;
      }
      continue;
    }
    if (t.kind == DateToken::kWord) {
      if (int m = MeridiemOfWord(t.word)) {
        if (!p.have_time || p.meridiem) return DISP_E_TYPEMISMATCH;
        p.meridiem = m;
      } else if (int month = MonthOfWord(t.word)) {
        if (p.month_word) return DISP_E_TYPEMISMATCH;
        p.month_word = month;
      } else if (!IsWeekday(t.word) && t.word != "t") {
        return DISP_E_TYPEMISMATCH;
      }
    } else if (t.separator == ':') {
      return DISP_E_TYPEMISMATCH;
    }
    ++k;
  }
  return S_OK;
}

// The year, month and day the numbers give: with a month word the other two, else "M/D/Y" or
// "Y-M-D"; a time alone is on 1899-12-30. Two-digit years up to 29 are 20xx, the others 19xx.
HRESULT ResolveDay(const DateParts& p, uint32_t* full_year, uint32_t* month, uint32_t* day) {
  const DateToken* year = nullptr;
  const std::vector<DateToken>& numbers = p.numbers;
  auto looks_like_year = [](const DateToken& t) { return t.digits >= 3 || t.value > 31; };
  if (p.month_word) {
    if (numbers.size() != 2) return DISP_E_TYPEMISMATCH;
    *month = static_cast<uint32_t>(p.month_word);
    const bool year_first = looks_like_year(numbers[0]);
    year = &numbers[year_first ? 0 : 1];
    *day = numbers[year_first ? 1 : 0].value;
  } else if (numbers.size() == 3) {
    const bool year_first = looks_like_year(numbers[0]);
    year = &numbers[year_first ? 0 : 2];
    *month = numbers[year_first ? 1 : 0].value;
    *day = numbers[year_first ? 2 : 1].value;
  } else if (!numbers.empty() || !p.have_time) {
    return DISP_E_TYPEMISMATCH;
  }
  if (!year) {
    *full_year = 1899, *month = 12, *day = 30;
    return S_OK;
  }
  *full_year = year->value;
  if (year->digits <= 2) *full_year += *full_year < 30 ? 2000 : 1900;
  return S_OK;
}

// The date and time forms of the en-US locale: "M/D/Y", "Y-M-D", "D Month Y", "Month D, Y", each with
// an optional time "h:mm[:ss]" with or without AM/PM; a time alone is a time on 1899-12-30.
HRESULT ParseDate(std::u16string_view text, DATE* out) {
  std::vector<DateToken> tokens;
  if (!TokenizeDate(text, &tokens)) return DISP_E_TYPEMISMATCH;
  DateParts p;
  uint32_t full_year = 0, month = 0, day = 0;
  if (FAILED(ReadDateParts(tokens, &p)) || FAILED(ResolveDay(p, &full_year, &month, &day)))
    return DISP_E_TYPEMISMATCH;
  uint32_t hour = p.hour;
  if (p.meridiem) {
    if (hour < 1 || hour > 12) return DISP_E_TYPEMISMATCH;
    if (hour == 12) hour = 0;
    if (p.meridiem == 2) hour += 12;
  }
  if (full_year > 9999 || month > 12 || day > 31 || hour > 23 || p.minute > 59 || p.second > 59)
    return DISP_E_TYPEMISMATCH;
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(full_year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(p.minute);
  st.wSecond = static_cast<WORD>(p.second);
  return SystemTimeToVariantTime(&st, out) ? S_OK : DISP_E_TYPEMISMATCH;
}

// "M/D/YYYY h:mm:ss AM": the date alone at midnight, the time alone on 1899-12-30.
HRESULT FormatDate(DATE date, ULONG flags, std::string* out) {
  SYSTEMTIME st;
  if (!VariantTimeToSystemTime(date, &st)) return E_INVALIDARG;
  bool date_part = !(st.wYear == 1899 && st.wMonth == 12 && st.wDay == 30);
  bool time_part = st.wHour || st.wMinute || st.wSecond || !date_part;
  if (flags & VAR_TIMEVALUEONLY) {
    date_part = false;
    time_part = true;
  } else if (flags & VAR_DATEVALUEONLY) {
    date_part = true;
    time_part = false;
  }
  char buffer[64];
  out->clear();
  if (date_part) {
    std::snprintf(buffer, sizeof buffer, "%u/%u/%u", unsigned{st.wMonth}, unsigned{st.wDay}, unsigned{st.wYear});
    *out += buffer;
  }
  if (time_part) {
    const unsigned hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    std::snprintf(buffer, sizeof buffer, "%s%u:%02u:%02u %s", date_part ? " " : "", hour12, unsigned{st.wMinute},
                  unsigned{st.wSecond}, st.wHour < 12 ? "AM" : "PM");
    *out += buffer;
  }
  return S_OK;
}

// ---- Numbers as text ----------------------------------------------------------------------------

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

// ---- The source value ---------------------------------------------------------------------------

enum class Kind { kEmpty, kInteger, kReal, kCurrency, kBoolean, kText, kOther };

struct Scalar {
  Kind kind = Kind::kOther;
  Int integer = 0;
  double real = 0.0;
  int64_t currency = 0;
  int16_t boolean = 0;
  std::u16string_view text;
};

Scalar Read(const VARIANT& v) {
  Scalar s;
  auto integer = [&](Int value) {
    s.kind = Kind::kInteger;
    s.integer = value;
  };
  switch (v.vt) {
    case VT_EMPTY: s.kind = Kind::kEmpty; break;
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
      if (std::isnan(s.real)) return DISP_E_OVERFLOW;
      const double rounded = std::nearbyint(s.real);  // the default rounding mode: half to even
      if (std::fabs(rounded) > 1e38) return DISP_E_OVERFLOW;
      value = static_cast<Int>(rounded);
      break;
    }
    case Kind::kCurrency:
      value = RoundCurrency(s.currency);
      break;
    case Kind::kBoolean:
      value = s.boolean;
      if (value < 0 && lo == 0) value += hi + 1;
      break;
    case Kind::kText: {
      const auto number = ParseNumber(s.text);
      if (!number) return DISP_E_TYPEMISMATCH;
      if (!RoundDecimal(*number, 0, &value)) return DISP_E_OVERFLOW;
      break;
    }
    case Kind::kOther:
      return DISP_E_TYPEMISMATCH;
  }
  if (value < lo || value > hi) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

HRESULT ToDouble(const Scalar& s, double* out) {
  switch (s.kind) {
    case Kind::kEmpty: *out = 0.0; return S_OK;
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
      const double rounded = std::nearbyint(s.real * 10000.0);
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

bool EqualsIgnoringCase(std::u16string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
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
    case Kind::kReal: *out = s.real != 0.0; return S_OK;
    case Kind::kCurrency: *out = s.currency != 0; return S_OK;
    case Kind::kBoolean: *out = s.boolean != 0; return S_OK;
    case Kind::kText: {
      const std::u16string_view word = Trim(s.text);
      if (EqualsIgnoringCase(word, "true")) {
        *out = true;
        return S_OK;
      }
      if (EqualsIgnoringCase(word, "false")) {
        *out = false;
        return S_OK;
      }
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
  if (!text) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

HRESULT ToText(VARIANT* out, const VARIANT& src, USHORT flags) {
  switch (src.vt) {
    case VT_EMPTY:
      return StoreText(out, "");
    case VT_BOOL:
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
      if (s.kind != Kind::kInteger) return DISP_E_TYPEMISMATCH;
      return StoreText(out, FormatInteger(s.integer));
    }
  }
}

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
    default: out->ullVal = static_cast<ULONGLONG>(value); break;
  }
  return S_OK;
}

HRESULT BytesToText(VARIANT* out, SAFEARRAY* array) {
  if (!array || SafeArrayGetDim(array) != 1) return DISP_E_TYPEMISMATCH;
  const uint64_t count = lumen::SafeArrayCellCount(array);
  if (count > lumen::kMaxBstrBytes) return E_OUTOFMEMORY;
  void* data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) return hr;
  BSTR text = SysAllocStringByteLen(static_cast<LPCSTR>(data), static_cast<UINT>(count));
  SafeArrayUnaccessData(array);
  if (!text) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

HRESULT TextToBytes(VARIANT* out, BSTR text) {
  const UINT count = SysStringByteLen(text);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, count);
  if (!array) return E_OUTOFMEMORY;
  if (count) std::memcpy(array->pvData, text, count);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
  return S_OK;
}

HRESULT QueryInto(VARIANT* out, IUnknown* source, VARTYPE vt) {
  out->vt = vt;
  out->punkVal = nullptr;
  if (!source) return S_OK;
  void* object = nullptr;
  HRESULT hr = source->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
  if (FAILED(hr) || !object) {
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
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  lumen::Variant result;
  hr = VariantChangeTypeEx(&result, &value, lcid, static_cast<USHORT>(flags | VARIANT_NOVALUEPROP), vt);
  if (FAILED(hr)) return hr;
  return result.Detach(out);
}

// Converts a source that is not VT_BYREF into `out`, which is VT_EMPTY on entry.
HRESULT Coerce(VARIANT* out, const VARIANT& src, LCID lcid, USHORT flags, VARTYPE vt) {
  if (src.vt == vt) return VariantCopy(out, &src);
  if (vt == VT_EMPTY) return S_OK;
  if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (vt == VT_NULL) {
    if (src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out->vt = VT_NULL;
    return S_OK;
  }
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
      HRESULT hr = s.kind == Kind::kText ? ParseDate(s.text, &value) : ToDouble(s, &value);
      if (FAILED(hr)) return hr;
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
  if (!lumen::IsValidVariantType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  lumen::Variant plain;
  const VARIANT* from = pvarSrc;
  if (pvarSrc->vt & VT_BYREF) {
    HRESULT hr = VariantCopyInd(&plain, pvarSrc);
    if (FAILED(hr)) return hr;
    from = &plain;
  }
  lumen::Variant result;
  HRESULT hr = Coerce(&result, *from, lcid, wFlags, vt);
  if (FAILED(hr)) return hr;
  return result.Detach(pvargDest);
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}

namespace {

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
  VariantInit(&result);
  return S_OK;
}

template <class Out>
HRESULT ConvertText(LPCOLESTR text, LCID lcid, ULONG flags, VARTYPE vt, Out* out) {
  if (!text) return E_INVALIDARG;
  lumen::Variant source(text);
  if (!source.bstrVal) return E_OUTOFMEMORY;
  return ConvertTo(source, lcid, ChangeFlagsOf(flags), vt, out);
}

}  // namespace

HRESULT VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  return ConvertToText(lumen::Variant(int32_t{lIn}), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  return ConvertToText(lumen::Variant(fltIn), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  return ConvertToText(lumen::Variant(dblIn), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromCy(CY cyIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  return ConvertToText(lumen::Variant::Currency(cyIn.int64), lcid, ChangeFlagsOf(dwFlags), pbstrOut);
}

HRESULT VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  if (!pbstrOut) return E_INVALIDARG;
  *pbstrOut = nullptr;
  std::string text;
  HRESULT hr = FormatDate(dateIn, dwFlags, &text);
  if (FAILED(hr)) return hr;
  *pbstrOut = lumen::BstrFromUtf8(text);
  return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarBstrFromBool(VARIANT_BOOL boolIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  lumen::Variant source;
  source.vt = VT_BOOL;
  source.boolVal = boolIn;
  return ConvertToText(source, lcid, static_cast<USHORT>(ChangeFlagsOf(dwFlags) | VARIANT_ALPHABOOL), pbstrOut);
}

HRESULT VarI2FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, SHORT* psOut) {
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
  return ConvertText(strIn, lcid, dwFlags, VT_BOOL, pboolOut);
}

HRESULT VarI2FromR8(DOUBLE dblIn, SHORT* psOut) {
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
  return ConvertTo(lumen::Variant::Currency(cyIn.int64), LOCALE_USER_DEFAULT, 0, VT_R8, pdblOut);
}
