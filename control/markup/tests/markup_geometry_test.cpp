// Element geometry: the outlines with their exact point counts and points, smoothed curves against
// the ellipse they approximate, rotation, the pseudo-angle, arrow and tick points with their eight-
// decimal angle offsets, the Shift constraint, the measures, and areas, distances and turned extents
// against python3-shapely (GEOS) when it is installed, with its figures also kept here.
#include "control/markup/markup_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace lumen::control::geometry {
namespace {

using Points = std::vector<MarkupPoint>;

struct XYPair {
  double x, y;
  bool operator==(const XYPair&) const = default;
};

XYPair Of(const MarkupPoint& p) { return {p.x, p.y}; }

std::ostream& operator<<(std::ostream& out, const XYPair& p) { return out << "(" << p.x << ", " << p.y << ")"; }

TEST(MarkupGeometry, OutlinesHaveTheirCountsAndPoints) {
  Points out(1000);
  const MarkupBox box{{0, 0, 0}, {80, 160, 0}};
  ASSERT_EQ(RectangleOutline(box, out.data(), out.size()), 5u);
  EXPECT_EQ(std::vector<XYPair>({Of(out[0]), Of(out[1]), Of(out[2]), Of(out[3]), Of(out[4])}),
            std::vector<XYPair>({{0, 0}, {80, 0}, {80, 160}, {0, 160}, {0, 0}}));

  // Corner radius 10 x 20; the arcs step down from 85 degrees and their points are truncated, so the
  // last point of an arc, a hair above its end angle, falls one unit short (worked out by hand).
  ASSERT_EQ(RoundedRectangleOutline(box, out.data(), out.size()), 81u);
  const struct {
    size_t index;
    XYPair point;
  } rounded[] = {{0, {10, 0}},   {1, {70, 0}},   {2, {70, 0}},   {10, {77, 5}},  {19, {80, 19}}, {20, {80, 20}},
                 {21, {80, 140}}, {22, {79, 141}}, {40, {70, 160}}, {60, {0, 140}}, {79, {9, 0}},  {80, {10, 0}}};
  for (const auto& c : rounded) EXPECT_EQ(Of(out[c.index]), c.point) << "rounded point " << c.index;

  const MarkupBox odd{{-10, -20, 0}, {31, 40, 0}};
  ASSERT_EQ(EllipseOutline(odd, out.data(), out.size()), 73u);
  const struct {
    size_t index;
    XYPair point;
  } ellipse[] = {{0, {31, 10}}, {9, {24, 31}}, {18, {10, 40}}, {36, {-10, 10}}, {54, {10, -20}}, {71, {30, 7}},
                 {72, {31, 10}}};
  for (const auto& c : ellipse) EXPECT_EQ(Of(out[c.index]), c.point) << "ellipse point " << c.index;

  ASSERT_EQ(CloudOutline(box, out.data(), out.size()), 900u);
  // The arcs start at their first point rounded and end at their last one truncated.
  EXPECT_EQ(Of(out[0]), XYPair({27, 16})) << "the first control point is (26.67, 16)";
  EXPECT_EQ(Of(out[899]), XYPair({26, 16}));
  for (size_t i = 0; i < 900; ++i) {
    EXPECT_TRUE(out[i].x >= -1 && out[i].x <= 81 && out[i].y >= -1 && out[i].y <= 161) << i;
  }
}

TEST(MarkupGeometry, OutlinesOfAFlatBoxKeepTheirCountsAndTooLittleRoomGivesNone) {
  const MarkupBox flat{{5, 0, 0}, {5, 40, 0}};
  Points out(900);
  const struct {
    size_t (*build)(const MarkupBox&, MarkupPoint*, size_t);
    size_t count;
  } builders[] = {{RectangleOutline, 5}, {RoundedRectangleOutline, 81}, {EllipseOutline, 73}, {CloudOutline, 900}};
  for (const auto& b : builders) {
    ASSERT_EQ(b.build(flat, out.data(), out.size()), b.count);
    for (size_t i = 0; i < b.count; ++i) EXPECT_EQ(out[i].x, 5) << b.count << " point " << i;
    MarkupPoint guard[2] = {{-1, -1, -1}, {-7, -7, -7}};
    EXPECT_EQ(b.build(flat, guard, 1), 0u) << b.count;
    EXPECT_EQ(b.build(flat, nullptr, 1000), 0u) << b.count;
    EXPECT_EQ(guard[1].x, -7) << "nothing is written past the room given";
  }
}

TEST(MarkupGeometry, SmoothCurveCountsAndEnds) {
  Points in;
  for (int i = 0; i < 201; ++i) in.push_back({i * 10.0 + 0.75, (i % 2) * 30.0 - 0.5, 0});
  Points out(6000);
  const struct {
    size_t in, out;
  } counts[] = {{0, 0}, {1, 0}, {2, 2}, {3, 100}, {4, 101}, {5, 200}, {101, 5000}, {103, 5000}, {201, 5000}};
  for (const auto& c : counts) {
    EXPECT_EQ(SmoothCurve(in.data(), c.in, out.data(), out.size()), c.out) << c.in << " points";
    if (c.in < 101) { EXPECT_EQ(SmoothCurvePointCount(c.in), c.out) << c.in; }
  }
  ASSERT_EQ(SmoothCurve(in.data(), 3, out.data(), out.size()), 100u);
  EXPECT_EQ(Of(out[0]), XYPair({1, 0})) << "the first point (0.75, -0.5), rounded";
  EXPECT_EQ(Of(out[99]), XYPair({20, 0})) << "ends exactly at the third point, truncated";
  ASSERT_EQ(SmoothCurve(in.data(), 4, out.data(), out.size()), 101u);
  EXPECT_EQ(Of(out[100]), XYPair({30.75, 29.5})) << "a fourth point follows straight, as it is";
  // A longer input fills the room and then keeps replacing the last point: the end of the curve.
  ASSERT_EQ(SmoothCurve(in.data(), 201, out.data(), out.size()), 5000u);
  EXPECT_EQ(Of(out[4999]), XYPair({2000, 0}));
  EXPECT_EQ(SmoothCurve(in.data(), 201, out.data(), 7), 7u) << "a small room bounds the output";
}

TEST(MarkupGeometry, SmoothCurveFollowsTheQuarterEllipseOfItsParallelogram) {
  // From A round B' = M + (B - M) * 5 / 2 to C: with v0 = B' - C and u0 = B' - A, the curve is
  // A - v0 + v0 cos t + u0 sin t, walked in steps of 1/64.
  const MarkupPoint a{0, 1000, 0}, b{0, 0, 0}, c{1000, 0, 0};
  Points out(100);
  ASSERT_EQ(SmoothCurve(std::vector<MarkupPoint>{a, b, c}.data(), 3, out.data(), out.size()), 100u);
  const double v0x = -750 - 1000, v0y = -750, u0x = -750, u0y = -750 - 1000;
  for (int i = 0; i < 99; ++i) {
    const double t = i / 64.0;
    const double x = a.x - v0x + v0x * std::cos(t) + u0x * std::sin(t);
    const double y = a.y - v0y + v0y * std::cos(t) + u0y * std::sin(t);
    EXPECT_NEAR(out[i].x, x, 20.0) << i;
    EXPECT_NEAR(out[i].y, y, 20.0) << i;
  }
  EXPECT_EQ(Of(out[99]), Of(c));
}

TEST(MarkupGeometry, RotationTruncatesTheTurnedOffset) {
  const MarkupPoint centre{10.25, 10.5, 0};
  const struct {
    int32_t degrees;
    MarkupPoint in;
    XYPair out;
  } cases[] = {
      {0, {20.7, 3.3, 0}, {20.7, 3.3}},         // no turn keeps the fractions
      {90, {20.25, 11.2, 0}, {10.25, 20.5}},    // offset (10, 0.7) becomes (-0.7, 10): -0 and 10
      {180, {13.75, 10.5, 0}, {7.25, 10.5}},    // offset (3.5, 0) becomes (-3, 0)
      {-90, {10.25, 30.5, 0}, {30.25, 10.5}},   // (0, 20) turns back to (20, 0)
      {360, {11.25, 10.5, 0}, {11.25, 10.5}},
      {45, {20.25, 10.5, 0}, {17.25, 17.5}},    // (10, 0): (7.07, 7.07) truncated
  };
  for (const auto& c : cases) {
    MarkupPoint p = c.in;
    p.z = 9;
    RotatePointDegrees(c.degrees, centre, &p);
    EXPECT_EQ(Of(p), c.out) << c.degrees;
    EXPECT_EQ(p.z, 9) << "z is left alone";
  }
  MarkupPoint p{20.25, 10.5, 0};
  RotatePointRadians(M_PI / 2, centre, &p);
  EXPECT_EQ(Of(p), XYPair({10.25, 20.5}));
}

TEST(MarkupGeometry, AngleToPointIsAnIntegerPseudoAngle) {
  const MarkupPoint c{100, 100, 0};
  const struct {
    double x, y;
    int32_t angle;
  } cases[] = {
      {100, 100, 0}, {100, 50, 0},   {100, 150, 180}, {150, 100, 90}, {50, 100, 270},  // on the axes
      {110, 90, 45}, {110, 110, 135}, {90, 110, 225}, {90, 90, 315},                      // diagonals
      {130, 90, 67},   // a = 30, d = 10 + 30: 90 * 30 / 40 = 67.5
      {101, 70, 2},    // a = 1, d = 31
      {130, 101, 92},  // a = 1, d = 31 after 90
      {70, 101, 267},  // base 180, a = 30, d = 31: 87
      {99, 70, 357},   // base 270, a = 30, d = 31: 87
  };
  for (const auto& k : cases) EXPECT_EQ(AngleToPoint(c, {k.x, k.y, 0}), k.angle) << k.x << ", " << k.y;
}

TEST(MarkupGeometry, ArrowPointsUseTheEightDecimalOffsets) {
  ArrowPoints w{};
  // A tick a billion units long shows the offsets: 4.7123889750000005 differs from 1.5 pi by 5e-9,
  // which moves the ends by about five units (the figures come from those doubles).
  ArrowGeometry(true, 0, 1e9, {0, 0, 0}, {3, 4, 0}, &w);
  EXPECT_EQ(Of(w[0]), XYPair({0, 0}));
  EXPECT_EQ(Of(w[1]), XYPair({3, 4}));
  const XYPair ticks[] = {{799999996, -600000004}, {-800000003, 599999995}, {799999999, -600000000},
                          {-800000000, 599999999}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Of(w[6 + i]), ticks[i]) << "tick " << i;
    EXPECT_EQ(Of(w[2 + i]), ticks[i]) << "variant 0 draws ticks";
  }
  ArrowGeometry(false, 0, 1e9, {0, 0, 0}, {3, 4, 0}, &w);
  const XYPair barbs[] = {{620452435, 2421784213}, {2151186162, 1273733917}, {-2151186164, -1273733905},
                          {-620452423, -2421784211}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Of(w[2 + i]), barbs[i]) << "barb " << i;

