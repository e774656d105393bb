// Circular arcs: the record completed (full circle, mid point), offered to the device as a native
// circle, arc, ellipse or elliptic arc after the transform and the view, else stroked into the point
// buffer.
#include <numbers>
#include <cmath>

#include "geometry/geom.h"
#include "oxu_drawing.h"

namespace {
constexpr double kDegrees = 57.29577951308;

const DrawAttributes& frame() { return oxu_current_attributes(); }

struct Projected {
  double c[3], s[3], m[3], e[3];
  double n[3] = {0, 0, 1};
  bool circular = true;
  OxuMatrix working;
  bool has_working = false;
};

// The drawing state's transform top and perspective, replaced for the view slot and put back.
struct SavedTransform {
  TransformFrame* top;
  int32_t perspective;
};

void project(const ArcRecord* r, Projected* p) {
  DrawingState& s = oxu_drawing_state();
  const double points[4][2] = {{r->centre_x, r->centre_y}, {r->start_x, r->start_y}, {r->mid_x, r->mid_y}, {r->end_x, r->end_y}};
  double* out[4] = {p->c, p->s, p->m, p->e};
  for (int i = 0; i < 4; ++i) oxu_transform_point(points[i][0], points[i][1], r->depth, &out[i][0], &out[i][1], &out[i][2], 0);
  p->n[0] = 0, p->n[1] = 0, p->n[2] = 1;
  p->circular = true;
  if (s.transform_top == nullptr || s.device_dimension != 2) return;
  const OxuMatrix& t = s.transform_top->composite;
  const double up[3] = {0, 0, 1};
  geom_transform_vector(up, &t, p->n);
  double det = oxu_determinant3(t.m[0][0], t.m[0][1], t.m[0][2], t.m[1][0], t.m[1][1], t.m[1][2], t.m[2][0], t.m[2][1], t.m[2][2]);
  if (det * p->n[2] < 0)
    for (int k = 0; k < 3; ++k) std::swap(p->s[k], p->e[k]);  // a mirroring transform reverses the arc
  double ux = t.m[0][0], uy = t.m[1][0], vx = t.m[0][1], vy = t.m[1][1];
  p->circular = std::fabs(p->n[0]) + std::fabs(p->n[1]) <= 0.001 &&
                std::fabs((ux * ux + uy * uy) - (vx * vx + vy * vy)) <= 0.000001;
}

int32_t native_2d(const ArcRecord* r, double radius, Projected& p, int32_t status) {
  DrawingState& s = oxu_drawing_state();
  GraphicsOutput* d = s.current_device;
  const GraphicsOutputRecord* dev = oxu_record_of<GraphicsOutputRecord>(d);
  const DrawAttributes& a = frame();
  double rp = std::hypot(p.s[0] - p.c[0], p.s[1] - p.c[1]);
  if (p.circular) {
    if (rp < s.min_arc_radius) return 0;
    if (r->full_circle) {
      status = dev->circle_2d(d, a.line_font, a.line_width, a.color, p.c[0], p.c[1], rp);
      if (status != 0) std::copy(p.s, p.s + 3, p.e);
    }
    if (status != 0) {
      double start = std::atan2(p.s[1] - p.c[1], p.s[0] - p.c[0]) * kDegrees;
      double end = std::atan2(p.e[1] - p.c[1], p.e[0] - p.c[0]) * kDegrees + (r->full_circle ? 360 : 0);
      while (start < 0) start += 360;
      while (end < start) end += 360;
      const double xs[4] = {p.c[0], p.s[0], p.m[0], p.e[0]}, ys[4] = {p.c[1], p.s[1], p.m[1], p.e[1]};
      status = dev->arc_2d(d, a.line_font, a.line_width, a.color, xs, ys, rp, start, end);
    }
    if (status <= 0) return status;
  }
  double nl = geom_length(p.n), ea = nl * radius, eb = std::fabs(p.n[2]) * radius;
  if (std::fabs(ea) < s.min_arc_radius || std::fabs(eb) < s.min_arc_radius) return status;
  double theta = p.n[0] == 0 && p.n[1] == 0 ? 0.0 : std::atan2(p.n[0], -p.n[1]);
  if (r->full_circle) {
    status = dev->ellipse_2d(d, a.line_font, a.line_width, a.color, p.c[0], p.c[1], ea, eb, theta);
    if (status != 0) std::copy(p.s, p.s + 3, p.e);
  }
  if (status == 0) return 0;
  auto parameter = [&](const double* q) {
    double dx = q[0] - p.c[0], dy = q[1] - p.c[1];
    double u = dx * std::cos(-theta) - dy * std::sin(-theta), v = dx * std::sin(-theta) + dy * std::cos(-theta);
    return std::atan2(v / eb, u / ea);
  };
  double t0 = parameter(p.s), t1 = parameter(p.e) + (r->full_circle ? (2 * std::numbers::pi) : 0);
  while (t0 < 0) t0 += (2 * std::numbers::pi);
  while (t1 < t0) t1 += (2 * std::numbers::pi);
  return dev->elliptic_arc_2d(d, a.line_font, a.line_width, a.color, p.c[0], p.c[1], ea, eb, theta, t0, t1);
}

int32_t native_3d(const ArcRecord* r, const Projected& p) {
  DrawingState& s = oxu_drawing_state();
  GraphicsOutput* d = s.current_device;
  const GraphicsOutputRecord* dev = oxu_record_of<GraphicsOutputRecord>(d);
  const DrawAttributes& a = frame();
  OxuMatrix placement = p.has_working ? p.working : s.view_matrix;
  double origin[3] = {r->centre_x, r->centre_y, r->depth};
  geom_transform_point(origin, &placement, origin);
  for (int i = 0; i < 3; ++i) placement.m[i][3] = origin[i];
  double rp = std::hypot(p.s[0] - p.c[0], p.s[1] - p.c[1]);
  if (r->full_circle) return dev->circle_3d(d, a.line_font, a.line_width, a.color, &placement, rp);
  double start = std::atan2(r->start_y - r->centre_y, r->start_x - r->centre_x) * kDegrees;
  double end = std::atan2(r->end_y - r->centre_y, r->end_x - r->centre_x) * kDegrees;
  return dev->arc_frame_3d(d, a.line_font, a.line_width, a.color, &placement, rp, start, end);
}

int32_t stroke(ArcRecord* r, double radius) {
  double a0 = std::atan2(r->start_y - r->centre_y, r->start_x - r->centre_x), a1;
  if (r->full_circle) {
    r->end_x = r->start_x;
    r->end_y = r->start_y;
    a1 = a0 + (2 * std::numbers::pi);
  } else {
    a1 = std::atan2(r->end_y - r->centre_y, r->end_x - r->centre_x);
    if (a1 <= a0) a1 += (2 * std::numbers::pi);
  }
  int32_t n = geom_segment_count(radius * (a1 - a0), 12, oxu_drawing_state().max_segments);
  if (n < 1) n = 1;
  oxu_flush_points();
  oxu_add_point(r->start_x, r->start_y, r->depth);
  double step = (a1 - a0) / n, c = std::cos(step), s = std::sin(step);
  double vx = r->start_x - r->centre_x, vy = r->start_y - r->centre_y;
  for (int32_t i = 1; i < n; ++i) {
    double x = vx * c - vy * s;
    vy = vx * s + vy * c;
    vx = x;
    oxu_add_point(r->centre_x + vx, r->centre_y + vy, r->depth);
  }
  oxu_add_point(r->end_x, r->end_y, r->depth);
  return oxu_flush_points();
}
}  // namespace

