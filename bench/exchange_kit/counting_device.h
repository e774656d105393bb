// A kit output device for the benchmarks that only counts the points of the lines it receives, and
// its installation as the current 3D device with one root attribute frame.
#pragma once

#include "kit/oxu_drawing.h"

namespace lumen::bench {

struct CountingDevice {
  GraphicsOutput device;
  long long points;
};

inline GraphicsOutputRecord counting_record;

inline const GraphicsOutputRecord* counting_class() {
  static bool ready = false;
  if (!ready) {
    GraphicsOutput_class_begin(counting_record, GraphicsOutput_class(), "CountingOutput", sizeof(CountingDevice),
                               "Counting");
    counting_record.root.new_object = [] { return oxu_object_new(&counting_record.root); };
    counting_record.root.init = [](OxuObject* o) {
      int32_t rc = GraphicsOutput_init(o);
      oxu_object_set_class(o, &counting_record.root);
      reinterpret_cast<CountingDevice*>(o)->points = 0;
      return rc;
    };
    counting_record.polyline_3d = [](GraphicsOutput* d, int32_t, double, int32_t, int32_t n, const double*,
                                     const double*, const double*) {
      reinterpret_cast<CountingDevice*>(d)->points += n + 1;
      return 0;
    };
    counting_record.line_3d = [](GraphicsOutput* d, int32_t, double, int32_t, double, double, double, double, double,
                                 double) {
      reinterpret_cast<CountingDevice*>(d)->points += 2;
      return 0;
    };
    ready = true;
  }
  return &counting_record;
}

// A new counting device made the current 3D device of the drawing state, with output on.
inline CountingDevice* install_counting_device() {
  DrawingState& s = oxu_drawing_state();
  auto* device = reinterpret_cast<CountingDevice*>(GraphicsOutput_new(counting_class()));
  s.current_device = &device->device;
  s.draw_flags = 16;
  s.output_mode = 3;
  s.device_dimension = 3;
  return device;
}

}  // namespace lumen::bench
