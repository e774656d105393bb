// Markup points as the tests compare and print them.
#pragma once

#include <ostream>

#include "control/markup/markup_geometry.h"

namespace lumen::control::test {

struct XY {
  double x, y;
  bool operator==(const XY&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const XY& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}
inline XY Of(const MarkupPoint& p) { return {p.x, p.y}; }

}  // namespace lumen::control::test
