// Faces split into triangles (zig-zag and ear clipping, figures worked by hand), crease-angle
// normals, and what the indexed face sets of both versions send to a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/vrml_polygons.h"
#include "kit/testing/recording_device.h"
#include "vrml_reader_fixture.h"

namespace {

using Triangles = std::vector<std::vector<int32_t>>;
Triangles Split(const std::vector<double>& xy) {
  std::vector<double> points;
  std::vector<int32_t> corners;
  for (size_t i = 0; i < xy.size() / 2; ++i) {
    points.insert(points.end(), {xy[2 * i], xy[2 * i + 1], 0.0});
    corners.push_back(static_cast<int32_t>(i));
  }
  int32_t n = static_cast<int32_t>(corners.size());
  std::vector<int32_t> out(3 * static_cast<size_t>(n > 2 ? n - 2 : 0), -1);
  VRMLGeometry_triangulate(points.data(), corners.data(), n, reinterpret_cast<int32_t(*)[3]>(out.data()));
  Triangles t;
  for (size_t i = 0; i < out.size(); i += 3) t.push_back({out[i], out[i + 1], out[i + 2]});
  return t;
}
double SignedArea(const std::vector<double>& xy, const std::vector<int32_t>& c) {
  double a = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    size_t j = (i + 1) % c.size();
    a += xy[2 * c[i]] * xy[2 * c[j] + 1] - xy[2 * c[j]] * xy[2 * c[i] + 1];
  }
  return a / 2;
}

TEST(VrmlTriangulation, ConvexFacesSplitInAZigZagFromBothEnds) {
  EXPECT_EQ(Split({0, 0, 1, 0, 0, 1}), (Triangles{{0, 1, 2}}));
  EXPECT_EQ(Split({0, 0, 1, 0, 1, 1, 0, 1}), (Triangles{{0, 1, 3}, {3, 1, 2}}));
  EXPECT_EQ(Split({0, 0, 2, 0, 3, 1, 1, 2, -1, 1}), (Triangles{{0, 1, 4}, {4, 1, 3}, {1, 2, 3}}));
  EXPECT_EQ(Split({0, 0, 2, 0, 3, 1, 2, 2, 0, 2, -1, 1}), (Triangles{{0, 1, 5}, {5, 1, 4}, {1, 2, 4}, {4, 2, 3}}));
  EXPECT_TRUE(Split({0, 0, 1, 0}).empty());
}

// An L hexagon both ways round: n-2 triangles, wound like the input, whose areas add up to the
// polygon's (with equal signs no two can overlap and leave the sum whole).
TEST(VrmlTriangulation, ConcaveFacesAreEarClippedAndKeepTheirWinding) {
  const std::vector<double> ccw = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
  const std::vector<double> cw = [&] {
    std::vector<double> r;
    for (size_t i = ccw.size(); i > 0; i -= 2) r.insert(r.end(), {ccw[i - 2], ccw[i - 1]});
    return r;
  }();
  for (const auto* xy : {&ccw, &cw}) {
    Triangles t = Split(*xy);
    ASSERT_EQ(t.size(), 4u);
    std::vector<int32_t> all = {0, 1, 2, 3, 4, 5};
    double whole = SignedArea(*xy, all), sum = 0;
    for (const auto& tri : t) {
      double a = SignedArea(*xy, tri);
      EXPECT_GT(a * whole, 0) << "triangle wound against the face";
      sum += a;
    }
    EXPECT_NEAR(sum, whole, 1e-12);
  }
  // Repeated corner positions (the corpus's concave face has them) still give n-2 triangles.
  EXPECT_EQ(Split({0, 0.5, 2.5, 0.5, 2.5, 0.5, 2.5, 1.85, 2.85, 1.85, 2.85, 0.15, 0, 0.15, 0, 0.15}).size(), 6u);
}

// A fan of faces around point 0 (at the origin) drawn from a coordIndex list.
std::vector<double> VertexNormal(const std::vector<double>& points, const std::vector<int32_t>& index, int32_t prev,
                                 int32_t next, double crease) {
  VrmlVertexCorners corners;
  EXPECT_TRUE(corners.build(index.data(), static_cast<int32_t>(index.size()),
                            static_cast<int32_t>(points.size() / 3)));
  std::vector<double> n(3);
  VRMLGeometry_vertex_normal(points.data(), corners.pairs(0), corners.count(0), 0, prev, next, crease, n.data());
  return n;
}

// A cone's apex shared by more faces than the walk takes: each corner there takes its own face's
// normal, however wide the crease angle; a cone of fewer faces still smooths its apex.
TEST(VrmlCreaseNormals, APointOfVeryManyCornersTakesEachFacesOwnNormal) {
  for (int32_t faces : {VrmlCornerNormals::kMaxSmoothedCorners, VrmlCornerNormals::kMaxSmoothedCorners + 1}) {
    SCOPED_TRACE(faces);
    std::vector<double> points = {0, 0, 1};
    std::vector<int32_t> index;
    for (int32_t i = 0; i < faces; ++i) {
      const double a = 2 * M_PI * i / faces;
      points.insert(points.end(), {std::cos(a), std::sin(a), 0});
      index.insert(index.end(), {0, 1 + i, 1 + (i + 1) % faces, -1});
    }
    const std::vector<double> n = VertexNormal(points, index, 2, 1, 3.14);
    if (faces <= VrmlCornerNormals::kMaxSmoothedCorners) {
      // Smoothed over the whole cone: the axis.
      EXPECT_NEAR(n[0], 0, 1e-9);
      EXPECT_NEAR(n[1], 0, 1e-9);
    } else {
      // The face between ring points 1 and 2 leans out towards them.
      const double mid = M_PI / faces;
      EXPECT_GT(n[0] * std::cos(mid) + n[1] * std::sin(mid), 0.5);
    }
  }
}

