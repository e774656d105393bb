#include <numbers>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "geometry/geom.h"
#include "testing/test_support.h"

namespace {


ArcRecord arc(double cx, double cy, double sx, double sy, double ex, double ey) {
  ArcRecord r{};
  r.centre_x = cx, r.centre_y = cy, r.start_x = sx, r.start_y = sy, r.end_x = ex, r.end_y = ey;
  return r;
}

OxuMatrix matrix(std::initializer_list<double> rows) {
  OxuMatrix m{};
  auto v = rows.begin();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = *v++;
  return m;
}

class ArcTest : public DrawingTest {
 protected:
  const oxu_testing::Primitive* only(int word) const {
    const oxu_testing::Primitive* found = nullptr;
    for (const auto& p : log())
      if (p.word == word) {
        EXPECT_EQ(found, nullptr) << "more than one primitive " << word;
        found = &p;
      }
    return found;
  }
};

TEST_F(ArcTest, StrokedArcsTakeTheirSegmentCountFromLengthAndEndExactlyOnTheirEnds) {
  struct Case {
    double radius;
    size_t points;
  };
  // 6 segments a unit of length, at least 12, at most 50.
  for (const Case& c : {Case{10, 51}, Case{1, 13}, Case{2, 20}}) {
    oxu_testing::ClearLog(device);
    double r = c.radius;
    ArcRecord a = arc(3, 4, 3 + r, 4, 3, 4 + r);
    ASSERT_EQ(oxu_draw_arc_record(&a), 0);
    const oxu_testing::Primitive* run = only(52);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->x.size(), c.points) << r;
    EXPECT_EQ(run->x.front(), 3 + r);
    EXPECT_EQ(run->y.front(), 4);
    EXPECT_EQ(run->x.back(), 3);
    EXPECT_EQ(run->y.back(), 4 + r);
    for (size_t i = 0; i < run->x.size(); ++i) {
      EXPECT_NEAR(std::hypot(run->x[i] - 3, run->y[i] - 4), r, 1e-9);
      EXPECT_GE(run->x[i], 3 - 1e-9);
      EXPECT_GE(run->y[i], 4 - 1e-9);
    }
  }
}

TEST_F(ArcTest, FullCircleGetsItsMidAndEndPointsAtTwoAndFourFifths) {
  oxu_drawing_state().draw_flags = 1;  // extents only: the record keeps its completed points
  ArcRecord a = arc(0, 0, 1, 0, 1, 0);
  ASSERT_EQ(oxu_draw_arc_record(&a), 0);
  EXPECT_EQ(a.full_circle, 1);
  EXPECT_NEAR(std::atan2(a.mid_y, a.mid_x), 144 * std::numbers::pi / 180, 1e-12);
  EXPECT_NEAR(std::atan2(a.end_y, a.end_x), -72 * std::numbers::pi / 180, 1e-12);  // 288°
  const OxuBox& box = oxu_drawing_state().extent_box;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box.v[i], i % 2 == 0 ? -1 : 1, 1e-12) << i;

  oxu_drawing_state().draw_flags = 16;
  ArcRecord b = arc(0, 0, 1, 0, 1, 0);
  ASSERT_EQ(oxu_draw_arc_record(&b), 0);
  const oxu_testing::Primitive* run = only(52);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->x.back(), 1);  // closed on its start
  EXPECT_EQ(run->y.back(), 0);

  ArcRecord centre_start = arc(0, 0, 0, 0, 1, 0);  // no radius: nothing drawn
  oxu_testing::ClearLog(device);
  EXPECT_EQ(oxu_draw_arc_record(&centre_start), 0);
  EXPECT_TRUE(log().empty());
}

