// How far an arc reaches after a transform: its box from the extreme points of each coordinate, and
// the test of that box against a clip slot (inside, crossing, or wholly outside).
#include <cmath>
#include <initializer_list>

#include "geometry/geom.h"
#include "oxu_drawing.h"

namespace {
void widen(double range[2], double v) {
  if (v < range[0]) range[0] = v;
  if (v > range[1]) range[1] = v;
}

double normalized(double angle) {
  oxu_angle_normalize(&angle);
  return angle;
}

void transform(const OxuMatrix* m, double p[3]) {
  if (m != nullptr) geom_transform_point(p, m, p);
}
}  // namespace

int32_t oxu_arc_axis_extremes(double cx, double cy, double cz, double sx, double sy, double ex, double ey, double mx,
                              double my, int32_t i, int32_t j, int32_t k, double a, double b, const OxuMatrix* m,
                              double range_i[2], double range_j[2], int32_t* settled_i, int32_t* settled_j) {
  OxuMatrix identity;
  oxu_matrix_identity(&identity);
  const OxuMatrix& t = m != nullptr ? *m : identity;
  double centre[3] = {cx, cy, cz}, start[3] = {sx, sy, cz}, end[3] = {ex, ey, cz};
  transform(&t, centre), transform(&t, start), transform(&t, end);
  widen(range_i, start[i]), widen(range_i, end[i]), widen(range_j, start[j]), widen(range_j, end[j]);
  // The arc as P(θ) = c + a cos θ (1, 0, 0) + b sin θ (0, 1, 0) in its plane, running counterclockwise
  // from start to end unless the mid point lies the other way round.
  double a0 = normalized(std::atan2((sy - cy) / b, (sx - cx) / a));
  double a1 = normalized(std::atan2((ey - cy) / b, (ex - cx) / a));
  double am = normalized(std::atan2((my - cy) / b, (mx - cx) / a));
  double low = a0, high = a1;
  if (std::fabs(a1 - a0) >= 1e-7 && !oxu_angle_in_range(am, a0, a1)) low = a1, high = a0;
  for (int pass = 0; pass < 2; ++pass) {
    int axis = pass == 0 ? i : j;
    double* range = pass == 0 ? range_i : range_j;
    double A = a * t.m[axis][0], B = b * t.m[axis][1];
    double theta = std::atan2(B, A);
    for (double candidate : {theta, theta + 3.141592653589793}) {
      if (!oxu_angle_in_range(normalized(candidate), low, high)) continue;
      widen(range, centre[axis] + A * std::cos(candidate) + B * std::sin(candidate));
    }
  }
  double normal[3] = {t.m[0][2], t.m[1][2], t.m[2][2]};
  bool facing = std::fabs(normal[k]) >= 1e-5;
  *settled_i = *settled_j = facing ? 1 : 0;  // the reach is exact either way; edge-on arcs ask for more views
  return 0;
}

int32_t oxu_arc_extent_box(double cx, double cy, double cz, double sx, double sy, double ex, double ey, double mx,
                           double my, double a, double b, const OxuMatrix* m, double x[2], double y[2], double z[2]) {
  if (std::fabs(a) < 1e-7 && std::fabs(b) < 1e-7) {
    double c[3] = {cx, cy, cz};
    transform(m, c);
    x[0] = x[1] = c[0], y[0] = y[1] = c[1], z[0] = z[1] = c[2];
    return -1;
  }
  x[0] = y[0] = z[0] = 1e20;
  x[1] = y[1] = z[1] = -1e20;
  double* ranges[3] = {x, y, z};
  int32_t settled[3] = {0, 0, 0};
  auto project = [&](int i, int j, int k) {
    int32_t si = 0, sj = 0;
    oxu_arc_axis_extremes(cx, cy, cz, sx, sy, ex, ey, mx, my, i, j, k, a, b, m, ranges[i], ranges[j], &si, &sj);
    settled[i] |= si;
    settled[j] |= sj;
  };
  project(0, 1, 2);
  if (!settled[0]) {
    project(0, 2, 1);
    if (!settled[2] || !settled[1]) project(1, 2, 0);
  } else {
    project(1, 2, 0);
    if (!settled[2]) project(0, 2, 1);
  }
  return 0;
}

