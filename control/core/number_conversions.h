// Conversions of doubles from files, hosts and layouts into the integers the drawing code works in.
#pragma once

#include <cstdint>
#include <limits>

namespace lumen::control {

// Truncation toward zero into the int32 range; NaN gives 0. Coordinates from a file may be anything.
inline int32_t TruncToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace lumen::control
