// The integer contours of a glyph's GGO_NATIVE outline: the polygon headers and their line, quadratic
// and cubic records walked in order, every curve cut by midpoint subdivision to a fixed depth, 16.16
// values rounded half up. Each contour ends with its start point's integer part and its first point
// again, so a contour of n appended points counts n + 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::gdi {

struct NativeOutlineOptions {
  // Levels of subdivision of one curve, the first call being level 1: a quadratic piece at depth d
  // gives 2^(d-1) pieces and twice that many points (joints appear twice). At most 16.
  int depth = 4;
  // Multiplies the fixed-point values before anything is cut: an outline fetched at a smaller size
  // grows back to the size it stands for.
  double scale = 1.0;
  // What the glyph may hold; more fails the conversion with nothing kept.
  size_t maxPoints = SIZE_MAX;
  size_t maxContours = SIZE_MAX;
};

struct NativeOutline {
  std::vector<POINT> points;  // all contours one after the other
  std::vector<int> counts;    // points of each contour
};

// False (and `out` emptied) for malformed records, a polygon header of another type than
// TT_POLYGON_TYPE, or a glyph beyond the options' limits.
bool FlattenNativeOutline(std::span<const uint8_t> records, const NativeOutlineOptions& options, NativeOutline* out);

}  // namespace lumen::gdi
