// Dates in text: the en-US date and time forms read into a DATE, and a DATE written as text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "oleauto/autodate.h"
#include "oleauto/variant.h"
#include "oleauto/variant_text.h"

namespace lumen::variant_text {

namespace {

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

}  // namespace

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

}  // namespace lumen::variant_text
