// The mesh builder's welding, seams and face records on strips whose unique vertices are counted by
// hand.
#include <gtest/gtest.h>

#include "mesh_builder.h"
#include "owned_primitive.h"

namespace prism {
namespace {

// One vertex of a test strip: a position and the z part of its normal, which is enough to make two
// vertices at one place differ.
struct V {
  double x, y, z;
  float nz;
};

// Strips of type 2 with normal (0, 0, nz) and parameters (x, y).
void AddStrips(GraphicPrimitive* p, const std::vector<std::vector<V>>& strips) {
  for (size_t s = 0; s < strips.size(); ++s) {
    // A vertex without a position separates strips. It is written between strips and not before
    // the first, so no empty strip arises.
    if (s) p->AppendVertex(2, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const V& v : strips[s]) {
      const double at[3] = {v.x, v.y, v.z};
      // Parameters follow from the position. As floats, 1 + 1e-9 and 1 are the same number, so in
      // the welding cases it is the double position alone that keeps vertices apart.
      const float n[3] = {0, 0, v.nz}, uv[2] = {float(v.x), float(v.y)};
      p->AppendVertex(2, at, n, uv, nullptr, nullptr);
    }
  }
}

// Six vertices go in. When both ends of the shared edge weld, four remain; at 1e-9 apart neither
// does and all six stay. Strips and triangles are the same in either case, and vertices that are
// merely close do not make a seam.
TEST(MeshBuilder, WeldsWithinTheToleranceOnly) {
  struct Case {
    const char* what;
    double offset;
    int32_t vertices;
  };
  for (const Case& c : {Case{"shared edge, exact", 0, 4}, Case{"1e-11 apart", 1e-11, 4}, Case{"1e-9 apart", 1e-9, 6}}) {
    Owned p;
    // Two triangles sharing the edge (1, 0)-(0, 1), as two strips.
    AddStrips(p.p, {{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{1 + c.offset, 0, 0, 1}, {0, 1 + c.offset, 0, 1}, {1, 1, 0, 1}}});
    MeshData mesh = BuildMeshFromPrimitive(*p.p);
    EXPECT_EQ(mesh.vertexCount, c.vertices) << c.what;
    EXPECT_EQ(mesh.stripCount, 2) << c.what;
    EXPECT_EQ(mesh.triangleCount, 2) << c.what;
    EXPECT_TRUE(mesh.seams.empty()) << c.what;
    // Both entries stand for the corner (1, 0, 0), so after welding they must be the same index.
    if (c.vertices == 4) { EXPECT_EQ(mesh.strips[0][1], mesh.strips[1][0]) << c.what; }
  }
}

TEST(MeshBuilder, TwoNormalsAtOnePositionGiveASeam) {
  Owned p;
  // The corner (0, 1, 0) has the same normal in both strips and welds; (1, 0, 0) has opposite
  // normals and stays twice. Six vertices therefore become five, with one seam.
  AddStrips(p.p, {{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{1, 0, 0, -1}, {0, 1, 0, 1}, {1, 1, 0, 1}}});
  MeshData mesh = BuildMeshFromPrimitive(*p.p);
  ASSERT_EQ(mesh.vertexCount, 5);
  ASSERT_EQ(mesh.seams.size(), 1u);
  // Both vertices at (1, 0, 0): the seam names the later one and the first one at that position.
  const auto [seam, first] = mesh.seams[0];
  EXPECT_EQ(mesh.positions[3 * size_t(seam)], 1.0);
  EXPECT_EQ(mesh.positions[3 * size_t(first)], 1.0);
  EXPECT_NE(mesh.normals[3 * size_t(seam) + 2], mesh.normals[3 * size_t(first) + 2]);
}

TEST(MeshBuilder, FacesOfTheCacheAndLinesWithoutAttributes) {
  RenderCacheInfo* cache = new RenderCacheInfo();
  GraphicPrimitive* face = NewPrimitive(nullptr);
  AddStrips(face, {{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}});
  face->flags |= primitive_flags::kPlanar;
  PrimitiveNode* node = NewPrimitiveNode();
  node->kind = kPrimitiveNodeKind;
  node->data = face;
  node->tag = 44;
  node->styleIds[0] = 3;
  // The face is put in slot 2 while the mesh is asked for with 1, and it is still found.
  cache->Slot(2)->faces = node;
  MeshData mesh = BuildMeshFromCache(*cache, 1);
  ASSERT_EQ(mesh.faces.size(), 1u);
  EXPECT_EQ(mesh.faces[0].tag, 44u);
  EXPECT_EQ(mesh.faces[0].styleIds[0], 3u);
  // The primitive went in with kPlanar, but the face record carries kPerStrip alone.
  EXPECT_EQ(mesh.faces[0].flags, primitive_flags::kPerStrip);
  EXPECT_EQ(mesh.faces[0].centre[0], 0.5);
  EXPECT_EQ(mesh.faces[0].normal[2], 1.0);
  EXPECT_EQ(mesh.triangleCount, 2);
  // Four vertices with three components each; the strip of four makes the two triangles.
  EXPECT_EQ(mesh.normals.size(), 12u);

  Owned lines;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  // Type 1 vertices form lines: they are counted as vertices but give no triangles, and the null
  // normals and parameters leave those arrays empty instead of filled with zeros.
  lines->AppendVertex(1, a, nullptr, nullptr, nullptr, nullptr);
  lines->AppendVertex(1, b, nullptr, nullptr, nullptr, nullptr);
  MeshData edges = BuildMeshFromPrimitive(*lines.p);
  EXPECT_EQ(edges.triangleCount, 0);
  EXPECT_EQ(edges.vertexCount, 2);
  EXPECT_TRUE(edges.normals.empty());
  EXPECT_TRUE(edges.parameters.empty());
  // The plain pointer from new has no owner in this scope, so it is released by hand.
  cache->Release();
}

}  // namespace
}  // namespace prism
