// Where a raster reference's image goes on the drawing: the rectangle of its placement in drawing
// units, and the calls that fit the nested raster node's picture (its crop size) into it, turned by
// the picture's own rotation.
#pragma once

#include "interfaces/kv_blocks.h"

namespace lumen {

struct RasterRect {
  double left, bottom, right, top;
};

// The placement calls: the clip, the flip of the picture's rows, the turn when there is one, the
// scale that fits the crop width into the rectangle, the move to its corner, "TransparentRaster".
void PlaceRaster(IKvBlockPlacement* placement, const RasterRect& rect, double rotation, double crop_width,
                 double crop_height);

}  // namespace lumen
