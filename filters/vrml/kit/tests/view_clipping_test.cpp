#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "kit/oxu_kit_private.h"
#include "testing/test_support.h"

namespace {

class ViewClippingTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    oxu_drawing_state().device_dimension = 2;
    oxu_drawing_state().output_mode = 2;
  }
  int32_t run_2d(std::vector<double> x, std::vector<double> y, int slot = 0) {
    std::vector<double> z(x.size(), 0.0);
    return oxu_clip_polyline_2d(slot, static_cast<int32_t>(x.size()), x.data(), y.data(), z.data());
  }
};

TEST_F(ViewClippingTest, SegmentsAreCutToTheBox) {
  ClipSlot& c = oxu_drawing_state().clip_slots[0];
  c.flags[0] = c.flags[2] = 1;
  c.values[0] = 0;
  c.values[2] = 1;
  run_2d({-1, 2}, {0, 0});
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].x, (std::vector<double>{0, 1}));
  EXPECT_EQ(log()[0].y, (std::vector<double>{0, 0}));
  run_2d({5}, {5});  // one point: nothing
  EXPECT_EQ(log().size(), 1u);
}

TEST_F(ViewClippingTest, LeavingAndReenteringGivesTwoPiecesAndACornerTouchNothing) {
  set_box(0, 0, 1, 1, 0);
  run_2d({0.2, 1.5, 1.5, 0.8}, {0.5, 0.5, 0.7, 0.7});
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[0].x, (std::vector<double>{0.2, 1.0}));
  EXPECT_EQ(log()[1].x, (std::vector<double>{1.0, 0.8}));
  EXPECT_EQ(log()[1].y, (std::vector<double>{0.7, 0.7}));
  oxu_testing::ClearLog(device);
  run_2d({-1, 1}, {1, -1});  // through the corner (0, 0) only
  EXPECT_TRUE(log().empty());
}

TEST_F(ViewClippingTest, CollinearPointsMergeAtTheViewSlotOnly) {
  set_box(1, -10, 10, 10, -10);
  run_2d({0, 1, 2}, {0, 0, 0});
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].x, (std::vector<double>{0, 2}));
  run_2d({0, 2, 1}, {0, 0, 0});  // turning back keeps all three
  EXPECT_EQ(log()[1].x, (std::vector<double>{0, 2, 1}));
  oxu_drawing_state().clip_slots[1] = ClipSlot{};
  set_box(0, -10, 10, 10, -10);
  run_2d({0, 1, 2}, {0, 0, 0});
  EXPECT_EQ(log()[2].x, (std::vector<double>{0, 1, 2}));
}

TEST_F(ViewClippingTest, ThreeDimensionalRunsTakeTheViewAndTheirNormals) {
  DrawingState& s = oxu_drawing_state();
  s.device_dimension = 3;
  s.output_mode = 3;
  const double axis[3] = {0, 0, 1};
  oxu_matrix_rotation(axis, 3.141592653589793 / 2, &s.view_matrix);
  s.view_matrix.m[2][3] = 1;
  const double p0[3] = {1, 0, 0}, p1[3] = {2, 0, 0}, p2[3] = {2, 1, 0}, n[3] = {1, 0, 0};
  for (const double* p : {p0, p1, p2}) oxu_add_point_normal(p, n);
  oxu_flush_points();
  ASSERT_EQ(log().size(), 1u);
  ASSERT_EQ(log()[0].z.size(), 3u);
  EXPECT_NEAR(log()[0].x[0], 0, 1e-15);
  EXPECT_NEAR(log()[0].y[0], 1, 1e-15);
  EXPECT_NEAR(log()[0].z[2], 1, 1e-15);
  EXPECT_NEAR(oxu_point_normals(1)[0], 1, 1e-15);  // the normal turned with its point
}

