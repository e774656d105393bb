// The two clip slots between the point buffer and the emitter: slot 0 in drawing coordinates, slot 1
// in view coordinates; open runs in 2D and 3D, filled polygons, and the visibility test of points.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/geom.h"
#include "oxu_drawing.h"
#include "oxu_kit_private.h"

namespace {
enum Plane { kLeft, kTop, kRight, kBottom, kBack, kFront };

const ClipSlot& slot_of(int32_t slot) { return oxu_drawing_state().clip_slots[slot]; }
bool present(const ClipSlot& s, int plane) { return s.flags[plane] == 1; }

bool slot_clips(int32_t slot, int planes) {
  if ((oxu_drawing_state().clip_slots_enabled & (slot == 0 ? 1 : 2)) == 0) return false;
  for (int p = 0; p < planes; ++p)
    if (present(slot_of(slot), p)) return true;
  return false;
}

double* normal_axis(int axis) { return oxu_point_normals(axis); }

// Normals stay with their points: the normal of point `from` goes with it to index `to`.
void move_normal(int32_t from, int32_t to) {
  for (int axis = 0; axis < 3; ++axis) normal_axis(axis)[to] = normal_axis(axis)[from];
}
void move_normals_down(int32_t first, int32_t count) {
  if (first == 0) return;
  for (int32_t k = 0; k < count; ++k) move_normal(first + k, k);
}

void view_transform_2d(int32_t count, double* x, double* y) {
  const OxuMatrix& m = oxu_drawing_state().view_matrix;
  for (int32_t i = 0; i < count; ++i) {
    double px = x[i], py = y[i];
    x[i] = m.m[0][0] * px + m.m[0][1] * py + m.m[0][3];
    y[i] = m.m[1][0] * px + m.m[1][1] * py + m.m[1][3];
  }
}
void view_transform_3d(int32_t count, double* x, double* y, double* z, bool normals) {
  const OxuMatrix& m = oxu_drawing_state().view_matrix;
  for (int32_t i = 0; i < count; ++i) {
    geom_transform_xyz(x[i], y[i], z[i], &m, &x[i], &y[i], &z[i]);
    if (normals)
      geom_transform_xyz_vector(normal_axis(0)[i], normal_axis(1)[i], normal_axis(2)[i], &m, &normal_axis(0)[i],
                                &normal_axis(1)[i], &normal_axis(2)[i]);
  }
}

struct Point {
  double v[3];
};

// The axis of each plane pair: left/right x, bottom/top y, back/front z.
struct Axis {
  int low, high, index;
};
constexpr Axis kAxes[3] = {{kLeft, kRight, 0}, {kBottom, kTop, 1}, {kBack, kFront, 2}};

bool beyond_same_plane(const ClipSlot& s, const Point& a, const Point& b, int axes) {
  for (int k = 0; k < axes; ++k) {
    const Axis& ax = kAxes[k];
    if (present(s, ax.low) && a.v[ax.index] < s.values[ax.low] && b.v[ax.index] < s.values[ax.low]) return true;
    if (present(s, ax.high) && a.v[ax.index] > s.values[ax.high] && b.v[ax.index] > s.values[ax.high]) return true;
  }
  return false;
}

double entry_parameter(const ClipSlot& s, const Point& a, const double d[3], int axes) {
  double t0 = 0;
  for (int k = 0; k < axes; ++k) {
    const Axis& ax = kAxes[k];
    double t = 0;
    if (present(s, ax.low) && a.v[ax.index] < s.values[ax.low]) t = (s.values[ax.low] - a.v[ax.index]) / d[ax.index];
    else if (present(s, ax.high) && a.v[ax.index] > s.values[ax.high]) t = (s.values[ax.high] - a.v[ax.index]) / d[ax.index];
    else continue;
    if (t > t0) t0 = t;
  }
  return t0;
}

// The exit parameter of a segment whose end b lies beyond a plane; 1 when it does not leave.
double exit_parameter(const ClipSlot& s, const Point& a, const Point& b, const double d[3], int axes, bool* exits) {
  double t1 = 1;
  *exits = false;
  for (int k = 0; k < axes; ++k) {
    const Axis& ax = kAxes[k];
    double t = 1;
    if (present(s, ax.low) && b.v[ax.index] < s.values[ax.low]) t = (s.values[ax.low] - a.v[ax.index]) / d[ax.index];
    else if (present(s, ax.high) && b.v[ax.index] > s.values[ax.high]) t = (s.values[ax.high] - a.v[ax.index]) / d[ax.index];
    else continue;
    *exits = true;
    if (t < t1) t1 = t;
  }
  return t1;
}

bool joins(const double p[3], const double d[3]) {
  if (oxu_drawing_state().device_dimension == 2)
    return p[0] * d[1] == d[0] * p[1] && d[0] * p[0] >= 0 && d[1] * p[1] >= 0;
  double lp = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), ld = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double cosine = lp == 0 || ld == 0 ? 1.0 : (d[0] * p[0] + d[1] * p[1] + d[2] * p[2]) / (lp * ld);
  return cosine == 1.0;
}