  // Axis-parallel lines get exact ticks; slanted ticks are the same for any direction.
  ArrowGeometry(true, 1, 5, {10, 20, 0}, {40, 20, 0}, &w);
  EXPECT_EQ(std::vector<XYPair>({Of(w[6]), Of(w[7]), Of(w[8]), Of(w[9])}),
            std::vector<XYPair>({{10, 15}, {10, 25}, {40, 15}, {40, 25}}));
  EXPECT_EQ(std::vector<XYPair>({Of(w[2]), Of(w[3]), Of(w[4]), Of(w[5])}),
            std::vector<XYPair>({{15, 15}, {5, 25}, {45, 15}, {35, 25}}));
  ArrowGeometry(true, 0, 5, {10, 20, 0}, {10, 50, 0}, &w);
  EXPECT_EQ(std::vector<XYPair>({Of(w[2]), Of(w[3]), Of(w[4]), Of(w[5])}),
            std::vector<XYPair>({{5, 20}, {15, 20}, {5, 50}, {15, 50}}));
  // A horizontal arrow line: barbs 12.5 long at 22.5 degrees back from the end.
  ArrowGeometry(false, 2, 5, {0, 0, 0}, {100, 0, 0}, &w);
  EXPECT_EQ(std::vector<XYPair>({Of(w[2]), Of(w[3]), Of(w[4]), Of(w[5])}),
            std::vector<XYPair>({{11, 4}, {11, -4}, {88, 4}, {88, -4}}));
  // A line of no length points along x.
  ArrowGeometry(false, 0, 5, {7, 7, 0}, {7, 7, 0}, &w);
  EXPECT_EQ(Of(w[2]), XYPair({18, 11}));
}