TEST(VrmlCreaseNormals, FacesJoinUpToTheCreaseAngle) {
  // Cube corner at the origin: faces z=0, x=0, y=0, all counter-clockwise from outside.
  const std::vector<double> cube = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1};
  const std::vector<int32_t> corner = {0, 2, 4, 1, -1, 0, 3, 5, 2, -1, 0, 1, 6, 3, -1};
  EXPECT_EQ(VertexNormal(cube, corner, 1, 2, 0.0), (std::vector<double>{0, 0, -1}));
  std::vector<double> smooth = VertexNormal(cube, corner, 1, 2, 3.14);
  for (double v : smooth) EXPECT_NEAR(v, -1.0 / 3, 1e-12);
  // Four coplanar faces closing a fan: the face normal exactly, with any angle above 0.
  const std::vector<double> flat = {0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
  const std::vector<int32_t> fan = {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 1, -1};
  EXPECT_EQ(VertexNormal(flat, fan, 2, 1, 0.5), (std::vector<double>{0, 0, 1}));
  // An open fan with one face folded up by 90 degrees: the walk stops there.
  std::vector<double> folded = flat;
  folded[13] = 0, folded[14] = 1;  // point 4 to (0, 0, 1): the last face stands up along the edge 0-3
  const std::vector<int32_t> open = {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1};
  EXPECT_EQ(VertexNormal(folded, open, 2, 1, 0.5), (std::vector<double>{0, 0, 1}));
}

// A bumpy fan of six faces around the origin, closed and then open, at corners of every face and crease
// angles from below the gentlest fold to above the sharpest: our normals against numpy's walk
// (crease_normal.py) within 1e-12.
TEST(VrmlCreaseNormals, BumpyFansAverageAsNumpyWalksThem) {
  const double heights[6] = {0.1, 0.5, -0.2, 0.9, 0.0, 0.3};
  std::vector<double> points = {0, 0, 0};
  for (int i = 0; i < 6; ++i)
    points.insert(points.end(), {std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), heights[i]});
  std::vector<int32_t> closed;
  for (int i = 0; i < 6; ++i) closed.insert(closed.end(), {0, 1 + i, 1 + (i + 1) % 6, -1});
  const std::vector<int32_t> open(closed.begin(), closed.end() - 4);
  auto text = [](const auto& values) {
    std::ostringstream out;
    out.precision(17);
    for (auto v : values) out << v << " ";
    return out.str();
  };
  int compared = 0;
  for (const std::vector<int32_t>* fan : {&std::as_const(closed), &open}) {
    std::vector<std::string> argv = {LUMEN_SYSTEM_PYTHON, std::string(LUMEN_VRML_TESTS_DIR) + "/crease_normal.py",
                                     text(points), text(*fan)};
    std::vector<std::vector<double>> ours;
    for (size_t f = 0; f + 3 < fan->size(); f += 4) {
      const int32_t next = (*fan)[f + 1], previous = (*fan)[f + 2];
      for (double crease : {0.05, 0.4, 0.8, 1.2, 3.14}) {
        ours.push_back(VertexNormal(points, *fan, previous, next, crease));
        argv.insert(argv.end(), {"0", std::to_string(previous), std::to_string(next), text(std::vector<double>{crease})});
      }
    }
    lumen::testing::CommandResult numpy = lumen::testing::RunCommand(argv);
    ASSERT_EQ(numpy.status, 0) << numpy.err;
    std::istringstream words(numpy.out);
    for (const std::vector<double>& n : ours) {
      for (int k = 0; k < 3; ++k) {
        double v = 1e300;
        words >> v;
        EXPECT_NEAR(n[k], v, 1e-12) << "corner " << compared << " of a fan of " << fan->size() / 4;
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, 55);
}

// A face set's corner normals, worked out corner by corner in face order with the normals around each
// point kept, are those of the walk alone at each corner, to the bit: on a bumpy grid (open along its
// edges), a closed fan, and points shared by faces wound both ways and by a face twice.
TEST(VrmlCreaseNormals, KeptNormalsAreTheWalksOwn) {
  std::vector<double> points;
  std::vector<int32_t> index;
  const int n = 12;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) points.insert(points.end(), {double(i), double(j), std::sin(i * 0.7) * std::cos(j * 0.9)});
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      const int a = i * n + j, b = a + n;
      index.insert(index.end(), {a, a + 1, b + 1, -1, a, b + 1, b, -1});
    }
  index.insert(index.end(), {0, 1, n + 1, -1, n + 1, 1, 0, -1, 5, 6, 7, n + 6, -1});  // twice, and wound back
  for (double crease : {0.0, 0.3, 0.8, 3.14}) {
    VrmlCornerNormals kept(crease);
    const int32_t count = static_cast<int32_t>(index.size()), point_count = static_cast<int32_t>(points.size() / 3);
    ASSERT_TRUE(kept.build(index.data(), count, point_count));
    VrmlVertexCorners alone;
    ASSERT_TRUE(alone.build(index.data(), count, point_count));
    int compared = 0;
    for (int32_t k = 0; k < count;) {
      int32_t f = k;
      while (k < count && index[k] >= 0) ++k;
      for (int32_t c = f; c < k; ++c) {
        const int32_t v = index[c], previous = index[c == f ? k - 1 : c - 1], next = index[c + 1 == k ? f : c + 1];
        double ours[3], walk[3];
        kept.normal(points.data(), v, previous, next, ours);
        VRMLGeometry_vertex_normal(points.data(), alone.pairs(v), alone.count(v), v, previous, next, crease, walk);
        EXPECT_EQ(std::vector<double>(ours, ours + 3), std::vector<double>(walk, walk + 3)) << "corner " << c;
        ++compared;
      }
      ++k;
    }
    EXPECT_EQ(compared, 6 * 11 * 11 + 10);
  }
}

class VrmlFaceSets : public VrmlReaderTest {
 protected:
  std::vector<oxu_testing::Primitive> Draw(bool shaded = true) { return DrawPolylines(shaded, 8); }
  static std::vector<double> Box(const std::vector<oxu_testing::Primitive>& log) {
    std::vector<double> box = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (const auto& p : log)
      for (size_t k = 0; k < p.x.size(); ++k) {
        const double v[3] = {p.x[k], p.y[k], p.z[k]};
        for (int a = 0; a < 3; ++a) box[2 * a] = std::min(box[2 * a], v[a]), box[2 * a + 1] = std::max(box[2 * a + 1], v[a]);
      }
    return box;
  }
};