struct Run {
  int32_t slot;
  bool three_d;
  double *x, *y, *z;
  Point at(int32_t i) const { return Point{{x[i], y[i], three_d ? z[i] : 0}}; }
  void put(int32_t i, const Point& p) const {
    x[i] = p.v[0];
    y[i] = p.v[1];
    if (three_d) z[i] = p.v[2];
  }
};

bool equal_xy(const Point& a, const Point& b) { return a.v[0] == b.v[0] && a.v[1] == b.v[1]; }
bool equal_xyz(const Point& a, const Point& b) { return equal_xy(a, b) && a.v[2] == b.v[2]; }

// The zero-length test of the 3D clipper at slot 1 (and of later segments at both slots).
bool zero_length_view(const Run& r, const Point& a, const Point& b) {
  if (!r.three_d) return equal_xy(a, b);
  return oxu_drawing_state().device_dimension == 2 ? equal_xy(a, b) : equal_xyz(a, b);
}
bool zero_length_opening(const Run& r, const Point& a, const Point& b) {
  if (!r.three_d) return equal_xy(a, b);
  return r.slot == 0 ? equal_xyz(a, b) : zero_length_view(r, a, b);
}

int32_t hand_on(const Run& r, int32_t first, int32_t last) {
  if (r.three_d) move_normals_down(first, last - first + 1);
  double* z = r.three_d ? r.z + first : r.z;
  if (r.slot == 0)
    return r.three_d ? oxu_clip_polyline_3d(1, last - first + 1, r.x + first, r.y + first, z)
                     : oxu_clip_polyline_2d(1, last - first + 1, r.x + first, r.y + first, z);
  return oxu_emit_run(last - first, r.x + first, r.y + first, r.three_d ? z : nullptr);
}

int32_t walk(const Run& r, int32_t count) {
  const ClipSlot& s = slot_of(r.slot);
  int axes = r.three_d ? 3 : 2;
  int32_t result = 0;
  int32_t i = 1;
  Point a = r.at(0);
  while (i < count && result >= 0) {
    Point b = r.at(i);
    if (zero_length_opening(r, a, b) || beyond_same_plane(s, a, b, axes)) {
      a = b;
      ++i;
      continue;
    }
    double d[3] = {b.v[0] - a.v[0], b.v[1] - a.v[1], b.v[2] - a.v[2]};
    double t0 = entry_parameter(s, a, d, axes);
    int32_t f = i - 1, e = f;
    r.put(f, Point{{a.v[0] + t0 * d[0], a.v[1] + t0 * d[1], a.v[2] + t0 * d[2]}});
    double p[3] = {0, 0, 0}, t1 = 1;
    int32_t j = i;
    for (;;) {
      if (j > i && zero_length_view(r, a, b)) {
        a = b;
        if (++j >= count) break;
        b = r.at(j);
        continue;
      }
      for (int k = 0; k < 3; ++k) d[k] = b.v[k] - a.v[k];
      if (r.slot == 1 && e > f && joins(p, d)) {
        // joined to the previous segment: its end overwrites the point at e
      } else {
        ++e;
        std::memcpy(p, d, sizeof p);
      }
      bool exits = false;
      t1 = exit_parameter(s, a, b, d, axes, &exits);
      if (r.three_d) move_normal(j, e);
      if (exits) {
        r.put(e, Point{{a.v[0] + t1 * d[0], a.v[1] + t1 * d[1], a.v[2] + t1 * d[2]}});
        a = b;
        ++j;
        break;
      }
      r.put(e, b);
      a = b;
      if (++j >= count) break;
      b = r.at(j);
    }
    if (e > f && (e - f > 1 || t0 < t1)) result = hand_on(r, f, e);
    i = j;
  }
  return result;
}