TEST(MarkupGeometry, ConstrainToAxisSnapsToTheNearestOfEightDirections) {
  const MarkupPoint anchor{10, 10, 0};
  const struct {
    double x, y;
    XYPair out;
  } cases[] = {
      {13, 30, {10, 30}},    // steep: vertical
      {30, 18, {30, 10}},    // flat: horizontal
      {25, 20, {25, 25}},    // near the diagonal: the larger difference on both axes
      {-5, 22, {-5, 25}},    // signs follow the point
      {10, 10, {10, 10}},    // the anchor itself
      {20, 15, {20, 20}},    // dy = dx / 2 exactly is still diagonal
  };
  for (const auto& c : cases) {
    MarkupPoint p{c.x, c.y, 0};
    ConstrainToAxis(anchor, &p);
    EXPECT_EQ(Of(p), c.out) << c.x << ", " << c.y;
  }
}

TEST(MarkupGeometry, MeasuresOfPolygonsAndSegments) {
  const Points square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const Points clockwise = {{0, 0, 0}, {0, 3, 0}, {4, 0, 0}};
  EXPECT_EQ(PolygonArea(square.data(), 4), 1.0) << "exact: nothing is added";
  EXPECT_EQ(PolygonArea(clockwise.data(), 3), -6.0) << "the sign follows the orientation";
  EXPECT_EQ(PolygonArea(square.data(), 2), 0.0);
  EXPECT_EQ(PathLength(square.data(), 4, false), 3.0);
  EXPECT_EQ(PathLength(square.data(), 4, true), 4.0);
  const Points closed = {{0, 0, 0}, {3, 4, 0}, {0, 0, 5}};
  EXPECT_EQ(PathLength(closed.data(), 3, true), 10.0) << "no way back when the ends meet in x and y";

  const Points l_shape = {{0, 0, 0}, {6, 0, 0}, {6, 2, 0}, {2, 2, 0}, {2, 6, 0}, {0, 6, 0}};
  const struct {
    double x, y;
    bool inside;
  } points[] = {{1, 1, true}, {5, 1, true}, {1, 5, true}, {4, 4, false}, {7, 1, false}, {-1, 3, false}};
  for (const auto& p : points)
    EXPECT_EQ(PointInPolygon(l_shape.data(), l_shape.size(), {p.x, p.y, 0}), p.inside) << p.x << ", " << p.y;

  double x = -1, y = -1;
  EXPECT_TRUE(SegmentIntersection(0, 0, 10, 0, 4, -5, 4, 5, &x, &y));
  EXPECT_EQ(XYPair({x, y}), XYPair({4, 0}));
  EXPECT_FALSE(SegmentIntersection(0, 0, 10, 0, 14, -5, 14, 5, &x, &y)) << "the line meets past the segment";
  // Parallel: the numerator stands in for the parameter.
  EXPECT_TRUE(SegmentIntersection(0, 0, 10, 0, 3, 0, 8, 0, &x, &y)) << "coinciding lines";
  EXPECT_EQ(XYPair({x, y}), XYPair({0, 0})) << "give the segment's first end";
  EXPECT_FALSE(SegmentIntersection(0, 0, 10, 0, 0, 1, 10, 1, &x, &y)) << "numerator -10: off the segment";
  EXPECT_TRUE(SegmentIntersection(0, 0, 10, 0, 0, -0.05, 10, -0.05, &x, &y)) << "numerator 0.5";
  EXPECT_EQ(XYPair({x, y}), XYPair({5, 0}));
}

