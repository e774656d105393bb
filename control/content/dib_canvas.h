// The control's off-screen drawing surface: a DIB section selected into a memory DC, so that GDI,
// OpenGL and direct pixel access all work on the same bottom-up pixels.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "kernel/global_memory.h"

namespace lumen::control {

// A width x height canvas of 1, 4, 8 or 24 bits per pixel (1, 4 and 8 bits with fixed colour tables).
// A canvas that could not be made has no DC, no section and no bits.
class CDibCanvas {
 public:
  CDibCanvas(int width, int height, int depth);
  virtual ~CDibCanvas();
  CDibCanvas(const CDibCanvas&) = delete;
  CDibCanvas& operator=(const CDibCanvas&) = delete;

  // The canvas as a packed DIB (header, biClrUsed table entries, rows) in a new movable global block,
  // unlocked; the caller frees it with GlobalFree. Null when the block cannot be allocated or the
  // canvas has no pixels.
  HGLOBAL ToPackedDIB() const;

  int depth() const { return depth_; }
  // The colour table as 0x00RRGGBB values; entries past the depth's count are 0.
  const uint32_t* colorTable() const { return colors_; }
  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerRow() const { return bytesPerRow_; }
  uint8_t* bits() const { return bits_; }
  HBITMAP bitmap() const { return section_; }
  // The header followed by its colour table, for StretchDIBits; null when it could not be allocated.
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(info_); }

 private:
  int depth_ = 0;
  uint32_t colors_[256] = {};
  HDC dc_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int bytesPerRow_ = 0;
  uint8_t* bits_ = nullptr;
  HBITMAP section_ = nullptr;
  uint32_t* info_ = nullptr;  // 40 header bytes and 4 per colour, kept aligned for BITMAPINFO
};

}  // namespace lumen::control
