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

// A one-bit raster picture stored as runs: per row the ascending columns where the colour changes,
// the row starting with background at column 0.
struct MonoImageRow {
  int32_t count;
  int32_t* columns;
};
struct MonoImage {
  RasterImage raster;
  GraphicsInput* reader;
  int32_t item_count;
  MonoImageRow* rows;  // height rows
  int32_t colour;
};
// The device area that bounds the run drawing (x minimum, y minimum, x maximum, y maximum). All zero,
// as it starts, it is the picture's own area, so that a device that declines raster pictures still
// gets them drawn.
void oxu_raster_window_set(const double window[4]);
void oxu_raster_window_get(double window[4]);
// The part of the picture inside the window, in pixels; pixel_to_device maps image inches to device.
void oxu_raster_visible_range(const double window[4], const OxuMatrix* placement, const RasterImage* picture,
                              OxuMatrix* pixel_to_device, int32_t* first_column, int32_t* first_row,
                              int32_t* last_column, int32_t* last_row, double* scale);
// One filled rectangle per visible "on" run, to the current device. 0.
int32_t MonoImage_draw_runs(const MonoImage* picture, int32_t colour, int32_t inverted, const OxuMatrix* placement);
// Each row's transitions replaced by those of the inverted row (columns are malloc'd). 0, or -101 with
// the rows not yet inverted left as they were.
int32_t MonoImage_invert_runs(MonoImage* picture);
const PictureRecord* RasterImage_class();
const PictureRecord* MonoImage_class();
