// NURBS curves and surfaces: evaluation against scipy's BSpline, default knots, stroking, and the
// counts that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/dgn_nurbs.h"
#include "testing/dgn_recording_output.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

struct CurveCase {
  int axes, order;
  bool closed, rational;
  std::vector<double> knots, points, params;
};

struct SurfaceCase {
  int degree_u, degree_v, count_u, count_v;
  bool rational;
  std::vector<double> knots_u, knots_v, points, params;
};

std::string Join(const std::vector<double>& values) {
  std::ostringstream out;
  out.precision(17);
  for (double v : values) out << " " << v;
  return out.str();
}

// The other implementation's values, one line of numbers per case.
std::vector<std::vector<double>> Scipy(const std::vector<std::string>& cases) {
  lumen::testing::TempDir dir;
  std::string text;
  for (const std::string& c : cases) text += c + "\n";
  lumen::testing::WriteText(dir / "cases.txt", text);
  const auto run = lumen::testing::RunCommand(
      {"/usr/bin/python3", std::string(DGN_TEST_SCRIPTS) + "/bspline_eval.py", dir / "cases.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::vector<double>> out;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    out.emplace_back();
    for (double v; numbers >> v;) out.back().push_back(v);
  }
  return out;
}

std::vector<double> Sweep(double from, double to, int n) {
  std::vector<double> t;
  for (int i = 0; i <= n; ++i) t.push_back(from + (to - from) * i / n);
  return t;
}

const std::vector<CurveCase>& CurveCases() {
  static const std::vector<CurveCase> cases = {
      // Open cubic, clamped, polynomial; the last parameter is the last knot.
      {2, 4, false, false, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1},
       {0, 0, 1, 1, 2, 1, 2, -1, 1, 3, -2, 1, 4, 0, 1, 5, 2, 1}, Sweep(0, 1, 20)},
      // The same rational, one weight large.
      {2, 4, false, true, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1},
       {0, 0, 1, 1, 2, 3, 2, -1, 0.5, 3, -2, 1, 4, 0, 2, 5, 2, 1}, Sweep(0, 1, 20)},
      // A rational quadratic quarter circle in space, and an order-6 curve on uneven knots.
      {3, 3, false, true, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, 0.7071067811865476, 0, 1, 0, 1}, Sweep(0, 1, 16)},
      {3, 6, false, false, {0, 0, 0, 0, 0, 0, 0.1, 0.45, 0.5, 1, 1, 1, 1, 1, 1},
       {0, 0, 0, 1, 1, 2, 1, 1, 2, 0, 3, 1, 3, -1, 2, 1, 4, 0, 0, 1, 5, 3, 1, 1, 6, 1, 5, 1, 7, 0, 2, 1, 8, 2, 2, 1},
       Sweep(0, 1, 25)},
      // Closed knots (uniform, below 0 and above 1), order 3.
      {2, 3, true, false, {-0.4, -0.2, 0, 0.2, 0.4, 0.6, 0.8, 1.0}, {0, 0, 1, 1, 0, 1, 2, 1, 1, 1, 2, 1, 0, 1, 1},
       Sweep(0, 1, 10)},
  };
  return cases;
}

template <int kAxes>
std::vector<double> Evaluated(const CurveCase& c) {
  std::unique_ptr<CGNurb<kAxes>, void (*)(CGNurb<kAxes>*)> curve(
      CGNurb<kAxes>::Create(c.order, false, c.closed, c.rational, c.points, &c.knots),
      [](CGNurb<kAxes>* p) { p->Destroy(1); });
  std::vector<double> out;
  if (!curve) return out;
  for (double t : c.params) {
    typename CGNurb<kAxes>::Point p;
    curve->Evaluate(t, &p);
    const double* v = &p.x;
    out.insert(out.end(), v, v + kAxes);
  }
  return out;
}