// Polygons with holes, point-segment pairs and turned boxes, measured by us and, where it is
// installed, by shapely; `expected` holds what shapely 1.8 gave.
struct ShapelyCase {
  std::string input;  // one line of the oracle's input
  std::vector<double> expected;
};

std::string PolygonLine(const Points& shell, const std::vector<Points>& holes) {
  std::ostringstream line;
  line.precision(17);
  line << "P " << shell.size();
  for (const MarkupPoint& p : shell) line << " " << p.x << " " << p.y;
  for (const Points& hole : holes) {
    line << " H " << hole.size();
    for (const MarkupPoint& p : hole) line << " " << p.x << " " << p.y;
  }
  return line.str();
}

constexpr const char* kShapelyScript = R"(
import sys
from shapely.geometry import Polygon, Point, LineString, box
from shapely import affinity
for line in open(sys.argv[1]):
    t = line.split()
    if not t: continue
    if t[0] == 'P':
        rings, i = [], 1
        while i < len(t):
            if t[i] == 'H': i += 1
            n = int(t[i]); i += 1
            rings.append([(float(t[i + 2 * k]), float(t[i + 2 * k + 1])) for k in range(n)])
            i += 2 * n
        print(repr(Polygon(rings[0], rings[1:]).area))
    elif t[0] == 'D':
        px, py, x1, y1, x2, y2 = map(float, t[1:])
        g = LineString([(x1, y1), (x2, y2)]) if (x1, y1) != (x2, y2) else Point(x1, y1)
        print(repr(Point(px, py).distance(g)))
    elif t[0] == 'R':
        x1, y1, x2, y2, a = map(float, t[1:])
        r = affinity.rotate(box(x1, y1, x2, y2), a, origin=((x1 + x2) / 2, (y1 + y2) / 2))
        print(' '.join(repr(v) for v in r.bounds))
)";