int32_t clip_run(int32_t slot, int32_t count, double* x, double* y, double* z, bool three_d) {
  if (x == nullptr || y == nullptr || (three_d && z == nullptr) || slot < 0 || slot > 1) return 0;
  const DrawingState& st = oxu_drawing_state();
  if (slot == 1) {
    if (three_d) view_transform_3d(count, x, y, z, true);
    else view_transform_2d(count, x, y);
  } else if (st.fill_polygons == 1 && (!three_d || st.surface_strip_state == 0)) {
    return oxu_clip_polygon(0, count, x, y, z);
  }
  if (count < 2) return 0;
  if (!slot_clips(slot, three_d ? 6 : 4)) {
    if (slot == 0) return three_d ? oxu_clip_polyline_3d(1, count, x, y, z) : oxu_clip_polyline_2d(1, count, x, y, z);
    return oxu_emit_run(count - 1, x, y, three_d ? z : nullptr);
  }
  return walk(Run{slot, three_d, x, y, z}, count);
}
}  // namespace

int32_t oxu_clip_polyline_2d(int32_t slot, int32_t count, double* x, double* y, double* z) {
  return clip_run(slot, count, x, y, z, false);
}
int32_t oxu_clip_polyline_3d(int32_t slot, int32_t count, double* x, double* y, double* z) {
  return clip_run(slot, count, x, y, z, true);
}

// ---- Polygons ----------------------------------------------------------------------------------------------
int32_t oxu_polygon_normal(int32_t count, const double* x, const double* y, const double* z, double out[3]) {
  if (count < 4) return -1;
  double first[3] = {};
  bool have_first = false;
  for (int32_t i = 1; i < count; ++i) {
    double e[3] = {x[i] - x[0], y[i] - y[0], z[i] - z[0]};
    if (!have_first) {
      if (geom_length_squared(e) == 0) continue;
      std::memcpy(first, e, sizeof first);
      have_first = true;
      continue;
    }
    geom_cross(first, e, out);
    if (geom_length_squared(out) != 0) return 0;
  }
  return 1;
}

