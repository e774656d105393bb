#include "geometry/dgn_maths.h"

#include <cmath>
#include <utility>

using dgn::DgnArcParams2D;
using dgn::DgnEllipseParams2D;
using dgn::DgnMatrix;
using dgn::DgnPoint2;
using dgn::DgnPoint3;
using dgn::DgnQuaternion;
using dgn::DgnSegment2;
using dgn::DgnSegment3;

void dgn_matrix_identity(DgnMatrix* m) {
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void dgn_matrix_multiply(const DgnMatrix* a, const DgnMatrix* b, DgnMatrix* out) {
  DgnMatrix t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a->m[r * 4 + k] * b->m[k * 4 + c];
      t.m[r * 4 + c] = sum;
    }
  }
  *out = t;
}

void dgn_matrix_transform_point(const DgnMatrix* m, DgnPoint3* p) {
  const double* v = m->m;
  double x = p->x * v[0] + p->y * v[4] + p->z * v[8] + v[12];
  double y = p->x * v[1] + p->y * v[5] + p->z * v[9] + v[13];
  double z = p->x * v[2] + p->y * v[6] + p->z * v[10] + v[14];
  if (v[11] != 0.0) {
    const double w = x * v[3] + y * v[7] + z * v[11] + v[15];
    x /= w, y /= w, z /= w;
  }
  *p = {x, y, z};
}

void dgn_matrix_transform_vector(const DgnMatrix* m, DgnPoint3* p) {
  const double* v = m->m;
  *p = {p->x * v[0] + p->y * v[4] + p->z * v[8], p->x * v[1] + p->y * v[5] + p->z * v[9],
        p->x * v[2] + p->y * v[6] + p->z * v[10]};
}

void dgn_matrix_transform_point_2d(const DgnMatrix* m, DgnPoint2* p) {
  if (!m) return;
  const double* v = m->m;
  double x = p->x * v[0] + p->y * v[4] + v[12];
  double y = p->x * v[1] + p->y * v[5] + v[13];
  if (v[11] != 0.0) {
    const double w = x * v[3] + y * v[7] + v[15];
    x /= w, y /= w;
  }
  *p = {x, y};
}

DgnMatrix dgn_rotation_z(double a) {
  DgnMatrix r{};
  r.m[0] = std::cos(a), r.m[1] = std::sin(a), r.m[4] = -std::sin(a), r.m[5] = std::cos(a);
  r.m[10] = r.m[15] = 1;
  return r;
}

DgnMatrix dgn_rotation_x(double a) {
  DgnMatrix r{};
  r.m[0] = 1, r.m[5] = std::cos(a), r.m[6] = std::sin(a), r.m[9] = -std::sin(a), r.m[10] = std::cos(a);
  r.m[15] = 1;
  return r;
}

DgnMatrix dgn_rotation_y(double a) {
  DgnMatrix r{};
  r.m[0] = std::cos(a), r.m[2] = -std::sin(a), r.m[5] = 1, r.m[8] = std::sin(a), r.m[10] = std::cos(a);
  r.m[15] = 1;
  return r;
}

void dgn_matrix_rotate_z(DgnMatrix* m, double angle) {
  const DgnMatrix r = dgn_rotation_z(angle);
  dgn_matrix_multiply(m, &r, m);
}

void dgn_matrix_rotate_x(DgnMatrix* m, double angle) {
  const DgnMatrix r = dgn_rotation_x(angle);
  dgn_matrix_multiply(m, &r, m);
}

void dgn_matrix_rotate_y(DgnMatrix* m, double angle) {
  const DgnMatrix r = dgn_rotation_y(angle);
  dgn_matrix_multiply(m, &r, m);
}

void dgn_matrix_translate(DgnMatrix* m, double tx, double ty, double tz) {
  DgnMatrix t;
  dgn_matrix_identity(&t);
  t.m[12] = tx, t.m[13] = ty, t.m[14] = tz;
  dgn_matrix_multiply(m, &t, m);
}