// Geometry nodes answer their node fields as children, so that a shared Coordinate (or Color, Normal,
// FontStyle) is detached from each one that goes, and keeps no parent that is gone.
TEST_F(VrmlFaceSets, GeometryNodesAnswerTheirNodeFieldsAsChildrenAndLetGoOfThem) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\n"
                 "Shape { geometry IndexedLineSet { coord DEF C Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 1 ] } }\n"
                 "Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 0 1 0 ] } }\n"
                 "Shape { geometry PointSet { coord USE C } }\n"
                 "Shape { geometry ElevationGrid { } }\n"
                 "Shape { geometry Text { fontStyle FontStyle { } } }\n"),
            OXU_OK);
  auto geometry = [&](int32_t i) {
    GraphicsEntity* child = nullptr;
    OxuMatrix m;
    vrml_record_of(Top(i))->entity.child(&Top(i)->entity, 0, 0, &child, &m);
    return reinterpret_cast<VRMLNode*>(child);
  };
  const int32_t counts[] = {2, 4, 2, 3, 1};
  const int32_t coord_index[] = {1, 1, 1, -1, -1};
  VRMLNode* coord = nullptr;
  for (int32_t i = 0; i < 5; ++i) {
    VRMLNode* g = geometry(i);
    ASSERT_NE(g, nullptr) << i;
    const GraphicsEntityRecord& r = vrml_record_of(g)->entity;
    EXPECT_EQ(r.child_count(&g->entity, 0), counts[i]) << i;
    EXPECT_EQ(r.child_count(&g->entity, 1), counts[i]) << i;
    GraphicsEntity* child = nullptr;
    OxuMatrix m;
    EXPECT_EQ(r.child(&g->entity, 0, counts[i], &child, &m), OXU_E_ARGUMENT) << i;
    if (coord_index[i] < 0) continue;
    ASSERT_EQ(r.child(&g->entity, 0, coord_index[i], &child, &m), OXU_OK);
    if (coord == nullptr) coord = reinterpret_cast<VRMLNode*>(child);
    EXPECT_EQ(reinterpret_cast<VRMLNode*>(child), coord) << i;
  }
  ASSERT_NE(coord, nullptr);
  EXPECT_EQ(coord->parents.high - coord->parents.low + 1, 3);
  VRMLNode_add_ref(coord);
  Drop();
  EXPECT_EQ(coord->parents.high - coord->parents.low + 1, 0) << "no parent that is gone";
  VRMLNode_release(coord);
}

// The curve queries of the line sets: the coordIndex list as one curve over its positions.
TEST_F(VrmlFaceSets, LineSetsAnswerTheirCurveQueriesOverTheIndexPositions) {
  auto line_set = [&](int32_t top) -> VRMLNode* {
    VRMLNode* n = Top(top);
    if (vrml_record_of(n)->entity.child_count(&n->entity, 0) == 0) return n;
    GraphicsEntity* child = nullptr;
    OxuMatrix m;
    vrml_record_of(n)->entity.child(&n->entity, 0, 0, &child, &m);
    return reinterpret_cast<VRMLNode*>(child);
  };
  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry IndexedLineSet {\n"
                 "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 2 2 ] } coordIndex [ 0 1 2 -1 3 4 ] } }\n"),
            OXU_OK);
  VRMLNode* ls = line_set(0);
  const GraphicsEntityRecord& r = vrml_record_of(ls)->entity;
  double t0 = -1, t1 = -1, length = -1;
  ASSERT_EQ(r.param_range(&ls->entity, &t0, &t1, &length), 0);
  EXPECT_EQ(t0, 0.0);
  EXPECT_EQ(t1, 5.0);
  EXPECT_DOUBLE_EQ(length, 5.0);  // 1 + 1 + |(2, 2, 2) - (0, 1, 0)|
  struct Case {
    double t;
    int32_t answer;
    double x, y, z;
  } cases[] = {{4.5, 0, 1, 1.5, 1},  {3.5, -1, 0, 0, 0}, {5.0, 0, 2, 2, 2},    {2.0, 0, 1, 1, 0},
               {0.25, 0, 0.25, 0, 0}, {-0.5, -1, 0, 0, 0}, {6.0, -1, 0, 0, 0}, {NAN, -1, 0, 0, 0}};
  for (const Case& c : cases) {
    double p[3] = {-7, -7, -7};
    EXPECT_EQ(r.point_at(&ls->entity, nullptr, c.t, p), c.answer) << c.t;
    if (c.answer != 0) {
      EXPECT_EQ(p[0], -7) << "nothing written at " << c.t;
      continue;
    }
    EXPECT_DOUBLE_EQ(p[0], c.x) << c.t;
    EXPECT_DOUBLE_EQ(p[1], c.y) << c.t;
    EXPECT_DOUBLE_EQ(p[2], c.z) << c.t;
  }
  OxuMatrix moved;
  oxu_matrix_identity(&moved);
  moved.m[0][3] = 10;
  double p[3];
  ASSERT_EQ(r.point_at(&ls->entity, &moved, 0.25, p), 0);
  EXPECT_DOUBLE_EQ(p[0], 10.25);
  EXPECT_EQ(r.info(&ls->entity, 23), 4);
  EXPECT_EQ(r.info(&ls->entity, 26), 4);

  // VRML 1.0: the Coordinate3 before the set, in its own group or one further up, or at the top.
  for (const char* file : {"#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ 0 0 0, 4 0 0 ] }\n"
                           "  Separator { IndexedLineSet { coordIndex [ 0, 1, 7 ] } } }\n",
                           "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 4 0 0 ] }\nIndexedLineSet { coordIndex [ 0, 1 ] }\n"}) {
    ASSERT_EQ(Load(file), OXU_OK);
    VRMLNode* set = Top(TopCount() - 1);
    while (vrml_record_of(set)->entity.child_count(&set->entity, 0) > 0) {
      GraphicsEntity* child = nullptr;
      OxuMatrix m;
      const GraphicsEntityRecord& g = vrml_record_of(set)->entity;
      g.child(&set->entity, 0, g.child_count(&set->entity, 0) - 1, &child, &m);
      set = reinterpret_cast<VRMLNode*>(child);
    }
    const GraphicsEntityRecord& g = vrml_record_of(set)->entity;
    ASSERT_EQ(g.param_range(&set->entity, &t0, &t1, &length), 0) << file;
    EXPECT_EQ(t1, 1.0) << "an entry naming no point is no part of the curve";
    EXPECT_DOUBLE_EQ(length, 4.0);
    ASSERT_EQ(g.centre_point(&set->entity, nullptr, p), 0);
    EXPECT_DOUBLE_EQ(p[0], 2.0);
  }

  // Without coordinates there is no curve.
  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry IndexedLineSet { coordIndex [ 0 1 ] } }\n"), OXU_OK);
  ls = line_set(0);
  EXPECT_EQ(vrml_record_of(ls)->entity.param_range(&ls->entity, &t0, &t1, &length), -1);
  EXPECT_EQ(t1, 0.0);
  EXPECT_EQ(vrml_record_of(ls)->entity.point_at(&ls->entity, nullptr, 0.5, p), -1);
}

