#include <gtest/gtest.h>

#include <vector>

#include "graphic_primitive.h"
#include "owned_primitive.h"
#include "section_allocator.h"
#include "testing/test_support.h"

namespace prism {
namespace {

using namespace primitive_flags;

void Add(GraphicPrimitive* p, double x, double y, double z, const float* normal = nullptr, uint8_t edge = 0,
         bool with_edge = false) {
  const double at[3] = {x, y, z};
  ASSERT_EQ(p->AppendVertex(2, at, normal, nullptr, nullptr, with_edge ? &edge : nullptr), 1);
}

TEST(GraphicPrimitiveTest, SeparatorsStripsAndRanges) {
  Owned p;
  EXPECT_EQ(p->AppendVertex(2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);  // a separator first: nothing
  EXPECT_EQ(p->vertexCount, 0);
  Add(p.p, 1, 2, 3);
  p->AppendVertex(2, nullptr, nullptr, nullptr, nullptr, nullptr);
  Add(p.p, -1, 0, 5);
  Add(p.p, 0, 1, 4);
  EXPECT_EQ(p->vertexCount, 4);
  EXPECT_EQ(p->separatorCount, 1);
  EXPECT_TRUE(p->IsSeparator(1));
  EXPECT_EQ(p->components(), 3);
  double range[6];
  p->Range(range, false);
  EXPECT_EQ(std::vector<double>(range, range + 6), (std::vector<double>{-1, 0, 3, 1, 2, 5}));

  Owned q;
  Add(q.p, 0, 0, 0);
  Add(q.p, 1, 0, 0);
  q->AppendVertex(2, nullptr, nullptr, nullptr, nullptr, nullptr);
  q->AppendVertex(2, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(q->CountSeparators());
  EXPECT_EQ(q->vertexCount, 2);
  EXPECT_EQ(q->separatorCount, 0);
  Owned empty;
  empty->Range(range, true);
  EXPECT_EQ(std::vector<double>(range, range + 6), std::vector<double>(6, 0.0));
}

TEST(GraphicPrimitiveTest, SizesFollowTheArraysPresent) {
  Owned p;
  const float normal[3] = {0, 0, 1};
  for (int i = 0; i < 10; ++i) Add(p.p, i, 0, 0, normal, 3, true);
  PrimitiveSizes s;
  EXPECT_EQ(p->Sizes(false, &s), 370u);
  EXPECT_EQ(p->Sizes(true, nullptr), 450u);
  EXPECT_EQ(s.vertices, 240u);
  EXPECT_EQ(s.normals, 120u);
  EXPECT_EQ(s.edgeFlags, 10u);
  EXPECT_EQ(p->normals[3 * 9 + 2], 1.0f);
  EXPECT_EQ(p->edgeFlags[9], 3);
  // Two-component vertices take 16 bytes each.
  Owned flat;
  const double xy[2] = {1, 2};
  flat->AppendVertex(0, xy, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(flat->components(), 2);
  EXPECT_EQ(flat->Sizes(false, nullptr), 16u);
}

TEST(GraphicPrimitiveTest, AppendKeepsIndicesAndRefusesOtherKinds) {
  const float up[3] = {0, 0, 1};
  Owned strip, other, line;
  Add(strip.p, 0, 0, 0, up, 1, true);
  Add(strip.p, 1, 0, 0, up, 1, true);
  Add(other.p, 5, 5, 5, up, 2, true);
  Add(other.p, 6, 5, 5, up, 2, true);
  Add(other.p, 7, 5, 5, up, 2, true);
  ASSERT_TRUE(strip->AppendCompatible(*other.p));
  EXPECT_EQ(strip->vertexCount, 6);
  EXPECT_EQ(strip->separatorCount, 1);
  EXPECT_TRUE(strip->IsSeparator(2));
  EXPECT_EQ(strip->edgeFlags[2], 0);
  EXPECT_EQ(strip->edgeFlags[5], 2);
  EXPECT_EQ(strip->vertices[3 * 5], 7);
  EXPECT_EQ(strip->normals[3 * 2 + 2], 0.0f);  // the separator's normal
  const double a[3] = {0, 0, 0};
  line->AppendVertex(1, a, up, nullptr, nullptr, nullptr);
  line->AppendVertex(1, a, up, nullptr, nullptr, nullptr);
  EXPECT_FALSE(strip->AppendCompatible(*line.p));
  EXPECT_EQ(strip->vertexCount, 6);
  EXPECT_EQ(line->vertexCount, 2);
  Owned fresh;
  ASSERT_TRUE(fresh->AppendCompatible(*other.p));  // no flags: takes the other's
  EXPECT_EQ(fresh->vertexCount, 3);
  EXPECT_EQ(fresh->flags & kTypeMask, 2u);
}

TEST(GraphicPrimitiveTest, CompactCopyFromArraysAndFreeing) {
  lumen::testing::TempDir dir;
  lumen::testing::ScopedEnv env("ZUZERAV_ORIZ", dir.path().c_str());
  auto* graphic = new JMemAllocator(0, "GRAPHIC");
  const double vertices[] = {0, 0, 0, 1, 0, 0, kSeparator, kSeparator, kSeparator, 0, 1, 0, 1, 1, 0};
  const float normals[15] = {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1};
  const uint8_t edges[5] = {1, 1, 0, 2, 2};
  GraphicPrimitive* built = NewPrimitive(nullptr);
  built->FromArrays(2, 5, vertices, normals, nullptr, edges, graphic);
  EXPECT_EQ(built->separatorCount, 1);
  EXPECT_EQ(built->flags & (kFromArrays | kGrowable | kCompact), kFromArrays | kGrowable | kCompact);
  GraphicPrimitive* compact = GraphicPrimitive::CompactCopy(*built, graphic);
  ASSERT_TRUE(compact);
  EXPECT_EQ(compact->flags & kGrowable, 0u);
  EXPECT_EQ(compact->Sizes(false, nullptr), built->Sizes(false, nullptr));
  EXPECT_EQ(compact->vertices[9], 0);
  EXPECT_EQ(compact->vertices[10], 1);
  EXPECT_EQ(compact->edgeFlags[4], 2);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(compact->normals), reinterpret_cast<uint8_t*>(compact->vertices) + 5 * 24);
  EXPECT_GT(graphic->GetSize(reinterpret_cast<void*>(~uintptr_t(0))), 0u);
  DeletePrimitive(compact);
  DeletePrimitive(built);
  EXPECT_EQ(graphic->GetSize(reinterpret_cast<void*>(~uintptr_t(0))), 0u);  // every array went back
  graphic->Release();

  Owned view;
  view->flags = kNotOwned | 2;
  EXPECT_EQ(view->FreeBuffers(), 0);
}

TEST(GraphicPrimitiveTest, TextureScaleFromParameterEdges) {
  Owned p;
  const double xyz[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 0}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) p->AppendVertex(2, xyz[i], nullptr, uv[i], nullptr, nullptr);
  double u = 0, v = 0;
  ASSERT_EQ(p->TextureScale(&u, &v), S_OK);
  EXPECT_DOUBLE_EQ(u, 2);
  EXPECT_DOUBLE_EQ(v, 3);
  Owned line;
  EXPECT_EQ(line->TextureScale(&u, &v), E_UNEXPECTED);
  EXPECT_EQ(u, 1.0);
}

}  // namespace
}  // namespace prism