TEST_F(ArcTest, DevicesDrawNativeArcsAndAMirrorReversesThem) {
  oxu_drawing_state().device_dimension = 2;
  OxuMatrix mirror = matrix({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
  ASSERT_EQ(oxu_transform_push(&mirror), OXU_OK);
  ArcRecord a = arc(0, 0, 1, 0, 0, 1);  // counterclockwise from 0° to 90°
  ASSERT_EQ(oxu_draw_arc_record(&a), 0);
  const oxu_testing::Primitive* native = only(41);
  ASSERT_NE(native, nullptr);
  EXPECT_NEAR(native->z[0], 1, 1e-12);
  EXPECT_NEAR(native->z[1], 90, 1e-9);  // mirrored it runs from (0,1) to (-1,0)
  EXPECT_NEAR(native->z[2], 180, 1e-9);
  EXPECT_EQ(only(39), nullptr);

  oxu_testing::ClearLog(device);
  ArcRecord circle = arc(2, 0, 3, 0, 3, 0);
  ASSERT_EQ(oxu_draw_arc_record(&circle), 0);
  const oxu_testing::Primitive* whole = only(40);
  ASSERT_NE(whole, nullptr);
  EXPECT_NEAR(whole->x[0], -2, 1e-12);
  EXPECT_NEAR(whole->z[0], 1, 1e-12);

  // A device without arcs gets the stroked run.
  oxu_testing::ClearLog(device);
  oxu_testing::SetAnswer(device, 41, 1);
  oxu_testing::SetAnswer(device, 43, 1);
  ArcRecord again = arc(0, 0, 1, 0, 0, 1);
  ASSERT_EQ(oxu_draw_arc_record(&again), 0);
  const oxu_testing::Primitive* run = only(39);
  ASSERT_NE(run, nullptr);
  EXPECT_NEAR(run->x.front(), -1, 1e-12);
  EXPECT_NEAR(run->y.back(), 1, 1e-12);
}

TEST_F(ArcTest, ClipTestAgainstARightPlane) {
  ClipSlot& slot = oxu_drawing_state().clip_slots[0];
  EXPECT_EQ(oxu_view_has_clip(0), 0);
  ArcRecord far = arc(2.5, 0, 3.5, 0, 3.5, 0);
  far.full_circle = 1;
  far.mid_x = 2.5, far.mid_y = 1;
  EXPECT_EQ(oxu_arc_record_clip_test(0, &far, 1, nullptr), 0);  // no plane: nothing to test
  slot.flags[2] = 1;
  slot.values[2] = 1;
  struct Case {
    double centre_x, radius;
    int32_t expected;
  };
  for (const Case& c : {Case{2.5, 1, -1}, Case{0.5, 1, 1}, Case{0, 1, 0}, Case{0, 5e-8, -1}}) {
    ArcRecord r = arc(c.centre_x, 0, c.centre_x + c.radius, 0, c.centre_x + c.radius, 0);
    r.full_circle = 1;
    r.mid_x = c.centre_x, r.mid_y = c.radius;
    EXPECT_EQ(oxu_arc_record_clip_test(0, &r, c.radius, nullptr), c.expected) << c.centre_x << " " << c.radius;
  }
  // Wholly outside, the arc reaches the device not at all.
  ArcRecord out = arc(2.5, 0, 3.5, 0, 2.5, 1);
  ASSERT_EQ(oxu_draw_arc_record(&out), 0);
  EXPECT_TRUE(log().empty());
}

// The reach of arcs under transforms against a dense sampling of the transformed arc.
TEST_F(ArcTest, ExtentBoxMatchesSampledArcs) {
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6), h = std::sqrt(0.5);
  const std::vector<OxuMatrix> transforms = {
      matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}),
      matrix({h, -h, 0, 1, h, h, 0, 2, 0, 0, 1, 3}),                   // 45° about z, moved
      matrix({1, 0, 0, 0, 0, c30, -s30, 0, 0, s30, c30, 0}),           // 30° about x
      matrix({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0}),                   // edge-on to the x y plane
      matrix({2 * h, -h, 0, 0, 2 * h * c30, h * c30, -s30, 0, 2 * h * s30, h * s30, c30, 0}),  // stretched
  };
  struct Shape {
    double sx, sy, ex, ey, mx, my;  // on the unit circle about (0.5, -0.25)
    double from, sweep;             // angles for the sampling
  };
  const std::vector<Shape> shapes = {
      {1.5, -0.25, 0.5, 0.75, 0.5 + h, -0.25 + h, 0, std::numbers::pi / 2},           // quarter, counterclockwise
      {1.5, -0.25, 0.5, 0.75, 0.5 - h, -0.25 - h, 0, -3 * std::numbers::pi / 2},      // three quarters, clockwise
      {0.5 + h, -0.25 - h, 0.5 + h, -0.25 - h, -0.5, -0.25, 0, 2 * std::numbers::pi},  // whole
  };
  for (size_t t = 0; t < transforms.size(); ++t)
    for (size_t s = 0; s < shapes.size(); ++s) {
      const Shape& a = shapes[s];
      double x[2], y[2], z[2];
      ASSERT_EQ(oxu_arc_extent_box(0.5, -0.25, 0.7, a.sx, a.sy, a.ex, a.ey, a.mx, a.my, 1, 1, &transforms[t], x, y, z),
                0);
      double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
      double start = std::atan2(a.sy + 0.25, a.sx - 0.5);
      for (int k = 0; k <= 200000; ++k) {
        double angle = start + a.sweep * k / 200000.0;
        double p[3] = {0.5 + std::cos(angle), -0.25 + std::sin(angle), 0.7};
        geom_transform_point(p, &transforms[t], p);
        for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], p[i]), high[i] = std::max(high[i], p[i]);
      }
      const double* got[3] = {x, y, z};
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i][0], low[i], 1e-6) << "transform " << t << " shape " << s << " axis " << i;
        EXPECT_NEAR(got[i][1], high[i], 1e-6) << "transform " << t << " shape " << s << " axis " << i;
      }
    }
}