const char* kSquare97 =
    "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
    "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
    "  color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorPerVertex FALSE\n";

TEST_F(VrmlFaceSets, FacesAreRunsEndedByMinusOneAndEmptyFacesKeepTheirNumbers) {
  ASSERT_EQ(Load(std::string(kSquare97) + "coordIndex [ 0, 1, 2, -1, -1, 2, 3, 0 ] } }\n"), OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].x, (std::vector<double>{0, 1, 1, 0}));
  EXPECT_EQ(log[1].x, (std::vector<double>{1, 0, 0, 1}));
  EXPECT_NE(log[0].colour, log[1].colour) << "the second triangle is face 2, blue";
  // Wire: each face one closed outline.
  log = Draw(false);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].x, (std::vector<double>{1, 0, 0, 1}));
  // Without a closing -1 a quadrilateral; ccw FALSE sends each triangle's corners as 0, 2, 1.
  ASSERT_EQ(Load(std::string(kSquare97) + "coordIndex [ 0, 1, 2, 3 ] } }\n"), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].x, (std::vector<double>{0, 1, 0, 0}));
  ASSERT_EQ(Load(std::string(kSquare97) + "coordIndex [ 0, 1, 2, 3 ] ccw FALSE } }\n"), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].x, (std::vector<double>{0, 0, 1, 0}));
}

// Indexes outside their lists: a face naming a missing point is skipped; colour and normal indexes
// outside change nothing. Nothing reaches the device that is not finite.
// Hostile small files draw what they can and say what they skipped on the kit's warning channel.
TEST_F(VrmlFaceSets, HostileIndexesAndGridsAreSkippedAndReported) {
  std::vector<std::string> log;
  OxuSink* sink = nullptr;
  ASSERT_EQ(oxu_sink_add([](int32_t, const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                         nullptr, nullptr, &log, &sink),
            OXU_OK);
  oxu_sink_mask(sink, 0, 1024);
  const struct {
    const char* file;
    const char* report;  // "" for none
  } cases[] = {
      {"#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
       "  coordIndex [ 0, 1, 2, -1, 0, 1, 99, -1, 2147483647, 0, 1, -1, 0, 2, 1 ] } }\n",
       "VRML IndexedFaceSet: 2 faces naming a point outside the coordinate list skipped\n"},
      {"#VRML V2.0 utf8\nShape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] }\n"
       "  coordIndex [ 0, 1, 7, 0, -1, -1, 1, 0 ] } }\n",
       "VRML IndexedLineSet: 1 coordIndex entries naming a point outside the coordinate list skipped\n"},
      {"#VRML V2.0 utf8\nShape { geometry ElevationGrid { xDimension 2147483647 zDimension 2 height [ 0, 1 ] } }\n",
       "VRML ElevationGrid: 1 grid with a short height list skipped\n"},
      {"#VRML V2.0 utf8\nShape { geometry ElevationGrid { xDimension 3 zDimension 2 xSpacing 1e308\n"
       "  height [ 0 0 0 0 0 0 ] } }\n",
       "VRML ElevationGrid: 1 grid whose spacings overflow skipped\n"},
      {"#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0 ] }\nPointSet { startIndex -3 }\n",
       "VRML PointSet: 1 point set with a negative startIndex skipped\n"},
      {"#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
       "  coordIndex [ 0, 1, 2 ] } }\n",
       ""},
  };
  for (const auto& c : cases) {
    log.clear();
    ASSERT_EQ(Load(c.file), OXU_OK) << c.file;
    for (bool shaded : {true, false}) {
      log.clear();
      DrawPolylines(shaded, 8, true);
      if (*c.report == '\0') EXPECT_TRUE(log.empty()) << c.file;
      else EXPECT_EQ(log, std::vector<std::string>{c.report}) << c.file << (shaded ? " shaded" : " wire");
    }
  }
  oxu_sink_remove(sink);
}

TEST_F(VrmlFaceSets, IndexesOutsideTheirListsSkipTheFaceOrChangeNothing) {
  struct Case {
    const char* body;
    size_t shaded, wire;
  } cases[] = {
      {"coordIndex [ 0, 1, 7, -1, 0, 2, 3 ]", 1, 1},
      {"coordIndex [ 0, 1, -2147483648, 2, 3, -1, 0, 1, 2 ]", 1, 3},
      {"coordIndex [ 0, 1, 2, 3 ] colorIndex [ 9, -5 ] normal Normal { vector [ 0 0 1 ] } normalIndex [ 4, 0 ]", 2,
       1},
      {"coordIndex [ 0, 1, 2, 3 ] normal Normal { vector [ ] } normalPerVertex FALSE creaseAngle 1e300", 2, 1},
      {"coordIndex [ 0, 0, 0, 0, -1, 2147483647, 1, 2 ]", 0, 0},  // one point: the buffer drops it
  };
  for (const Case& c : cases) {
    std::string text = std::string(kSquare97) + c.body + " } }\n";
    ASSERT_EQ(Load(text), OXU_OK) << c.body;
    SCOPED_TRACE(c.body);
    auto shaded = Draw(true);
    EXPECT_EQ(shaded.size(), c.shaded) << c.body;
    EXPECT_EQ(Draw(false).size(), c.wire) << c.body;
    for (const auto& p : shaded)
      for (size_t k = 0; k < p.x.size(); ++k)
        EXPECT_TRUE(std::isfinite(p.x[k] + p.y[k] + p.z[k])) << c.body;
  }
}

TEST_F(VrmlFaceSets, Vrml1FaceSetsTakeCoordinatesAndMaterialsFromThePropertyState) {
  const std::string head =
      "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
      "Material { diffuseColor [ 1 0 0, 0 1 0, 0 0 1 ] ambientColor [ 0 0 0, 0 0 0, 0 0 0 ] }\n";
  ASSERT_EQ(Load(head + "MaterialBinding { value PER_FACE_INDEXED }\n"
                        "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3 ] materialIndex [ 2, 1 ] }\n"),
            OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(Colour(log[0].colour), (Rgb{0, 0, 255}));
  EXPECT_EQ(Colour(log[1].colour), (Rgb{0, 255, 0}));
  // Per vertex: each wire edge takes the material of its start position.
  ASSERT_EQ(Load(head + "MaterialBinding { value PER_VERTEX }\nIndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n"),
            OXU_OK);
  log = Draw(false);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(Colour(log[2].colour), (Rgb{0, 0, 255}));
  // Clockwise ordering reverses the corners; no coordinates draws nothing.
  ASSERT_EQ(Load(head + "ShapeHints { vertexOrdering CLOCKWISE }\nIndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n"),
            OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].x, (std::vector<double>{0, 1, 1, 0}));
  EXPECT_EQ(log[0].y, (std::vector<double>{0, 1, 0, 0}));
  ASSERT_EQ(Load("#VRML V1.0 ascii\nIndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n"), OXU_OK);
  EXPECT_TRUE(Draw().empty());
}

}  // namespace

