/*
 * Converts calendar fields and packed DOS date and time words to and from automation dates by way
 * of whole day numbers. SystemTimeToVariantTime and VariantTimeToSystemTime do the arithmetic; the
 * DOS pair packs or unpacks bits around them and so shares their range checks. No state is kept,
 * and results are written only once the checks have passed.
 */
#include "oleauto/autodate.h"

#include <cmath>

namespace {

// Days between 1899-12-30 and 1970-01-01.
constexpr int64_t kEpochShift = 25569;

// Proleptic Gregorian day numbers, 0 = 1970-01-01.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: January 2000 becomes month 10 of
  // 1999.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  // The 146096 offset makes the division round down for negative z, so doe stays within 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections remove leap days before dividing by 365; the last day of an era, doe 146096,
  // gives 145999 / 365 = 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

INT SystemTimeToVariantTime(const SYSTEMTIME* st, DOUBLE* pvtime) {
  if (!st || !pvtime) return FALSE;
  if (st->wYear < 100 || st->wYear > 9999 || st->wMonth < 1 || st->wMonth > 12) return FALSE;
  if (st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth)) return FALSE;
  if (st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59) return FALSE;
  const int64_t day = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kEpochShift;
  // Noon on 1900-01-01 has day 2 and time 0.5, giving 2.5.
  const double time = (st->wHour * 3600.0 + st->wMinute * 60.0 + st->wSecond) / 86400.0;
  *pvtime = day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
  return TRUE;
}

INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* st) {
  if (!st) return FALSE;
  // Written as a negated test so that NaN fails too. The lower bound lies a day below kMinDate
  // because 18:00 on the first day is -657434.75.
  if (!(vtime > lumen::kMinDate - 1.0 && vtime < std::floor(lumen::kMaxDate) + 1.0)) return FALSE;
  const double whole = std::trunc(vtime);
  int64_t day = static_cast<int64_t>(whole);
  int64_t seconds = std::llround(std::fabs(vtime - whole) * 86400.0);
  if (seconds >= 86400) {
    // Midnight at the end of the day is the start of the next calendar day, before the epoch as after.
    seconds -= 86400;
    day += 1;
  }
  int64_t year;
  unsigned month, mday;
  CivilFromDays(day - kEpochShift, &year, &month, &mday);
  // Rounding up in the last half second of 9999-12-31 reaches year 10000, which is refused here.
  if (year < 100 || year > 9999) return FALSE;
  st->wYear = static_cast<WORD>(year);
  st->wMonth = static_cast<WORD>(month);
  st->wDay = static_cast<WORD>(mday);
  // Adding 7 keeps the remainder of a negative day from going below zero: day -1 gives 12 % 7 = 5,
  // Friday.
  st->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7);  // 1899-12-30 was a Saturday
  st->wHour = static_cast<WORD>(seconds / 3600);
  st->wMinute = static_cast<WORD>(seconds / 60 % 60);
  st->wSecond = static_cast<WORD>(seconds % 60);
  st->wMilliseconds = 0;
  return TRUE;
}

INT DosDateTimeToVariantTime(USHORT wDosDate, USHORT wDosTime, DOUBLE* pvtime) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(1980 + (wDosDate >> 9));
  st.wMonth = static_cast<WORD>((wDosDate >> 5) & 0x0F);
  st.wDay = static_cast<WORD>(wDosDate & 0x1F);
  st.wHour = static_cast<WORD>(wDosTime >> 11);
  st.wMinute = static_cast<WORD>((wDosTime >> 5) & 0x3F);
  // The field can hold 30 and 31, which become 60 and 62 and are refused by
  // SystemTimeToVariantTime.
  st.wSecond = static_cast<WORD>((wDosTime & 0x1F) * 2);
  return SystemTimeToVariantTime(&st, pvtime);
}

INT VariantTimeToDosDateTime(DOUBLE vtime, USHORT* pwDosDate, USHORT* pwDosTime) {
  if (!pwDosDate || !pwDosTime) return FALSE;
  SYSTEMTIME st;
  if (!VariantTimeToSystemTime(vtime, &st)) return FALSE;
  if (st.wYear < 1980 || st.wYear > 2107) return FALSE;
  *pwDosDate = static_cast<USHORT>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  *pwDosTime = static_cast<USHORT>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  return TRUE;
}
