// Arcs by centre, radius and angles, and points drawn as a device point with a small cross.
#include <cmath>

#include "oxu_drawing.h"

namespace {
const DrawAttributes* top_frame() { return oxu_drawing_state().current_attributes; }

int32_t marker_line(GraphicsOutput* d, const GraphicsOutputRecord* dev, bool flat, double width, int32_t colour,
                    double x1, double y1, double x2, double y2, double z) {
  return flat ? dev->line_2d(d, 0, width, colour, x1, y1, x2, y2) : dev->line_3d(d, 0, width, colour, x1, y1, z, x2, y2, z);
}
}  // namespace

int32_t oxu_draw_arc(double z, double cx, double cy, double radius, double a, double b, int32_t direction) {
  double start = direction >= 1 ? a : b, end = direction >= 1 ? b : a;
  ArcRecord r{};
  r.depth = z;
  r.centre_x = cx, r.centre_y = cy;
  r.start_x = cx + radius * std::cos(start), r.start_y = cy + radius * std::sin(start);
  r.end_x = cx + radius * std::cos(end), r.end_y = cy + radius * std::sin(end);
  oxu_draw_arc_record(&r);
  oxu_flush_points();
  return 0;
}

int32_t oxu_draw_points(int32_t kind, double x, double y, double z) {
  DrawingState& s = oxu_drawing_state();
  if (s.screen_points == 0) return 1;
  if (!oxu_charge_work(2)) return OXU_E_RANGE;  // a point and the primitive it is
  double p[3];
  oxu_transform_point(x, y, z, &p[0], &p[1], &p[2], (s.draw_flags & 1) != 0 ? 1 : 0);
  if ((s.draw_flags & 16) == 0 || s.current_device == nullptr || oxu_clip_test_points(1, &p[0], &p[1], &p[2]) != 1)
    return 0;
  GraphicsOutput* d = s.current_device;
  const GraphicsOutputRecord* dev = oxu_record_of<GraphicsOutputRecord>(d);
  const DrawAttributes* frame = top_frame();
  const double width = frame != nullptr ? frame->line_width : 0.0;
  const int32_t colour = frame != nullptr ? frame->color : 0;
  const bool flat = s.device_dimension == 2;
  int32_t answer = flat ? dev->point_2d(d, width, colour, kind, p[0], p[1]) : dev->point_3d(d, width, colour, kind, p[0], p[1], p[2]);
  if (answer <= 0 || (kind != 0 && kind != 1)) return answer;
  const double h = kind == 0 ? 0.06 : 0.03;
  if (kind == 0) {
    marker_line(d, dev, flat, width, colour, p[0] + h, p[1], p[0] - h, p[1], p[2]);
    return marker_line(d, dev, flat, width, colour, p[0], p[1] + h, p[0], p[1] - h, p[2]);
  }
  marker_line(d, dev, flat, width, colour, p[0] + h, p[1] + h, p[0] - h, p[1] - h, p[2]);
  return marker_line(d, dev, flat, width, colour, p[0] + h, p[1] - h, p[0] - h, p[1] + h, p[2]);
}