namespace {

class VrmlLineSets : public VrmlReaderTest {
 protected:
  std::vector<oxu_testing::Primitive> Draw() { return DrawPolylines(false, 8, true); }
};

// [0, 1, 2, -1, 3, 4]: PER_VERTEX numbers vertices (segment (3,4) takes material 3), PER_PART
// segments (material 2), PER_FACE polylines (material 1).
TEST_F(VrmlLineSets, Vrml1LineSetMaterialsNumberVerticesSegmentsOrPolylines) {
  const std::string head =
      "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 2 0 0, 0 1 0, 1 1 0 ] }\n"
      "Material { diffuseColor [ 0.2 0 0, 0.4 0 0, 0.6 0 0, 0.8 0 0 ] ambientColor [ 0 0 0, 0 0 0, 0 0 0, 0 0 0 ] }\n";
  struct Case {
    const char* binding;
    std::vector<int> reds;  // of each primitive
  } cases[] = {
      {"PER_VERTEX", {51, 102, 204}},
      {"PER_PART", {51, 102, 153}},
      {"PER_FACE", {51, 102}},
      {"OVERALL", {51, 51}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(head + "MaterialBinding { value " + c.binding + " }\n"
                          "IndexedLineSet { coordIndex [ 0, 1, 2, -1, 3, 4 ] }\n"),
              OXU_OK);
    std::vector<int> reds;
    for (const auto& p : Draw()) reds.push_back(Colour(p.colour).r);
    EXPECT_EQ(reds, c.reds) << c.binding;
  }
}

TEST_F(VrmlLineSets, Vrml97LineSetsColourByPolylineOrByVertexAndSkipMissingPoints) {
  const std::string head =
      "#VRML V2.0 utf8\nShape { geometry IndexedLineSet {\n"
      "  coord Coordinate { point [ 0 0 0, 1 0 0, 2 0 0, 0 1 0, 1 1 0 ] }\n"
      "  color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 0 1 1 ] }\n";
  ASSERT_EQ(Load(head + "coordIndex [ 4, 3, -1, 0, 1, 2 ] colorPerVertex FALSE } }\n"), OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].x.size(), 3u);
  EXPECT_EQ(Colour(log[0].colour), (Rgb{255, 0, 0}));
  EXPECT_EQ(Colour(log[1].colour), (Rgb{0, 255, 0}));
  ASSERT_EQ(Load(head + "coordIndex [ 4, 3, 99, 0, 1 ] } }\n"), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 2u) << "the missing point 99 ends the first polyline";
  EXPECT_EQ(Colour(log[0].colour), (Rgb{0, 255, 255})) << "coloured by the coordinate index of its start";
  EXPECT_EQ(Colour(log[1].colour), (Rgb{255, 0, 0}));
}

// Lines and points are unlit: a material's emissive colour is their colour (the corpus line-set page
// colours its sets so, as VRML browsers draw them); without one they take the material's colour, as
// faces always do.
TEST_F(VrmlLineSets, LinesAndPointsTakeTheirMaterialsEmissiveColour) {
  const struct {
    const char* material;
    const char* geometry;
    Rgb colour;
  } cases[] = {
      {"emissiveColor 1 0 0", "IndexedLineSet { coord DEF P Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0, 1 ] }",
       {255, 0, 0}},
      {"emissiveColor 0 0.5 1", "PointSet { coord Coordinate { point [ 0 0 0 ] } }", {0, 128, 255}},
      {"diffuseColor 0 0.5 0", "IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0, 1 ] }",
       {0, 153, 0}},
      {"emissiveColor 1 0 0", "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0, 1, 2 ] }",
       {255, 245, 245}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Load(std::string("#VRML V2.0 utf8\nShape { appearance Appearance { material Material { ") + c.material +
                   " } } geometry " + c.geometry + " }\n"),
              OXU_OK);
    std::vector<oxu_testing::Primitive> log = DrawPolylines(true, 8, true);
    ASSERT_FALSE(log.empty()) << c.geometry;
    EXPECT_EQ(Colour(log[0].colour), c.colour) << c.material << " on " << c.geometry;
  }
  // VRML 1.0 (the corpus cones' blue crosses): material by material, a black or missing emissive
  // colour leaving the material's own colour.
  const std::string head = "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 2 0 0 ] }\n";
  ASSERT_EQ(Load(head + "Material { emissiveColor [ 0 0 1, 0 0 0 ] diffuseColor [ 0 0 0, 0 1 0, 1 0 0 ] }\n"
                        "MaterialBinding { value PER_PART }\nIndexedLineSet { coordIndex [ 0, 1, 2, 0 ] }\n"
                        "IndexedFaceSet { coordIndex [ 0, 1, 2 ] }\n"),
            OXU_OK);
  std::vector<oxu_testing::Primitive> log = DrawPolylines(true, 8);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(Colour(log[0].colour), (Rgb{0, 0, 255}));
  EXPECT_EQ(Colour(log[1].colour), (Rgb{0, 255, 0}));
  EXPECT_EQ(Colour(log[2].colour), (Rgb{255, 0, 0}));
  EXPECT_EQ(Colour(log[3].colour), (Rgb{0, 0, 255})) << "the face takes (1 + ambient) x diffuse + emissive";
}