int32_t oxu_polygon_cut_plane(int32_t* count, double** x, double** y, double** z, const double point[3],
                              const double normal[3]) {
  int32_t n = *count;
  double np[3], line[3];
  if (oxu_polygon_normal(n, *x, *y, *z, np) != 0) return -1;
  geom_cross(np, normal, line);
  double d = -(normal[0] * point[0] + normal[1] * point[1] + normal[2] * point[2]);
  double l2 = geom_length_squared(line);
  if (l2 == 0) return 0;
  auto* s = static_cast<double*>(oxu_malloc(sizeof(double) * static_cast<size_t>(n)));
  if (s == nullptr) return OXU_E_MEMORY;
  auto V = [&](int32_t i) { return Point{{(*x)[i], (*y)[i], (*z)[i]}}; };
  for (int32_t i = 0; i < n; ++i) s[i] = normal[0] * (*x)[i] + normal[1] * (*y)[i] + normal[2] * (*z)[i] + d;
  auto crossing = [&](int32_t i, Point* cut) {
    if (!((s[i] < 0 && s[i + 1] > 0) || (s[i] > 0 && s[i + 1] < 0))) return false;
    Point a = V(i), b = V(i + 1);
    double edge[3] = {b.v[0] - a.v[0], b.v[1] - a.v[1], b.v[2] - a.v[2]};
    double denominator = normal[0] * edge[0] + normal[1] * edge[1] + normal[2] * edge[2];
    if (denominator == 0) return false;
    double t = (-d - (normal[0] * a.v[0] + normal[1] * a.v[1] + normal[2] * a.v[2])) / denominator;
    *cut = Point{{a.v[0] + t * edge[0], a.v[1] + t * edge[1], a.v[2] + t * edge[2]}};
    return true;
  };
  Point x0{};
  int32_t first_crossing = -1;
  for (int32_t i = 0; i + 1 < n && first_crossing < 0; ++i)
    if (crossing(i, &x0)) first_crossing = i;
  if (first_crossing < 0) {
    int32_t rc = 0;
    for (int32_t i = 0; i < n && rc == 0; ++i) rc = s[i] < 0 ? 2 : s[i] > 0 ? 3 : 0;
    std::free(s);
    return rc;
  }
  size_t room = 2 * static_cast<size_t>(n) + 2;
  auto* nx = static_cast<double*>(oxu_malloc(sizeof(double) * room));
  auto* ny = static_cast<double*>(oxu_malloc(sizeof(double) * room));
  auto* nz = static_cast<double*>(oxu_malloc(sizeof(double) * room));
  if (nx == nullptr || ny == nullptr || nz == nullptr) {
    std::free(nx), std::free(ny), std::free(nz), std::free(s);
    return OXU_E_MEMORY;
  }
  int32_t m = 0;
  auto append = [&](const Point& p) {
    if (m > 0 && nx[m - 1] == p.v[0] && ny[m - 1] == p.v[1] && nz[m - 1] == p.v[2]) return;
    nx[m] = p.v[0], ny[m] = p.v[1], nz[m] = p.v[2];
    ++m;
  };
  for (int32_t i = 0; i < n; ++i) {
    Point v = V(i);
    if (s[i] <= 0) {
      append(v);
    } else {
      double w[3] = {v.v[0] - x0.v[0], v.v[1] - x0.v[1], v.v[2] - x0.v[2]};
      double k = (w[0] * line[0] + w[1] * line[1] + w[2] * line[2]) / l2;
      append(Point{{x0.v[0] + line[0] * k, x0.v[1] + line[1] * k, x0.v[2] + line[2] * k}});
    }
    Point cut{};
    if (i + 1 < n && crossing(i, &cut)) append(cut);
  }
  std::free(s);
  std::free(*x), std::free(*y), std::free(*z);
  *x = nx, *y = ny, *z = nz;
  *count = m;
  return 0;
}

namespace {
double* copy_of(const double* v, int32_t count, int32_t extra) {
  auto* c = static_cast<double*>(oxu_malloc(sizeof(double) * static_cast<size_t>(count + extra)));
  if (c != nullptr) std::memcpy(c, v, sizeof(double) * static_cast<size_t>(count));
  return c;
}
}  // namespace

