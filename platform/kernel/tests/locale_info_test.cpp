/*
 * Checks locale data and the date and time formatting built on it, through the narrow and wide
 * Windows calls. Expectations for the user's locale depend on environment variables, so the tests
 * first put those into a known state with a scoped helper and then query. Explicit locale ids are
 * checked beside the user default. The sizing rules run through the whole: a result counts the
 * terminating NUL, a zero-sized buffer asks for the length, and 0 means failure with the reason in
 * GetLastError.
 */
#include "kernel/locale_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::ScopedEnv;

// Every locale variable cleared, then the given ones set.
class LocaleEnv {
 public:
  // Goes through a fixed list of variables, so a name outside that list in the argument is
  // ignored. If a name is given twice, the later value wins.
  LocaleEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const char* name : {"LC_ALL", "LANG", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MEASUREMENT"}) {
      const char* value = nullptr;
      for (const auto& [n, v] : values) {
        if (std::string(n) == name) value = v;
      }
      // A variable not named by the caller is passed as null. The guards are kept in the member
      // vector, so the settings last as long as this object.
      envs_.push_back(std::make_unique<ScopedEnv>(name, value));
    }
  }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> envs_;
};

// Turns the call's result into a string for comparison. The returned length includes the NUL,
// hence n - 1, and a failure becomes "<fail>" so that it differs from an empty value.
std::string Info(LCID lcid, LCTYPE type) {
  char buffer[128];
  int n = GetLocaleInfoA(lcid, type, buffer, sizeof(buffer));
  return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1)) : "<fail>";
}

TEST(LocaleInfo, UserLocaleFollowsTheEnvironment) {
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> env;
    LCTYPE type;
    const char* value;
  } cases[] = {
      {{}, LOCALE_SDECIMAL, "."},
      {{}, LOCALE_IMEASURE, "1"},
      {{}, LOCALE_SSHORTDATE, "M/d/yyyy"},
      {{}, LOCALE_STIMEFORMAT, "h:mm:ss tt"},
      {{}, LOCALE_ILANGUAGE, "0409"},
      {{}, LOCALE_IDEFAULTANSICODEPAGE, "1252"},
      {{}, LOCALE_SDAYNAME1, "Monday"},
      {{}, LOCALE_SABBREVMONTHNAME1 + 11, "Dec"},
      {{{"LANG", "C"}}, LOCALE_SDECIMAL, "."},
      {{{"LANG", "de_DE.UTF-8"}}, LOCALE_SDECIMAL, ","},
      {{{"LANG", "de_DE.UTF-8"}}, LOCALE_IMEASURE, "0"},
      {{{"LANG", "de_DE.UTF-8"}}, LOCALE_SSHORTDATE, "dd.MM.yyyy"},
      {{{"LANG", "de_DE.UTF-8"}}, LOCALE_STIMEFORMAT, "HH:mm:ss"},
      {{{"LANG", "de_AT"}}, LOCALE_SDECIMAL, ","},                       // the language decides
      {{{"LANG", "en_CA.UTF-8"}}, LOCALE_IMEASURE, "0"},                 // English outside the US
      {{{"LANG", "fr_FR@euro"}}, LOCALE_STHOUSAND, "\xC2\xA0"},
      {{{"LANG", "ja_JP.eucJP"}}, LOCALE_SSHORTDATE, "yyyy/MM/dd"},
      {{{"LANG", "xx_YY"}}, LOCALE_SDECIMAL, "."},                       // unknown: en-US
      {{{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, LOCALE_SDECIMAL, ","},
      {{{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, LOCALE_SSHORTDATE, "M/d/yyyy"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MEASUREMENT", "fr_FR"}}, LOCALE_IMEASURE, "0"},
      {{{"LC_ALL", "it_IT"}, {"LC_NUMERIC", "en_US"}}, LOCALE_SDECIMAL, ","},  // LC_ALL rules all
  };
  for (const Case& k : cases) {
    // Built anew in each pass, so the variables of one case do not carry over into the next.
    LocaleEnv env(k.env);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, k.type), k.value) << k.type << " " << (k.env.size() ? k.env.begin()->second : "");
  }
  LocaleEnv german({{"LANG", "de_DE.UTF-8"}});
  // 0x0407 is German (Germany); the language id is the low 16 bits of the locale id, and with no
  // sort id both numbers are equal.
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
}

TEST(LocaleInfo, ExplicitLocalesAndSizingRules) {
  LocaleEnv env({});
  EXPECT_EQ(Info(0x0411, LOCALE_SSHORTDATE), "yyyy/MM/dd");
  EXPECT_EQ(Info(0x0407, LOCALE_SMONTHNAME1 + 2), "März");
  EXPECT_EQ(Info(LOCALE_INVARIANT, LOCALE_SSHORTDATE), "MM/dd/yyyy");
  EXPECT_EQ(Info(0x0409 | (1u << 16), LOCALE_SDECIMAL), ".");  // a sort id does not change the data

  // "M/d/yyyy" has 8 characters, so the answer is 9. A null buffer with size 0 asks for the length
  // and is no error.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 9);  // with the NUL
  char small[4];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, small, sizeof(small)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoA(0x1234, LOCALE_SDECIMAL, small, sizeof(small)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, small, sizeof(small)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));

  DWORD number = 0;
  // With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD, not text. Sizes are counted in
  // characters: 4 for the narrow call, 2 for the wide one, both being four bytes.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&number), 4), 4);
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 2);
  // The text "0409" is read as hexadecimal, giving 0x0409 and not decimal 409.
  EXPECT_EQ(number, 0x0409u);
  // A decimal separator has no numeric form, so the flag is refused, not ignored.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&number), 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));

  WCHAR wide[8];
  // The no-break space is one UTF-16 unit, plus the NUL. The narrow form of the same separator
  // takes two UTF-8 bytes, C2 A0.
  EXPECT_EQ(GetLocaleInfoW(0x040C, LOCALE_STHOUSAND, wide, 8), 2);
  EXPECT_EQ(std::u16string(wide), u"\u00A0");
  EXPECT_EQ(LocaleInfo(0x0412, LOCALE_S1159), "오전");
}

