// Drawing of bilevel rasters from their run lists: placed on the page, then drawn as a gray image, in
// one-bit bands or turned. Only the part of a picture that lies inside the DC's clip box is made,
// which keeps the work images of large zoom levels no bigger than the device.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "com/hresult.h"
#include "control/content/dib_routines.h"
#include "control/content/raster_drawing_support.h"

namespace lumen::control {

using namespace raster_drawing;

void raster_drawing::StoreGrayWorkHeader(uint8_t* dib, int vw, int vh, DWORD sizeImage, HDC dc,
                                         const BlockDrawParams& p, bool keepInk) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = vw;
  h.biHeight = vh;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  h.biSizeImage = sizeImage;
  StoreInfoHeader(dib, h);
  RGBQUAD table[256];
  const COLORREF paper = p.BackgroundColor & 0xFFFFFF;
  BuildGrayPalette(dc, table, DarkPaper(paper));
  table[255] = Quad(paper);
  if (keepInk) table[0] = Quad(p.MonochromeColor);
  for (int i = 0; i < 256; ++i) {
    uint8_t* e = dib + 40 + 4 * i;
    e[0] = table[i].rgbBlue, e[1] = table[i].rgbGreen, e[2] = table[i].rgbRed, e[3] = 0;
  }
}

void CRasterBlock::DrawBilevelRaster(const BlockDrawParams& caller, BlockDrawParams& p) {
  HDC dc = p.Dc;
  const PageMap m(p);
  const bool transparent = TransparencyMarker != -1;
  const double bxs = Record.XScale, bys = Record.YScale;
  if (!std::isfinite(bxs) || !std::isfinite(bys) || !std::isfinite(Record.Rotation)) return;
  const bool blockRotated = Record.Rotation != 0;
  const double w = width_, h = height_;

  if (!m.rotated && !blockRotated) {
    double sw, sh, dw, dh, fc = 0, fr = 0, x, y;
    if (Record.X == 0 && Record.Y == 0 && bxs == 1.0 && bys == 1.0) {
      // The picture is the page from its top-left corner; a flipped page shows it flipped in place.
      double ox = p.OffsetX - (m.flipX ? m.W - w : 0), oy = p.OffsetY - (m.flipY ? m.H - h : 0);
      sw = std::trunc(w - ox), sh = std::trunc(h - oy);
      dw = std::trunc(sw * p.ScaleX), dh = std::trunc(sh * p.ScaleY);
      fc = std::trunc(ox), fr = std::trunc(oy);
      x = p.X, y = p.Y;
    } else {
      sw = w, sh = h;
      dw = std::trunc(w * p.ScaleX * bxs), dh = std::trunc(h * p.ScaleY * bys);
      // Under a flip the mapped corner is the far side of the picture.
      x = m.UX(Record.X, false) - (m.flipX ? dw : 0);
      y = m.UY(Record.Y, false) - (m.flipY ? dh : 0);
      p.ScaleX *= bxs;
      p.ScaleY *= bys;
    }
    if (!(sw > 0 && sh > 0) || !UsableSize(dw) || !UsableSize(dh) || !Representable(x) || !Representable(y) ||
        !Representable(fc) || !Representable(fr) || !Representable(sw) || !Representable(sh))
      return;
    if (p.RasterScaleType == 1 && caller.ScaleY < 1.0 && !p.Overlay)
      DrawRunsGray(dc, int(x), int(y), int(dw), int(dh), int(fc), int(fr), int(sw), int(sh), transparent, p);
    else
      DrawRunsBanded(dc, int(x), int(y), int(dw), int(dh), int(fc), int(fr), int(sw), int(sh), transparent, p, SRCCOPY,
                     DWORD(-1));
    return;
  }

  const double blockDegrees = BlockDegrees(Record.Rotation);
  // On a page flipped one way the block's own turn runs the other way round.
  const double total = p.Rotation - (m.flipX != m.flipY ? -blockDegrees : blockDegrees);
  double rw, rh;
  RotatedExtent(total, w, h, &rw, &rh);
  const double dw = std::trunc(rw * p.ScaleX * bxs + 0.9), dh = std::trunc(rh * p.ScaleY * bys + 0.9);
  double ew, eh;
  RotatedExtent(blockDegrees, w, h, &ew, &eh);
  ew = std::trunc(ew * bxs + 0.9), eh = std::trunc(eh * bys + 0.9);
  const double farX = double(Record.X) + ew, farY = double(Record.Y) + (m.toggle ? eh : -eh);
  double x, y;
  m.Place(Record.X, Record.Y, farX, farY, false, dw, dh, &x, &y);
  // A block turned half round lies left of and above its corner on the page, one turned a quarter
  // left of it; the picture moves by its own size in the direction that takes on the device.
  const double view = p.Rotation;
  if (!m.toggle && (view == 0 || view == 90 || view == 180 || view == 270)) {
    const double turn = std::fabs(std::trunc(blockDegrees));
    int sx = 0, sy = 0;
    if (turn == 180)
      m.Direction(-1, 1, &sx, &sy);
    else if (turn == 90)
      m.Direction(-1, 0, &sx, &sy);
    x += sx * dw, y += sy * dh;
  }
  if (!UsableSize(dw) || !UsableSize(dh) || !Representable(x) || !Representable(y)) return;
  RECT part;
  if (!VisiblePart(dc, int(x), int(y), int(dw), int(dh), &part)) return;
  LockedDib image(RenderRunsRotated(caller, int(dw), int(dh), total, p.ScaleX * bxs, p.ScaleY * bys, &part));
  if (!image.ok()) return;
  const int px = int(x) + part.left, py = int(y) + part.top;
  const int pw = part.right - part.left, ph = part.bottom - part.top;
  if (transparent)
    StretchDIBTransparentIndex(dc, image.data(), px, py, pw, ph, 0, 0, pw, ph, 255);
  else
    StretchDIBits(dc, px, py, pw, ph, 0, 0, pw, ph, image.bits(), image.info(), DIB_RGB_COLORS, SRCCOPY);
}

