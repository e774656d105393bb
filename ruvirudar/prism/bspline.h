// B-spline curves of values of one, two or three components, and the natural cubic spline through
// keyed values that the key tracks resample with.
#pragma once

#include <vector>

#include "com/hresult.h"

namespace prism {

struct BSplineCurve {
  const double* control = nullptr;  // n values of `dims` components
  const double* weights = nullptr;  // n weights, or null for a non-rational curve
  const double* knots = nullptr;    // m knots
  int n = 0;
  int m = 0;
  int order = 4;
};

// The curve at u in [0, 1], mapped onto its domain (knot order - 1 to knot m - order). A knot count
// outside n + order .. n + 2 order is E_INVALIDARG. A curve of order 2 or less hands out its control
// values (`count` of them, which must be n, else E_FAIL).
HRESULT EvaluateCurve(const BSplineCurve& curve, int dims, double u, double* out);
HRESULT CopyLowOrderCurve(const BSplineCurve& curve, int dims, int count, double* out);

// The order-4 curve with n + 2 control points through n >= 4 values (at parameters that grow with
// `frames`, or evenly spaced when null) with zero second derivative at both ends. False when the
// system is singular or the frames do not grow.
struct CubicInterpolation {
  std::vector<double> control, knots;
};
bool InterpolateNatural(const double* values, const int* frames, int n, int dims, CubicInterpolation* out);

}  // namespace prism
