// "Extrusion": a 2D cross-section swept along a 3D spine, scaled and turned at each spine point, as a
// grid of points (a row per spine point, a column per cross-section point) drawn as grid lines or as
// triangles with crease-angle normals, with a cap at either end.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/geom.h"
#include "geometry/vrml_polygons.h"
#include "vrml_face_set_draw.h"
#include "vrml_node_class.h"

namespace {
// Sweeps a cross-section along a spine and sends the resulting grid of points as lines or
// triangles. ex_build fills an ExtrusionGrid row by row, taking the axes of each row from a
// SpineFrame, which must be started once and then advanced through the rows in rising order. The
// same pass finds the normals of the two caps from the first and last rows. Drawing then only
// reads the grid. Its storage is held in vectors, and a failed allocation anywhere in build or
// draw ends in the one handler of extrusion_draw, which aborts the picture.
constexpr double kExPi = 3.14159265358979323846;
// Grids beyond this many points are not drawn.
constexpr int64_t kExMaxGridPoints = int64_t{1} << 24;

struct VRMLExtrusion {
  VRMLNode node;
  int32_t begin_cap, ccw, convex;
  double crease_angle;
  DataArray cross_section;
  int32_t end_cap;
  DataArray orientation, scale;
  int32_t solid;
  DataArray spine;
};
const VrmlField kExtrusionFields[] = {
    {"beginCap", offsetof(VRMLExtrusion, begin_cap), kSFBool, nullptr},
    {"ccw", offsetof(VRMLExtrusion, ccw), kSFBool, nullptr},
    {"convex", offsetof(VRMLExtrusion, convex), kSFBool, nullptr},
    {"creaseAngle", offsetof(VRMLExtrusion, crease_angle), kSFFloat, nullptr},
    {"crossSection", offsetof(VRMLExtrusion, cross_section), kMFVec2f, nullptr},
    {"endCap", offsetof(VRMLExtrusion, end_cap), kSFBool, nullptr},
    {"orientation", offsetof(VRMLExtrusion, orientation), kMFRotation, nullptr},
    {"scale", offsetof(VRMLExtrusion, scale), kMFVec2f, nullptr},
    {"solid", offsetof(VRMLExtrusion, solid), kSFBool, nullptr},
    {"spine", offsetof(VRMLExtrusion, spine), kMFVec3f, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
void ex_defaults(unsigned char* b) {
  auto* e = reinterpret_cast<VRMLExtrusion*>(b);
  e->begin_cap = e->ccw = e->convex = e->end_cap = e->solid = 1;
  // The square repeats its first point and so counts as closed. With a spine one unit along +Y,
  // unit scale and no turn, the defaults make a box 2 x 1 x 2.
  const double square[5][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
  DataArray_reserve(&e->cross_section, 5);
  DataArray_reserve(&e->orientation, 1);
  DataArray_reserve(&e->scale, 1);
  DataArray_reserve(&e->spine, 2);
  for (const auto& p : square) DataArray_append_raw(&e->cross_section, p);
  const double rotation[4] = {0, 0, 1, 0}, one[2] = {1, 1}, spine[2][3] = {{0, 0, 0}, {0, 1, 0}};
  DataArray_append_raw(&e->orientation, rotation);
  DataArray_append_raw(&e->scale, one);
  for (const auto& p : spine) DataArray_append_raw(&e->spine, p);
}

const double* ex_at(const DataArray& a, int32_t i, int32_t width) {
  return reinterpret_cast<const double*>(a.data) + static_cast<int64_t>(width) * i;
}
// The comparison is exact: points that differ by a rounding error are distinct, both for skipping
// repeated spine points and for deciding that a spine is closed.
bool ex_same(const double* a, const double* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
void ex_sub(const double* a, const double* b, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
double ex_dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The frame carried along the spine: unit axes X, Y, Z as the columns of F.
struct SpineFrame {
  const DataArray& spine;
  int32_t n;
  bool closed;
  // Once set, f holds for all later rows and advance() returns at once.
  bool fixed = false;
  // The next spine point that differs from the current one. Rows before j repeat the current
  // position and keep its frame.
  int32_t j = 0;
  double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  OxuMatrix f{};

  const double* sp(int32_t i) const { return ex_at(spine, i, 3); }
  void columns() {
    geom_normalize(x), geom_normalize(y), geom_normalize(z);
    // Fills only the upper three rows; the bottom row is the one start() put there with the
    // identity. Column 3 stays 0 until ex_build writes the spine position into its own product.
    for (int r = 0; r < 3; ++r) f.m[r][0] = x[r], f.m[r][1] = y[r], f.m[r][2] = z[r], f.m[r][3] = 0;
  }
  // A straight spine: the turn of +Y onto Y; along -Y a half turn about X.
  void straight() {
    geom_normalize(y);
    const double up[3] = {0, 1, 0};
    double axis[3];
    geom_cross(up, y, axis);
    // Rounding can leave a unit component just outside -1 to 1, where acos gives NaN.
    double c = y[1] < -1 ? -1 : y[1] > 1 ? 1 : y[1];
    // When Y is parallel to +Y the cross product vanishes and names no axis. X serves for both
    // cases, since the angle is then 0 or pi.
    if (geom_length_squared(axis) <= 1e-24) axis[0] = 1, axis[1] = axis[2] = 0;
    oxu_matrix_rotation(axis, std::acos(c), &f);
    fixed = true;
  }
  void start() {
    oxu_matrix_identity(&f);
    j = 1;
    while (j < n && ex_same(sp(j), sp(0))) ++j;
    if (j >= n) {
      fixed = true;
      return;
    }
    int32_t k = 0;
    // On a closed spine the last point repeats the first, so the search for the previous distinct
    // point begins at n - 2. Y then runs across the seam, from that point to the next distinct
    // one.
    if (closed) {
      k = n - 2;
      while (k > 0 && ex_same(sp(k), sp(0))) --k;
    }
    ex_sub(sp(j), sp(k), y);
    // Z is the normal of the plane through a, b and c, with b in the middle. While the three lie
    // on a line, c moves on (open) or a moves back (closed). For an open spine (0,0,0), (0,1,0),
    // (0,2,0), (1,3,0) the first triple is straight; with c = 3, u = (1,2,0) and v = (0,-1,0) give
    // Z = (0,0,-1). If no triple bends, the spine is straight.
    int32_t a = closed ? k : 0, b = closed ? 0 : j, c = closed ? j : j + 1;
    for (;;) {
      if (closed ? a <= c : c >= n) return straight();
      double u[3], v[3];
      ex_sub(sp(c), sp(b), u);
      ex_sub(sp(a), sp(b), v);
      geom_cross(u, v, z);
      if (geom_length_squared(z) > 1e-12) break;
      if (closed) --a;
      else ++c;
    }
    geom_cross(y, z, x);
    columns();
  }
  void advance(int32_t r) {
    if (fixed || r < j) return;
    // Since r has just reached j, the row before it holds the previous distinct position, even
    // when that position was repeated.
    int32_t k = r - 1;
    while (j < n && ex_same(sp(j), sp(r))) ++j;
    if (j >= n) {
      fixed = true;
      // At the end of a closed spine the next point is looked for from the start again, so the
      // last row gets the same Y as the first. On an open spine j falls on a point equal to the
      // current one: Y becomes the last segment, and the zero cross product keeps the old Z.
      j = closed ? 0 : n - 1;
      while (closed && j < n - 1 && ex_same(sp(j), sp(r))) ++j;
    }
    ex_sub(sp(j), sp(k), y);
    double u[3], v[3], zn[3];
    ex_sub(sp(j), sp(r), u);
    ex_sub(sp(k), sp(r), v);
    geom_cross(u, v, zn);
    if (geom_length_squared(zn) > 1e-12) {
      // Where the spine starts to bend the other way the cross product changes side. Taking the
      // sign that agrees with the previous Z keeps the section from jumping half a turn between
      // two rows.
      const double sign = ex_dot(zn, z) > 0 ? 1.0 : -1.0;
      for (int q = 0; q < 3; ++q) z[q] = sign * zn[q];
    }
    geom_cross(y, z, x);
    columns();
  }
};

struct ExtrusionGrid {
  int32_t ns = 0, nc = 0;
  bool spine_closed = false, section_closed = false;
  std::vector<double> points;  // row r, column c at 3 * (r * nc + c)
  double begin_normal[3] = {0, -1, 0}, end_normal[3] = {0, 1, 0};

  const double* at(int32_t r, int32_t c) const { return &points[3 * (static_cast<size_t>(r) * nc + c)]; }
  // Steps along a closed direction wrap past the seam (the seam's two points are one).
  static bool step(int32_t& i, int32_t d, int32_t n, bool closed) {
    i += d;
    if (i >= 0 && i < n) return true;
    if (!closed) return false;
    // With n = 5, stepping back from 0 gives 3 and stepping on from 4 gives 1, passing over the
    // other copy of the seam point.
    i = i < 0 ? n - 2 : 1;
    return i >= 0 && i < n;
  }
  // Directions: 0 next spine point, 1 next cross-section point, 2 previous spine point, 3 previous
  // cross-section point.
  void normal(int32_t r, int32_t c, int32_t start, double crease, double out[3]) const {
    static constexpr int32_t dr[4] = {1, 0, -1, 0}, dc[4] = {0, 1, 0, -1};
    double ring[4][3];
    int32_t length = 0, boundary = -1;
    for (int32_t q = 0; q < 4 && !(crease < 1e-6 && length == 2); ++q) {
      int32_t d = (start + q) % 4, nr = r, nc2 = c;
      if (!step(nr, dr[d], ns, spine_closed) || !step(nc2, dc[d], nc, section_closed)) {
        // As the skipped directions leave no entry, boundary keeps the place of the first gap in
        // the ring.
        if (boundary < 0) boundary = length;
        continue;
      }
      copy3(at(nr, nc2), ring[length++]);
    }
    out[0] = out[1] = out[2] = 0;
    if (length >= 2) VRMLGeometry_crease_normal(at(r, c), ring, length, boundary, crease, out);
  }
};

bool ex_build(const VRMLExtrusion* e, ExtrusionGrid* g) {
  g->ns = vrml_list_count(&e->spine);
  g->nc = vrml_list_count(&e->cross_section);
  // The product is taken in 64 bits, so huge lists cannot wrap past the bound. A false return
  // means nothing is drawn.
  if (g->ns <= 0 || g->nc <= 0 || int64_t{g->ns} * g->nc > kExMaxGridPoints) return false;
  g->spine_closed = g->ns > 1 && ex_same(ex_at(e->spine, 0, 3), ex_at(e->spine, g->ns - 1, 3));
  const double* c0 = ex_at(e->cross_section, 0, 2);
  const double* cl = ex_at(e->cross_section, g->nc - 1, 2);
  g->section_closed = g->nc > 1 && c0[0] == cl[0] && c0[1] == cl[1];
  g->points.resize(3 * static_cast<size_t>(g->ns) * g->nc);
  SpineFrame frame{e->spine, g->ns, g->spine_closed};
  frame.start();
  OxuMatrix rotation, scale;
  oxu_matrix_identity(&rotation);
  oxu_matrix_identity(&scale);
  for (int32_t r = 0; r < g->ns; ++r) {
    // Both matrices live outside the loop, so rows beyond the end of a list keep its last entry: a
    // single scale serves the whole spine. The section lies in the XZ plane, hence elements 0 and
    // 2.
    if (r < vrml_list_count(&e->scale)) scale.m[0][0] = ex_at(e->scale, r, 2)[0], scale.m[2][2] = ex_at(e->scale, r, 2)[1];
    if (r < vrml_list_count(&e->orientation)) {
      double axis[3];
      copy3(ex_at(e->orientation, r, 4), axis);
      geom_normalize(axis);
      if (geom_length_squared(axis) > 0) oxu_matrix_rotation(axis, ex_at(e->orientation, r, 4)[3], &rotation);
      else oxu_matrix_identity(&rotation);
    }
    if (r > 0) frame.advance(r);
    OxuMatrix turned, t;
    oxu_matrix_multiply(&scale, &rotation, &turned);
    oxu_matrix_multiply(&turned, &frame.f, &t);
    // Written over column 3 after the products, so the spine position is neither scaled nor
    // turned.
    for (int q = 0; q < 3; ++q) t.m[q][3] = ex_at(e->spine, r, 3)[q];
    for (int32_t c = 0; c < g->nc; ++c) {
      const double* cs = ex_at(e->cross_section, c, 2);
      double* p = &g->points[3 * (static_cast<size_t>(r) * g->nc + c)];
      geom_transform_xyz(cs[0], 0, cs[1], &t, &p[0], &p[1], &p[2]);
    }
    // Column 1 is where the row's transform sends +Y, the direction across the section's plane.
    // The begin cap faces against it and the end cap along it.
    double up[3] = {t.m[0][1], t.m[1][1], t.m[2][1]};
    geom_normalize(up);
    for (int q = 0; q < 3; ++q) {
      if (r == 0) g->begin_normal[q] = -up[q];
      if (r == g->ns - 1) g->end_normal[q] = up[q];
    }
  }
  return true;
}

void ex_wire(const ExtrusionGrid& g) {
  for (int32_t r = 0; r < g.ns; ++r) {
    for (int32_t c = 0; c < g.nc; ++c) oxu_add_point(g.at(r, c)[0], g.at(r, c)[1], g.at(r, c)[2]);
    oxu_flush_points();
  }
  for (int32_t c = 0; c < g.nc; ++c) {
    for (int32_t r = 0; r < g.ns; ++r) oxu_add_point(g.at(r, c)[0], g.at(r, c)[1], g.at(r, c)[2]);
    oxu_flush_points();
  }
}

void ex_cells(const VRMLExtrusion* e, const ExtrusionGrid& g) {
  const bool ccw = e->ccw != 0;
  auto send = [&](const int32_t (*corners)[3]) {
    double n[3][3];
    for (int k = 0; k < 3; ++k) {
      g.normal(corners[k][0], corners[k][1], corners[k][2], e->crease_angle, n[k]);
      // The ring goes along the spine first and then along the section, while the corners sent
      // under ccw go section first, so the normals are turned to match.
      if (ccw)
        for (double& v : n[k]) v = -v;
    }
    vrml_add_triangle(g.at(corners[0][0], corners[0][1]), n[0], g.at(corners[1][0], corners[1][1]), n[1],
                      g.at(corners[2][0], corners[2][1]), n[2]);
  };
  for (int32_t r = 1; r < g.ns; ++r)
    for (int32_t c = 1; c < g.nc; ++c) {
      // Corners b and d are the diagonal both triangles share. Each start direction puts the two
      // edges of this cell first in the corner's ring.
      const int32_t a[3] = {r - 1, c - 1, 0}, b[3] = {r - 1, c, 3}, d[3] = {r, c - 1, 1}, f[3] = {r, c, 2};
      const int32_t first[3][3] = {{a[0], a[1], a[2]}, {ccw ? b[0] : d[0], ccw ? b[1] : d[1], ccw ? b[2] : d[2]},
                                   {ccw ? d[0] : b[0], ccw ? d[1] : b[1], ccw ? d[2] : b[2]}};
      const int32_t second[3][3] = {{f[0], f[1], f[2]}, {ccw ? d[0] : b[0], ccw ? d[1] : b[1], ccw ? d[2] : b[2]},
                                    {ccw ? b[0] : d[0], ccw ? b[1] : d[1], ccw ? b[2] : d[2]}};
      send(first);
      send(second);
    }
}

void ex_cap(const ExtrusionGrid& g, int32_t row, bool reversed, const double normal[3], bool ccw) {
  // The repeated seam point is left out: the default section of 5 points gives 4 corners and 2
  // triangles. Fewer than 3 corners must return here, before m - 2 is used as a size.
  const int32_t m = g.section_closed ? g.nc - 1 : g.nc;
  if (m < 3) return;
  std::vector<int32_t> corners(static_cast<size_t>(m)), triangles(3 * static_cast<size_t>(m - 2));
  // The begin cap is seen from the other side, so its corners run backwards. The triangles hold
  // positions in this array, which is why points are reached through corners[tri[t][k]].
  for (int32_t i = 0; i < m; ++i) corners[i] = reversed ? m - 1 - i : i;
  const double* points = g.at(row, 0);
  auto* tri = reinterpret_cast<int32_t(*)[3]>(triangles.data());
  VRMLGeometry_triangulate(points, corners.data(), m, tri);
  double n[3];
  for (int k = 0; k < 3; ++k) n[k] = ccw ? normal[k] : -normal[k];
  for (int32_t t = 0; t < m - 2; ++t)
    vrml_add_triangle(points + 3 * corners[tri[t][0]], n, points + 3 * corners[tri[t][ccw ? 1 : 2]], n,
                      points + 3 * corners[tri[t][ccw ? 2 : 1]], n);
}

int32_t extrusion_draw(VRMLNode* node, GraphicsOutput* device) {
  const auto* e = as<VRMLExtrusion>(node);
  DrawingState& s = oxu_drawing_state();
  try {
    ExtrusionGrid g;
    // Building comes before any attribute work, so a grid that is turned away leaves the drawing
    // state untouched.
    if (!ex_build(e, &g)) return 0;
    if (s.render_method == 0) {
      vrml_entity_attributes(node, device);
      ex_wire(g);
      vrml_entity_drawn(device);
      return 0;
    }
    if (vrml_push_frame_copy() == nullptr) {
      oxu_abort_set(1);
      return 0;
    }
    vrml_entity_attributes(node, device);
    s.facet = 1;
    ex_cells(e, g);
    if (g.nc > 2 && e->begin_cap != 0) ex_cap(g, 0, true, g.begin_normal, e->ccw != 0);
    if (g.nc > 2 && e->end_cap != 0) ex_cap(g, g.ns - 1, false, g.end_normal, e->ccw != 0);
    s.facet = 0;
    vrml_entity_drawn(device);
    oxu_attributes_pop(&s.current_attributes);
  } catch (const std::bad_alloc&) {
    oxu_abort_set(1);
  }
  return 0;
}
void extrusion_slots(VRMLNodeRecord& r) { r.draw = extrusion_draw; }
constexpr VrmlClassSpec kExtrusion{"VRMLExtrusion", sizeof(VRMLExtrusion), kExtrusionFields, nullptr, "Extrusion",
                                   VRMLGeometry_class, ex_defaults, -1, extrusion_slots};
}  // namespace

const VRMLNodeRecord* VRMLExtrusion_class() { return VrmlNodeClass<kExtrusion>::get(); }
