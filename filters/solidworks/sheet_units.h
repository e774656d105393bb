// Sheet-block units: ten micrometres, as signed 32-bit integers. Metres are scaled by 100000; every
// value handed to a sheet block is truncated toward zero, saturating at the ends of the 32-bit range
// (beyond about 21 km), with NaN as 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "kernel/wintypes.h"

namespace lumen::solidworks {

inline constexpr double kSheetUnitsPerMetre = 100000.0;

inline LONG TruncateToSheet(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<LONG>(v);
}

inline LONG SheetUnits(double metres) { return TruncateToSheet(metres * kSheetUnitsPerMetre); }

}  // namespace lumen::solidworks
