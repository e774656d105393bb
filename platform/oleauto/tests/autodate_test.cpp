#include "oleauto/autodate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

// Day counts from 1899-12-30 and weekdays worked out by calendar arithmetic (and checked against a
// second calendar implementation); the fractions are exact in binary.
struct Known {
  double date;
  SYSTEMTIME time;
  WORD weekday;  // 0 = Sunday
} const kKnown[] = {
    {0.0, Time(1899, 12, 30), 6},
    {1.0, Time(1899, 12, 31), 0},
    {2.5, Time(1900, 1, 1, 12), 1},
    {60.0, Time(1900, 2, 28), 3},
    {61.0, Time(1900, 3, 1), 4},  // 1900 has no February 29
    {-1.0, Time(1899, 12, 29), 5},
    {-1.25, Time(1899, 12, 29, 6), 5},  // before the epoch the fraction still counts forward
    {-1.5, Time(1899, 12, 29, 12), 5},
    {-1.75, Time(1899, 12, 29, 18), 5},
    {-36522.0, Time(1800, 1, 1), 3},
    {36526.0, Time(2000, 1, 1), 6},
    {36526.75, Time(2000, 1, 1, 18), 6},
    {45000.0, Time(2023, 3, 15), 3},
    {-657434.0, Time(100, 1, 1), 5},
    {2958465.0, Time(9999, 12, 31), 5},
    {0.5 + 30.0 / 86400.0 * 61, Time(1899, 12, 30, 12, 30, 30), 6},
};

TEST(AutoDate, KnownDatesConvertBothWays) {
  for (const auto& k : kKnown) {
    double date = 99;
    ASSERT_TRUE(SystemTimeToVariantTime(&k.time, &date)) << k.date;
    EXPECT_DOUBLE_EQ(date, k.date);
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(k.date, &st)) << k.date;
    EXPECT_EQ(st.wYear, k.time.wYear) << k.date;
    EXPECT_EQ(st.wMonth, k.time.wMonth) << k.date;
    EXPECT_EQ(st.wDay, k.time.wDay) << k.date;
    EXPECT_EQ(st.wHour, k.time.wHour) << k.date;
    EXPECT_EQ(st.wMinute, k.time.wMinute) << k.date;
    EXPECT_EQ(st.wSecond, k.time.wSecond) << k.date;
    EXPECT_EQ(st.wMilliseconds, 0) << k.date;
    EXPECT_EQ(st.wDayOfWeek, k.weekday) << k.date;
  }
}

TEST(AutoDate, TimesRoundToTheNearestSecond) {
  const struct {
    double date;
    SYSTEMTIME expected;
  } cases[] = {
      {0.5 + 0.4 / 86400, Time(1899, 12, 30, 12, 0, 0)},
      {0.5 + 0.6 / 86400, Time(1899, 12, 30, 12, 0, 1)},
      {1.0 - 0.2 / 86400, Time(1899, 12, 31)},           // rounds up into the next day
      {-1.0 - (1.0 - 0.2 / 86400), Time(1899, 12, 30)},  // 1899-12-29 24:00 is 1899-12-30 00:00
      {-0.25, Time(1899, 12, 30, 6)},                    // a negative zero day is the epoch day
  };
  for (const auto& c : cases) {
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st)) << c.date;
    EXPECT_EQ(st.wYear, c.expected.wYear) << c.date;
    EXPECT_EQ(st.wMonth, c.expected.wMonth) << c.date;
    EXPECT_EQ(st.wDay, c.expected.wDay) << c.date;
    EXPECT_EQ(st.wHour, c.expected.wHour) << c.date;
    EXPECT_EQ(st.wSecond, c.expected.wSecond) << c.date;
  }
  // Milliseconds are dropped on the way in.
  const SYSTEMTIME noon = Time(1899, 12, 30, 12, 0, 0, 999);
  double date = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&noon, &date));
  EXPECT_EQ(date, 0.5);
}

TEST(AutoDate, OutOfRangeFieldsAndDatesFail) {
  const SYSTEMTIME bad[] = {
      Time(99, 12, 31),   Time(10000, 1, 1), Time(2000, 0, 1),        Time(2000, 13, 1),
      Time(2000, 1, 0),   Time(2000, 1, 32), Time(1900, 2, 29),       Time(2001, 4, 31),
      Time(2000, 1, 1, 24), Time(2000, 1, 1, 0, 60), Time(2000, 1, 1, 0, 0, 60),
  };
  for (const auto& st : bad) {
    double date = 12345;
    EXPECT_FALSE(SystemTimeToVariantTime(&st, &date)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(date, 12345);
  }
  const SYSTEMTIME leap = Time(2000, 2, 29);
  double date = 0;
  EXPECT_TRUE(SystemTimeToVariantTime(&leap, &date));
  EXPECT_EQ(date, 36585.0);
  EXPECT_FALSE(SystemTimeToVariantTime(nullptr, &date));
  EXPECT_FALSE(SystemTimeToVariantTime(&leap, nullptr));

  SYSTEMTIME st{};
  for (double d : {-657435.0, 2958466.0, 2958465.0 + 86399.6 / 86400, 1e300, -1e300,
                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(VariantTimeToSystemTime(d, &st)) << d;
  EXPECT_TRUE(VariantTimeToSystemTime(-657434.5, &st));  // 0100-01-01 12:00
  EXPECT_EQ(st.wHour, 12);
  EXPECT_FALSE(VariantTimeToSystemTime(0.0, nullptr));
}

TEST(AutoDate, DosDatesAndTimes) {
  // 2000-01-01: (20 << 9) | (1 << 5) | 1; 12:00:58: (12 << 11) | (0 << 5) | 29.
  double date = 0;
  ASSERT_TRUE(DosDateTimeToVariantTime(0x2821, 0x601D, &date));
  EXPECT_DOUBLE_EQ(date, 36526.5 + 58.0 / 86400);
  USHORT dos_date = 0, dos_time = 0;
  ASSERT_TRUE(VariantTimeToDosDateTime(36526.5 + 59.0 / 86400, &dos_date, &dos_time));
  EXPECT_EQ(dos_date, 0x2821);
  EXPECT_EQ(dos_time, 0x601D);  // odd seconds round down to the two-second step

  EXPECT_FALSE(DosDateTimeToVariantTime(0x2801, 0, &date));  // month 0
  EXPECT_FALSE(DosDateTimeToVariantTime(0x2820, 0, &date));  // day 0
  EXPECT_FALSE(DosDateTimeToVariantTime(0x2821, 0x001E, &date));  // 60 seconds
  EXPECT_FALSE(DosDateTimeToVariantTime(0x2821, 0xC000, &date));  // hour 24
  EXPECT_FALSE(VariantTimeToDosDateTime(0.0, &dos_date, &dos_time));  // before 1980
}

}  // namespace
