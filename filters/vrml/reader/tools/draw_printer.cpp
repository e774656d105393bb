#include "draw_printer.h"

#include <cstdio>

#include "geometry/vrml_polygons.h"
#include "kit/oxu_drawing.h"

namespace {
GraphicsOutputRecord record;
bool ready = false;

void colour_text(int32_t colour) {
  int16_t r = -1, g = -1, b = -1;
  oxu_color_get(colour, &r, &g, &b);
  std::printf(" colour %d,%d,%d", r, g, b);
}
void point(double x, double y, double z) {
  std::printf(" (%.6g,%.6g,%.6g)", x, y, z);
}

using D = GraphicsOutput;
int32_t polyline_3d(D*, int32_t, double width, int32_t colour, int32_t n, const double* x, const double* y,
                    const double* z) {
  std::printf("polyline %d", n + 1);
  colour_text(colour);
  std::printf(" width %g:", width);
  for (int32_t i = 0; i <= n; ++i) point(x[i], y[i], z[i]);
  std::printf("\n");
  return 0;
}
int32_t line_3d(D*, int32_t, double width, int32_t colour, double x1, double y1, double z1, double x2, double y2,
                double z2) {
  std::printf("line");
  colour_text(colour);
  std::printf(" width %g:", width);
  point(x1, y1, z1);
  point(x2, y2, z2);
  std::printf("\n");
  return 0;
}
int32_t point_3d(D*, double, int32_t colour, int32_t marker, double x, double y, double z) {
  std::printf("point %d", marker);
  colour_text(colour);
  std::printf(":");
  point(x, y, z);
  std::printf("\n");
  return 0;
}
// Each polygon split into triangles: its corners in the node's own coordinates, then the triangles as
// corner numbers (0 for the first corner), printed before the triangles reach the device.
void face_split(const double* points, const int32_t* corners, int32_t n, const int32_t (*triangles)[3]) {
  std::printf("face %d:", n);
  for (int32_t i = 0; i < n; ++i) point(points[3 * corners[i]], points[3 * corners[i] + 1], points[3 * corners[i] + 2]);
  std::printf(" triangles:");
  for (int32_t t = 0; t < n - 2; ++t) std::printf(" %d,%d,%d", triangles[t][0], triangles[t][1], triangles[t][2]);
  std::printf("\n");
}

int32_t entity_attributes(D*, void* entity, int32_t colour, double width) {
  const char* name = entity != nullptr ? static_cast<VRMLNode*>(entity)->entity.object.klass->class_name : "?";
  std::printf("begin %s", name);
  colour_text(colour);
  std::printf(" width %g\n", width);
  return 0;
}
int32_t entity_drawn(D*) {
  std::printf("end\n");
  return 0;
}

const GraphicsOutputRecord* printer_class();
int32_t init(OxuObject* o) {
  int32_t rc = GraphicsOutput_init(o);
  oxu_object_set_class(o, &printer_class()->root);
  return rc;
}
OxuObject* new_object() { return oxu_object_new(&printer_class()->root); }

const GraphicsOutputRecord* printer_class() {
  if (ready) return &record;
  if (GraphicsOutput_class_begin(record, GraphicsOutput_class(), "PrintingOutput", sizeof(GraphicsOutput),
                                 "Printing") != OXU_OK)
    return nullptr;
  record.root.init = init;
  record.root.new_object = new_object;
  record.polyline_3d = polyline_3d;
  record.line_3d = line_3d;
  record.point_3d = point_3d;
  record.entity_attributes = entity_attributes;
  record.entity_drawn = entity_drawn;
  ready = true;
  return &record;
}
}  // namespace

int32_t vrml_print_first_picture(VRMLInput* reader) {
  const GraphicsOutputRecord* r = printer_class();
  GraphicsOutput* device = r != nullptr ? GraphicsOutput_new(r) : nullptr;
  if (device == nullptr) return OXU_E_MEMORY;
  DrawingState& s = oxu_drawing_state();
  s.u_segments = s.v_segments = 8;
  s.render_method = 1;
  s.draw_flags = 26;
  s.device_dimension = 3;
  s.color_mode = 0;
  s.current_device = device;
  oxu_clear_abort();
  int32_t answer = OXU_E_NOT_FOUND;
  OxuBox extents{{1e30, -1e30, 1e30, -1e30, 1e30, -1e30}};
  if (Picture* picture = VRMLInput_class()->open_picture(&reader->input, -1, -1)) {
    OxuMatrix identity, camera;
    oxu_matrix_identity(&identity);
    oxu_record_of<PictureRecord>(picture)->view_matrix(picture, &camera);
    std::printf("camera:");
    for (const auto& row : camera.m)
      for (double v : row) std::printf(" %.17g", v);
    std::printf("\n");
    VRMLGeometry_watch_triangulation(face_split);
    answer = oxu_record_of<PictureRecord>(picture)->draw(picture, &identity);
    oxu_flush_points();
    VRMLGeometry_watch_triangulation(nullptr);
    if (oxu_abort_get() != 0 && answer >= 0) answer = OXU_E_MEMORY;
    // The picture's own extents: the scene drawn again onto the kit's fitting device.
    oxu_record_of<PictureRecord>(picture)->extents(picture, &identity, &extents);
    oxu_record_of<PictureRecord>(picture)->release(picture);
  }
  s.current_device = nullptr;
  device->object.klass->delete_object(&device->object);
  const double* e = extents.v;
  if (e[0] <= e[1])
    std::printf("extents: %.6g,%.6g,%.6g .. %.6g,%.6g,%.6g\n", e[0], e[2], e[4], e[1], e[3], e[5]);
  else
    std::printf("extents: none\n");
  std::printf("answer: %d\n", answer);
  return answer;
}