void dgn_quaternion_identity(DgnQuaternion* q) { *q = {1, 0, 0, 0}; }

void dgn_quaternion_multiply(const DgnQuaternion* a, const DgnQuaternion* b, DgnQuaternion* out) {
  const DgnQuaternion t{a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z,
                        a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y,
                        a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x,
                        a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w};
  *out = t;
}

namespace {
DgnQuaternion Conjugate(const DgnQuaternion& q) { return {q.w, -q.x, -q.y, -q.z}; }

// first * (0, v) * second, the vector part.
void Sandwich(const DgnQuaternion& first, const DgnQuaternion& second, DgnPoint3* v) {
  const DgnQuaternion p{0, v->x, v->y, v->z};
  DgnQuaternion t;
  dgn_quaternion_multiply(&first, &p, &t);
  dgn_quaternion_multiply(&t, &second, &t);
  *v = {t.x, t.y, t.z};
}
}  // namespace

void dgn_quaternion_rotate_inverse(const DgnQuaternion* q, DgnPoint3* v) { Sandwich(Conjugate(*q), *q, v); }

void dgn_quaternion_rotate(const DgnQuaternion* q, DgnPoint3* v) { Sandwich(*q, Conjugate(*q), v); }

void dgn_quaternion_to_matrix(const DgnQuaternion* q, DgnMatrix* m) {
  const double w = q->w, x = q->x, y = q->y, z = q->z;
  *m = {{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * (x * z + w * y), 0,
         2 * (x * y + w * z), 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x, 0,
         2 * x * z - 2 * w * y, 2 * (w * x + y * z), 1 - 2 * x * x - 2 * y * y, 0,
         0, 0, 0, 1}};
}

void dgn_matrix_to_quaternion(const DgnMatrix* matrix, DgnQuaternion* q) {
  const double* m = matrix->m;
  const double candidates[4] = {m[0] + m[5] + m[10], m[0] - m[5] - m[10], m[5] - m[0] - m[10],
                                m[10] - m[0] - m[5]};
  int chosen = 0;
  for (int i = 1; i < 4; ++i) {
    if (std::fabs(candidates[i]) > std::fabs(candidates[chosen])) chosen = i;
  }
  const double f = 0.5 * std::sqrt(std::fabs(candidates[chosen]) + 1);
  const double g = 0.25 / f;
  switch (chosen) {
    case 0: *q = {f, g * (m[9] - m[6]), g * (m[2] - m[8]), g * (m[4] - m[1])}; break;
    case 1: *q = {g * (m[9] - m[6]), f, g * (m[4] + m[1]), g * (m[8] + m[2])}; break;
    case 2: *q = {g * (m[2] - m[8]), g * (m[4] + m[1]), f, g * (m[9] + m[6])}; break;
    default: *q = {g * (m[4] - m[1]), g * (m[8] + m[2]), g * (m[9] + m[6]), f}; break;
  }
}

void dgn_quaternion_from_axis_angle(double angle, const DgnPoint3* axis, DgnQuaternion* q) {
  const double s = std::sin(angle / 2);
  *q = {std::cos(angle / 2), -axis->x * s, -axis->y * s, -axis->z * s};
}

void dgn_quaternion_from_euler(const double e[3], DgnQuaternion* q) {
  DgnMatrix m;
  dgn_matrix_identity(&m);
  dgn_matrix_rotate_z(&m, e[0]);
  dgn_matrix_rotate_x(&m, e[1]);
  dgn_matrix_rotate_y(&m, e[2]);
  dgn_matrix_to_quaternion(&m, q);
}

void dgn_euler_from_axes(const DgnPoint3* x_axis, const DgnPoint3* z_axis, double e[3]) {
  DgnPoint3 z = *z_axis, x = *x_axis;
  e[2] = dgn_angle_xy(0, 0, z.z, z.x);
  DgnMatrix m;
  dgn_matrix_identity(&m);
  dgn_matrix_rotate_y(&m, -e[2]);
  dgn_matrix_transform_point(&m, &z);
  dgn_matrix_transform_point(&m, &x);
  e[1] = dgn_angle_xy(0, 0, z.z, -z.y);
  dgn_matrix_identity(&m);
  dgn_matrix_rotate_x(&m, -e[1]);
  dgn_matrix_transform_point(&m, &x);
  e[0] = dgn_angle_xy(0, 0, x.x, x.y);
}

