#include "geometry/dgn_stroke.h"

#include <cmath>

namespace dgn {
namespace {

constexpr double kInverseTurn = 0.15915494309644432;

double AxisRatio(double a, double b) { return (dgn_is_zero(a) || dgn_is_zero(b)) ? 1.0 : b / a; }

// Visits the n + 1 local points of the circle of radius a from angle `start` in steps of `step`,
// each turned incrementally from the one before, flattened by the axis ratio.
template <typename Visit>
void Circle(double a, double ratio, double start, double step, uint32_t n, Visit visit) {
  const double c = std::cos(step), e = std::sin(step);
  double x = a * std::cos(start), y = a * std::sin(start);
  for (uint32_t i = 0; i <= n; ++i) {
    visit(i, x, ratio * y);
    const double nx = c * x - e * y;
    y = c * y + e * x;
    x = nx;
  }
}

DgnPointArray2D* Stroke2D(double a, double b, double r, double cx, double cy, double start, double step,
                          uint32_t n) {
  DgnPointArray2D* out = dgn_new_point_array_2d_sized(n + 1);
  if (!out || out->GetCount() != n + 1) return out;
  const double cr = std::cos(r), sr = std::sin(r);
  Circle(a, AxisRatio(a, b), start, step, n, [&](uint32_t i, double x, double y) {
    out->SetPointXY(i, cx + x * cr - y * sr, cy + x * sr + y * cr);
  });
  return out;
}

DgnPointArray3D* Stroke3D(double a, double b, const DgnQuaternion& q, double cx, double cy, double cz, double start,
                          double step, uint32_t n) {
  DgnPointArray3D* out = dgn_new_point_array_3d_sized(n + 1);
  if (!out || out->GetCount() != n + 1) return out;
  Circle(a, AxisRatio(a, b), start, step, n, [&](uint32_t i, double x, double y) {
    DgnPoint3 p{x, y, 0};
    dgn_quaternion_rotate_inverse(&q, &p);
    out->SetPointXYZ(i, cx + p.x, cy + p.y, cz + p.z);
  });
  return out;
}

struct Vector2 {
  double x, y;
};

Vector2 Linear(const DgnMatrix* m, Vector2 v) {
  return {v.x * m->m[0] + v.y * m->m[4], v.x * m->m[1] + v.y * m->m[5]};
}

// The image of an ellipse (a, b, r) under the linear part of M: its axes, rotation and the
// parameter shift t0 (new parameter = old - t0, or t0 - old when mirrored).
struct MappedAxes {
  double primary, secondary, rotation, shift;
  bool mirrored;
};

MappedAxes MapAxes(const DgnMatrix* m, double a, double b, double r) {
  const Vector2 p = Linear(m, {a * std::cos(r), a * std::sin(r)});
  const Vector2 q = Linear(m, {-b * std::sin(r), b * std::cos(r)});
  const double pp = p.x * p.x + p.y * p.y, qq = q.x * q.x + q.y * q.y, pq = p.x * q.x + p.y * q.y;
  // Critical points of |p cos t + q sin t| lie a quarter turn apart; take the one nearest t = 0.
  double t0 = 0.5 * std::atan2(2 * pq, pp - qq);
  const double eighth = M_PI / 4;
  while (t0 > eighth) t0 -= M_PI / 2;
  while (t0 <= -eighth) t0 += M_PI / 2;
  const double c = std::cos(t0), s = std::sin(t0);
  const Vector2 u{p.x * c + q.x * s, p.y * c + q.y * s};
  const Vector2 v{-p.x * s + q.x * c, -p.y * s + q.y * c};
  MappedAxes out;
  out.primary = std::hypot(u.x, u.y);
  out.secondary = std::hypot(v.x, v.y);
  out.rotation = dgn_angle_xy(0, 0, u.x, u.y);
  out.shift = t0;
  out.mirrored = (m->m[0] * m->m[5] - m->m[1] * m->m[4]) < 0;
  return out;
}

}  // namespace

uint32_t EllipseSegments(uint32_t requested) {
  if (requested == 0) return 64;
  return requested < 16 ? 16 : requested;
}

uint32_t ArcSegments(double sweep) {
  if (std::isnan(sweep)) return 0;
  const double turns = std::fmin(std::fabs(sweep), kFullTurn);
  const uint32_t n = static_cast<uint32_t>(turns * 64.0 * kInverseTurn);
  return n < 16 ? 16 : n;
}

}  // namespace dgn

using namespace dgn;

DgnPointArray2D* dgn_stroke_ellipse_2d(const DgnEllipseParams2D* e, uint32_t count) {
  const uint32_t n = EllipseSegments(count);
  return Stroke2D(e->primary, e->secondary, e->rotation, e->cx, e->cy, 0, kFullTurn / n, n);
}