int32_t oxu_clip_polygon(int32_t slot, int32_t count, double* x, double* y, double* z) {
  if (x == nullptr || y == nullptr || z == nullptr || slot < 0 || slot > 1) return 0;
  if (slot == 1) view_transform_3d(count, x, y, z, false);
  if (count <= 3) return 0;
  if (!slot_clips(slot, 6)) return slot == 0 ? oxu_clip_polygon(1, count, x, y, z) : oxu_emit_run(count - 1, x, y, z);
  double *cx = copy_of(x, count, 1), *cy = copy_of(y, count, 1), *cz = copy_of(z, count, 1);
  int32_t n = count, result = 0;
  bool dropped = cx == nullptr || cy == nullptr || cz == nullptr;
  if (dropped) result = OXU_E_MEMORY;  // never drawn uncut as if it had been clipped
  static const struct {
    int plane, axis;
    double sign;
  } kOrder[6] = {{kLeft, 0, -1}, {kRight, 0, 1}, {kBottom, 1, -1}, {kTop, 1, 1}, {kBack, 2, -1}, {kFront, 2, 1}};
  const ClipSlot& s = slot_of(slot);
  for (const auto& o : kOrder) {
    if (dropped || !present(s, o.plane)) continue;
    double point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    point[o.axis] = s.values[o.plane];
    normal[o.axis] = o.sign;
    int32_t rc = oxu_polygon_cut_plane(&n, &cx, &cy, &cz, point, normal);
    if (rc == 3 || rc == -1) dropped = true;
    else if (rc == OXU_E_MEMORY) dropped = true, result = rc;
  }
  if (!dropped && n > 3) {
    if (cx[n - 1] != cx[0] || cy[n - 1] != cy[0] || cz[n - 1] != cz[0]) {
      double* grown[3] = {static_cast<double*>(oxu_realloc(cx, sizeof(double) * static_cast<size_t>(n + 1))), nullptr, nullptr};
      if (grown[0] != nullptr) cx = grown[0];
      grown[1] = static_cast<double*>(oxu_realloc(cy, sizeof(double) * static_cast<size_t>(n + 1)));
      if (grown[1] != nullptr) cy = grown[1];
      grown[2] = static_cast<double*>(oxu_realloc(cz, sizeof(double) * static_cast<size_t>(n + 1)));
      if (grown[2] != nullptr) cz = grown[2];
      if (grown[0] == nullptr || grown[1] == nullptr || grown[2] == nullptr) {
        result = OXU_E_MEMORY;
        n = 0;
      } else {
        cx[n] = cx[0], cy[n] = cy[0], cz[n] = cz[0];
        ++n;
      }
    }
    if (n > 3) result = slot == 0 ? oxu_clip_polygon(1, n, cx, cy, cz) : oxu_emit_run(n - 1, cx, cy, cz);
  }
  std::free(cx), std::free(cy), std::free(cz);
  return result;
}

// ---- Visibility test --------------------------------------------------------------------------------------------
namespace {
bool outside(const ClipSlot& s, double x, double y, double z) {
  const double v[3] = {x, y, z};
  for (const Axis& ax : kAxes) {
    if (present(s, ax.low) && v[ax.index] < s.values[ax.low]) return true;
    if (present(s, ax.high) && v[ax.index] > s.values[ax.high]) return true;
  }
  return false;
}

// 1 visible, 0 partly, -1 hidden.
int32_t test_slot(int32_t slot, int32_t count, const double* x, const double* y, const double* z) {
  if (!slot_clips(slot, 6)) return 1;
  const ClipSlot& s = slot_of(slot);
  bool any_in = false, any_out = false;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int32_t i = 0; i < count && !(any_in && any_out); ++i) {
    const double v[3] = {x[i], y[i], z[i]};
    for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], v[k]), hi[k] = std::fmax(hi[k], v[k]);
    if (outside(s, x[i], y[i], z[i])) any_out = true;
    else any_in = true;
  }
  if (!any_out) return 1;
  if (any_in) return 0;
  for (const Axis& ax : kAxes) {
    if (present(s, ax.low) && hi[ax.index] < s.values[ax.low]) return -1;
    if (present(s, ax.high) && lo[ax.index] > s.values[ax.high]) return -1;
  }
  return 0;
}
}  // namespace

int32_t oxu_clip_test_points(int32_t count, double* x, double* y, double* z) {
  int32_t first = test_slot(0, count, x, y, z);
  if (first < 0) return -1;
  view_transform_3d(count, x, y, z, false);
  int32_t second = test_slot(1, count, x, y, z);
  if (second < 0) return -1;
  return first == 1 && second == 1 ? 1 : 0;
}