TEST_F(ViewClippingTest, FilledPolygons) {
  DrawingState& s = oxu_drawing_state();
  s.fill_polygons = 1;
  set_box(0, 0, 1, 1, 0);
  ClipSlot& c = s.clip_slots[0];
  c.flags[4] = c.flags[5] = 1;
  c.values[4] = -1;
  c.values[5] = 1;
  std::vector<double> x = {0.2, 0.8, 0.5, 0.2}, y = {0.2, 0.2, 0.8, 0.2}, z(4, 0.0);
  oxu_clip_polyline_2d(0, 4, x.data(), y.data(), z.data());
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].x, (std::vector<double>{0.2, 0.8, 0.5, 0.2}));
  std::vector<double> fx = {2, 3, 2.5, 2}, fy = {0.2, 0.2, 0.8, 0.2}, fz(4, 0.0);
  oxu_clip_polygon(0, 4, fx.data(), fy.data(), fz.data());  // beyond the right plane
  EXPECT_EQ(log().size(), 1u);
  // Half across the right plane: cut at x = 1.
  std::vector<double> hx = {0.5, 1.5, 1.5, 0.5, 0.5}, hy = {0.2, 0.2, 0.6, 0.6, 0.2}, hz(5, 0.0);
  oxu_clip_polygon(0, 5, hx.data(), hy.data(), hz.data());
  ASSERT_EQ(log().size(), 2u);
  for (double v : log()[1].x) EXPECT_LE(v, 1.0 + 1e-12);
  EXPECT_EQ(log()[1].x.front(), log()[1].x.back());
  // In the plane z = 0.5, parallel to the back and front planes: not cut by them.
  std::vector<double> px = {0.2, 0.8, 0.5, 0.2}, py = {0.2, 0.2, 0.8, 0.2}, pz(4, 0.5);
  int32_t n = 4;
  double *ax = new double[4], *ay = new double[4], *az = new double[4];
  for (int i = 0; i < 4; ++i) ax[i] = px[i], ay[i] = py[i], az[i] = pz[i];
  auto* mx = static_cast<double*>(std::malloc(4 * sizeof(double)));
  auto* my = static_cast<double*>(std::malloc(4 * sizeof(double)));
  auto* mz = static_cast<double*>(std::malloc(4 * sizeof(double)));
  std::copy(ax, ax + 4, mx), std::copy(ay, ay + 4, my), std::copy(az, az + 4, mz);
  const double plane[3] = {0, 0, 1}, normal[3] = {0, 0, 1};
  EXPECT_EQ(oxu_polygon_cut_plane(&n, &mx, &my, &mz, plane, normal), 0);
  EXPECT_EQ(n, 4);
  std::free(mx), std::free(my), std::free(mz);
  delete[] ax, delete[] ay, delete[] az;
}

TEST_F(ViewClippingTest, PointVisibilityTest) {
  set_box(0, 0, 1, 1, 0);
  std::vector<double> x = {-3, -2}, y = {0.5, 0.5}, z = {0, 0};
  EXPECT_EQ(oxu_clip_test_points(2, x.data(), y.data(), z.data()), -1);
  x = {-1, 2}, y = {-1, 2};
  EXPECT_EQ(oxu_clip_test_points(2, x.data(), y.data(), z.data()), 0);  // straddles, none inside
  x = {0.5, 0.6}, y = {0.5, 0.6};
  EXPECT_EQ(oxu_clip_test_points(2, x.data(), y.data(), z.data()), 1);
}

// shapely's intersections of random polylines with a box, as an independent reference.
TEST_F(ViewClippingTest, RandomPolylinesAgreeWithShapely) {
  set_box(0, -1, 1.5, 2, -0.5);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-3, 3);
  std::ostringstream input, ours;
  ours.precision(17);
  input.precision(17);
  for (int r = 0; r < 150; ++r) {
    int points = 2 + r % 4;
    std::vector<double> x, y;
    for (int i = 0; i < points; ++i) x.push_back(value(random)), y.push_back(value(random));
    for (int i = 0; i < points; ++i) input << x[i] << ' ' << y[i] << ' ';
    input << '\n';
    oxu_testing::ClearLog(device);
    run_2d(x, y);
    double length = 0;
    for (const auto& p : log())
      for (size_t i = 0; i + 1 < p.x.size(); ++i) length += std::hypot(p.x[i + 1] - p.x[i], p.y[i + 1] - p.y[i]);
    ours << length << '\n';
  }
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "runs.txt", input.str());
  const char* script = R"(
