// The shared face walk of the face-set-like geometry nodes.
#include "vrml_face_set_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "geometry/vrml_polygons.h"
#include "vrml_node_class.h"

namespace {
// Walks faces held as runs of an index list and sends them as outlines or triangles, calling the
// node's hooks for colours and normals on the way. run() chooses the walk, catches failed
// allocations and reports the faces that were skipped. Every face is range-checked before its
// points are fetched, because the fetches do not test for null. Triangles leave through
// vrml_add_triangle, which the elevation grid and extrusion use as well.
const OxuClassRecord* fsd_root(const VRMLNodeRecord* r) { return r != nullptr ? &r->entity.root : nullptr; }
}  // namespace
const OxuClassRecord* vrml_color_record() { return fsd_root(VRMLColor_class()); }
const OxuClassRecord* vrml_coordinate_record() { return fsd_root(VRMLCoordinate_class()); }
const OxuClassRecord* vrml_normal_record() { return fsd_root(VRMLNormal_class()); }

const VrmlField kVrml1IndexedSetFields[] = {
    {"coordIndex", offsetof(VRML1IndexedSet, coord_index), kMFInt32, nullptr},
    {"materialIndex", offsetof(VRML1IndexedSet, material_index), kMFInt32, nullptr},
    {"normalIndex", offsetof(VRML1IndexedSet, normal_index), kMFInt32, nullptr},
    {"textureCoordIndex", offsetof(VRML1IndexedSet, texture_coord_index), kMFInt32, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

void vrml_add_triangle(const double* a, const double* na, const double* b, const double* nb, const double* c,
                       const double* nc) {
  const double corners[3][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}};
  double normals[3][3];
  const double* given[3] = {na, nb, nc};
  for (int k = 0; k < 3; ++k) {
    // One bad component discards the whole normal: (NaN, 0, 1) is sent as (0, 0, 0).
    const bool finite = std::isfinite(given[k][0]) && std::isfinite(given[k][1]) && std::isfinite(given[k][2]);
    for (int axis = 0; axis < 3; ++axis) normals[k][axis] = finite ? given[k][axis] : 0.0;
  }
  oxu_add_triangle(corners, normals);
}

VrmlBindingUse vrml_fold_binding(int32_t binding) {
  VrmlBindingUse use;
  // Binding 4 is per face and 5 per face indexed; 6 and 7 are the same pair per vertex. Values
  // outside 2 to 7 stay overall.
  use.indexed = binding == 3 || binding == 5 || binding == 7;
  if (binding >= 2 && binding <= 5) use.per = kVrmlPerFace;
  else if (binding == 6 || binding == 7) use.per = kVrmlPerVertex;
  return use;
}

void vrml_shape_hints(const VrmlPropertyState* state, bool* ccw, double* crease) {
  const auto* hints = state != nullptr ? reinterpret_cast<const VRMLShapeHints*>(state->shape_hints) : nullptr;
  *ccw = hints == nullptr || hints->vertex_ordering != 1;
  *crease = hints != nullptr ? hints->crease_angle : 0.5;
}

namespace {
// Calls visit(face number, first position, corner count) for every face of the list, empty ones too.
template <class Visit>
void fsd_each_face(const VrmlIndexList& index, Visit visit) {
  int32_t face = 0;
  // For 0 1 2 -1 3 4 5 the visits are (0, 0, 3) and (1, 4, 3): the last face needs no closing -1.
  // Two negatives in a row make an empty face that still takes a number.
  for (int32_t k = 0; k < index.count; ++face) {
    int32_t first = k;
    while (k < index.count && index.data[k] >= 0) ++k;
    visit(face, first, k - first);
    ++k;
  }
}
void fsd_point(const VrmlVectorList& points, int32_t i) {
  const double* p = points.at(i);
  oxu_add_point(p[0], p[1], p[2]);
}
}  // namespace

void VrmlFaceSetDraw::wire_face(int32_t first, int32_t n) {
  // A face of 4 corners goes out as 4 separate edges, 8 points, when each edge has its own colour,
  // and otherwise as one outline of 5 points.
  if (corner_colours()) {
    for (int32_t i = 0; i < n; ++i) {
      before_corner(first + i);
      fsd_point(points, index.data[first + i]);
      fsd_point(points, index.data[first + (i + 1) % n]);
      oxu_flush_points();
    }
    return;
  }
  for (int32_t i = 0; i <= n; ++i) fsd_point(points, index.data[first + i % n]);
  oxu_flush_points();
}

void VrmlFaceSetDraw::shaded_faces() {
  int32_t longest = 0;
  fsd_each_face(index, [&](int32_t, int32_t, int32_t n) { longest = std::max(longest, n); });
  // The longest face sizes the scratch storage once for all faces; below 3 corners the sizes would
  // not be positive.
  if (longest < 3) return;
  std::vector<int32_t> triangles(3 * static_cast<size_t>(longest - 2));
  std::vector<double> made(generate ? 3 * static_cast<size_t>(longest) : 0);
  VrmlCornerNormals corners(crease);
  if (generate && !corners.build(index.data, index.count, points.count)) throw std::bad_alloc();
  auto* tri = reinterpret_cast<int32_t(*)[3]>(triangles.data());
  const double sign = ccw ? 1.0 : -1.0;
  fsd_each_face(index, [&](int32_t f, int32_t first, int32_t n) {
    // Called for short and skipped faces too, so a node that keeps count by face stays in step.
    before_face(f);
    if (n < 3) return;
    if (!vrml_face_in_range(index.data, first, n, points.count)) {
      ++skipped_faces;
      return;
    }
    const int32_t* c = index.data + first;
    double a[3], b[3], face[3];
    // The edges leave corner 1 towards corners 2 and 0. For (0,0,0), (1,0,0), (1,1,0) they are
    // (0,1,0) and (-1,0,0), whose cross product is (0,0,1); sign turns it for clockwise faces.
    for (int k = 0; k < 3; ++k) a[k] = points.at(c[2])[k] - points.at(c[1])[k], b[k] = points.at(c[0])[k] - points.at(c[1])[k];
    face[0] = sign * (a[1] * b[2] - a[2] * b[1]);
    face[1] = sign * (a[2] * b[0] - a[0] * b[2]);
    face[2] = sign * (a[0] * b[1] - a[1] * b[0]);
    face_normal(f, face);
    for (int32_t i = 0; generate && i < n; ++i) {
      double* out = &made[3 * static_cast<size_t>(i)];
      corners.normal(points.data, c[i], c[(i + n - 1) % n], c[(i + 1) % n], out);
      for (int k = 0; k < 3; ++k) out[k] *= sign;
    }
    VRMLGeometry_triangulate(points.data, c, n, tri);
    for (int32_t t = 0; t < n - 2; ++t) {
      if (corner_colours()) before_corner(first + tri[t][0]);
      // Triangles name positions within the face, not points. Swapping only the last two keeps the
      // first corner, whose colour was just applied.
      const int32_t order[3] = {tri[t][0], ccw ? tri[t][1] : tri[t][2], ccw ? tri[t][2] : tri[t][1]};
      const double* normal[3];
      for (int k = 0; k < 3; ++k)
        normal[k] = generate ? &made[3 * static_cast<size_t>(order[k])] : corner_normal(first + order[k], face);
      vrml_add_triangle(points.at(c[order[0]]), normal[0], points.at(c[order[1]]), normal[1], points.at(c[order[2]]),
                        normal[2]);
    }
  });
}

void VrmlFaceSetDraw::run(VRMLNode* node) {
  DrawingState& s = oxu_drawing_state();
  try {
    if (vrml_draws_wire()) {
      fsd_each_face(index, [&](int32_t f, int32_t first, int32_t n) {
        before_face(f);
        if (n < 2) return;
        if (vrml_face_in_range(index.data, first, n, points.count)) wire_face(first, n);
        else ++skipped_faces;
      });
    } else {
      s.facet = 1;
      shaded_faces();
    }
  } catch (const std::bad_alloc&) {
    oxu_abort_set(1);
  }
  // Placed after the handler so that facet is cleared on a failed allocation as well.
  s.facet = 0;
  vrml_report_skipped(node, skipped_faces, "faces naming a point outside the coordinate list");
}