// ---- Bilevel drawing routines -------------------------------------------------------------------

HRESULT CRasterBlock::DrawRunsGray(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow, int,
                                   int, bool transparent, const BlockDrawParams& p, DWORD rop) {
  if (!HasRunLists()) return E_FAIL;
  if (firstRow >= height_) return E_INVALIDARG;
  if (!UsableScale(p.ScaleX) || !UsableScale(p.ScaleY)) return E_INVALIDARG;
  if (width <= 0 || height <= 0) return S_OK;
  RECT part;
  if (!VisiblePart(dc, x, y, width, height, &part)) return S_OK;
  const int vw = part.right - part.left, vh = part.bottom - part.top;
  const size_t stride = (size_t(vw) + 3) & ~size_t(3);
  const size_t bitsOffset = 40 + 256 * 4;
  if (stride * size_t(vh) > kMaxWorkImageBytes) return E_OUTOFMEMORY;
  std::vector<uint8_t> dib;
  try {
    dib.assign(bitsOffset + stride * size_t(vh), 255);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  StoreGrayWorkHeader(dib.data(), vw, vh, DWORD(stride * size_t(vh)), dc, p, p.KeepColors != 0);
  uint8_t* rows = dib.data() + bitsOffset;

  // Each destination pixel covers a cell of source pixels and loses a step for each black one.
  const int64_t g = std::max<int64_t>(1, int64_t(p.ScaleX * 65536.0));
  const int64_t cell = std::max<int64_t>(1, 65536 / g);
  const int step = int(std::max<int64_t>(1, 256 / (cell * cell)));
  const int64_t limit = int64_t(firstColumn) + int64_t(std::trunc(width / p.ScaleX));
  const bool mirror = p.FlipX != 0, flip = p.FlipY != 0;
  for (int i = part.top; i < part.bottom; ++i) {
    const int64_t m = int64_t(firstRow) + int64_t(std::trunc(i / p.ScaleY));
    // The cell of the last rows holds only the rows the image still has, its last one included.
    const int64_t c = std::min<int64_t>(cell, int64_t(height_) - m);
    if (c <= 0) break;
    uint8_t* out = rows + size_t(vh - 1 - (i - part.top)) * stride;
    for (int64_t r = m; r < m + c; ++r) {
      ForEachRun(int32_t(std::max<int64_t>(r, -1)), mirror, flip, [&](int s, int e) {
        if (s >= limit) return false;
        if (e < firstColumn) return true;
        // The first pixel whose column reaches the visible part.
        int64_t k = std::max<int64_t>(std::max(s, firstColumn),
                                      firstColumn + (int64_t(part.left) * 65536 + g - 1) / g);
        for (; k < e; ++k) {
          const int64_t col = ((k - firstColumn) * g) >> 16;
          if (col >= part.right) break;
          if (col < part.left) continue;
          uint8_t& v = out[col - part.left];
          v = uint8_t(std::max(0, int(v) - step));
        }
        return true;
      });
    }
  }
  if (!CheckPackedDIB(dib.data(), dib.size())) return E_FAIL;
  const int dx = x + part.left, dy = y + part.top;
  if (transparent && rop == SRCCOPY)
    return StretchDIBTransparentIndex(dc, dib.data(), dx, dy, vw, vh, 0, 0, vw, vh, 255);
  StretchDIBits(dc, dx, dy, vw, vh, 0, 0, vw, vh, rows, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                DIB_RGB_COLORS, rop);
  return S_OK;
}

HRESULT CRasterBlock::DrawRunsBanded(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow, int,
                                     int, bool transparent, const BlockDrawParams& p, DWORD rop, DWORD secondRop) {
  if (!HasRunLists()) return E_FAIL;
  if (firstRow > height_) return E_INVALIDARG;
  if (!UsableScale(p.ScaleX) || !UsableScale(p.ScaleY)) return E_INVALIDARG;
  if (width <= 0 || height <= 0) return S_OK;
  // Run columns are scaled in 16.16 fixed point; where that would overflow, doubles take over.
  if (2147483648.0 / (double(width_) * 65536.0) <= std::trunc(p.ScaleX))
    return WalkBands(dc, x, y, width, height, firstColumn, firstRow, transparent, p, rop, secondRop, true);
  return WalkBands(dc, x, y, width, height, firstColumn, firstRow, transparent, p, rop, secondRop, false);
}

HRESULT CRasterBlock::DrawRunsWhole(HDC dc, double x, double y, double width, double height, int firstColumn,
                                    int firstRow, int, int, bool transparent, const BlockDrawParams& p, DWORD rop,
                                    DWORD secondRop) {
  if (!HasRunLists()) return E_FAIL;
  if (firstRow > height_) return E_INVALIDARG;
  if (!UsableScale(p.ScaleX) || !UsableScale(p.ScaleY)) return E_INVALIDARG;
  if (!Representable(x) || !Representable(y) || !Representable(width) || !Representable(height))
    return E_INVALIDARG;
  if (width < 1 || height < 1) return S_OK;
  return WalkBands(dc, int(std::trunc(x)), int(std::trunc(y)), int(std::trunc(width)), int(std::trunc(height)),
                   firstColumn, firstRow, transparent, p, rop, secondRop, true);
}

}  // namespace lumen::control
