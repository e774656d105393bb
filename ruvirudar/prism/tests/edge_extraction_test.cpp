#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edge_extraction.h"
#include "graphics_counter.h"
#include "owned_primitive.h"

namespace prism {
namespace {

using namespace primitive_flags;

// Strips of vertices numbered by their x; vertex i has edge flag flags[i] and normal (0, 0, 1), or
// (1, 0, 0) for the vertex `tilted`. A negative count is a separator.
void Strips(GraphicPrimitive* p, const std::vector<int>& counts, const std::vector<uint8_t>& flags,
            int tilted = -1) {
  int at = 0;
  for (int n : counts) {
    if (n < 0) {
      p->AppendVertex(2, nullptr, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    for (int i = 0; i < n; ++i, ++at) {
      const double position[3] = {double(at), double(at % 2), 0};
      const float up[3] = {0, 0, 1}, side[3] = {1, 0, 0};
      p->AppendVertex(2, position, at == tilted ? side : up, nullptr, nullptr, &flags[at]);
    }
  }
}

// The target as vertex numbers, "|" for a break.
std::string Outline(const GraphicPrimitive* p) {
  std::string out;
  for (int32_t i = 0; p && i < p->vertexCount; ++i)
    out += p->IsSeparator(i) ? std::string("|") : std::to_string(int(p->vertices[i * 3]));
  return out;
}

TEST(EdgeExtractionTest, StripOutlinesFilteredByTheEdgeFlags) {
  struct Case {
    const char* what;
    std::vector<int> counts;
    std::vector<uint8_t> flags;
    const char* outline;
  } cases[] = {
      {"every edge", {6}, {1, 2, 3, 1, 1, 1}, "0135420|"},
      {"edge 5-4 dropped", {6}, {1, 1, 1, 1, 1, 4}, "0135|420|"},
      {"first edge dropped", {6}, {0, 1, 1, 1, 1, 1}, "135420|"},
      {"last edge dropped", {6}, {1, 1, 0, 1, 1, 1}, "013542|"},
      {"odd strip", {5}, {1, 1, 1, 1, 1}, "013420|"},
      {"two strips, a short one between", {3, -1, 2, -1, 4}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, "0120|56875|"},
  };
  for (const auto& c : cases) {
    Owned face, target;
    Strips(face.p, c.counts, c.flags);
    EXPECT_EQ(Outline(ExtractEdges(face.p, target.p)), c.outline) << c.what;
    EXPECT_EQ(target.p->flags & kTypeMask, 1u) << c.what;
    EXPECT_TRUE(face.p->flags & kPlanar) << c.what;
  }
}

TEST(EdgeExtractionTest, NoFlagsNoEdgesAndTheNormalsDecidePlanarity) {
  Owned face, target;
  Strips(face.p, {6}, {0, 0, 4, 8, 0, 0}, 3);
  face.p->flags |= kPlanar;
  EXPECT_EQ(ExtractEdges(face.p, target.p), nullptr);
  EXPECT_FALSE(face.p->flags & kPlanar);

  Owned bare;
  const double at[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i) bare.p->AppendVertex(2, at, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(ExtractEdges(bare.p, target.p), nullptr);  // no edge flags: not a face to outline
}

// Normals kept per strip are two for each separator and one for the last strip; only each strip's
// first normal tells planarity, and nothing past the array is read.
TEST(EdgeExtractionTest, NormalsPerStripAreReadPerStrip) {
  for (bool same : {true, false}) {
    Owned face, target;
    Strips(face.p, {3, -1, 3}, {1, 1, 1, 1, 1, 1});
    face.p->flags |= kPerStrip;
    for (int i = 0; i < 21; ++i) face.p->normals[i] = i % 3 == 0 ? 1.0f : 0.0f;  // what per vertex would see
    const float up[3] = {0, 0, 1}, side[3] = {1, 0, 0};
    std::copy(up, up + 3, face.p->normals);
    std::copy(same ? up : side, (same ? up : side) + 3, face.p->normals + 6);
    EXPECT_EQ(Outline(ExtractEdges(face.p, target.p)), "0120|3453|");
    EXPECT_EQ((face.p->flags & kPlanar) != 0, same);
  }
}

TEST(GraphicsCounterTest, CountsByPrimitiveTypeAndReports) {
  GGraphicsCounter counter;
  counter.Add(5, 10);
  counter.Add(6, 4);
  counter.Add(4, 10);
  counter.Add(1, 2);
  counter.Add(8, 6);
  counter.Add(9, 7);
  counter.Add(2, 7);
  EXPECT_EQ(counter.Get(5), 2);
  EXPECT_EQ(counter.counter(GGraphicsCounter::kTriangles), 8 + 2 + 3);
  EXPECT_EQ(counter.Get(4), 13);
  EXPECT_EQ(counter.Get(8), 1);
  EXPECT_EQ(counter.Get(9), 0);
  std::string text = "x";
  counter.Report(0, &text, "> ");
  EXPECT_EQ(text,
            "x>  LineVerts=2 \r\n>  Lines=1 \r\n>  TriangleVerts=24 \r\n>  TriangleStrips=2 \r\n"
            ">  Triangles=13 \r\n>  QuadVerts=6 \r\n>  QuadStrips=1 \r\n>  Quads=4 \r\n");
  counter.Reset();
  text.clear();
  counter.Report(0, &text, nullptr);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace prism
