// The draw sink into a 2D block of the engine, read back from what the block kept, and the vertex-chain
// buffer's joining of a filled element's pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dgn_chain_buffer.h"
#include "dgn_draw_sink.h"
#include "dgn_drawing_scale.h"
#include "dgn_engine_block.h"

namespace lumen {
namespace {

using kv::Record2DKind;

class SolidFill : public dgn::DgnFillInfo {
 public:
  explicit SolidFill(int32_t color) : color_(color) {}
  int32_t GetKind() const override { return dgn::kFillSolid; }
  int32_t GetColor() const override { return color_; }

 private:
  int32_t color_;
};

class DgnDrawSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { sink_.SetBlock(engine_.block()); }
  void Line(double x0, double y0, double x1, double y1) {
    const dgn::DgnSegment2 s{x0, y0, x1, y1};
    sink_.Line2D(&s);
  }
  size_t Records() const { return engine_.content().records.size(); }

  testing::EngineBlock2D engine_;
  DgnDrawSink sink_;
};

TEST_F(DgnDrawSinkTest, WeightsAndStylesBecomeWidthsAndDashes) {
  struct Case {
    int32_t weight, style;
    double scale;
    LONG width;
    std::vector<double> dashes;
  } cases[] = {
      {0, 0, 1, 0, {}},
      {1, 8, 1, 33, {}},  // style 8 is no standard style: solid
      {3, 1, 1, 100, {1000, 5000}},
      {76, 4, 2, 2540, {10000, 6000, 2000, 6000}},
      {2147483647, 7, 1, 2147483647, {8000, 3000, 3000, 3000}},  // a weight beyond any width is clamped
      // The toolkit's by-level and by-cell marks, left unresolved (multiline profiles send them), are
      // no weights: drawn 2^31 units wide they painted whole pages black.
      {-1, 0, 1, 0, {}},
      {-2, 0, 1, 0, {}},
  };
  sink_.SetDashUnit(1000.0);
  for (const Case& c : cases) {
    sink_.SetScale(c.scale);
    sink_.SetWeight(c.weight);
    sink_.SetLineStyle(c.style);
    Line(0, 0, 1, 1);
    const kv::Pen2D& pen = engine_.PenOf(Records() - 1);
    EXPECT_EQ(pen.lineWidth, c.width) << c.weight;
    EXPECT_EQ(pen.lineWidthMode, 256);
    EXPECT_EQ(pen.dashes, c.dashes) << c.style;
    EXPECT_EQ(pen.lineStyle, c.dashes.empty() ? 0 : -1);
  }
}

TEST_F(DgnDrawSinkTest, ColoursComeFromTheDefaultTableOrTheFilesTable) {
  struct Case {
    int32_t index;
    COLORREF color;
  } defaults[] = {{0, 0xFFFFFF}, {3, 0x0000FF}, {6, 0x007FFF}, {15, 0xF0F000}, {22, 0x007AF0},
                  {30, 0x007AF0}, {31, 0xE1E100}, {254, 0xC0C0C0}, {255, 0}, {300, 0xFFFFFF}, {-2, 0xFFFFFF}};
  for (const Case& c : defaults) EXPECT_EQ(sink_.PaletteColor(c.index), c.color) << c.index;
  EXPECT_EQ(DgnDefaultColorTable()[245], 0x1E001Eu);  // band 14: magenta of intensity 30
  // A file's table: entry index + 1, the background (entry 0, black here) drawn inverted.
  uint8_t table[768] = {};
  for (int i = 1; i < 256; ++i) table[i * 3] = static_cast<uint8_t>(i);
  table[4 * 3] = 0;
  sink_.SetColorTable(table);
  EXPECT_EQ(sink_.PaletteColor(0), 0x000001u);
  EXPECT_EQ(sink_.PaletteColor(3), 0xFFFFFFu);
  EXPECT_EQ(sink_.PaletteColor(255), 0xFFFFFFu);  // entry 0 itself
  sink_.SetColorIndex(9);
  Line(0, 0, 1, 1);
  EXPECT_EQ(engine_.PenOf(0).color, 10u);
}

TEST_F(DgnDrawSinkTest, LinesBeyondTheLimitsAreCutOffAndTheRestScaled) {
  sink_.SetLimits(4, 100);
  sink_.SetScale(2);
  Line(5, 5, 6, 5);     // both ends beyond limitX
  Line(3, 5, 6, 5);     // one end inside
  Line(1, 101, 2, 120);  // both beyond limitY
  const dgn::DgnSegment3 far3d{50, 50, 0, 60, 60, 0};
  sink_.Line3D(&far3d);  // no cut-off for 3D lines
  ASSERT_EQ(Records(), 2u);
  EXPECT_EQ(engine_.Points(0), (std::vector<double>{6, 10, 12, 10}));
  EXPECT_EQ(engine_.Points(1), (std::vector<double>{100, 100, 120, 120}));
  const dgn::DgnPoint2 shape[3] = {{0, 0}, {1, 0}, {1, 1}};
  sink_.Shape2D(3, shape);
  EXPECT_EQ(engine_.content().records.back().kind, Record2DKind::Polyline);
  EXPECT_EQ(engine_.Points(2), (std::vector<double>{0, 0, 2, 0, 2, 2}));
}

dgn::DgnTextParams2D Text2D(uint16_t length) {
  dgn::DgnTextParams2D t;
  t.length = length;
  t.origin = {10, 20};
  t.width = 30;
  t.height = 5;
  return t;
}

TEST_F(DgnDrawSinkTest, TextsNameTheirAreas) {
  const uint8_t wide[] = {0xFF, 0xFE, 'a', 0, 0xE9, 0, 0, 0};  // UTF-16 "a", e acute
  const uint8_t short_wide[] = {0xFF, 0xFE, 'a', 0};
  struct Case {
    bool three_d;
    uint16_t length;
    const uint8_t* text;
    const char* name;  // null: no area
  } cases[] = {
      {false, 0, reinterpret_cast<const uint8_t*>(""), nullptr},
      {false, 4, reinterpret_cast<const uint8_t*>("ABCD"), "ABCD"},
      {true, 4, reinterpret_cast<const uint8_t*>("ABCD"), nullptr},
      {true, 5, reinterpret_cast<const uint8_t*>("ABCDE"), "ABCDE"},
      {false, 4, short_wide, nullptr},
      {false, 6, wide, "a\xC3\xA9"},
  };
  EXPECT_FALSE(sink_.SawText());
  for (const Case& c : cases) {
    const size_t before = Records();
    if (c.three_d) {
      dgn::DgnTextParams3D t;
      t.length = c.length;
      t.width = 30, t.height = 5;
      sink_.Text3D(&t, c.text, 0);
    } else {
      const dgn::DgnTextParams2D t = Text2D(c.length);
      sink_.Text2D(&t, c.text, 0);
    }
    ASSERT_EQ(Records(), before + (c.name ? 1 : 0)) << c.length;
    if (!c.name) continue;
    const kv::Record2D& area = engine_.content().records.back();
    EXPECT_EQ(area.kind, Record2DKind::NamedArea);
    EXPECT_EQ(engine_.content().texts.at(area.text), c.name);
  }
  EXPECT_TRUE(sink_.SawText());
  // Glyphs that drew nothing: the area is the text's placement box, not an inside-out one.
  EXPECT_EQ(engine_.Points(0), (std::vector<double>{10, 20, 40, 25}));
  EXPECT_TRUE(engine_.content().hasBounds);
  EXPECT_GT(engine_.content().minimum[0], -1e9);
}

TEST_F(DgnDrawSinkTest, AFilledSquareGivesOnePolygonThenItsEdges) {
  SolidFill fill(3);
  sink_.SetColorIndex(1);
  sink_.BeginComplex(&fill);
  Line(1, 1, 0, 1);  // the four sides in no order, two of them backwards
  Line(0, 0, 1, 0);
  Line(0, 1, 0, 0);
  Line(1, 1, 1, 0);
  EXPECT_EQ(Records(), 0u);
  sink_.EndComplex(&fill);
  const kv::Content2D& c = engine_.content();
  ASSERT_EQ(c.records.size(), 9u);
  EXPECT_EQ(c.records[0].kind, Record2DKind::FilledPolygons);
  EXPECT_EQ(c.records[0].rings, 1u);
  EXPECT_EQ(c.ringCounts.at(c.records[0].firstRing), 8u);
  EXPECT_EQ(engine_.PenOf(0).fillColor, 0x0000FFu);
  EXPECT_EQ(engine_.PenOf(0).color, 0x0000FFu);
  for (size_t i = 1; i < 9; ++i) {
    EXPECT_EQ(c.records[i].kind, Record2DKind::Line);
    EXPECT_EQ(engine_.PenOf(i).color, 0xFF0000u);  // the edges in the pen colour
  }
  // After the element the sink draws directly again.
  Line(0, 0, 2, 2);
  EXPECT_EQ(c.records.back().kind, Record2DKind::Line);
}

TEST(DgnDrawingScaleTest, SmallDrawingsGrowAndHugeOnesShrink) {
  struct Case {
    double dx, dy, scale;
  } cases[] = {{100, 50, 200}, {20000, 30000, 1}, {4e9, 1e6, 2}, {0, 5e9, 0.0004}, {0, 0, 1}, {5000, 1e9, 2}};
  for (const Case& c : cases) {
    const dgn::DgnRangeBlock range{{-c.dx, 10, 0}, {0, 10 + c.dy, 0}, 1};
    EXPECT_DOUBLE_EQ(DgnDrawingScale(range), c.scale) << c.dx << " x " << c.dy;
  }
}

// --- The chain buffer on its own -------------------------------------------------------------------

std::vector<std::pair<double, double>> Ring(const DgnChainBuffer& buffer) {
  std::vector<std::pair<double, double>> points;
  const auto& records = buffer.Records();
  for (size_t i = 0; i < records.size(); ++i) {
    if (!(records[i].flags & DgnChainBuffer::kRingStart)) continue;
    size_t at = i;
    do {
      points.emplace_back(records[at].x, records[at].y);
      at = static_cast<size_t>(records[at].next);
    } while (at != i && points.size() <= records.size());
  }
  return points;
}

size_t RingStarts(const DgnChainBuffer& buffer) {
  size_t starts = 0;
  for (const auto& r : buffer.Records()) {
    starts += (r.flags & DgnChainBuffer::kRingStart) != 0;
    EXPECT_EQ(r.flags & (DgnChainBuffer::kOpenStart | DgnChainBuffer::kOpenEnd), 0u);
  }
  return starts;
}

TEST(DgnChainBufferTest, OpenChainsCloseOntoTheirNearestEnds) {
  DgnDrawSink sink;
  using P = std::vector<std::pair<double, double>>;
  {
    DgnChainBuffer buffer(&sink);
    const dgn::DgnPoint2 string[3] = {{0, 0}, {4, 0}, {4, 3}};
    ASSERT_TRUE(buffer.AddOpen2D(3, string));
    EXPECT_TRUE(buffer.HasOpenChains());
    buffer.JoinChains();
    EXPECT_FALSE(buffer.HasOpenChains());
    EXPECT_EQ(RingStarts(buffer), 1u);
    EXPECT_EQ(Ring(buffer), (P{{0, 0}, {4, 0}, {4, 3}}));  // closed from its last point to its first
    EXPECT_EQ(buffer.Records()[0].flags & DgnChainBuffer::kVertex, DgnChainBuffer::kVertex);
  }
  {
    // The chains' facing ends lie 5 apart, each chain's own ends 10 and 25.
    DgnChainBuffer buffer(&sink);
    const dgn::DgnPoint2 a[2] = {{10, 0}, {0, 0}}, b[2] = {{15, 0}, {40, 0}};
    buffer.AddOpen2D(2, a);
    buffer.AddOpen2D(2, b);
    buffer.JoinChains();
    EXPECT_EQ(RingStarts(buffer), 1u);
    EXPECT_EQ(Ring(buffer), (P{{0, 0}, {40, 0}, {15, 0}, {10, 0}}));
  }
  {
    // An arc added backwards to the line it closes is turned round first.
    DgnChainBuffer buffer(&sink);
    const dgn::DgnPoint3 line[2] = {{0, 0, 0}, {10, 0, 0}}, arc[3] = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}};
    buffer.AddOpen3D(2, line);
    buffer.AddOpen3D(3, arc);
    buffer.JoinChains();
    EXPECT_EQ(RingStarts(buffer), 1u);
    EXPECT_EQ(Ring(buffer), (P{{10, 0}, {10, 0}, {5, 5}, {0, 0}, {0, 0}}));
    EXPECT_EQ(buffer.Records()[2].flags & DgnChainBuffer::kFrom3D, DgnChainBuffer::kFrom3D);
  }
  {
    // Closed rings stay as they are; a lone point has nothing to close onto and is left out.
    DgnChainBuffer buffer(&sink);
    const dgn::DgnPoint2 ring[3] = {{0, 0}, {1, 0}, {0, 1}}, point[1] = {{7, 7}};
    buffer.AddClosed2D(3, ring);
    buffer.AddOpen2D(1, point);
    EXPECT_FALSE(buffer.AddOpen2D(0, point));
    buffer.JoinChains();
    EXPECT_EQ(Ring(buffer), (P{{0, 0}, {1, 0}, {0, 1}}));
  }
}

