// Where a bitmap has been drawn into: a grid of square tiles, each marked when a drawing call that
// reaches the bitmap may have changed a pixel in it. A picture kept over a background (the view's
// markup layer over its page image) is then mended by restoring the marked tiles instead of the
// whole picture. Every call the bitmap's raster device takes marks a box that holds all the ink it
// can lay: a pen's reach about each segment, a fill's or a blit's box, a glyph run's outlines.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "gdi/region.h"

namespace lumen::gdi {

class InkTiles {
 public:
  static constexpr int kTileSide = 16;
  InkTiles(int width, int height);
  // Marks every tile that the box of pixels [l, r] x [t, b] (inclusive, any order) meets.
  void Mark(double l, double t, double r, double b);
  void MarkAll();
  bool Any() const { return any_; }
  // The marked tiles as a region of the bitmap's pixels; the marks are cleared.
  Region Take();

 private:
  int width_, height_, columns_, rows_;
  std::vector<uint8_t> marks_;
  bool any_ = false;
};

// Starts keeping the tiles of `bitmap` that drawing reaches, from now on and for every DC it is or
// will be selected into; false for a handle that is not a bitmap. Starting again keeps the marks.
bool TrackBitmapInk(HBITMAP bitmap);
// Clears the marks, handing out first (when `region` is not null) a new region of where the bitmap
// was drawn into since the last call, which the caller deletes; false when the bitmap's ink is not
// kept (or no region could be made).
bool TakeBitmapInk(HBITMAP bitmap, HRGN* region);

}  // namespace lumen::gdi
