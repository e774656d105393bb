// Automation dates (DATE): days since 1899-12-30 00:00 as a double, the fraction being the time of day.
// Before the epoch the whole part counts days back and the fraction still counts the time forward from
// midnight, so -1.25 is 1899-12-29 06:00. Valid years are 100 to 9999. The conversions keep their
// Windows names and return TRUE or FALSE.
#pragma once

#include "kernel/wintypes.h"

// Milliseconds and the day of the week are ignored; FALSE for a field out of range or a day the month
// does not have.
INT SystemTimeToVariantTime(const SYSTEMTIME* lpSystemTime, DOUBLE* pvtime);
// Rounds to the nearest second; wMilliseconds is 0 and wDayOfWeek is filled in (0 = Sunday).
INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* lpSystemTime);
// MS-DOS dates: bits 0-4 day, 5-8 month, 9-15 years since 1980; times: bits 0-4 seconds / 2,
// 5-10 minutes, 11-15 hours.
INT DosDateTimeToVariantTime(USHORT wDosDate, USHORT wDosTime, DOUBLE* pvtime);
// FALSE outside 1980..2107; odd seconds are rounded down.
INT VariantTimeToDosDateTime(DOUBLE vtime, USHORT* pwDosDate, USHORT* pwDosTime);

namespace lumen {

// The DATE range: 0100-01-01 00:00:00 to 9999-12-31 23:59:59.
inline constexpr double kMinDate = -657434.0;
inline constexpr double kMaxDate = 2958465.0 + 86399.0 / 86400.0;

}  // namespace lumen