int32_t oxu_arc_record_extent(const ArcRecord* r, double radius, const OxuMatrix* m, double x[2], double y[2],
                              double z[2]) {
  // A full circle's record holds three points of it; its reach is the whole turn.
  double ex = r->full_circle ? r->start_x : r->end_x, ey = r->full_circle ? r->start_y : r->end_y;
  return oxu_arc_extent_box(r->centre_x, r->centre_y, r->depth, r->start_x, r->start_y, ex, ey, r->mid_x, r->mid_y,
                            radius, radius, m, x, y, z);
}

namespace {
void ellipse_mid(const EllipseRecord* r, double* mx, double* my) {
  double a = r->semi_axis_a, b = r->semi_axis_b;
  double a0 = normalized(std::atan2((r->start_y - r->centre_y) / b, (r->start_x - r->centre_x) / a));
  double a1 = normalized(std::atan2((r->end_y - r->centre_y) / b, (r->end_x - r->centre_x) / a));
  double mid = (a0 + a1) / 2 + (a1 < a0 ? 3.141592653589793 : 0.0);
  *mx = r->centre_x + a * std::cos(mid);
  *my = r->centre_y + b * std::sin(mid);
}
}  // namespace

int32_t oxu_arc_extent(const EllipseRecord* r, const OxuMatrix* m, double x[2], double y[2], double z[2]) {
  double mx, my;
  ellipse_mid(r, &mx, &my);
  return oxu_arc_extent_box(r->centre_x, r->centre_y, r->centre_z, r->start_x, r->start_y, r->end_x, r->end_y, mx, my,
                            r->semi_axis_a, r->semi_axis_b, m, x, y, z);
}

int32_t oxu_view_has_clip(int32_t slot) {
  if (slot < 0 || slot > 1) return 0;
  const ClipSlot& s = oxu_drawing_state().clip_slots[slot];
  int32_t sum = 0;
  for (int32_t f : s.flags) sum += f;
  return sum != -6 ? 1 : 0;
}

int32_t oxu_arc_clip_test_box(double cx, double cy, double cz, double sx, double sy, double ex, double ey, double mx,
                              double my, double a, double b, const OxuMatrix* m, int32_t slot) {
  if (oxu_view_has_clip(slot) == 0) return 0;
  double x[2], y[2], z[2];
  if (oxu_arc_extent_box(cx, cy, cz, sx, sy, ex, ey, mx, my, a, b, m, x, y, z) < 0) return -1;
  const ClipSlot& s = oxu_drawing_state().clip_slots[slot];
  auto on = [&](int plane) { return s.flags[plane] >= 0; };
  const double* v = s.values;  // left, top, right, bottom, back, front
  int32_t result = 0;
  if (on(4) && z[0] < v[4]) {
    if (z[1] < v[4]) return -1;
    result = 1;
  }
  if (on(5) && z[1] > v[5]) {
    if (z[0] > v[5]) return -1;
    result = 1;
  }
  if (on(2) && x[1] > v[2]) {
    if (x[0] >= v[2]) return -1;
    result = 1;
  }
  if (on(1) && y[1] > v[1]) {
    if (y[0] >= v[1]) return -1;
    result = 1;
  }
  if (on(0) && x[0] < v[0]) {
    if (x[1] <= v[0]) return -1;
    result = 1;
  }
  if (on(3) && y[0] < v[3]) result = y[1] <= v[3] ? -1 : 1;
  return result;
}

int32_t oxu_arc_record_clip_test(int32_t slot, const ArcRecord* r, double radius, const OxuMatrix* m) {
  double ex = r->full_circle ? r->start_x : r->end_x, ey = r->full_circle ? r->start_y : r->end_y;
  return oxu_arc_clip_test_box(r->centre_x, r->centre_y, r->depth, r->start_x, r->start_y, ex, ey, r->mid_x, r->mid_y,
                               radius, radius, m, slot);
}

int32_t oxu_arc_clip_test(int32_t slot, const EllipseRecord* r, const OxuMatrix* m) {
  double mx, my;
  ellipse_mid(r, &mx, &my);
  return oxu_arc_clip_test_box(r->centre_x, r->centre_y, r->centre_z, r->start_x, r->start_y, r->end_x, r->end_y, mx,
                               my, r->semi_axis_a, r->semi_axis_b, m, slot);
}
