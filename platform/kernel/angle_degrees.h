// Sine and cosine of a turn given in degrees, and the box a turned rectangle takes, as rotated
// pictures, blocks and placements need them.
#pragma once

#include <algorithm>
#include <cmath>

namespace lumen {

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

// Replaces width and height by those of the bounding box of a width x height rectangle centred on
// the origin and turned by `angle` degrees.
inline void RotatedExtentExact(double angle, double* width, double* height) {
  double s, c;
  SinCosDegrees(angle, &s, &c);
  const double w = *width / 2, h = *height / 2;
  const double corners[4][2] = {{-w, h}, {w, h}, {w, -h}, {-w, -h}};
  double mx = 0, my = 0;
  for (const auto& p : corners) {
    mx = std::max(mx, std::fabs(c * p[0] - s * p[1]));
    my = std::max(my, std::fabs(s * p[0] + c * p[1]));
  }
  *width = 2 * mx;
  *height = 2 * my;
}

}  // namespace lumen