TEST_F(VrmlLineSets, PointSetsDrawTheirRangeOfPoints) {
  const std::string head = "#VRML V1.0 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 4 0 0, 5 0 0, "
                           "6 0 0, 7 0 0 ] }\n";
  struct Case {
    const char* fields;
    std::vector<double> xs;
  } cases[] = {
      {"startIndex 5 numPoints -1", {5, 6, 7}}, {"startIndex 5 numPoints 10", {5, 6, 7}},
      {"startIndex 1 numPoints 2", {1, 2}},     {"startIndex -3", {}},
      {"startIndex 8", {}},                     {"startIndex 2147483647 numPoints 2147483647", {}},
      {"startIndex 6 numPoints 2147483647", {6, 7}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(head + "PointSet { " + c.fields + " }\n"), OXU_OK);
    std::vector<double> xs;
    for (const auto& p : Draw())
      if (p.word == 56) xs.push_back(p.x[0]);
    EXPECT_EQ(xs, c.xs) << c.fields;
  }
  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry PointSet { coord Coordinate { point [ 1 2 3, 4 5 6 ] } } }\n"),
            OXU_OK);
  EXPECT_EQ(Draw().size(), 2u);
}

}  // namespace

namespace {

// The y of the geometric normal (p1 - p0) x (p2 - p0) of a recorded triangle.
double FacingY(const oxu_testing::Primitive& t) {
  double ax = t.x[1] - t.x[0], az = t.z[1] - t.z[0], bx = t.x[2] - t.x[0], bz = t.z[2] - t.z[0];
  return az * bx - ax * bz;
}

using VrmlElevationGrids = VrmlFaceSets;

TEST_F(VrmlElevationGrids, CellsSplitIntoTwoTrianglesFacingUpUnlessClockwise) {
  const std::string head = "#VRML V2.0 utf8\nShape { geometry ElevationGrid { ";
  ASSERT_EQ(Load(head + "xDimension 2 zDimension 2 height [ 0 0 0 0 ] } }\n"), OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& t : log) EXPECT_GT(FacingY(t), 0);
  ASSERT_EQ(Load(head + "xDimension 2 zDimension 2 height [ 0 0 0 0 ] ccw FALSE } }\n"), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& t : log) EXPECT_LT(FacingY(t), 0);
  // Wire: two lines along z, two along x.
  ASSERT_EQ(Load(head + "xDimension 2 zDimension 3 xSpacing 2 height [ 0 0 0 0 1 1 ] } }\n"), OXU_OK);
  log = Draw(false);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[1].x, (std::vector<double>{2, 2, 2}));
  EXPECT_EQ(log[1].y, (std::vector<double>{0, 0, 1}));
}

TEST_F(VrmlElevationGrids, ShortHeightListsAndHugeOrNegativeDimensionsDrawNothing) {
  for (const char* fields : {"xDimension 3 zDimension 3 height [ 0 0 0 0 0 0 0 0 ]",
                             "xDimension 65536 zDimension 65536 height [ 0 0 0 0 ]",
                             "xDimension -2 zDimension -2 height [ 0 0 0 0 ]",
                             "xDimension 2147483647 zDimension 2 height [ 0 0 0 0 ]",
                             "xDimension 3 zDimension 2 xSpacing 1e308 height [ 0 0 0 0 0 0 ]"}) {
    ASSERT_EQ(Load(std::string("#VRML V2.0 utf8\nShape { geometry ElevationGrid { ") + fields + " } }\n"), OXU_OK);
    EXPECT_TRUE(Draw().empty()) << fields;
    EXPECT_TRUE(Draw(false).empty()) << fields;
  }
}

TEST_F(VrmlElevationGrids, PerCellColoursColourBothTrianglesAndPerPointColoursTheirCorners) {
  const std::string head =
      "#VRML V2.0 utf8\nShape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ]\n"
      "  color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0 ] } ";
  ASSERT_EQ(Load(head + "colorPerVertex FALSE } }\n"), OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(Colour(log[0].colour), (Rgb{255, 0, 0}));
  EXPECT_EQ(Colour(log[1].colour), (Rgb{255, 0, 0}));
  ASSERT_EQ(Load(head + "} }\n"), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(Colour(log[0].colour), (Rgb{255, 0, 0}));
  EXPECT_EQ(Colour(log[1].colour), (Rgb{255, 255, 0})) << "point (1, 1) is colour 3";
}

}  // namespace

namespace {

using VrmlExtrusions = VrmlFaceSets;

// (p1 - p0) x (p2 - p0) . (centroid - centre): above 0 when the triangle faces away from the centre.
double Outward(const oxu_testing::Primitive& t, const double centre[3]) {
  const double a[3] = {t.x[1] - t.x[0], t.y[1] - t.y[0], t.z[1] - t.z[0]};
  const double b[3] = {t.x[2] - t.x[0], t.y[2] - t.y[0], t.z[2] - t.z[0]};
  const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double m[3] = {(t.x[0] + t.x[1] + t.x[2]) / 3 - centre[0], (t.y[0] + t.y[1] + t.y[2]) / 3 - centre[1],
                       (t.z[0] + t.z[1] + t.z[2]) / 3 - centre[2]};
  return n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
}

TEST_F(VrmlExtrusions, TheDefaultExtrusionIsAnOutwardFacingBox) {
  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry Extrusion { } }\n"), OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 12u);
  const double centre[3] = {0, 0.5, 0};
  for (const auto& t : log) EXPECT_GT(Outward(t, centre), 0);
  EXPECT_EQ(Box(log), (std::vector<double>{-1, 1, 0, 1, -1, 1}));
  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry Extrusion { ccw FALSE } }\n"), OXU_OK);
  log = Draw();
  ASSERT_EQ(log.size(), 12u);
  for (const auto& t : log) EXPECT_LT(Outward(t, centre), 0);
  EXPECT_EQ(Draw(false).size(), 2u + 5u) << "wire: a polyline per spine point and per cross-section point";
}

