// Sine and cosine of a turn given in degrees, as the rotated pictures and blocks need them.
#pragma once

#include <cmath>

namespace lumen::control {

inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// Whole quarter turns take exact values: with the rounded cosine of 90 degrees a pixel centre or a
// position that should land on a whole number can fall just below it and be truncated into its
// neighbour. A turn that is not finite counts as none.
inline void SinCosDegrees(double degrees, double* s, double* c) {
  double r = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
  if (r < 0) r += 360.0;
  if (r == 0.0) {
    *s = 0, *c = 1;
  } else if (r == 90.0) {
    *s = 1, *c = 0;
  } else if (r == 180.0) {
    *s = 0, *c = -1;
  } else if (r == 270.0) {
    *s = -1, *c = 0;
  } else {
    double a = degrees * kRadiansPerDegree;
    *s = std::sin(a);
    *c = std::cos(a);
  }
}

}  // namespace lumen::control