// numpy as the reference: the extremes of c + r (cos θ u + sin θ v) over the sweep from the end points and
// the two turning angles of each coordinate, and the stroked points at equal steps of angle.
TEST_F(ArcTest, ExtremesAndStrokedPointsAgreeWithNumpy) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-3, 3), turn(0.1, 6.1);
  std::ostringstream input;
  input.precision(17);
  for (int n = 0; n < 40; ++n) {
    OxuMatrix m;
    for (auto& row : m.m)
      for (double& v : row) v = value(random);
    double cx = value(random), cy = value(random), cz = value(random), r = std::fabs(value(random)) + 0.5;
    double a0 = value(random), sweep = turn(random);
    double sx = cx + r * std::cos(a0), sy = cy + r * std::sin(a0);
    double ex = cx + r * std::cos(a0 + sweep), ey = cy + r * std::sin(a0 + sweep);
    double mx = cx + r * std::cos(a0 + sweep / 2), my = cy + r * std::sin(a0 + sweep / 2);
    double x[2], y[2], z[2];
    ASSERT_EQ(oxu_arc_extent_box(cx, cy, cz, sx, sy, ex, ey, mx, my, r, r, &m, x, y, z), 0);
    oxu_testing::ClearLog(device);
    ArcRecord a = arc(cx, cy, sx, sy, ex, ey);
    a.depth = cz;
    ASSERT_EQ(oxu_draw_arc_record(&a), 0);
    const oxu_testing::Primitive* run = only(52);
    ASSERT_NE(run, nullptr);
    input << "arc " << cx << ' ' << cy << ' ' << cz << ' ' << r << ' ' << a0 << ' ' << sweep;
    for (auto& row : m.m)
      for (double v : row) input << ' ' << v;
    for (double v : {x[0], x[1], y[0], y[1], z[0], z[1]}) input << ' ' << v;
    input << "\npoints";
    for (size_t i = 0; i < run->x.size(); ++i) input << ' ' << run->x[i] << ' ' << run->y[i] << ' ' << run->z[i];
    input << '\n';
  }
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "in.txt", input.str());
  const char* script = R"(
