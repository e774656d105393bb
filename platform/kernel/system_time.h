// Clocks and the conversions between FILETIME (100-ns ticks since 1601-01-01 UTC), SYSTEMTIME and
// Unix time, as kernel32 gives them.
#pragma once

#include <cstdint>
#include <ctime>

#include "wintypes.h"

void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);
// Milliseconds since the machine started; wraps after 49.7 days as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// False (ERROR_INVALID_PARAMETER) for times from 0x8000000000000000 ticks on.
BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time);
// False (ERROR_INVALID_PARAMETER) for a field out of range (years 1601-30827); the day of week is
// not read.
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time);
// These shift by the zone's current offset from UTC (including summer time now in force), not by
// the offset in force at the converted time: Windows does the same.
BOOL FileTimeToLocalFileTime(const FILETIME* file_time, FILETIME* local_time);
BOOL LocalFileTimeToFileTime(const FILETIME* local_time, FILETIME* file_time);
// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

namespace lumen {

// Ticks of FILETIME at 1970-01-01 00:00 UTC.
inline constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;

inline uint64_t FileTimeTicks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
inline FILETIME FileTimeFromTicks(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
// Times before 1601 give tick 0.
FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds = 0);
// A time of the file system (stat's st_mtim and its kin) as a FILETIME.
inline FILETIME FileTimeOf(const timespec& t) { return FileTimeFromUnix(t.tv_sec, static_cast<uint32_t>(t.tv_nsec)); }
int64_t UnixSecondsFromFileTime(const FILETIME& time);

// Day of the week (0 = Sunday) of a date in the proleptic Gregorian calendar.
int DayOfWeek(int year, int month, int day);
int DaysInMonth(int year, int month);

}  // namespace lumen
