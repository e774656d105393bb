#include "system_time.h"

#include <time.h>

namespace lumen {

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kTicksPerDay = kTicksPerSecond * 86400;
constexpr uint64_t kMaxTicks = 0x7FFFFFFFFFFFFFFFull;
// Days from 0000-03-01 to 1601-01-01 in the civil-date arithmetic below.
constexpr int64_t kDaysTo1601 = 584694;

// Days since 0000-03-01 of a date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

void TicksToSystemTime(uint64_t ticks, SYSTEMTIME* st) {
  uint64_t days = ticks / kTicksPerDay;
  uint64_t rest = ticks % kTicksPerDay;
  int64_t y;
  int m, d;
  CivilFromDays(static_cast<int64_t>(days) + kDaysTo1601, &y, &m, &d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = static_cast<WORD>(rest / (kTicksPerSecond * 3600));
  st->wMinute = static_cast<WORD>(rest / (kTicksPerSecond * 60) % 60);
  st->wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  st->wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
}

uint64_t NowTicks() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return FileTimeTicks(FileTimeFromUnix(ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec)));
}

int64_t CurrentUtcOffsetSeconds() {
  time_t now = time(nullptr);
  tm local;
  if (!localtime_r(&now, &local)) return 0;
  return local.tm_gmtoff;
}

bool ShiftTicks(const FILETIME* in, FILETIME* out, int64_t seconds) {
  if (!in || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int64_t ticks = static_cast<int64_t>(FileTimeTicks(*in));
  int64_t shifted = ticks + seconds * static_cast<int64_t>(kTicksPerSecond);
  if (shifted < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *out = FileTimeFromTicks(static_cast<uint64_t>(shifted));
  return true;
}

}  // namespace

FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
  constexpr int64_t kEpochSeconds = static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
  if (seconds < -kEpochSeconds) return FileTimeFromTicks(0);
  if (seconds > static_cast<int64_t>(kMaxTicks / kTicksPerSecond) - kEpochSeconds) return FileTimeFromTicks(kMaxTicks);
  uint64_t ticks = static_cast<uint64_t>(seconds + kEpochSeconds) * kTicksPerSecond + nanoseconds / 100;
  return FileTimeFromTicks(ticks);
}

int64_t UnixSecondsFromFileTime(const FILETIME& time) {
  return static_cast<int64_t>(FileTimeTicks(time) / kTicksPerSecond) -
         static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

int DayOfWeek(int year, int month, int day) {
  int64_t days = DaysFromCivil(year, month, day) - kDaysTo1601;
  return static_cast<int>(((days + 1) % 7 + 7) % 7);
}

}  // namespace lumen

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (time) *time = lumen::FileTimeFromTicks(lumen::NowTicks());
}

void GetSystemTime(SYSTEMTIME* time) {
  if (time) lumen::TicksToSystemTime(lumen::NowTicks(), time);
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

ULONGLONG GetTickCount64() {
  timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time) {
  if (!file_time || !system_time || lumen::FileTimeTicks(*file_time) > lumen::kMaxTicks) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lumen::TicksToSystemTime(lumen::FileTimeTicks(*file_time), system_time);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* file_time) {
  if (!st || !file_time || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
      st->wDay < 1 || st->wDay > lumen::DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = lumen::DaysFromCivil(st->wYear, st->wMonth, st->wDay) - lumen::kDaysTo1601;
  uint64_t ticks = static_cast<uint64_t>(days) * lumen::kTicksPerDay +
                   (static_cast<uint64_t>(st->wHour) * 3600 + st->wMinute * 60 + st->wSecond) * lumen::kTicksPerSecond +
                   static_cast<uint64_t>(st->wMilliseconds) * 10000;
  *file_time = lumen::FileTimeFromTicks(ticks);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* file_time, FILETIME* local_time) {
  return lumen::ShiftTicks(file_time, local_time, lumen::CurrentUtcOffsetSeconds()) ? TRUE : FALSE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local_time, FILETIME* file_time) {
  return lumen::ShiftTicks(local_time, file_time, -lumen::CurrentUtcOffsetSeconds()) ? TRUE : FALSE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t ta = a ? lumen::FileTimeTicks(*a) : 0, tb = b ? lumen::FileTimeTicks(*b) : 0;
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}