// Curves of both dimensions, polynomial and rational, open and closed knots, evaluated at sample
// parameters (the last knot included) agree with scipy within 1e-9.
TEST(DgnNurbsTest, CurvesAgreeWithScipy) {
  std::vector<std::string> lines;
  for (const CurveCase& c : CurveCases()) {
    lines.push_back("curve " + std::to_string(c.axes) + " " + std::to_string(c.order - 1) + " " +
                    std::to_string(c.rational) + " |" + Join(c.knots) + " |" + Join(c.points) + " |" + Join(c.params));
  }
  const auto theirs = Scipy(lines);
  ASSERT_EQ(theirs.size(), CurveCases().size());
  for (size_t i = 0; i < CurveCases().size(); ++i) {
    const CurveCase& c = CurveCases()[i];
    const std::vector<double> ours = c.axes == 2 ? Evaluated<2>(c) : Evaluated<3>(c);
    ASSERT_EQ(ours.size(), theirs[i].size()) << "case " << i;
    for (size_t k = 0; k < ours.size(); ++k) EXPECT_NEAR(ours[k], theirs[i][k], 1e-9) << "case " << i << " value " << k;
  }
}

TEST(DgnNurbsTest, SurfacesAgreeWithScipy) {
  std::vector<double> net;
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 5; ++u) net.insert(net.end(), {double(u), double(v), std::sin(u + 2.0 * v), 1.0 + 0.25 * ((u + v) % 3)});
  std::vector<double> params;
  for (double u : Sweep(0, 1, 6))
    for (double v : Sweep(0, 1, 4)) params.insert(params.end(), {u, v});
  const std::vector<SurfaceCase> cases = {
      {3, 2, 5, 4, false, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, net, params},
      {3, 2, 5, 4, true, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, net, params},
      {2, 3, 5, 4, true, {0, 0, 0, 0.2, 0.7, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, net, params},
  };
  std::vector<std::string> lines;
  for (const SurfaceCase& c : cases) {
    lines.push_back("surface " + std::to_string(c.degree_u) + " " + std::to_string(c.degree_v) + " " +
                    std::to_string(c.count_u) + " " + std::to_string(c.count_v) + " " + std::to_string(c.rational) +
                    " |" + Join(c.knots_u) + " |" + Join(c.knots_v) + " |" + Join(c.points) + " |" + Join(c.params));
  }
  const auto theirs = Scipy(lines);
  ASSERT_EQ(theirs.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const SurfaceCase& c = cases[i];
    CGNurbSurf* s = CGNurbSurf::Create(c.degree_u, false, c.count_u, &c.knots_u, c.degree_v, false, c.count_v,
                                       &c.knots_v, c.points, c.rational);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(theirs[i].size(), c.params.size() / 2 * 3);
    for (size_t k = 0; k < c.params.size() / 2; ++k) {
      DgnPoint3 p;
      s->Evaluate(c.params[2 * k], c.params[2 * k + 1], &p);
      EXPECT_NEAR(p.x, theirs[i][3 * k], 1e-9) << i << " " << k;
      EXPECT_NEAR(p.y, theirs[i][3 * k + 1], 1e-9) << i << " " << k;
      EXPECT_NEAR(p.z, theirs[i][3 * k + 2], 1e-9) << i << " " << k;
    }
    s->Destroy(1);
  }
}

// Knots made when the element stores none: 5 decimals held in single precision.
TEST(DgnNurbsTest, DefaultKnots) {
  const std::vector<double> six(6 * 3, 1.0), five(5 * 3, 1.0);
  CGNurb2* open = CGNurb2::Create(4, false, false, false, six, nullptr);
  ASSERT_NE(open, nullptr);
  const std::vector<double> want = {0, 0, 0, 0, double(0.33333f), double(0.66667f), 1, 1, 1, 1};
  EXPECT_EQ(open->GetKnots(), want);
  open->Destroy(1);
  CGNurb2* closed = CGNurb2::Create(3, false, true, false, five, nullptr);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->GetKnots()[2], 0.0);
  EXPECT_EQ(closed->GetKnots()[5], 1.0);
  EXPECT_EQ(closed->GetKnots()[1], double(-0.33333f));
  closed->Destroy(1);
  std::vector<double> surface;
  CGNurbSurf::MakeOpenKnots(&surface, 3, 6);
  EXPECT_EQ(surface, (std::vector<double>{0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}));
}

