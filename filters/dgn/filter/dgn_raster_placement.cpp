#include "dgn_raster_placement.h"

#include "interfaces/kv_document_tree.h"
#include "kernel/angle_degrees.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"

namespace lumen {

void PlaceRaster(IKvBlockPlacement* placement, const RasterRect& rect, double rotation, double crop_width,
                 double crop_height) {
  placement->SetClip(0, rect.left, rect.bottom, rect.right, rect.top);
  placement->Scale(1, 1.0, -1.0, 1.0);
  double sx = (rect.right - rect.left + 1) / crop_width;
  if (rotation != 0) {
    double w = crop_width, h = crop_height;
    RotatedExtentExact(rotation, &w, &h);
    sx = (rect.right - rect.left + 1) / w;
    placement->Translate(1, 0.0, crop_height, 0.0);
    placement->Rotate(1, rotation, 0.0, 0.0, 1.0);
    double min_x = 0, min_y = 0, max_x = crop_width - 1, max_y = crop_height - 1;
    placement->TransformBox(&min_x, &min_y, &max_x, &max_y);
    placement->Translate(1, -min_x, -min_y, 0.0);
  }
  placement->Scale(1, sx, sx, 1.0);
  placement->Translate(1, rect.left, rotation != 0 ? rect.bottom : rect.top, 0.0);
  placement->PutAttribute(Bstr("TransparentRaster").get(), Variant(true), kv::kAttributeEngine);
}

}  // namespace lumen