// What shapely answers for the lines, one vector per line; empty when it is not installed.
std::vector<std::vector<double>> AskShapely(const std::vector<std::string>& lines) {
  const std::string python = "/usr/bin/python3";
  if (lumen::testing::RunCommand({python, "-c", "import shapely"}).status != 0) return {};
  lumen::testing::TempDir dir;
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  lumen::testing::WriteText(dir / "cases.txt", input);
  const auto result = lumen::testing::RunCommand({python, "-c", kShapelyScript, dir / "cases.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::vector<double>> answers;
  std::istringstream out(result.out);
  for (std::string line; std::getline(out, line);) {
    std::istringstream values(line);
    answers.emplace_back();
    for (double v; values >> v;) answers.back().push_back(v);
  }
  return answers;
}

TEST(MarkupGeometry, AreasDistancesAndTurnedExtentsAgreeWithShapely) {
  struct Polygon {
    Points shell;
    std::vector<Points> holes;
    double area;
  };
  const std::vector<Polygon> polygons = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, 100.0},
      {{{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}, {}, 20.0},
      {{{0.5, 0.25}, {12.75, 1.5}, {9.125, 8.875}, {3.3, 11.1}, {-2.6, 5.4}},
       {{{2, 3}, {4, 3}, {4, 5}, {2, 5}}, {{6, 4}, {8.5, 4.25}, {7, 6.5}}},
       99.180625},
      {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {{{10, 10}, {30, 10}, {30, 40}, {10, 40}}}, 4400.0},
  };
  struct Distance {
    double px, py, x1, y1, x2, y2, distance;
  };
  const std::vector<Distance> distances = {
      {5, 5, 0, 0, 10, 0, 5.0},                     // over the segment
      {15, 3, 0, 0, 10, 0, 5.830951894845301},      // past its end
      {-4, -3, 0, 0, 10, 0, 5.0},                   // before its start
      {3.5, -7.25, -2, 1, 8.5, 6.75, 9.877774635453104},
      {1, 1, 2, 2, 2, 2, 1.4142135623730951},       // a segment of no length
  };
  struct Turned {
    double x1, y1, x2, y2;
    int32_t degrees;
    double bounds[4];
  };
  const std::vector<Turned> turned = {
      {0, 0, 100, 40, 30, {-3.3012701892219347, -22.32050807568877, 103.30127018922194, 62.32050807568877}},
      {10, 20, 50, 90, 45, {-8.890872965260115, 16.109127034739885, 68.89087296526012, 93.89087296526012}},
      {-30, -10, 30, 10, 90, {-10.0, -30.0, 10.0, 30.0}},
      {0, 0, 200, 100, 135, {-6.066017177982104, -56.066017177982125, 206.06601717798213, 156.06601717798213}},
  };

  std::vector<std::string> lines;
  for (const Polygon& p : polygons) lines.push_back(PolygonLine(p.shell, p.holes));
  for (const Distance& d : distances) {
    std::ostringstream line;
    line.precision(17);
    line << "D " << d.px << " " << d.py << " " << d.x1 << " " << d.y1 << " " << d.x2 << " " << d.y2;
    lines.push_back(line.str());
  }
  for (const Turned& t : turned) {
    std::ostringstream line;
    line << "R " << t.x1 << " " << t.y1 << " " << t.x2 << " " << t.y2 << " " << t.degrees;
    lines.push_back(line.str());
  }
  const std::vector<std::vector<double>> shapely = AskShapely(lines);
  if (shapely.empty()) std::cerr << "python3-shapely is not installed: only the kept figures are compared\n";
  else ASSERT_EQ(shapely.size(), lines.size());
  size_t line = 0;

  for (const Polygon& p : polygons) {
    double area = std::fabs(PolygonArea(p.shell.data(), p.shell.size()));
    for (const Points& hole : p.holes) area -= std::fabs(PolygonArea(hole.data(), hole.size()));
    EXPECT_NEAR(area, p.area, 1e-9);
    if (!shapely.empty()) { EXPECT_NEAR(area, shapely[line][0], 1e-9) << lines[line]; }
    ++line;
  }
  for (const Distance& d : distances) {
    const double ours = PointSegmentDistance(d.px, d.py, d.x1, d.y1, d.x2, d.y2);
    EXPECT_NEAR(ours, d.distance, 1e-12);
    if (!shapely.empty()) { EXPECT_NEAR(ours, shapely[line][0], 1e-12) << lines[line]; }
    ++line;
  }
  // Turned offsets are cut to whole units, so our box lies within one unit inside the exact one.
  for (const Turned& t : turned) {
    const MarkupBox box{{t.x1, t.y1, 0}, {t.x2, t.y2, 0}};
    const MarkupPoint centre{(t.x1 + t.x2) / 2, (t.y1 + t.y2) / 2, 0};
    const MarkupBox ours = RotatedExtent(box, centre, t.degrees);
    const double got[4] = {ours.min.x, ours.min.y, ours.max.x, ours.max.y};
    for (int i = 0; i < 4; ++i) {
      const double exact = shapely.empty() ? t.bounds[i] : shapely[line][i];
      EXPECT_NEAR(got[i], exact, 1.0) << t.degrees << " bound " << i;
      EXPECT_NEAR(exact, t.bounds[i], 1e-9);
    }
    ++line;
  }
}

TEST(MarkupGeometry, ExtentsAndTheirTurnedOutline) {
  const Points points = {{3, 9, 1}, {-2, 4, 2}, {7, -1, 3}};
  MarkupBox box = ExtentOf(points.data(), points.size());
  EXPECT_EQ(std::vector<XYPair>({Of(box.min), Of(box.max)}), std::vector<XYPair>({{-2, -1}, {7, 9}}));
  UnionBox(&box, {{0, -5, 0}, {20, 0, 0}});
  EXPECT_EQ(std::vector<XYPair>({Of(box.min), Of(box.max)}), std::vector<XYPair>({{-2, -5}, {20, 9}}));
  const MarkupBox flat{{0, 0, 1}, {10, 4, 2}};
  // Offsets (-5, -2), (5, -2), (5, 2), (-5, 2) turned by 30 degrees and truncated.
  const auto outline = ExtentOutline(flat, {5, 2, 0}, 30);
  EXPECT_EQ(std::vector<XYPair>({Of(outline[0]), Of(outline[1]), Of(outline[2]), Of(outline[3]), Of(outline[4])}),
            std::vector<XYPair>({{2, -2}, {10, 2}, {8, 6}, {0, 2}, {2, -2}}));
  EXPECT_EQ(outline[1].z, 1) << "z of the corner the y comes from";
  EXPECT_EQ(outline[3].z, 2);
}

}  // namespace
}  // namespace lumen::control::geometry