TEST(LocaleInfo, FormatsDatesAndTimes) {
  LocaleEnv env({});
  // The fields run year, month, day of week, day, hour, minute, second, milliseconds. The stored
  // day of week, 0, would be a Sunday, so the "Tuesday" below shows that it is not believed.
  const SYSTEMTIME st = {2024, 3, 0, 5, 14, 7, 9, 0};  // a Tuesday; the day of week is worked out
  auto date = [&](LCID lcid, DWORD flags, const char* format) {
    char out[128];
    int n = GetDateFormatA(lcid, flags, &st, format, out, sizeof(out));
    return n > 0 ? std::string(out) : "<fail>";
  };
  auto time = [&](LCID lcid, DWORD flags, const char* format, const SYSTEMTIME& t) {
    char out[128];
    int n = GetTimeFormatA(lcid, flags, &t, format, out, sizeof(out));
    return n > 0 ? std::string(out) : "<fail>";
  };
  EXPECT_EQ(date(LOCALE_USER_DEFAULT, 0, nullptr), "3/5/2024");
  EXPECT_EQ(date(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr), "Tuesday, March 05, 2024");
  // Text in single quotes is copied literally, and a doubled quote stands for one apostrophe:
  // d''yy gives 5'24.
  EXPECT_EQ(date(LOCALE_USER_DEFAULT, 0, "ddd',' MMM d''yy"), "Tue, Mar 5'24");
  // The quoted dd stays as letters while the bare dd becomes 05; a single y gives the year as two
  // digits here.
  EXPECT_EQ(date(LOCALE_USER_DEFAULT, 0, "'dd' dd y"), "dd 05 24");
  EXPECT_EQ(date(0x0407, DATE_LONGDATE, nullptr), "Dienstag, 5. März 2024");
  EXPECT_EQ(date(0x0C0A, DATE_LONGDATE, nullptr), "martes, 05 de marzo de 2024");
  EXPECT_EQ(date(0x0411, DATE_LONGDATE, nullptr), "2024年3月5日");
  EXPECT_EQ(date(0x0409, DATE_YEARMONTH, nullptr), "March, 2024");

  EXPECT_EQ(time(LOCALE_USER_DEFAULT, 0, nullptr, st), "2:07:09 PM");
  EXPECT_EQ(time(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, st), "2:07 PM");
  EXPECT_EQ(time(LOCALE_USER_DEFAULT, TIME_NOMINUTESORSECONDS, nullptr, st), "2 PM");
  EXPECT_EQ(time(LOCALE_USER_DEFAULT, TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT, nullptr, st), "14:07:09");
  EXPECT_EQ(time(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, nullptr, st), "14:07:09");  // no "PM" after 14
  EXPECT_EQ(time(0x0404, TIME_FORCE24HOURFORMAT, nullptr, st), "14:07:09");
  EXPECT_EQ(time(0x0404, TIME_NOTIMEMARKER, nullptr, st), "02:07:09");  // a leading marker goes with its space
  EXPECT_EQ(time(0x0407, 0, nullptr, st), "14:07:09");
  // Midnight is hour 12 on the twelve-hour clock. The quoted t is literal, and a single bare t
  // gives the first letter of the marker, A for AM.
  EXPECT_EQ(time(LOCALE_USER_DEFAULT, 0, "hh 't' t", SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0}), "12 t A");
  EXPECT_EQ(time(LOCALE_USER_DEFAULT, 0, "h tt", SYSTEMTIME{2024, 1, 0, 1, 12, 0, 0, 0}), "12 PM");

  char out[64];
  SYSTEMTIME bad = st;
  // 30 February has a day and a month that are each in range, so only a check of the two together
  // refuses it.
  bad.wDay = 30;
  bad.wMonth = 2;
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &bad, nullptr, out, sizeof(out)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A format flag and an explicit format string exclude each other, as do the short and long flags
  // together below.
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, "d", out, sizeof(out)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, &st, nullptr, out, sizeof(out)), 0);
  // "3/5/2024" needs 8 characters and the NUL; the buffer of 8 in the next call is therefore one
  // too small.
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, nullptr, 0), 9);
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  SYSTEMTIME late = st;
  // Hours run from 0 to 23, so 24 is refused and not wrapped to midnight.
  late.wHour = 24;
  EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &late, nullptr, out, sizeof(out)), 0);
  WCHAR wide[32];
  EXPECT_EQ(GetDateFormatW(0x0411, 0, &st, nullptr, wide, 32), 11);
  EXPECT_EQ(std::u16string(wide), u"2024/03/05");
  // A null time means the current one, whose text changes from run to run, so only success can be
  // checked.
  EXPECT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, wide, 32), 0);  // now
}

}  // namespace
}  // namespace lumen