TEST(DgnChainBufferTest, SquaresFromLinesInAnyOrderBecomeOneEightVertexRing) {
  const double sides[4][4] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
  int orders[4] = {0, 1, 2, 3};
  DgnDrawSink sink;
  int tried = 0;
  do {
    for (int flips = 0; flips < 16; flips += 5) {
      DgnChainBuffer buffer(&sink);
      for (int k = 0; k < 4; ++k) {
        const double* s = sides[orders[k]];
        const bool flip = (flips >> k) & 1;
        const dgn::DgnPoint2 ends[2] = {{s[flip ? 2 : 0], s[flip ? 3 : 1]}, {s[flip ? 0 : 2], s[flip ? 1 : 3]}};
        buffer.AddOpen2D(2, ends);
      }
      buffer.JoinChains();
      ASSERT_EQ(RingStarts(buffer), 1u);
      const auto ring = Ring(buffer);
      ASSERT_EQ(ring.size(), 8u);
      // Walking the ring, every step stays on a corner or moves along one side.
      for (size_t i = 0; i < 8; ++i) {
        const auto [x0, y0] = ring[i];
        const auto [x1, y1] = ring[(i + 1) % 8];
        EXPECT_LE(std::abs(x1 - x0) + std::abs(y1 - y0), 1.0) << tried;
      }
      ++tried;
    }
  } while (std::next_permutation(orders, orders + 4));
  EXPECT_EQ(tried, 24 * 4);
}

}  // namespace
}  // namespace lumen
