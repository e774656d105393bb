// Raster pictures: the geometry that every raster shares.
#pragma once

#include <cstdint>

#include "kit/oxu_kit.h"

// The picture's box (x 0..u, y 0..v, z 0 from its size, resolution and orientation; the origin
// does not enter) mapped by the placement. 0.
int32_t RasterImage_extents(const RasterImage* picture, const OxuMatrix* placement, OxuBox* box);
// Axis 1 negates the orientation's second column (m01, m11), any other axis its first.
void RasterImage_flip(RasterImage* picture, int32_t axis);
// A quarter turn of the orientation; direction -1 the other way.
void RasterImage_rotate(RasterImage* picture, int32_t direction);
// The inverse of a placement whose 3x3 part is a rotation times `scale`.
void oxu_matrix_invert_similarity(double scale, const OxuMatrix* m, OxuMatrix* inverse);
// An integer scale for fixed-point raster coordinates that keeps the corners' images within 2^25:
// 0, or -1 with scale 1 when even that is too much.
int32_t oxu_raster_fixed_scale(double x0, double y0, double x1, double y1, const OxuMatrix* m, int32_t* scale);
