// Matrices the kit's tests build their placements from.
#pragma once

#include "kit/oxu_kit.h"

namespace oxu_testing {

// The identity with the offset (x, y, z).
inline OxuMatrix translation(double x, double y, double z) {
  OxuMatrix m;
  oxu_matrix_identity(&m);
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

}  // namespace oxu_testing