DgnPointArray2D* dgn_stroke_arc_2d(const DgnArcParams2D* arc, uint32_t) {
  const uint32_t n = ArcSegments(arc->sweep);
  if (n == 0 || std::isnan(arc->start)) return dgn_new_point_array_2d_sized(0);
  const double sweep = std::fmax(-kFullTurn, std::fmin(kFullTurn, arc->sweep));
  return Stroke2D(arc->primary, arc->secondary, arc->rotation, arc->cx, arc->cy, arc->start, sweep / n, n);
}

DgnPointArray3D* dgn_stroke_ellipse_3d(const DgnEllipseParams3D* e, uint32_t count) {
  const uint32_t n = EllipseSegments(count);
  return Stroke3D(e->primary, e->secondary, e->rotation, e->cx, e->cy, e->cz, 0, kFullTurn / n, n);
}

DgnPointArray3D* dgn_stroke_arc_3d(const DgnArcParams3D* arc, uint32_t) {
  const uint32_t n = ArcSegments(arc->sweep);
  if (n == 0 || std::isnan(arc->start)) return dgn_new_point_array_3d_sized(0);
  const double sweep = std::fmax(-kFullTurn, std::fmin(kFullTurn, arc->sweep));
  return Stroke3D(arc->primary, arc->secondary, arc->rotation, arc->cx, arc->cy, arc->cz, arc->start, sweep / n, n);
}

void dgn_transform_ellipse_2d(const DgnMatrix* m, DgnEllipseParams2D* e) {
  const MappedAxes axes = MapAxes(m, e->primary, e->secondary, e->rotation);
  DgnPoint2 c{e->cx, e->cy};
  dgn_matrix_transform_point_2d(m, &c);
  *e = {axes.primary, axes.secondary, axes.rotation, c.x, c.y};
}

void dgn_transform_arc_2d(const DgnMatrix* m, DgnArcParams2D* arc) {
  const MappedAxes axes = MapAxes(m, arc->primary, arc->secondary, arc->rotation);
  DgnPoint2 c{arc->cx, arc->cy};
  dgn_matrix_transform_point_2d(m, &c);
  const double start = axes.mirrored ? axes.shift - arc->start : arc->start - axes.shift;
  const double sweep = axes.mirrored ? -arc->sweep : arc->sweep;
  *arc = {start, sweep, axes.primary, axes.secondary, axes.rotation, c.x, c.y};
}

namespace {
// Centre and both radii of a 3D ellipse through M, and its rotation followed by M's.
template <typename Block>
void Transform3D(const DgnMatrix* m, Block* e) {
  DgnPoint3 centre{e->cx, e->cy, e->cz};
  DgnPoint3 local = centre;
  dgn_quaternion_rotate(&e->rotation, &local);
  DgnPoint3 a{local.x + e->primary, local.y, local.z}, b{local.x, local.y + e->secondary, local.z};
  dgn_quaternion_rotate_inverse(&e->rotation, &a);
  dgn_quaternion_rotate_inverse(&e->rotation, &b);
  dgn_matrix_transform_point(m, &centre);
  dgn_matrix_transform_point(m, &a);
  dgn_matrix_transform_point(m, &b);
  e->primary = dgn_distance_3d(&centre, &a);
  e->secondary = dgn_distance_3d(&centre, &b);
  e->cx = centre.x, e->cy = centre.y, e->cz = centre.z;
  dgn_quaternion_transform(m, &e->rotation);
}
}  // namespace

void dgn_transform_ellipse_3d(const DgnMatrix* m, DgnEllipseParams3D* e) { Transform3D(m, e); }

void dgn_transform_arc_3d(const DgnMatrix* m, DgnArcParams3D* arc) { Transform3D(m, arc); }

void dgn_transform_text_placement_2d(const DgnMatrix* m, DgnTextParams2D* text) {
  DgnPoint2 o = text->origin, up, right;
  dgn_polar_point(o.x, o.y, text->rotation + kQuarterTurn, text->height, &up);
  dgn_polar_point(o.x, o.y, text->rotation, text->height, &right);
  dgn_matrix_transform_point_2d(m, &o);
  dgn_matrix_transform_point_2d(m, &up);
  dgn_matrix_transform_point_2d(m, &right);
  text->height = dgn_distance_2d(&o, &up);
  text->rotation = dgn_angle_2d(&o, &right);
  text->origin = o;
}

void dgn_transform_text_placement_3d(const DgnMatrix* m, DgnTextParams3D* text) {
  DgnPoint3 o = text->origin, local = o;
  dgn_quaternion_rotate(&text->rotation, &local);
  DgnPoint3 up{local.x, local.y + text->height, local.z};
  dgn_quaternion_rotate_inverse(&text->rotation, &up);
  dgn_matrix_transform_point(m, &o);
  dgn_matrix_transform_point(m, &up);
  text->height = dgn_distance_3d(&o, &up);
  text->origin = o;
  dgn_quaternion_transform(m, &text->rotation);
}
