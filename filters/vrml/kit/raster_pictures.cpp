// The raster picture classes: `RasterImage` (the shared geometry, its extents) and `MonoImage` (a
// one-bit image as runs), which offers itself to the device whole and else draws its runs.
#include <cstdlib>

#include "oxu_drawing.h"
#include "oxu_raster.h"

namespace {
PictureRecord raster_record, mono_record;
bool raster_ready = false, mono_ready = false;

MonoImage* as_mono(Picture* p) { return reinterpret_cast<MonoImage*>(p); }

int32_t raster_init(OxuObject* o) {
  int32_t rc = Picture_init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &raster_record.root);
  auto* r = reinterpret_cast<RasterImage*>(o);
  r->width = r->height = 0;
  r->resolution = 200.0;
  r->orientation[0] = 1, r->orientation[1] = 0, r->orientation[2] = 0, r->orientation[3] = 1;
  r->origin_x = r->origin_y = 0.0;
  r->own_colour = 0;
  return OXU_OK;
}

int32_t mono_init(OxuObject* o) {
  int32_t rc = raster_init(o);
  if (rc != OXU_OK) return rc;
  oxu_object_set_class(o, &mono_record.root);
  auto* m = reinterpret_cast<MonoImage*>(o);
  m->reader = nullptr, m->item_count = 0, m->rows = nullptr, m->colour = -1;
  return OXU_OK;
}

void mono_destroy(OxuObject* o) {
  auto* m = reinterpret_cast<MonoImage*>(o);
  for (int32_t r = 0; m->rows != nullptr && r < m->raster.height; ++r) std::free(m->rows[r].columns);
  std::free(m->rows);
  m->rows = nullptr;
  Picture_destroy(o);
}

int32_t mono_draw(Picture* p, const OxuMatrix* placement) {
  MonoImage* m = as_mono(p);
  const DrawingState& s = oxu_drawing_state();
  int32_t colour = m->raster.own_colour == 1 && s.base_color == 0 ? m->colour
                   : s.base_color > 0                              ? s.base_color - 1
                                                                   : s.base_color;
  int32_t inverted = 0;
  if (s.color_mode != 5) {
    colour = oxu_color_map(colour, s.color_mode);
  } else {
    inverted = 1;
    colour = oxu_color_map(colour, m->raster.own_colour == 1 ? 5 : 0);
  }
  GraphicsOutput* device = s.current_device;
  if (device == nullptr) return 0;
  int32_t answer = oxu_record_of<GraphicsOutputRecord>(device)->raster_picture(device, &m->raster, colour, inverted,
                                                                               placement);
  if (answer < 1) return answer;
  return MonoImage_draw_runs(m, colour, inverted, placement);
}
}  // namespace

const PictureRecord* RasterImage_class() {
  if (raster_ready) return &raster_record;
  const PictureRecord* parent = Picture_class();
  if (parent == nullptr || oxu_class_begin(raster_record, parent, "RasterImage", sizeof(RasterImage)) != OXU_OK)
    return nullptr;
  raster_record.root.init = raster_init;
  raster_record.root.new_object = [] { return oxu_object_new(&raster_record.root); };
  raster_record.extents = [](Picture* p, const OxuMatrix* placement, OxuBox* box) {
    return RasterImage_extents(reinterpret_cast<RasterImage*>(p), placement, box);
  };
  raster_ready = true;
  return &raster_record;
}

const PictureRecord* MonoImage_class() {
  if (mono_ready) return &mono_record;
  const PictureRecord* parent = RasterImage_class();
  if (parent == nullptr || oxu_class_begin(mono_record, parent, "MonoImage", sizeof(MonoImage)) != OXU_OK)
    return nullptr;
  PictureRecord& r = mono_record;
  r.root.init = mono_init;
  r.root.new_object = [] { return oxu_object_new(&mono_record.root); };
  r.root.destroy = mono_destroy;
  r.reader = [](Picture* p) { return as_mono(p)->reader; };
  r.add_ref = [](Picture* p) { return as_mono(p)->rows == nullptr ? -1 : Picture_class()->add_ref(p); };
  r.device_supported = [](Picture*, const GraphicsOutputRecord* device_class) {
    return device_class != nullptr && device_class->query(nullptr, 4) >= 3 ? 1 : 0;
  };
  r.draw = mono_draw;
  r.item_count = [](Picture* p, int32_t level) { return level > 0 ? -1 : as_mono(p)->item_count; };
  r.reserved26 = [](Picture*) { return 0; };
  r.info = [](Picture* p, int32_t code) { return code == 4 || code == 12 ? 5 : Picture_class()->info(p, code); };
  mono_ready = true;
  return &r;
}