int32_t oxu_is_negligible(double length) {
  double tolerance = oxu_drawing_state().arc_tolerance;
  return tolerance <= 1e-6 ? (length < tolerance ? 1 : 0) : (length <= 1e-6 ? 1 : 0);
}

int32_t oxu_draw_arc_record(ArcRecord* r) {
  if ((r->start_x == r->centre_x && r->start_y == r->centre_y) || (r->end_x == r->centre_x && r->end_y == r->centre_y))
    return 0;
  double radius = std::hypot(r->start_x - r->centre_x, r->start_y - r->centre_y);
  r->full_circle = oxu_is_negligible(std::hypot(r->end_x - r->start_x, r->end_y - r->start_y));
  double a0 = std::atan2(r->start_y - r->centre_y, r->start_x - r->centre_x);
  double a1 = std::atan2(r->end_y - r->centre_y, r->end_x - r->centre_x);
  if (a1 <= a0 || r->full_circle) a1 += (2 * std::numbers::pi);
  double sweep = a1 - a0;
  r->mid_x = r->centre_x + radius * std::cos(a0 + 2 * sweep / 5);
  r->mid_y = r->centre_y + radius * std::sin(a0 + 2 * sweep / 5);
  if (r->full_circle) {
    r->end_x = r->centre_x + radius * std::cos(a0 + 4 * sweep / 5);
    r->end_y = r->centre_y + radius * std::sin(a0 + 4 * sweep / 5);
  }
  DrawingState& s = oxu_drawing_state();
  if ((s.draw_flags & 1) != 0) {
    double x[2], y[2], z[2];
    oxu_arc_record_extent(r, radius, s.transform_top != nullptr ? &s.transform_top->composite : nullptr, x, y, z);
    oxu_box_add_point(&s.extent_box, x[0], y[0], z[0]);
    oxu_box_add_point(&s.extent_box, x[1], y[1], z[1]);
  }
  return (s.draw_flags & 16) != 0 ? oxu_arc_output(r) : 0;
}

int32_t oxu_arc_output(ArcRecord* r) {
  DrawingState& s = oxu_drawing_state();
  double radius = std::hypot(r->start_x - r->centre_x, r->start_y - r->centre_y);
  int32_t status = 1;
  SavedTransform saved{s.transform_top, s.perspective_on};
  TransformFrame view_frame{};
  Projected p;
  bool crossing = false;
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (slot == 1) {
      if (saved.top != nullptr) oxu_matrix_multiply(&saved.top->composite, &s.view_matrix, &view_frame.composite);
      else view_frame.composite = s.view_matrix;
      p.working = view_frame.composite;
      p.has_working = true;
      s.transform_top = &view_frame;
      s.perspective_on = 0;
    }
    project(r, &p);
    const OxuMatrix* current = s.transform_top != nullptr ? &s.transform_top->composite : nullptr;
    int32_t test = oxu_arc_record_clip_test(slot, r, radius, current);
    if (test == -1) {
      s.transform_top = saved.top;
      s.perspective_on = saved.perspective;
      return 0;
    }
    crossing = crossing || test == 1;
  }
  s.transform_top = saved.top;  // every device call sees the drawing state as it was
  s.perspective_on = saved.perspective;
  if (s.current_device != nullptr && !crossing && std::fabs(p.n[2]) > 1e-8) {
    if (s.device_dimension == 3) status = native_3d(r, p);
    else if (s.perspective_on == 0) status = native_2d(r, radius, p, status);
  }
  if (status > 0) status = stroke(r, radius);
  return status;
}
