/*
 * Checks the curve code against SciPy: each test evaluates a curve here, has a Python script
 * evaluate the same curve, and compares the numbers within 1e-9. The scripts print their results
 * as plain text, which is parsed back into doubles. Running the tests needs a Python with NumPy
 * and SciPy.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bspline.h"
#include "system_python.h"
#include "testing/test_support.h"

namespace prism {
namespace {

std::string List(const std::vector<double>& v) {
  std::ostringstream out;
  // Seventeen significant digits carry a double through text unchanged, so both sides start from
  // the same input.
  out.precision(17);
  for (size_t i = 0; i < v.size(); ++i) out << (i ? "," : "") << v[i];
  return "[" + out.str() + "]";
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  std::istringstream in(text);
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// A failed run does not stop the test here; the callers' size checks do, before results are
// indexed.
std::vector<double> RunScipy(const std::string& script) {
  auto result = lumen::testing::RunCommand({SystemPython(), "-c", script});
  EXPECT_EQ(result.status, 0) << result.err;
  return Numbers(result.out);
}

// Both ends of the range are included, and also interior knots: 0.25 is frame 3 of 12 below, and
// 0.5 is a knot of the second test.
const std::vector<double> kParameters = {0, 0.01, 0.1, 0.25, 0.33, 0.5, 0.61, 0.8, 0.99, 1};

TEST(BSplineTest, NaturalInterpolationMatchesScipysNaturalCubicSpline) {
  const int frames[] = {0, 3, 7, 12, 20, 21};
  const std::vector<double> values = {1, -2, 0.5, 4, 3, 3, 2, 8, -1, 0, 0, 5, 7, 1, 2, 6, 6, 0};
  // Six rows of three values; the run with 4 uses only the first four.
  for (int n : {4, 6}) {
    CubicInterpolation curve;
    ASSERT_TRUE(InterpolateNatural(values.data(), frames, n, 3, &curve));
    ASSERT_EQ(curve.knots.size(), size_t(n) + 6);
    // Interpolating n values gives n + 2 control points, and with order 4 that takes n + 2 + 4 = n
    // + 6 knots.
    BSplineCurve c{curve.control.data(), nullptr, curve.knots.data(), n + 2, n + 6, 4};
    std::vector<double> ours;
    for (double u : kParameters) {
      double p[3];
      ASSERT_EQ(EvaluateCurve(c, 3, u, p), S_OK);
      ours.insert(ours.end(), p, p + 3);
    }
    std::vector<double> x;
    // Frames are scaled to end at 1: for n = 4 they become 0, 0.25, 7/12 and 1.
    for (int j = 0; j < n; ++j) x.push_back(double(frames[j]) / frames[n - 1]);
    std::vector<double> v(values.begin(), values.begin() + 3 * n);
    std::vector<double> theirs = RunScipy(
        "import numpy as np\nfrom scipy.interpolate import CubicSpline\n"
        "s = CubicSpline(" + List(x) + ", np.array(" + List(v) + ").reshape(-1, 3), bc_type='natural')\n"
        "print(' '.join('%.17g' % v for v in s(" + List(kParameters) + ").ravel()))");
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-9) << n << " " << i;
  }
  CubicInterpolation even;
  EXPECT_TRUE(InterpolateNatural(values.data(), nullptr, 5, 1, &even));
  // Without frames the values are evenly spaced. The first four knots sit at the start, so knot 4
  // is the first interior one, 1/4 for five values.
  EXPECT_DOUBLE_EQ(even.knots[4], 0.25);
  // Frames must increase; a repeated one is refused.
  const int stalled[] = {0, 3, 3, 9};
  EXPECT_FALSE(InterpolateNatural(values.data(), stalled, 4, 1, &even));
}

TEST(BSplineTest, CurvesEvaluateAsScipysBSplineRationalOnesThroughHomogeneousPoints) {
  const std::vector<double> knots = {0, 0, 0, 0, 0.2, 0.5, 0.7, 1, 1, 1, 1};
  const std::vector<double> control = {0, 0, 1, 2, 3, -1, 4, 4, 5, 0, 6, 2, 8, 1};  // 7 pairs
  const std::vector<double> weights = {1, 0.5, 2, 1, 0.7, 1.5, 1};
  // Seven points of order 4 need 11 knots, so 10 are refused.
  BSplineCurve too_few{control.data(), nullptr, knots.data(), 7, 10, 4};
  double p[2];
  EXPECT_EQ(EvaluateCurve(too_few, 2, 0.5, p), E_INVALIDARG);
  for (bool rational : {false, true}) {
    BSplineCurve c{control.data(), rational ? weights.data() : nullptr, knots.data(), 7, 11, 4};
    std::vector<double> ours;
    for (double u : kParameters) {
      ASSERT_EQ(EvaluateCurve(c, 2, u, p), S_OK);
      ours.insert(ours.end(), p, p + 2);
    }
    // SciPy's spline has no weights, so points are multiplied by theirs, the weight is added as a
    // third coordinate, and the result is divided by it.
    std::vector<double> theirs = RunScipy(
        "import numpy as np\nfrom scipy.interpolate import BSpline\n"
        "c = np.array(" + List(control) + ").reshape(-1, 2)\nw = np.array(" +
        List(rational ? weights : std::vector<double>(7, 1.0)) + ")\n"
        "h = BSpline(np.array(" + List(knots) + "), np.column_stack([c * w[:, None], w]), 3)(" + List(kParameters) +
        ")\nprint(' '.join('%.17g' % v for v in (h[:, :2] / h[:, 2:]).ravel()))");
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-9) << rational << " " << i;
  }
  // Order 2 with 7 points takes 9 knots. The points are copied unchanged, and a limit of 6 is too
  // small for them.
  BSplineCurve linear{control.data(), nullptr, knots.data(), 7, 9, 2};
  std::vector<double> copied(14);
  EXPECT_EQ(CopyLowOrderCurve(linear, 2, 7, copied.data()), S_OK);
  EXPECT_EQ(copied, control);
  EXPECT_EQ(CopyLowOrderCurve(linear, 2, 6, copied.data()), E_FAIL);
}

}  // namespace
}  // namespace prism
