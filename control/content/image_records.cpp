// Image records of vector display lists (codes 20 and 21): a packed DIB placed into a rectangle of the
// page, turned with the page, reduced to gray when a one-bit image is shown smaller than it is, and
// drawn opaque or with one colour left out.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "control/content/dib_gray.h"
#include "control/content/dib_routines.h"
#include "control/content/packed_dib.h"
#include "control/content/vector_draw_pass.h"

namespace lumen::control::vector_draw {

using namespace vector_code;

namespace {

// Reduced copies larger than this many pixels are not made; the full image is stretched instead.
constexpr double kMaxReducedPixels = double(64 << 20);

// Owns the temporary images of one record.
struct Copy {
  void* heap = nullptr;        // RotateDIB or ReduceMonoDIB: C heap
  HGLOBAL global = nullptr;    // ScaleDIBToGray: movable global memory, locked while held
  const void* dib = nullptr;
  Copy() = default;
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  ~Copy() { Release(); }
  void TakeHeap(void* p) {
    Release();
    heap = p;
    dib = p;
  }
  void TakeGlobal(HGLOBAL g) {
    Release();
    if (!g) return;
    void* p = GlobalLock(g);
    if (!p) {
      GlobalFree(g);
      return;
    }
    global = g;
    dib = p;
  }
  void Release() {
    if (heap) std::free(heap);
    if (global) {
      GlobalUnlock(global);
      GlobalFree(global);
    }
    heap = nullptr;
    global = nullptr;
    dib = nullptr;
  }
};

// Entry `index` of the DIB's colour table as a COLORREF; CLR_INVALID when the table is shorter.
COLORREF TableEntry(const void* dib, uint32_t index) {
  PackedDibLayout layout;
  if (!ReadDibLayout(dib, &layout) || index >= layout.colorCount) return CLR_INVALID;
  const uint8_t* e = static_cast<const uint8_t*>(dib) + layout.tableOffset + size_t(index) * layout.entrySize;
  return RGB(e[2], e[1], e[0]);
}

// The colour a one-bit image draws with: entry 1 when entry 0 is light (any of red, green and blue
// at 30 or more: entry 0 is then the background), else entry 0. The reduction shades this colour.
COLORREF InkOf(const void* dib) {
  const COLORREF first = TableEntry(dib, 0);
  if (first == CLR_INVALID) return 0;
  const bool light = GetRValue(first) >= 30 || GetGValue(first) >= 30 || GetBValue(first) >= 30;
  const COLORREF ink = light ? TableEntry(dib, 1) : first;
  return ink == CLR_INVALID ? 0 : ink;
}

void Stretch(HDC dc, const void* dib, int x, int y, int width, int height, DWORD rop) {
  PackedDibLayout layout;
  if (!ReadDibLayout(dib, &layout)) return;
  StretchDIBits(dc, x, y, width, height, 0, 0, layout.width, layout.rows(), FindDIBBits(dib),
                static_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, rop);
}

}  // namespace

bool DrawPass::Image(const VectorRecord& r) {
  const bool transparent = r.Code == kTransparentImage;
  const size_t dib_offset = size_t(VectorRecordFixedSize(r.Code, precise_));
  const uint8_t* dib = r.Data + dib_offset;
  // A DIB that does not fit its record, or is of a kind no routine reads, draws nothing.
  PackedDibLayout layout;
  if (!CheckPackedDIB(dib, r.Size - dib_offset) || !ReadDibLayout(dib, &layout) || layout.core) return true;
  const int width = layout.width, rows = layout.rows(), bits = layout.bitCount;

  const size_t rop_offset = precise_ ? 40 : 24;
  const auto coord = [&](int i) {
    return precise_ ? little_endian::F64(r.Data + 8 + 8 * i) : double(little_endian::I32(r.Data + 8 + 4 * i));
  };
  const DWORD rop = little_endian::U32(r.Data + rop_offset);
  const COLORREF transparent_color = transparent ? little_endian::U32(r.Data + rop_offset + 4) : 0;
  const bool rotate = transform_.Rotated();

  Copy rotated;
  int rotated_width = width, rotated_height = rows;
  if (rotate) {
    GetRotatedExtent(p_.Rotation, &rotated_width, &rotated_height);
    if (rotated_width <= 0 || rotated_height <= 0 || rotated_width > kMaxDibSide || rotated_height > kMaxDibSide ||
        DibStride(rotated_width, bits) * size_t(rotated_height) > kMaxDibImageBytes) {
      return true;
    }
    rotated.TakeHeap(RotateDIB(dib, -p_.Rotation, rotated_width, rotated_height, p_.BackgroundColor));
    if (!rotated.dib) return true;
  }

  POINT a = transform_.ImageCorner(coord(0), coord(1), rotate);
  POINT b = transform_.ImageCorner(coord(2), coord(3), rotate);
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
  const int dw = static_cast<int>(std::abs(int64_t(b.x) - a.x + 1));
  const int dh = static_cast<int>(std::abs(int64_t(b.y) - a.y + 1));
  if (dw <= 1 && dh <= 1) return true;
  if (b.x < p_.X || a.x > int64_t(p_.X) + p_.Width || b.y < p_.Y || a.y > int64_t(p_.Y) + p_.Height) return true;

  int mode = dw < width && dh > 8 ? HALFTONE : COLORONCOLOR;
  Copy reduced;
  if (p_.RasterScaleType == 1 && p_.ScaleX < 1.0 && bits == 1) {
    if (rotate) {
      const double fx = std::fabs(double(dw)) / rotated_width, fy = std::fabs(double(dh)) / rotated_height;
      if (fx < 1.0 && fy < 1.0) reduced.TakeHeap(ReduceMonoDIB(rotated.dib, fx, fy, InkOf(rotated.dib)));
    } else if (double(dw) * dh <= kMaxReducedPixels) {
      const double fx = std::fabs(double(dw)) / width, fy = std::fabs(double(dh)) / rows;
      if (precise_) {
        reduced.TakeGlobal(ScaleDIBToGray(dib, dw, dh, nullptr));
      } else if (fx < 1.0 && fy < 1.0) {
        // The reduction shades the image's own ink; shaded toward white, a white ink would leave a
        // black drawing on a white page invisible.
        if (TableEntry(dib, 1) == 0xFFFFFF) reduced.TakeHeap(ReduceMonoDIB(dib, fx, fy, InkOf(dib)));
        else reduced.TakeGlobal(ScaleDIBToGray(dib, dw, dh, nullptr));
      }
    }
    mode = COLORONCOLOR;
  }

  const int old_mode = SetStretchBltMode(dc_, mode);
  const void* drawn = reduced.dib ? reduced.dib : rotate ? rotated.dib : dib;
  PackedDibLayout drawn_layout;
  ReadDibLayout(drawn, &drawn_layout);
  // A rotated image is always opaque, on the background colour; an image deeper than 8 bits has no
  // colour table to leave an entry out of and is drawn opaque too.
  const bool opaque = !transparent || rotate || (p_.Printing && !p_.TransparentRaster) || drawn_layout.bitCount > 8;
  if (opaque) {
    Stretch(dc_, drawn, a.x, a.y, dw, dh, rop);
  } else {
    const int index = FindNearestColor(drawn, GetRValue(transparent_color), GetGValue(transparent_color),
                                       GetBValue(transparent_color));
    StretchDIBTransparentIndex(dc_, drawn, a.x, a.y, dw, dh, 0, 0, drawn_layout.width, drawn_layout.rows(), index);
  }
  if (old_mode) SetStretchBltMode(dc_, old_mode);
  return true;
}

}  // namespace lumen::control::vector_draw
