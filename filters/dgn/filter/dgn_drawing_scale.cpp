#include "dgn_drawing_scale.h"

#include <algorithm>
#include <cmath>

namespace lumen {

double DgnDrawingScale(const dgn::DgnRangeBlock& range) {
  const double dx = std::fabs(range.high[0] - range.low[0]);
  const double dy = std::fabs(range.high[1] - range.low[1]);
  if ((dx < 10000 || dy < 10000) && dx > 0 && dy > 0) return std::max(10000 / dx, 10000 / dy);
  if (dx > 1e9 || dy > 1e9) {
    double scale = 0;
    for (double d : {dx, dy})
      if (d > 0) scale = std::max(scale, 2e6 / d);
    return scale;
  }
  return 1.0;
}

}  // namespace lumen