// Spines along -Y, with repeated or coincident points, closed, bent, scaled and turned: finite points
// only, and the figures where they are plain.
TEST_F(VrmlExtrusions, SpineFramesStayFiniteAndEmptyListsDrawNothing) {
  struct Case {
    const char* fields;
    size_t triangles;
    std::vector<double> box;  // empty: not checked
  } cases[] = {
      {"spine [ 0 0 0, 0 -1 0 ]", 12, {-1, 1, -1, 0, -1, 1}},
      {"spine [ 0 0 0, 0 0 0, 0 2 0, 0 2 0 ]", 3 * 8 + 4, {-1, 1, 0, 2, -1, 1}},
      {"spine [ 1 1 1, 1 1 1 ]", 8 + 4, {0, 2, 1, 1, 0, 2}},
      {"spine [ 0 0 0, 1 0 0, 1 0 1, 0 0 1, 0 0 0 ] beginCap FALSE endCap FALSE", 32, {}},
      {"spine [ 0 0 0, 0 1 0, 1 1 0 ] scale [ 2 2 ] orientation [ 0 1 0 0.5, 0 0 0 1 ]", 16 + 4, {}},
      {"crossSection [ ]", 0, {}},
      {"spine [ ]", 0, {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(std::string("#VRML V2.0 utf8\nShape { geometry Extrusion { ") + c.fields + " } }\n"), OXU_OK);
    SCOPED_TRACE(c.fields);
    auto log = Draw();
    EXPECT_EQ(log.size(), c.triangles);
    for (const auto& p : log)
      for (size_t k = 0; k < p.x.size(); ++k) EXPECT_TRUE(std::isfinite(p.x[k] + p.y[k] + p.z[k]));
    if (!c.box.empty()) {
      std::vector<double> box = Box(log);
      for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(box[k], c.box[k], 1e-9);
    }
  }
}

}  // namespace