import sys, numpy as np
lines = open(sys.argv[1]).read().split('\n')
worst = 0.0
for head, pts in zip(lines[0::2], lines[1::2]):
    v = [float(t) for t in head.split()[1:]]
    cx, cy, cz, r, a0, sweep = v[:6]
    m = np.array(v[6:18]).reshape(3, 4); got = np.array(v[18:24])
    def at(t):
        p = np.array([cx + r * np.cos(t), cy + r * np.sin(t), cz])
        return m[:, :3] @ p + m[:, 3]
    want = []
    for axis in range(3):
        angles = [a0, a0 + sweep]
        base = np.arctan2(m[axis, 1], m[axis, 0])
        for t in (base, base + np.pi):
            if (t - a0) % (2 * np.pi) <= sweep: angles.append(t)
        values = [at(t)[axis] for t in angles]
        want += [min(values), max(values)]
    worst = max(worst, float(np.max(np.abs(np.array(want) - got))))
    p = np.array([float(t) for t in pts.split()[1:]]).reshape(-1, 3)
    t = a0 + sweep * np.arange(len(p)) / (len(p) - 1)
    ref = np.stack([cx + r * np.cos(t), cy + r * np.sin(t), np.full(len(p), cz)], axis=1)
    worst = max(worst, float(np.max(np.abs(ref - p))))
print(worst)
)";
  auto result = lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON, "-c", script, dir / "in.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(std::stod(result.out), 1e-12) << result.out;
}

// A page for a person to look at: concentric circles, quarter arcs in each quadrant, a circle
// stretched into an ellipse by its transform, and circles clipped by the box drawn around them (the
// one wholly outside it is not drawn).
TEST_F(ArcTest, TestPagePicture) {
  DrawingState& s = oxu_drawing_state();
  s.device_dimension = 2;
  for (int word : {40, 41, 42, 43}) oxu_testing::SetAnswer(device, word, 1);
  attributes().line_width = 0.03;
  attributes().color = 1;
  for (double r : {0.5, 1.0, 1.5}) {
    ArcRecord circle = arc(2, 8, 2 + r, 8, 2 + r, 8);
    oxu_draw_arc_record(&circle);
  }
  attributes().color = 2;
  const double quadrants[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
  for (int q = 0; q < 4; ++q) {
    const double* d = quadrants[q];
    double r = 0.6 + 0.3 * q;
    ArcRecord quarter = arc(6, 8, 6 + r * d[0], 8 + r * d[1], 6 + r * d[2], 8 + r * d[3]);
    oxu_draw_arc_record(&quarter);
  }
  attributes().color = 4;
  OxuMatrix stretch = matrix({2, 0, 0, 9, 0, 0.7, 0, 8, 0, 0, 1, 0});
  ASSERT_EQ(oxu_transform_push(&stretch), OXU_OK);
  ArcRecord ellipse = arc(0, 0, 0.8, 0, 0.8, 0);
  oxu_draw_arc_record(&ellipse);
  oxu_transform_pop_to(0);
  attributes().color = 3;
  std::vector<double> x = {1, 7, 7, 1, 1}, y = {1, 1, 5, 5, 1};
  oxu_emit_run(4, x.data(), y.data(), nullptr);
  set_box(0, 1, 5, 7, 1);
  attributes().color = 5;
  for (double cx : {1.5, 4.0, 7.5, 9.5}) {
    ArcRecord circle = arc(cx, 3, cx + 1.2, 3, cx + 1.2, 3);
    oxu_draw_arc_record(&circle);
  }
  s.clip_slots[0] = ClipSlot{};
  std::string path = lumen::testing::PictureFolder("oxu_kit") + "/arcs_test_page.png";
  ASSERT_TRUE(oxu_testing::PaintPng(log(), path, 0, 0, 12, 10, 1200, 1000));
  EXPECT_GT(lumen::testing::ReadBytes(path).size(), 1000u);
}

}  // namespace