import sys
from shapely.geometry import LineString, box
for line in open(sys.argv[1]):
    v = [float(t) for t in line.split()]
    print(repr(LineString(list(zip(v[0::2], v[1::2]))).intersection(box(-1, -0.5, 2, 1.5)).length))
)";
  auto result = lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON, "-c", script, dir / "runs.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream want(result.out), got(ours.str()), cases(input.str());
  double w, g;
  std::string c;
  while (want >> w && got >> g && std::getline(cases, c)) EXPECT_NEAR(g, w, 1e-9) << c;
}

double shoelace(const oxu_testing::Primitive& p) {
  double area = 0;
  for (size_t i = 0; i + 1 < p.x.size(); ++i) area += p.x[i] * p.y[i + 1] - p.x[i + 1] * p.y[i];
  return std::fabs(area) / 2;
}

// Random convex polygons filled and cut by the box, against shapely's intersection areas.
TEST_F(ViewClippingTest, RandomPolygonsAgreeWithShapely) {
  DrawingState& s = oxu_drawing_state();
  s.fill_polygons = 1;
  set_box(0, -1, 1.5, 2, -0.5);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> centre(-2, 3), radius(0.3, 2.5);
  std::ostringstream input, ours;
  input.precision(17);
  ours.precision(17);
  for (int r = 0; r < 100; ++r) {
    int corners = 3 + r % 4;
    double cx = centre(random), cy = centre(random), rr = radius(random);
    std::vector<double> x, y, z;
    for (int i = 0; i <= corners; ++i) {
      double a = 2 * 3.141592653589793 * (i % corners) / corners + 0.1 * r;
      x.push_back(cx + rr * std::cos(a)), y.push_back(cy + rr * std::sin(a)), z.push_back(0);
    }
    for (int i = 0; i < corners; ++i) input << x[i] << ' ' << y[i] << ' ';
    input << '\n';
    oxu_testing::ClearLog(device);
    oxu_clip_polygon(0, corners + 1, x.data(), y.data(), z.data());
    ours << (log().empty() ? 0.0 : shoelace(log()[0])) << '\n';
  }
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "polygons.txt", input.str());
  const char* script = R"(
import sys
from shapely.geometry import Polygon, box
for line in open(sys.argv[1]):
    v = [float(t) for t in line.split()]
    print(repr(Polygon(list(zip(v[0::2], v[1::2]))).intersection(box(-1, -0.5, 2, 1.5)).area))
)";
  auto result = lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON, "-c", script, dir / "polygons.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream want(result.out), got(ours.str()), cases(input.str());
  double w, g;
  std::string c;
  while (want >> w && got >> g && std::getline(cases, c)) EXPECT_NEAR(g, w, 1e-9) << c;
}

TEST_F(ViewClippingTest, APolygonWhoseCutRunsOutOfMemoryIsDroppedNotDrawnUncut) {
  set_box(0, 0, 1, 1, 0);
  std::vector<double> x = {0.5, 1.5, 1.5, 0.5, 0.5}, y = {0.2, 0.2, 0.6, 0.6, 0.2}, z(5, 0.0);
  oxu_fail_allocations_after(3);  // the copies, then not the cut
  EXPECT_EQ(oxu_clip_polygon(0, 5, x.data(), y.data(), z.data()), OXU_E_MEMORY);
  oxu_fail_allocations_after(-1);
  EXPECT_TRUE(log().empty());
}

}  // namespace
