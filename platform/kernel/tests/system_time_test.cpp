/*
 * Checks conversions between tick counts from 1601, calendar fields, Unix seconds and local time,
 * and then the running clocks. Known instants go from ticks to fields and, where the year allows,
 * back again. Values out of range must be refused with an error code, except that Unix times too
 * early become tick 0. Clock checks allow a small margin, because the two sides are read at
 * different moments.
 */
#include "kernel/system_time.h"

#include <gtest/gtest.h>
#include <time.h>

#include <fstream>

#include "testing/test_support.h"

namespace lumen {
namespace {

using testing::ScopedEnv;

bool operator==(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
         a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

TEST(SystemTime, ConvertsKnownInstants) {
  // Ticks worked out with Python's datetime from 1601-01-01.
  struct Case {
    // Filled in the order year, month, day of week, day, hour, minute, second, millisecond, with
    // Sunday as 0. A tick is 100 nanoseconds.
    SYSTEMTIME st;
    uint64_t ticks;
  } cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},  // a leap day
      {{1900, 3, 4, 1, 0, 0, 0, 0}, 94405824000000000ull},          // 1900 had no 29 February
      {{2038, 1, 2, 19, 3, 14, 8, 0}, 137919572480000000ull},       // past 32-bit Unix time
      {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000ull},
      {{30828, 9, 4, 14, 2, 48, 5, 477}, 0x7FFFFFFFFFFFFFFFull},     // the last time there is
  };
  for (const Case& k : cases) {
    FILETIME ft = FileTimeFromTicks(k.ticks);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << k.ticks;
    EXPECT_TRUE(st == k.st) << k.ticks << ": " << st.wYear << "-" << st.wMonth << "-" << st.wDay << " dow " << st.wDayOfWeek;
    if (k.st.wYear > 30827) continue;
    SYSTEMTIME in = k.st;
    in.wDayOfWeek = 6;  // not read
    FILETIME back{};
    ASSERT_TRUE(SystemTimeToFileTime(&in, &back));
    // A millisecond is 10000 ticks, so anything finer is lost on the way through SYSTEMTIME.
    EXPECT_EQ(FileTimeTicks(back), k.ticks - k.ticks % 10000);
  }
  EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(0)), kUnixEpochTicks);
  // One second is 10000000 ticks and 999 nanoseconds hold 9 whole ones; the rest is dropped.
  EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(1, 999)), kUnixEpochTicks + 10000009);
  EXPECT_EQ(UnixSecondsFromFileTime(FileTimeFromTicks(125963012967890000ull)), 951827696);
  // 1601 lies 11644473600 seconds before 1970, so this count would be negative and is held at 0.
  EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(-20000000000ll)), 0u);  // before 1601
}

TEST(SystemTime, RefusesFieldsOutOfRange) {
  // Each row has one thing wrong, such as month 13, a 29 February in a year without one, or second
  // 60. The third value, the day of week, is 0 throughout.
  SYSTEMTIME bad[] = {
      {2001, 13, 0, 1, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0}, {1900, 2, 0, 29, 0, 0, 0, 0},
      {2001, 1, 0, 0, 0, 0, 0, 0},  {2001, 1, 0, 1, 24, 0, 0, 0}, {2001, 1, 0, 1, 0, 60, 0, 0},
      {2001, 1, 0, 1, 0, 0, 60, 0}, {2001, 1, 0, 1, 0, 0, 0, 1000}, {1600, 12, 0, 31, 0, 0, 0, 0},
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    // Clears the code left by the row before, which would otherwise satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  FILETIME too_late = FileTimeFromTicks(0x8000000000000000ull);
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&too_late, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SYSTEMTIME leap = {2000, 2, 0, 29, 0, 0, 0, 0};
  FILETIME ft;
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
  EXPECT_EQ(DayOfWeek(2024, 3, 5), 2);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
}

TEST(SystemTime, LocalTimeShiftsByTheCurrentOffset) {
  ScopedEnv zone("TZ", "UTC-02:30");  // POSIX: two and a half hours east of UTC
  // Makes the C library take up the TZ just set, before any conversion uses it.
  tzset();
  FILETIME utc = FileTimeFromTicks(125963012967890000ull), local, back;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(FileTimeTicks(local) - FileTimeTicks(utc), 9000ull * 10000000ull);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(FileTimeTicks(back), FileTimeTicks(utc));
  FILETIME early = FileTimeFromTicks(0);
  EXPECT_FALSE(LocalFileTimeToFileTime(&early, &back));  // would fall before 1601

  SYSTEMTIME now_utc, now_local;
  GetSystemTime(&now_utc);
  GetLocalTime(&now_local);
  FILETIME a, b;
  ASSERT_TRUE(SystemTimeToFileTime(&now_utc, &a));
  ASSERT_TRUE(SystemTimeToFileTime(&now_local, &b));
  // The local fields were converted as if they were UTC, so the difference in seconds is the
  // offset itself: 2.5 hours are 9000. The cast keeps a negative difference negative through the
  // division.
  int64_t difference = static_cast<int64_t>(FileTimeTicks(b) - FileTimeTicks(a)) / 10000000;
  EXPECT_NEAR(difference, 9000, 2);
  tzset();
}

TEST(SystemTime, ClocksAgreeWithTheSystem) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  EXPECT_NEAR(static_cast<double>(UnixSecondsFromFileTime(now)), static_cast<double>(time(nullptr)), 2.0);
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  EXPECT_NEAR(GetTickCount64() / 1000.0, uptime, 2.0);
  DWORD ticks32 = GetTickCount();
  // Unsigned 32-bit subtraction gives the right gap even if the low half wraps between the two
  // reads.
  EXPECT_LE(static_cast<DWORD>(GetTickCount64()) - ticks32, 1000u);  // the low 32 bits of the same clock
  LARGE_INTEGER c1, c2, f;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  ASSERT_TRUE(QueryPerformanceCounter(&c1));
  ASSERT_TRUE(QueryPerformanceCounter(&c2));
  EXPECT_LE(c1.QuadPart, c2.QuadPart);
  FILETIME x = FileTimeFromTicks(5), y = FileTimeFromTicks(7);
  EXPECT_EQ(CompareFileTime(&x, &y), -1);
  EXPECT_EQ(CompareFileTime(&y, &x), 1);
  EXPECT_EQ(CompareFileTime(&x, &x), 0);
}

}  // namespace
}  // namespace lumen