// A curve straight in every span (each middle on its chord) strokes into one chord per knot span; a
// curved one into chords whose middles lie within 2.5 % of the half chord of the curve, ending at the
// curve's end.
TEST(DgnNurbsTest, Stroking) {
  const std::vector<double> knots = {0, 0, 1.0 / 6, 2.0 / 6, 3.0 / 6, 4.0 / 6, 5.0 / 6, 1, 1};
  std::vector<double> line;
  for (int i = 0; i < 7; ++i) line.insert(line.end(), {double(i), double(i * i), 1});
  CGNurb2* straight = CGNurb2::Create(2, false, false, false, line, &knots);
  ASSERT_NE(straight, nullptr);
  DgnPointArray2D* chords = straight->Stroke(0, 1, 7);
  ASSERT_NE(chords, nullptr);
  EXPECT_EQ(chords->GetCount(), 7u);
  EXPECT_NEAR(chords->At(6)->y, 36, 1e-12);
  chords->Destroy(1);
  straight->Destroy(1);

  const std::vector<double> quarter = {1, 0, 1, 1, 1, 0.7071067811865476, 0, 1, 1};
  const std::vector<double> knots3 = {0, 0, 0, 1, 1, 1};
  CGNurb2* arc = CGNurb2::Create(3, false, false, true, quarter, &knots3);
  DgnPointArray2D* points = arc->Stroke(0, 1, 3);
  ASSERT_GT(points->GetCount(), 3u);
  for (uint32_t i = 0; i < points->GetCount(); ++i)
    EXPECT_NEAR(std::hypot(points->At(i)->x, points->At(i)->y), 1.0, 1e-12);  // on the circle
  EXPECT_NEAR(points->At(points->GetCount() - 1)->y, 1.0, 1e-12);
  points->Destroy(1);
  arc->Destroy(1);

  // No span longer than 0.00001: nothing to stroke.
  const std::vector<double> flat = {0, 0, 0, 0.000001, 0.000001, 0.000001};
  CGNurb2* none = CGNurb2::Create(3, false, false, false, std::vector<double>(9, 1.0), &flat);
  ASSERT_NE(none, nullptr);
  DgnPointArray2D* empty = none->Stroke(0, 1, 3);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetCount(), 0u);
  empty->Destroy(1);
  none->Destroy(1);
}

// Orders beyond the basis workspace, curves without points, knot vectors of the wrong length and
// default knots that would divide by zero are refused; so are surfaces of too few points.
TEST(DgnNurbsTest, RefusedCounts) {
  const std::vector<double> points(40 * 3, 1.0), short_knots = {0, 0, 1, 1};
  EXPECT_EQ(CGNurb2::Create(34, false, false, false, points, nullptr), nullptr);
  EXPECT_EQ(CGNurb2::Create(0, false, false, false, points, nullptr), nullptr);
  EXPECT_EQ(CGNurb2::Create(3, false, true, false, {}, nullptr), nullptr);
  EXPECT_EQ(CGNurb2::Create(3, false, false, false, points, &short_knots), nullptr);
  EXPECT_EQ(CGNurb2::Create(4, false, true, false, std::vector<double>(3 * 3, 1.0), nullptr), nullptr);
  CGNurb2* highest = CGNurb2::Create(33, false, false, false, points, nullptr);
  ASSERT_NE(highest, nullptr);
  DgnPoint2 p;
  highest->Evaluate(0.5, &p);
  EXPECT_NEAR(p.x, 1.0, 1e-9);
  highest->Destroy(1);
  EXPECT_EQ(CGNurbSurf::Create(3, false, 3, nullptr, 2, false, 4, nullptr, std::vector<double>(48, 1.0), false), nullptr);
  EXPECT_EQ(CGNurbSurf::Create(2, false, 3, nullptr, 2, false, 4, nullptr, std::vector<double>(44, 1.0), false), nullptr);
}

// An iso-parameter segment whose ends meet in one point sends a line string of that point; a
// segment along a flat row sends the row's straight chord.
TEST(DgnNurbsTest, SurfaceSegments) {
  std::vector<double> net;
  for (int v = 0; v < 3; ++v)
    for (int u = 0; u < 3; ++u) net.insert(net.end(), {double(u), double(v), 0, 1});
  CGNurbSurf* s = CGNurbSurf::Create(2, false, 3, nullptr, 2, false, 3, nullptr, net, false);
  ASSERT_NE(s, nullptr);
  testing::RecordingOutput out;
  s->StrokeSegment(&out, 0.5, 0.5, 0.25, 0.25);
  s->StrokeSegment(&out, 0, 1, 0.5, 0.5);
  EXPECT_EQ(out.Log(), (std::vector<std::string>{"LineString3D(1; 1.0000, 0.5000, 0.0000)",
                                                 "LineString3D(2; 0.0000, 1.0000, 0.0000; 2.0000, 1.0000, 0.0000)"}));
  s->Destroy(1);
}

}  // namespace
}  // namespace dgn