void dgn_quaternion_to_euler(const DgnQuaternion* q, double e[3]) {
  DgnPoint3 x{1, 0, 0}, z{0, 0, 1};
  dgn_quaternion_rotate_inverse(q, &x);
  dgn_quaternion_rotate_inverse(q, &z);
  dgn_euler_from_axes(&x, &z, e);
}

void dgn_quaternion_transform(const DgnMatrix* m, DgnQuaternion* q) {
  DgnPoint3 z{0, 0, 1}, x{1, 0, 0};
  dgn_quaternion_rotate_inverse(q, &z);
  dgn_quaternion_rotate_inverse(q, &x);
  dgn_matrix_transform_vector(m, &z);
  dgn_matrix_transform_vector(m, &x);
  dgn_normalize_3d(&z);
  dgn_normalize_3d(&x);
  double e[3];
  dgn_euler_from_axes(&x, &z, e);
  dgn_quaternion_from_euler(e, q);
}

bool dgn_is_zero(double x) { return x >= -dgn::kZeroTolerance && x <= dgn::kZeroTolerance; }

bool dgn_is_equal(double a, double b) { return dgn_is_zero(a - b); }

double dgn_distance_2d(const DgnPoint2* p, const DgnPoint2* q) { return std::hypot(q->x - p->x, q->y - p->y); }

double dgn_distance_3d(const DgnPoint3* p, const DgnPoint3* q) {
  const double dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The remainder by the full turn in one step, so that a huge angle does not take a step per turn: a
// negative angle lands in [0, turn), one above the turn in (0, turn].
double dgn_normalize_angle(double a) {
  if (!std::isfinite(a)) return 0.0;
  if (a >= 0 && a <= dgn::kFullTurn) return a;
  double r = std::fmod(a, dgn::kFullTurn);
  if (a < 0) return r < 0 ? r + dgn::kFullTurn : r + 0.0;
  return r == 0 ? dgn::kFullTurn : r;
}

double dgn_angle_2d(const DgnPoint2* p, const DgnPoint2* q) {
  return dgn_normalize_angle(std::atan2(q->y - p->y, q->x - p->x));
}

double dgn_angle_xy(double x0, double y0, double x1, double y1) {
  return dgn_normalize_angle(std::atan2(y1 - y0, x1 - x0));
}

double dgn_rad_to_deg(double a) { return a * dgn::kRadToDeg; }
double dgn_deg_to_rad(double a) { return a * dgn::kDegToRad; }

void dgn_direction_2d(const DgnPoint2* p, const DgnPoint2* q, double* dx, double* dy) {
  const double length = dgn_distance_2d(p, q);
  *dx = (q->x - p->x) / length;
  *dy = (q->y - p->y) / length;
}

void dgn_polar_point(double x, double y, double angle, double distance, DgnPoint2* out) {
  *out = {x + distance * std::cos(angle), y + distance * std::sin(angle)};
}

void dgn_offset_point(double x, double y, double dx, double dy, double factor, DgnPoint2* out) {
  *out = {x + factor * dx, y + factor * dy};
}

void dgn_rotate_vector_2d(double angle, double* x, double* y) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double nx = *x * c - *y * s, ny = *x * s + *y * c;
  *x = nx, *y = ny;
}

void dgn_copy_point_2d(const DgnPoint2* src, DgnPoint2* dst) { *dst = *src; }

bool dgn_normalize_3d(DgnPoint3* v) {
  const double length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  if (dgn_is_zero(length)) return false;
  v->x /= length, v->y /= length, v->z /= length;
  return true;
}

