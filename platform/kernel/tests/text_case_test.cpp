#include "kernel/text_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/locale_info.h"

namespace lumen {
namespace {

TEST(TextCase, ConvertsStringsInPlaceAndSingleCharacters) {
  char text[] = "abc \xC3\xA4\xC3\xB6\xC3\xBC \xC3\xA9 \xC3\xBF \xC4\xB1 stra\xC3\x9F" "e";  // äöü é ÿ ı straße
  size_t length = std::strlen(text);
  EXPECT_EQ(CharUpperA(text), text);
  // ÿ becomes Ÿ (both two bytes); dotless ı would become the one-byte I and is left; ß has no capital.
  EXPECT_STREQ(text, "ABC \xC3\x84\xC3\x96\xC3\x9C \xC3\x89 \xC5\xB8 \xC4\xB1 STRA\xC3\x9F" "E");
  EXPECT_EQ(std::strlen(text), length);
  CharLowerA(text);
  EXPECT_STREQ(text, "abc \xC3\xA4\xC3\xB6\xC3\xBC \xC3\xA9 \xC3\xBF \xC4\xB1 stra\xC3\x9F" "e");

  auto upper = [](unsigned char c) {
    return static_cast<unsigned char>(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(c))));
  };
  auto lower = [](unsigned char c) {
    return static_cast<unsigned char>(reinterpret_cast<uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(c))));
  };
  EXPECT_EQ(upper('a'), 'A');
  EXPECT_EQ(upper(0xE9), 0xC9);  // é -> É in 1252
  EXPECT_EQ(upper(0xFF), 0x9F);  // ÿ -> Ÿ, which 1252 keeps at 0x9F
  EXPECT_EQ(upper(0x9A), 0x8A);  // š -> Š
  EXPECT_EQ(lower(0x8C), 0x9C);  // Œ -> œ
  EXPECT_EQ(upper(0xDF), 0xDF);  // ß stays
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(0x03B1))), 0x0391u);  // α -> Α

  char16_t wide[] = u"\u00E9t\u00E9 \u0434\u043E\u043C";  // été дом
  CharUpperW(wide);
  EXPECT_EQ(std::u16string(wide), u"\u00C9T\u00C9 \u0414\u041E\u041C");
  char buffer[] = "abcdef";
  EXPECT_EQ(CharUpperBuffA(buffer, 3), 3u);
  EXPECT_STREQ(buffer, "ABCdef");
  EXPECT_TRUE(EqualsNoCase("Plan.DGN", "plan.dgn"));
  EXPECT_TRUE(EqualsNoCase("\xC3\x84rger", "\xC3\xA4RGER"));
  EXPECT_FALSE(EqualsNoCase("plan", "plans"));
}

TEST(TextCase, LowersUtf8TextWithAsciiBetweenOtherLetters) {
  // ÄBC ΩMEGA 12-Z: the ASCII letters and the others between them lower alike.
  EXPECT_EQ(ToLowerUtf8("\xC3\x84" "BC \xCE\xA9MEGA 12-Z"), "\xC3\xA4" "bc \xCF\x89mega 12-z");
  EXPECT_EQ(ToLowerUtf8(""), "");
}

TEST(TextCase, CompareStringSortsAsWindows) {
  struct Case {
    DWORD flags;
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {0, "abc", "abc", CSTR_EQUAL},
      {NORM_IGNORECASE, "abc", "ABC", CSTR_EQUAL},
      {0, "abc", "ABC", CSTR_LESS_THAN},           // only case differs: lower case first
      {0, "B", "a", CSTR_GREATER_THAN},            // letters by the alphabet, not by code
      {0, "a", "B", CSTR_LESS_THAN},
      {0, "Zebra", "apple", CSTR_GREATER_THAN},
      {0, "co-op", "coop", CSTR_GREATER_THAN},     // hyphens weigh last ...
      {0, "co-op", "cop", CSTR_LESS_THAN},         // ... so co-op sorts with coop
      {SORT_STRINGSORT, "co-op", "coop", CSTR_LESS_THAN},  // unless they sort as symbols
      {0, "e", "\xC3\xA9", CSTR_LESS_THAN},        // e before é
      {0, "\xC3\xA9", "f", CSTR_LESS_THAN},        // é before f
      {0, "\xC3\xA9" "a", "eb", CSTR_LESS_THAN},   // the accent counts only after the letters
      {NORM_IGNORENONSPACE, "e", "\xC3\xA9", CSTR_EQUAL},
      {NORM_IGNORECASE, "Stra\xC3\x9F" "e", "STRASSE", CSTR_EQUAL},  // ß weighs as ss
      {0, "_a", "0", CSTR_LESS_THAN},              // symbols before digits ...
      {0, "9", "a", CSTR_LESS_THAN},               // ... digits before letters
      {0, "10", "9", CSTR_LESS_THAN},              // digit by digit
      {NORM_IGNORESYMBOLS, "a.b-c", "abc", CSTR_EQUAL},
      {0, "\xEF\xBD\x81", "a", CSTR_GREATER_THAN},   // full-width a after a
      {NORM_IGNOREWIDTH, "\xEF\xBD\x81", "a", CSTR_EQUAL},
      {0, "", "a", CSTR_LESS_THAN},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, k.flags, k.a, -1, k.b, -1), k.result) << k.a << " " << k.b;
  }
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "abcdef", 3, "abc", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"\u00C9t\u00E9", -1, u"\u00E9T\u00C9", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0x100, "a", -1, "b", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, nullptr, -1, "b", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  std::vector<std::string> names = {"b", "A", "a", "B", "_x", "1", "\xC3\xA1"};
  std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) { return lstrcmpA(x.c_str(), y.c_str()) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "1", "a", "A", "\xC3\xA1", "b", "B"}));
  EXPECT_EQ(lstrcmpiA("Plan.DGN", "plan.dgn"), 0);
  EXPECT_LT(lstrcmpiA("a", "B"), 0);
  EXPECT_GT(lstrcmpW(u"B", u"a"), 0);
  EXPECT_LT(lstrcmpA(nullptr, "a"), 0);
  EXPECT_EQ(lstrcmpA(nullptr, nullptr), 0);
}

TEST(TextCase, OrdinalAndRuntimeCompares) {
  EXPECT_EQ(CompareStringOrdinal(u"abc", -1, u"ABD", -1, TRUE), CSTR_LESS_THAN);
  EXPECT_EQ(CompareStringOrdinal(u"a", -1, u"B", -1, FALSE), CSTR_GREATER_THAN);  // 'a' is above 'B' in code
  EXPECT_EQ(CompareStringOrdinal(u"\u00E9", -1, u"\u00C9", -1, TRUE), CSTR_EQUAL);
  EXPECT_EQ(CompareStringOrdinal(u"ab", 1, u"a", -1, FALSE), CSTR_EQUAL);

  EXPECT_LT(_stricmp("ABC", "abd"), 0);
  EXPECT_EQ(_stricmp("Heron.TXT", "heron.txt"), 0);
  EXPECT_NE(_stricmp("\xC3\x89", "\xC3\xA9"), 0);  // the "C" locale folds ASCII only
  EXPECT_LT(_stricmp("_", "A"), 0);                // it folds to lower case: "_" (0x5F) is below "a"
  EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
  EXPECT_EQ(_wcsicmp(u"Model", u"MODEL"), 0);
  EXPECT_LT(_wcsnicmp(u"abc", u"ABD", 3), 0);
  EXPECT_EQ(_wcsnicmp(u"abc", u"ABD", 2), 0);
}

}  // namespace
}  // namespace lumen
