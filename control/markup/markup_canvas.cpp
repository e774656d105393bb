#include "kernel/angle_degrees.h"
#include "control/markup/markup_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/content/dib_routines.h"
#include "control/content/packed_dib.h"
#include "control/core/drawing_routines.h"
#include "control/core/file_routines.h"
#include "control/markup/markup_context.h"

namespace lumen::control {

namespace {


// The turning angle of the software path, 360 - rotation degrees, as 16.16 sine and cosine.
void FixedSineCosine(int rotation, int64_t* sine, int64_t* cosine) {
  const double angle = (3600.0 - 10.0 * rotation) / 10.0 * kRadiansPerDegree;
  *sine = int64_t(std::sin(angle) * 65536);
  *cosine = int64_t(std::cos(angle) * 65536);
}

}  // namespace

void CMarkupCanvas::RotatedExtent(int rotation, int* width, int* height) {
  int64_t s = 0, c = 0;
  FixedSineCosine(rotation, &s, &c);
  const int64_t hw = *width / 2, hh = *height / 2;
  const int64_t corners[4][2] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
  int64_t most_x = 0, most_y = 0;
  for (const auto& p : corners) {
    most_x = std::max(most_x, std::abs((p[0] * c - p[1] * s) >> 16));
    most_y = std::max(most_y, std::abs((p[0] * s + p[1] * c) >> 16));
  }
  *width = int(2 * most_x);
  *height = int(2 * most_y);
}

bool CMarkupCanvas::StretchDibInto(HDC dc, const uint8_t* dib, size_t bytes, const RECT& rect) {
  PackedDibLayout layout;
  if (!dib || !CheckPackedDIB(dib, bytes) || !ReadDibLayout(dib, &layout)) return false;
  StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, layout.width,
                layout.rows(), dib + layout.bitsOffset, reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS,
                SRCCOPY);
  return true;
}

void PlayMarkupMetafile(HDC dc, HENHMETAFILE metafile, const RECT& rect, const CMarkupContext* context) {
  if (context && context->SingleColorMode) {
    EnumEnhMetaFile(dc, metafile, RecolorMetafileRecord, const_cast<CMarkupContext*>(context), &rect);
  } else {
    PlayEnhMetaFile(dc, metafile, &rect);
  }
}

void CMarkupCanvas::PlayTransformed(HDC dc, HENHMETAFILE metafile, int rotation, double cx, double cy, int w, int h,
                                    const CMarkupContext* context) {
  const double a = -((3600.0 - 10.0 * rotation) / 10.0) * kRadiansPerDegree;
  const XFORM turn{float(std::cos(a)), float(std::sin(a)), float(-std::sin(a)), float(std::cos(a)), float(cx),
                   float(cy)};
  SetGraphicsMode(dc, GM_ADVANCED);
  SetWorldTransform(dc, &turn);
  const RECT centred{-w / 2, -h / 2, -w / 2 + w, -h / 2 + h};
  PlayMarkupMetafile(dc, metafile, centred, context);
  const XFORM identity{1, 0, 0, 1, 0, 0};
  SetWorldTransform(dc, &identity);
  SetGraphicsMode(dc, GM_COMPATIBLE);
}

void CMarkupCanvas::DrawRotatedMetafile(HDC dc, HENHMETAFILE metafile, int rotation, const RECT& rect,
                                        const CMarkupContext* context) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (IsWindowsNT() && !IsPrinterDC(dc)) {
    PlayTransformed(dc, metafile, rotation, rect.left + w / 2, rect.top + h / 2, w, h, context);
    return;
  }
  DrawMetafileInSoftware(dc, metafile, rotation, rect, context);
}

void CMarkupCanvas::DrawRotatedMetafileCentred(HDC dc, HENHMETAFILE metafile, int rotation, const RECT& rect,
                                               const SIZE& frame, const CMarkupContext* context) {
  if (IsWindowsNT()) {
    PlayTransformed(dc, metafile, rotation, rect.left + frame.cx / 2.0, rect.top + frame.cy / 2.0,
                    rect.right - rect.left, rect.bottom - rect.top, context);
    return;
  }
  DrawMetafileInSoftware(dc, metafile, rotation, rect, context);
}

void CMarkupCanvas::FillKey(int w, int h) {
  HPEN pen = CreatePen(PS_SOLID, 1, kKeyColor);
  HBRUSH brush = CreateSolidBrush(kKeyColor);
  HGDIOBJ old_pen = SelectObject(dc(), pen), old_brush = SelectObject(dc(), brush);
  Rectangle(dc(), 0, 0, w, h);
  SelectObject(dc(), old_pen);
  SelectObject(dc(), old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void CMarkupCanvas::DrawMetafileInSoftware(HDC dc, HENHMETAFILE metafile, int rotation, const RECT& rect,
                                           const CMarkupContext* context) {
  if (!bits()) return;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  // A picture larger than the canvas is drawn smaller onto it and sampled back at that scale.
  double d = 1.0;
  if (width() < w || height() < h) {
    d = std::min(double(width()) / (w + 1), double(height()) / (h + 1));
    w = int(w * d + 0.9);
    h = int(h * d + 0.9);
  }
  FillKey(w, h);
  const RECT inner{0, 0, w - 1, h - 1};
  PlayMarkupMetafile(this->dc(), metafile, inner, context);
  const bool single = context && context->SingleColorMode;
  CopyTurned(dc, rotation, rect, w, h, d, single, single ? context->SingleColor : 0);
}

void CMarkupCanvas::DrawRotatedBitmap(HDC dc, const uint8_t* dib, size_t bytes, int rotation, const RECT& rect) {
  if (!bits()) return;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  FillKey(std::min(w, width()), std::min(h, height()));
  if (!StretchDibInto(this->dc(), dib, bytes, {0, 0, w, h})) return;
  CopyTurned(dc, rotation, rect, w, h, 1.0, false, 0);
}

void CMarkupCanvas::CopyTurned(HDC dc, int rotation, const RECT& rect, int w, int h, double scale, bool single,
                               COLORREF color) {
  GdiFlush();
  const int full_w = rect.right - rect.left, full_h = rect.bottom - rect.top;
  int big_w = full_w, big_h = full_h;
  RotatedExtent(rotation, &big_w, &big_h);
  const int x0 = rect.left + full_w / 2 - big_w / 2, y0 = rect.top + full_h / 2 - big_h / 2;
  int64_t s = 0, c = 0;
  FixedSineCosine(rotation, &s, &c);
  const int used_w = std::min(w, width()), used_h = std::min(h, height());
  for (int i = 0; i < big_h; ++i) {
    const int64_t y = i - big_h / 2;
    for (int j = 0; j < big_w; ++j) {
      const int64_t x = j - big_w / 2;
      const int64_t rx = x * c - y * s, ry = x * s + y * c;
      const int sx = int(scale == 1.0 ? rx / 65536 : int64_t(rx * scale / 65536)) + w / 2;
      const int sy = int(scale == 1.0 ? ry / 65536 : int64_t(ry * scale / 65536)) + h / 2;
      if (sx < 0 || sx >= used_w || sy < 0 || sy >= used_h) continue;
      const uint8_t* p = bits() + size_t(height() - sy - 1) * size_t(bytesPerRow()) + size_t(sx) * 3;
      const COLORREF pixel = RGB(p[2], p[1], p[0]);
      if (pixel == kKeyColor) continue;
      SetPixel(dc, x0 + j, y0 + i, single ? color : pixel);
    }
  }
}

}  // namespace lumen::control