void dgn_cross_3d(const DgnPoint3* a, const DgnPoint3* b, DgnPoint3* out) {
  const DgnPoint3 t{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = t;
}

void dgn_point_on_segment_2d(const DgnSegment2* s, double t, DgnPoint2* out) {
  *out = {s->x0 + t * (s->x1 - s->x0), s->y0 + t * (s->y1 - s->y0)};
}

void dgn_point_on_segment_3d(const DgnSegment3* s, double t, DgnPoint3* out) {
  *out = {s->x0 + t * (s->x1 - s->x0), s->y0 + t * (s->y1 - s->y0), s->z0 + t * (s->z1 - s->z0)};
}

double dgn_segment_parameter_2d(const DgnSegment2* s, const DgnPoint2* p) {
  const double dx = s->x1 - s->x0, dy = s->y1 - s->y0;
  return std::fabs(dx) > std::fabs(dy) ? (p->x - s->x0) / dx : (p->y - s->y0) / dy;
}

double dgn_segment_parameter_3d(const DgnSegment3* s, const DgnPoint3* p) {
  const double dx = s->x1 - s->x0, dy = s->y1 - s->y0, dz = s->z1 - s->z0;
  if (std::fabs(dy) > std::fabs(dz) && std::fabs(dy) >= std::fabs(dx)) return (p->y - s->y0) / dy;
  if (std::fabs(dz) >= std::fabs(dx)) return (p->z - s->z0) / dz;
  return (p->x - s->x0) / dx;
}

void dgn_foot_of_perpendicular_2d(const DgnSegment2* s, const DgnPoint2* p, DgnPoint2* out) {
  if (dgn_is_equal(s->x0, s->x1)) {
    *out = {s->x0, p->y};
    return;
  }
  if (dgn_is_equal(s->y0, s->y1)) {
    *out = {p->x, s->y0};
    return;
  }
  const double dx = s->x1 - s->x0, dy = s->y1 - s->y0;
  const double t = ((p->x - s->x0) * dx + (p->y - s->y0) * dy) / (dx * dx + dy * dy);
  *out = {s->x0 + t * dx, s->y0 + t * dy};
}

bool dgn_intersect_lines_2d(const DgnSegment2* a, const DgnSegment2* b, DgnPoint2* out) {
  const double adx = a->x1 - a->x0, ady = a->y1 - a->y0, bdx = b->x1 - b->x0, bdy = b->y1 - b->y0;
  const double det = bdy * adx - bdx * ady;
  if (dgn_is_zero(det)) return false;
  const double t = (bdx * (a->y0 - b->y0) - bdy * (a->x0 - b->x0)) / det;
  *out = {a->x0 + t * adx, a->y0 + t * ady};
  return true;
}

double dgn_closest_parameter_3d(const DgnSegment3* s, const DgnSegment3* t) {
  DgnPoint3 d{t->x1 - t->x0, t->y1 - t->y0, t->z1 - t->z0};
  const double a1 = -std::atan2(d.y, d.x);
  const DgnMatrix turn = dgn_rotation_z(a1);
  dgn_matrix_transform_vector(&turn, &d);
  const double a2 = -std::atan2(d.x, d.z);
  DgnMatrix m;
  dgn_matrix_identity(&m);
  dgn_matrix_translate(&m, -t->x0, -t->y0, -t->z0);
  dgn_matrix_rotate_z(&m, a1);
  dgn_matrix_rotate_y(&m, a2);
  DgnPoint3 p0{s->x0, s->y0, s->z0}, p1{s->x1, s->y1, s->z1};
  dgn_matrix_transform_point(&m, &p0);
  dgn_matrix_transform_point(&m, &p1);
  const DgnSegment2 flat{p0.x, p0.y, p1.x, p1.y};
  const DgnPoint2 origin{0, 0};
  DgnPoint2 f;
  dgn_foot_of_perpendicular_2d(&flat, &origin, &f);
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  if (std::fabs(dx) >= std::fabs(dy)) return dgn_is_zero(dx) ? 0.0 : (f.x - p0.x) / dx;
  return (f.y - p0.y) / dy;
}

bool dgn_intersect_lines_3d(const DgnSegment3* s, const DgnSegment3* t, DgnPoint3* out) {
  if (t->x0 == t->x1 && t->y0 == t->y1 && t->z0 == t->z1) {
    if (t->x0 != s->x1 || t->y0 != s->y1 || t->z0 != s->z1) return false;
    *out = {s->x1, s->y1, s->z1};
    return true;
  }
  DgnPoint3 p, q;
  dgn_point_on_segment_3d(s, dgn_closest_parameter_3d(s, t), &p);
  dgn_point_on_segment_3d(t, dgn_segment_parameter_3d(t, &p), &q);
  if (!(std::fabs(dgn_distance_3d(&p, &q)) < 1e-6)) return false;
  *out = p;
  return true;
}

bool dgn_circle_through_points(const DgnPoint2* pa, const DgnPoint2* pb, const DgnPoint2* pc, DgnEllipseParams2D* out) {
  DgnPoint2 a = *pa, b = *pb, c = *pc;
  if (dgn_is_equal(a.x, c.x)) std::swap(a, b);
  if (dgn_is_equal(a.x, b.x)) std::swap(a, c);
  if (dgn_is_equal(a.x, b.x) || dgn_is_equal(a.x, c.x)) return false;
  const double mc = (c.y - a.y) / (c.x - a.x), mb = (b.y - a.y) / (b.x - a.x);
  if (dgn_is_equal(mc, mb)) return false;
  auto bisector = [&](const DgnPoint2& o) {
    return ((a.x + o.x) * (o.x - a.x) + (a.y + o.y) * (o.y - a.y)) / (2 * (o.x - a.x));
  };
  const double kc = bisector(c), kb = bisector(b);
  const double y = (kc - kb) / (mc - mb);
  const DgnPoint2 centre{kc - mc * y, y};
  const double radius = dgn_distance_2d(&centre, &a);
  *out = {radius, radius, 0, centre.x, centre.y};
  return true;
}

bool dgn_arc_through_points(const DgnPoint2* s, const DgnPoint2* m, const DgnPoint2* e, DgnArcParams2D* out) {
  DgnEllipseParams2D circle;
  if (!dgn_circle_through_points(s, m, e, &circle)) return false;
  const DgnPoint2 centre{circle.cx, circle.cy};
  const double start = dgn_angle_2d(&centre, s);
  double sweep = dgn_angle_2d(&centre, e) - start;
  if (!(sweep > 0)) sweep += dgn::kFullTurn;
  double mid = dgn_angle_2d(&centre, m) - start;
  if (mid < 0) mid += dgn::kFullTurn;
  if (mid < 0 || sweep < mid) sweep -= dgn::kFullTurn;
  *out = {start, sweep, circle.primary, circle.secondary, 0, circle.cx, circle.cy};
  return true;
}

bool dgn_arc_from_bulge(const DgnPoint2* p, const DgnPoint2* q, double bulge, DgnArcParams2D* out) {
  const double h = dgn_distance_2d(p, q) * bulge * 0.5;
  DgnPoint2 third;
  dgn_polar_point((p->x + q->x) / 2, (p->y + q->y) / 2, dgn_angle_2d(p, q) - dgn::kQuarterTurn, h, &third);
  return dgn_arc_through_points(p, &third, q, out);
}

// Rounded in doubles rather than through printed text; beyond what a double holds, or where the
// scaled value would overflow, only the single-precision step remains.
double dgn_round_decimals(double decimals, double value) {
  if (decimals < 0 || !std::isfinite(value)) return value;
  const double n = std::trunc(decimals);
  double rounded = value;
  if (n <= 17) {
    const double scale = std::pow(10.0, n);
    const double scaled = value * scale;
    if (std::isfinite(scaled)) rounded = std::round(scaled) / scale;
  }
  return static_cast<double>(static_cast<float>(rounded));
}
