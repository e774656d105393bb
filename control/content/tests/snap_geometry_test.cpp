// The snap tests against points worked out by hand, the record walk of a vector block over small
// display lists, and the 72-byte entity description against its byte layout.
#include "control/content/snap_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "control/content/tests/vector_test_support.h"
#include "control/content/vector_block.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"

namespace lumen::control {
namespace {

using vector_test::List;
using vector_test::MakeBlockOf;
using vector_test::Rec;

constexpr double kRoot2 = 0.7071067811865476;

struct Expected {
  double x, y;
  int kind;
};

enum class Figure { kSegment, kCircle, kArc };

struct SnapCase {
  const char* name;
  Figure figure;
  SnapPoint2 a, b;  // segment
  SnapCircle circle;
  SnapArc arc;
  SnapPoint2 cursor;
  int mode;
  double tolerance;
  std::optional<Expected> expected;
};

constexpr SnapPoint2 kA{0, 0}, kB{100, 0};
constexpr SnapCircle kCircle{0, 0, 50};
constexpr SnapArc kQuarter{0, 0, 100, 100, 0, 90, 0};
constexpr SnapArc kQuarterBackwards{0, 0, 100, 100, 90, -90, 0};
constexpr SnapArc kQuarterTurned{0, 0, 100, 100, 0, 90, 90};
constexpr SnapArc kWholeEllipse{0, 0, 100, 50, 0, 360, 0};

SnapCase Seg(const char* name, SnapPoint2 a, SnapPoint2 b, SnapPoint2 p, int mode, double t,
             std::optional<Expected> e) {
  return {name, Figure::kSegment, a, b, {}, {}, p, mode, t, e};
}
SnapCase Circ(const char* name, SnapPoint2 p, int mode, double t, std::optional<Expected> e) {
  return {name, Figure::kCircle, {}, {}, kCircle, {}, p, mode, t, e};
}
SnapCase Arc(const char* name, const SnapArc& arc, SnapPoint2 p, int mode, double t, std::optional<Expected> e) {
  return {name, Figure::kArc, {}, {}, {}, arc, p, mode, t, e};
}
// A point `r` from the origin at `degrees`.
SnapPoint2 Polar(double r, double degrees) {
  const double a = degrees * 0.017453292519943295;
  return {r * std::cos(a), r * std::sin(a)};
}

TEST(SnapGeometryTest, SnapCases) {
  const SnapPoint2 at45 = Polar(98, 45), at135 = Polar(98, 135);
  const std::vector<SnapCase> cases = {
      // A 100-unit horizontal segment, the cursor 3 units beside it, 2 units left of the middle.
      Seg("foot of the perpendicular", kA, kB, {48, 3}, 1, 5, Expected{48, 0, 1}),
      Seg("mid point", kA, kB, {48, 3}, 4, 5, Expected{50, 0, 4}),
      Seg("beyond the tolerance", kA, kB, {48, 3}, 7, 2, std::nullopt),
      Seg("the foot wins over the mid point", kA, kB, {48, 3}, 5, 5, Expected{48, 0, 1}),
      Seg("nearer end point", kA, kB, {4, 3}, 2, 5, Expected{0, 0, 2}),
      Seg("equidistant ends: B", kA, kB, {50, 3}, 2, 5, Expected{100, 0, 2}),
      Seg("mid point nearer than the end", kA, kB, {48, 3}, 6, 5, Expected{50, 0, 4}),
      Seg("cursor on the segment snaps to itself", kA, kB, {48, 0}, 1, 5, Expected{48, 0, 1}),
      Seg("cursor on the segment, nearest over the end", kA, kB, {48, 0}, 3, 5, Expected{48, 0, 1}),
      Seg("past the end: no perpendicular", kA, kB, {103, 1}, 1, 5, std::nullopt),
      Seg("past the end, end point", kA, kB, {103, 1}, 3, 5, Expected{100, 0, 2}),
      Seg("slanted foot", {0, 0}, {30, 40}, {12 - 2.4, 16 + 1.8}, 1, 5, Expected{12, 16, 1}),
      Seg("slanted mid point", {0, 0}, {30, 40}, {12 - 2.4, 16 + 1.8}, 4, 5, Expected{15, 20, 4}),
      Seg("a segment of one point", {7, 7}, {7, 7}, {8, 7}, 2, 2, Expected{7, 7, 2}),
      // A circle of radius 50 about the origin, tolerance 2.
      Circ("outline in the cursor's direction", {49, 0}, 1, 2, Expected{50, 0, 1}),
      Circ("outline, slanted", Polar(49, 30), 1, 2, Expected{50 * 0.8660254037844387, 25, 1}),
      Circ("centre under the centre bit", {49, 0}, 8, 2, Expected{0, 0, 8}),
      Circ("nearest bit hides the centre bit", {49, 0}, 9, 2, Expected{50, 0, 1}),
      Circ("near the centre with the nearest bit", {1, 1}, 1, 2, Expected{0, 0, 1}),
      Circ("near the centre with the centre bit", {1, 1}, 8, 2, Expected{0, 0, 8}),
      Circ("between centre and outline", {45, 0}, 9, 2, std::nullopt),
      Circ("end and mid bits mean nothing", {49, 0}, 6, 2, std::nullopt),
      // A quarter arc of radius 100 from 0 to 90 degrees, tolerance 3.
      Arc("outline at 45 degrees", kQuarter, at45, 1, 3, Expected{100 * kRoot2, 100 * kRoot2, 1}),
      Arc("outside the sweep", kQuarter, Polar(98, 180), 1, 3, std::nullopt),
      Arc("centre bit on the outline", kQuarter, at45, 8, 3, Expected{0, 0, 8}),
      Arc("first end point", kQuarter, {99, -2}, 2, 3, Expected{100, 0, 2}),
      Arc("second end point", kQuarter, {-2, 99}, 2, 3, Expected{0, 100, 2}),
      Arc("no end points with the nearest bit", kQuarter, {99, -2}, 3, 3, std::nullopt),
      Arc("centre with the nearest bit", kQuarter, {1, 1}, 1, 3, Expected{0, 0, 1}),
      Arc("centre with the centre bit", kQuarter, {1, 1}, 9, 3, Expected{0, 0, 8}),
      // A sweep of -90 from 90 covers 0 to 90.
      Arc("negative sweep, inside", kQuarterBackwards, at45, 1, 3, Expected{100 * kRoot2, 100 * kRoot2, 1}),
      Arc("negative sweep, outside", kQuarterBackwards, at135, 1, 3, std::nullopt),
      Arc("negative sweep, its second end", kQuarterBackwards, {99, -2}, 2, 3, Expected{100, 0, 2}),
      // Turned by 90 degrees it covers 90 to 180.
      Arc("turned arc, inside", kQuarterTurned, at135, 1, 3, Expected{-100 * kRoot2, 100 * kRoot2, 1}),
      Arc("turned arc, outside", kQuarterTurned, at45, 1, 3, std::nullopt),
      Arc("turned arc, end point turned back", kQuarterTurned, {-99, 2}, 2, 3, Expected{-100, 0, 2}),
      // A whole ellipse, radii 100 along x and 50 along y.
      Arc("ellipse on its minor axis", kWholeEllipse, {0, 48}, 1, 3, Expected{0, 50, 1}),
      Arc("ellipse on its major axis", kWholeEllipse, {-98, 0}, 1, 3, Expected{-100, 0, 1}),
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    SnapPoint2 point{-1e9, -1e9};
    int kind = -1;
    bool snapped = false;
    switch (c.figure) {
      case Figure::kSegment:
        snapped = SnapToSegment(c.cursor, c.a, c.b, c.mode, int(c.tolerance), &point, &kind);
        break;
      case Figure::kCircle: snapped = SnapToCircle(c.cursor, c.circle, c.mode, c.tolerance, &point, &kind); break;
      case Figure::kArc: snapped = SnapToArc(c.cursor, c.arc, c.mode, c.tolerance, &point, &kind); break;
    }
    ASSERT_EQ(snapped, c.expected.has_value());
    if (!snapped) continue;
    EXPECT_NEAR(point.x, c.expected->x, 1e-6);
    EXPECT_NEAR(point.y, c.expected->y, 1e-6);
    EXPECT_EQ(kind, c.expected->kind);
  }
}

TEST(SnapGeometryTest, DistancesAndIntersection) {
  EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5.0);
  EXPECT_DOUBLE_EQ(PointSegmentDistance({50, -7}, kA, kB), 7.0);
  EXPECT_DOUBLE_EQ(PointSegmentDistance({103, 4}, kA, kB), 5.0);  // past B: to B
  EXPECT_DOUBLE_EQ(PointSegmentDistance({-3, 4}, kA, kB), 5.0);   // before A: to A
  EXPECT_DOUBLE_EQ(PointSegmentDistance({3, 4}, {0, 0}, {0, 0}), 5.0);
  SnapPoint2 x{};
  ASSERT_TRUE(SegmentLineIntersection(kA, kB, {30, 10}, {30, 20}, &x));  // the line reaches below its points
  EXPECT_DOUBLE_EQ(x.x, 30.0);
  EXPECT_DOUBLE_EQ(x.y, 0.0);
  EXPECT_FALSE(SegmentLineIntersection(kA, kB, {130, 10}, {130, 20}, &x));
  EXPECT_FALSE(SegmentLineIntersection(kA, kB, {0, 10}, {50, 10}, &x));  // parallel
}

// --- The record walk of a block ---

int Snap(const CVectorBlock& block, int mode, double tolerance, double x, double y, SnapPoint2* at = nullptr,
         EntityDescription* description = nullptr) {
  int kind = 0;
  double sx = 0, sy = 0;
  if (!FindVectorSnap(block, mode, tolerance, x, y, &kind, &sx, &sy, description)) return 0;
  if (at) *at = {sx, sy};
  return kind;
}

// A 263 line record: code, length, four doubles.
Rec PreciseLine(double x1, double y1, double x2, double y2) { return Rec(1).D({x1, y1, x2, y2}); }

TEST(VectorSnapTest, WalksRecordsAndChunks) {
  const auto line = List().Line(0, 100, 200, 100).bytes();
  const auto ellipse_then_line = List().Add(Rec(8).I({500, 500, 10, 10}).F({0})).Line(0, 100, 200, 100).bytes();

  auto block = MakeBlockOf(257, {line});
  SnapPoint2 at{};
  EXPECT_EQ(Snap(*block, 1, 5.9, 50, 104, &at), 1);  // the tolerance is cut to 5 for segments
  EXPECT_DOUBLE_EQ(at.x, 50);
  EXPECT_DOUBLE_EQ(at.y, 100);
  EXPECT_EQ(Snap(*block, 1, 3.9, 50, 104), 0);
  EXPECT_EQ(Snap(*block, 0, 5, 50, 104), 0);
  block->Enabled = 0;
  EXPECT_EQ(Snap(*block, 1, 5, 50, 104), 0);
  EXPECT_EQ(Snap(*MakeBlockOf(257, {}), 1, 5, 50, 104), 0);

  // An ellipse ends the walk of its chunk; the same line in the next chunk is found.
  EXPECT_EQ(Snap(*MakeBlockOf(257, {ellipse_then_line}), 1, 5, 50, 104), 0);
  EXPECT_EQ(Snap(*MakeBlockOf(257, {ellipse_then_line, line}), 1, 5, 50, 104), 1);
  // Attributes, texts and dash patterns are stepped over.
  const auto decorated = List()
                             .Attr(64, 0xFF)
                             .Attr(75, 35)
                             .Add(Rec(73).I({1}))
                             .SearchText(0, 0, 10, 10, "label")
                             .Add(Rec(77).I({2, 5, 5}))
                             .Line(0, 100, 200, 100)
                             .bytes();
  EXPECT_EQ(Snap(*MakeBlockOf(257, {decorated}), 1, 5, 50, 104), 1);
}

TEST(VectorSnapTest, FiguresOfEachRecord) {
  struct Case {
    const char* name;
    std::vector<uint8_t> records;
    double x, y;
    int mode;
    Expected expected;
    int entity_kind;
  };
  const std::vector<Case> cases = {
      {"rectangle, third edge", List().Rect(2, 0, 0, 100, 50).bytes(), 40, 53, 1, {40, 50, 1}, 10},
      {"filled rectangle, fourth edge", List().Rect(16, 0, 0, 100, 50).bytes(), -2, 20, 1, {0, 20, 1}, 10},
      {"polyline", List().Points(5, {{0, 0}, {100, 0}, {100, 100}}).bytes(), 103, 60, 1, {100, 60, 1}, 3},
      {"polygon closes nothing", List().Points(4, {{0, 0}, {100, 0}, {100, 100}}).bytes(), 52, 48, 1, {}, 0},
      {"poly-polyline, second part",
       List().Add(Rec(7).I({4, 2, 2, 2, 0, 0, 10, 0, 0, 50, 10, 50})).bytes(), 5, 52, 1, {5, 50, 1}, 4},
      {"circle", List().Add(Rec(9).I({0, 0, 50})).bytes(), 0, -49, 1, {0, -50, 1}, 8},
      {"filled circle centre", List().Add(Rec(18).I({0, 0, 50})).bytes(), 0, -49, 8, {0, 0, 8}, 8},
      {"arc", List().Add(vector_test::ArcRecord(0, 0, 100, 100, 0, 90)).bytes(), 0, 101, 2, {0, 100, 2}, 7},
      {"point, end bit", List().Add(Rec(10).I({30, 30})).bytes(), 31, 31, 3, {30, 30, 2}, 1},
      {"point, nearest bit", List().Add(Rec(10).I({30, 30})).bytes(), 31, 31, 1, {30, 30, 1}, 1},
      {"point, mid bit", List().Add(Rec(10).I({30, 30})).bytes(), 31, 31, 4, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto block = MakeBlockOf(257, {c.records});
    SnapPoint2 at{};
    EntityDescription d;
    const int kind = Snap(*block, c.mode, 3, c.x, c.y, &at, &d);
    EXPECT_EQ(kind, c.expected.kind);
    if (kind == 0) continue;
    EXPECT_NEAR(at.x, c.expected.x, 1e-9);
    EXPECT_NEAR(at.y, c.expected.y, 1e-9);
    EXPECT_EQ(d.EntityKind, c.entity_kind);
    EXPECT_EQ(d.Found, 1);
  }
}

TEST(VectorSnapTest, PolyPolygonSnapsOnItsFirstPartWhateverFollows) {
  // Both parts pass under the cursor; the second lies nearer, yet the first part is tried first.
  const auto records = List().Add(Rec(6).I({4, 2, 2, 2, 0, 0, 100, 0, 50, 0, 50, 1})).bytes();
  EntityDescription d;
  SnapPoint2 at{};
  EXPECT_EQ(Snap(*MakeBlockOf(257, {records}), 1, 3, 50, 2, &at, &d), 1);
  EXPECT_DOUBLE_EQ(at.x, 50);
  EXPECT_DOUBLE_EQ(at.y, 0);
  EXPECT_EQ(d.EntityKind, 6);
}

TEST(VectorSnapTest, DescriptionTakesTheAttributesBeforeTheEntity) {
  const auto records = List()
                           .Attr(68, 2)
                           .Line(1000, 1000, 1100, 1000)  // earlier entity, not under the cursor
                           .Attr(64, 0x00112233)
                           .Attr(65, 0x00445566)
                           .Attr(66, 3)
                           .Attr(67, 2)
                           .Attr(68, 4)
                           .Attr(69, 7)
                           .Add(Rec(81).I({42, int32_t(0x89ABCDEF), 5}))
                           .Line(0, 0, 100, 0)
                           .bytes();
  EntityDescription d;
  d.Clear();
  ASSERT_EQ(Snap(*MakeBlockOf(257, {records}), 1, 2, 30, 1, nullptr, &d), 1);
  EXPECT_EQ(d.Found, 1);
  EXPECT_EQ(d.EntityKind, 2);
  EXPECT_EQ(d.Layer, 4);
  EXPECT_EQ(d.PenNumber, 7);
  EXPECT_EQ(d.PenColor, 0x00112233u);
  EXPECT_EQ(d.FillColor, 0x00445566u);
  EXPECT_EQ(d.PenStyle, 2);
  EXPECT_EQ(d.PenWidth, 3.0);
  EXPECT_EQ(d.EntityId, 42);
  EXPECT_EQ(d.HandleLow, 0x89ABCDEFu);
  EXPECT_EQ(d.HandleHigh, 5u);
  EXPECT_EQ(d.SnapKind, 1);
  EXPECT_EQ(d.SnapX, 30.0);
  EXPECT_EQ(d.SnapY, 0.0);

  // Without a pen record the pen number stays -1; a two-value mark clears the high handle.
  const auto plain = List().Add(Rec(81).I({1, 2, 3})).Add(Rec(80).I({9, 8})).Line(0, 0, 100, 0).bytes();
  d.Clear();
  ASSERT_EQ(Snap(*MakeBlockOf(257, {plain}), 1, 2, 30, 1, nullptr, &d), 1);
  EXPECT_EQ(d.PenNumber, -1);
  EXPECT_EQ(d.Layer, 0);
  EXPECT_EQ(d.EntityId, 9);
  EXPECT_EQ(d.HandleLow, 8u);
  EXPECT_EQ(d.HandleHigh, 0u);
}

TEST(VectorSnapTest, PreciseBlocks) {
  // A pen width of 16 bytes with its double, truncated; lines as stored, rectangles cut to whole units.
  const auto records = List()
                           .Add(Rec(66).D({2.75}))
                           .Add(PreciseLine(0.5, 0.5, 100.5, 0.5))
                           .bytes();
  EntityDescription d;
  SnapPoint2 at{};
  ASSERT_EQ(Snap(*MakeBlockOf(263, {records}), 1, 2, 30.5, 1.5, &at, &d), 1);
  EXPECT_DOUBLE_EQ(at.y, 0.5);
  EXPECT_EQ(d.PenWidth, 2.0);
  const auto rectangle = List().Add(Rec(2).D({0.9, 0.9, 100.9, 50.9})).bytes();
  ASSERT_EQ(Snap(*MakeBlockOf(263, {rectangle}), 1, 2, 30.5, 1.5, &at), 1);
  EXPECT_DOUBLE_EQ(at.y, 0.0);
  const auto circle = List().Add(Rec(9).D({0.5, 0.5, 10.25})).bytes();
  ASSERT_EQ(Snap(*MakeBlockOf(263, {circle}), 1, 1, 0.5, 10.0, &at), 1);
  EXPECT_DOUBLE_EQ(at.y, 10.75);
  const auto arc = List().Add(Rec(3).D({0, 0, 100, 100, 0, 90, 0})).bytes();
  ASSERT_EQ(Snap(*MakeBlockOf(263, {arc}), 2, 3, 99, -2, &at), 2);
  EXPECT_DOUBLE_EQ(at.x, 100);
}

// --- The entity description ---

TEST(EntityDescriptionTest, BytesAndByteArrays) {
  EntityDescription d;
  d.Found = 1, d.EntityKind = 2, d.EntityId = 0x01020304, d.HandleLow = 0xA0B0C0D0, d.HandleHigh = 7;
  d.SnapKind = 4, d.SnapX = 1.5, d.SnapY = -2.0, d.Layer = 4, d.PenColor = 0x00CCDDEE;
  d.FillColor = 0x112233, d.PenNumber = -1, d.PenStyle = 3, d.PenWidth = 0.25;
  const auto b = d.ToBytes();
  const std::vector<uint8_t> expected = {
      1, 0, 0, 0, 2, 0, 0, 0, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0, 7, 0, 0, 0, 4, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0xF8, 0x3F,  // 1.5
      0, 0, 0, 0, 0, 0, 0, 0xC0,     // -2.0
      4, 0, 0, 0, uint8_t(d.PenColor), uint8_t(d.PenColor >> 8), uint8_t(d.PenColor >> 16), 0,
      0x33, 0x22, 0x11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0xD0, 0x3F,  // 0.25
      0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), expected);

  EntityDescription cleared;
  cleared.Clear();
  EXPECT_EQ(cleared.PenNumber, -1);
  EXPECT_EQ(cleared.Found, 0);

  Variant held;
  ASSERT_EQ(d.ToVariant(&held), S_OK);
  EXPECT_EQ(held.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(SafeArrayCellCount(held.parray), 72u);
  EntityDescription back;
  ASSERT_TRUE(back.FromVariant(held));
  EXPECT_EQ(back.ToBytes(), b);

  // By reference as well; short arrays and other types are refused.
  VARIANT by_reference;
  VariantInit(&by_reference);
  by_reference.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
  by_reference.pparray = &held.parray;
  EntityDescription via_reference;
  ASSERT_TRUE(via_reference.FromVariant(by_reference));
  EXPECT_EQ(via_reference.EntityId, 0x01020304);
  Variant short_array;
  short_array.vt = VT_ARRAY | VT_UI1;
  short_array.parray = SafeArrayCreateVector(VT_UI1, 0, 71);
  EXPECT_FALSE(back.FromVariant(short_array));
  EXPECT_FALSE(back.FromVariant(Variant(int32_t{5})));
  EXPECT_FALSE(back.FromBytes(b.data(), 71));
}

}  // namespace
}  // namespace lumen::control