namespace {

using VrmlInlines = VrmlFaceSets;

const char* kCube97 = "#VRML V2.0 utf8\nShape { geometry Box { } }\n";

TEST_F(VrmlInlines, UrlsAreTriedInOrderAgainstTheOutermostFile) {
  std::filesystem::create_directories(dir_ / "parts");
  lumen::testing::WriteText(dir_ / "parts/cube.wrl", kCube97);
  // The inner file sits in parts/ and names parts/cube.wrl: resolved against the outer file's folder.
  lumen::testing::WriteText(dir_ / "parts/inner.wrl",
                            "#VRML V2.0 utf8\nTransform { translation 10 0 0 children Inline { url \"parts/cube.wrl\" } }\n");
  ASSERT_EQ(Load("#VRML V2.0 utf8\nInline { url [ \"missing.wrl\", \"parts/inner.wrl\" ] }\n"), OXU_OK);
  auto log = Draw();
  ASSERT_EQ(log.size(), 12u);
  EXPECT_EQ(Box(log), (std::vector<double>{9, 11, -1, 1, -1, 1}));
  // A url is a URL: its escapes are decoded, and a name with a space is taken as it stands too.
  lumen::testing::WriteText(dir_ / "parts/sp ace.wrl", kCube97);
  for (const char* url : {"parts/sp%20ace.wrl", "parts/sp ace.wrl", "./parts/sp%20ace.wrl#top"}) {
    ASSERT_EQ(Load(std::string("#VRML V2.0 utf8\nInline { url \"") + url + "\" }\n"), OXU_OK) << url;
    EXPECT_EQ(Draw().size(), 12u) << url;
  }
  ASSERT_EQ(Load("#VRML V1.0 ascii\nWWWAnchor { name \"elsewhere.wrl\" description \"d\" Cube { } }\n"), OXU_OK);
  EXPECT_EQ(Draw().size(), 12u) << "an anchor draws its children like a group";
}

// The views of an inlined file come in reading order: after the outer file's views read before the
// Inline and before those after it, labelled by description, DEF name or number as the outer's are.
TEST_F(VrmlInlines, InlinedViewsFollowTheOuterViewsReadBeforeThem) {
  lumen::testing::WriteText(dir_ / "inner.wrl",
                            "#VRML V2.0 utf8\nViewpoint { description \"inner\" position 0 0 7 }\n"
                            "DEF Side Viewpoint { }\nShape { geometry Box { } }\n");
  ASSERT_EQ(Load("#VRML V2.0 utf8\nViewpoint { description \"first\" }\nInline { url \"inner.wrl\" }\n"
                 "Viewpoint { }\n"),
            OXU_OK);
  ASSERT_EQ(reader_->view_count, 4);
  const char* const labels[] = {"first", "inner", "Side", "View 3"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(VRMLInput_class()->picture_label(&reader_->input, 0, i), labels[i]) << i;
  EXPECT_EQ(reinterpret_cast<VRMLViewpoint*>(reader_->views[1]->camera)->position[2], 7.0) << "the inner viewpoint";

  lumen::testing::WriteText(dir_ / "inner1.wrl", "#VRML V1.0 ascii\nDEF Near PerspectiveCamera { }\nCube { }\n");
  ASSERT_EQ(Load("#VRML V1.0 ascii\nDEF Far OrthographicCamera { }\nWWWInline { name \"inner1.wrl\" }\n"), OXU_OK);
  ASSERT_EQ(reader_->view_count, 2);
  EXPECT_STREQ(VRMLInput_class()->picture_label(&reader_->input, 0, 0), "Far");
  EXPECT_STREQ(VRMLInput_class()->picture_label(&reader_->input, 0, 1), "Near");
}

TEST_F(VrmlInlines, FailedInlinesFailTheFileAndCyclesAreRefused) {
  lumen::testing::WriteText(dir_ / "v1.wrl", "#VRML V1.0 ascii\nCube { }\n");
  lumen::testing::WriteText(dir_ / "a.wrl", "#VRML V2.0 utf8\nInline { url \"b.wrl\" }\n");
  lumen::testing::WriteText(dir_ / "b.wrl", "#VRML V2.0 utf8\nInline { url \"a.wrl\" }\n");
  for (const char* body : {"Inline { url \"missing.wrl\" }", "Inline { url \"model.wrl\" }",
                           "Inline { url \"a.wrl\" }", "Inline { url \"v1.wrl\" }",
                           "Inline { url \"http://example.com/x.wrl\" }"}) {
    EXPECT_LT(Load(std::string("#VRML V2.0 utf8\n") + body + "\n"), 0) << body;
  }
  lumen::testing::WriteText(std::filesystem::path(dir_.path()).parent_path() / "outside.wrl", kCube97);
  EXPECT_LT(Load("#VRML V2.0 utf8\nInline { url \"../outside.wrl\" }\n"), 0) << "outside the folder tree";
  std::filesystem::remove(std::filesystem::path(dir_.path()).parent_path() / "outside.wrl");
  // A cycle's url fails and the next one is taken.
  lumen::testing::WriteText(dir_ / "cube.wrl", kCube97);
  ASSERT_EQ(Load("#VRML V2.0 utf8\nInline { url [ \"model.wrl\", \"cube.wrl\" ] }\n"), OXU_OK);
  EXPECT_EQ(Draw().size(), 12u);
  ASSERT_EQ(Load("#VRML V2.0 utf8\nInline { }\n"), OXU_OK) << "no url: an empty inline";
}

}  // namespace

namespace {

// Text in the kit's stroke font, loaded from the build for these tests and released after.
class VrmlText : public VrmlFaceSets {
 protected:
  void SetUp() override {
    ASSERT_EQ(oxu_fonts_load((std::string(LUMEN_BINARY_DIR) + "/lib/Vezuvov/ETC/win/oxufonts.dat").c_str()), 0);
  }
  void TearDown() override {
    oxu_fonts_release();
    VrmlFaceSets::TearDown();
  }
  // The box of the strokes drawn, per line: a stroke belongs to the band its lowest point lies in.
  static std::vector<double> LineBox(const std::vector<oxu_testing::Primitive>& log, double low, double high) {
    std::vector<oxu_testing::Primitive> in;
    for (const auto& p : log) {
      double bottom = *std::min_element(p.y.begin(), p.y.end());
      if (bottom >= low && bottom < high) in.push_back(p);
    }
    return Box(in);
  }
};

TEST_F(VrmlText, JustificationSpacingLengthAndMaxExtent) {
  ASSERT_EQ(Load("#VRML V1.0 ascii\nAsciiText { string [ \"a\", \"bb\" ] justification RIGHT }\n"), OXU_OK);
  auto log = Draw();
  ASSERT_FALSE(log.empty());
  // The text node answers the kit's information code 29; other codes go to the parent classes.
  VRMLNode* text = Top(0);
  const GraphicsEntityRecord& g = vrml_record_of(text)->entity;
  EXPECT_EQ(g.info(&text->entity, 29), 4);
  EXPECT_EQ(g.info(&text->entity, 23), 0);
  // VRML 1.0 text is 10 units high unless a FontStyle says otherwise, its lines 10 apart. Glyphs keep a
  // side bearing inside their box, so the strokes end a little short of x = 0.
  EXPECT_NEAR(LineBox(log, -5, 20)[1], 0.0, 1.5) << "line 1 ends at x = 0";
  EXPECT_NEAR(LineBox(log, -20, -5)[1], 0.0, 1.5) << "line 2 ends at x = 0";
  EXPECT_LE(LineBox(log, -5, 20)[1], 0.0);
  EXPECT_LT(LineBox(log, -20, -5)[0], LineBox(log, -5, 20)[0] - 4) << "the longer line starts further left";
  EXPECT_NEAR(LineBox(log, -20, -5)[2], -10, 0.3) << "the second line stands on baseline -10";

  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry Text { string [ \"x\", \"x\", \"x\" ]\n"
                 "  fontStyle FontStyle { justify [ \"MIDDLE\", \"MIDDLE\" ] size 2 spacing 1.5 } } }\n"),
            OXU_OK);
  log = Draw();
  for (auto [low, high] : {std::pair{1.0, 5.0}, {-2.0, 1.0}, {-5.0, -2.0}}) {
    std::vector<double> box = LineBox(log, low, high);
    EXPECT_NEAR(box[2], low + 1, 0.05) << "baseline " << low + 1;  // x sits on its baseline
    EXPECT_NEAR(box[0] + box[1], 0.0, 0.1) << "centred";
  }

  for (auto [fields, width] : {std::pair{"length [ 5 ]", 5.0}, {"length [ 0 ] maxExtent 0.3", 0.3}}) {
    ASSERT_EQ(Load(std::string("#VRML V2.0 utf8\nShape { geometry Text { string \"HH\" ") + fields + " } }\n"),
              OXU_OK);
    std::vector<double> box = Box(Draw());
    EXPECT_LE(box[1] - box[0], width + 1e-9) << fields;
    EXPECT_GT(box[1] - box[0], width * 0.7) << fields;
  }
}

// VRML 1.0 text takes the material in force, as the file's other geometry does; line 2 of the
// corpus file is drawn in red and its green lines after the second Material, in the stroke font.
TEST_F(VrmlText, Vrml1TextTakesTheCurrentMaterialAndTheCorpusPageIsPainted) {
  ASSERT_EQ(Load("#VRML V1.0 ascii\nSeparator { Material { diffuseColor 1 0 0 } AsciiText { string \"red\" } }\n"
                 "AsciiText { string \"grey\" }\n"),
            OXU_OK);
  auto log = Draw();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(Colour(log.front().colour), (Rgb{255, 0, 0}));
  EXPECT_EQ(Colour(log.back().colour), (Rgb{204, 204, 204})) << "the Separator keeps its material";

  ASSERT_EQ(LoadFile(lumen::testing::CorpusDir() + "/vrml1/ce_text_asciitext.wrl"), OXU_OK);
  log = Draw();
  int red = 0, green = 0;
  for (const auto& p : log) red += Colour(p.colour) == Rgb{255, 0, 0}, green += Colour(p.colour) == Rgb{0, 255, 0};
  EXPECT_GT(red, 100);
  EXPECT_GT(green, 100);
  const std::vector<double> box = Box(log);
  const std::string path = lumen::testing::PictureFolder("vrml_reader") + "/ce_text_asciitext.png";
  ASSERT_TRUE(oxu_testing::PaintPng(log, path, box[0] - 5, box[2] - 5, box[1] + 5, box[3] + 5, 1200, 1200));
}

TEST_F(VrmlText, WithoutTheFontFileTextDrawsNothing) {
  oxu_fonts_release();
  ASSERT_EQ(Load("#VRML V2.0 utf8\nShape { geometry Text { string \"abc\" } }\n"), OXU_OK);
  EXPECT_TRUE(Draw().empty());
}

}  // namespace
