#include <cstdlib>

#include "gdi/dc.h"
#include "gdi/objects.h"

using namespace lumen::gdi;

namespace {

HPEN MakePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  auto pen = std::make_unique<PenObj>(false);
  pen->style = DWORD(style);
  pen->width = DWORD(std::abs(width));
  pen->color = color;
  return AddAs<HPEN>(std::move(pen));
}

// Copies a bitmap's pixels into a brush pattern; one-bit bitmaps keep their bits for the DC's colours.
bool CopyPattern(const BitmapObj& bitmap, BrushPattern* pattern) {
  Surface s = bitmap.MakeSurface();
  ColorMapper map(&bitmap.format);
  pattern->width = bitmap.width;
  pattern->height = bitmap.height;
  pattern->mono = bitmap.format.bpp == 1;
  pattern->pixels.resize(size_t(bitmap.width) * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      uint32_t v = s.Get(x, y);
      pattern->pixels[size_t(y) * bitmap.width + x] = pattern->mono ? v : map.ToRgb(v);
    }
  return true;
}

HBRUSH MakePatternBrush(HBITMAP handle, UINT style) {
  BitmapObj* bitmap = FindAs<BitmapObj>(handle, OBJ_BITMAP);
  if (!bitmap) return nullptr;
  auto brush = std::make_unique<BrushObj>();
  brush->style = style;
  brush->sourceHandle = reinterpret_cast<ULONG_PTR>(handle);
  CopyPattern(*bitmap, &brush->pattern);
  return AddAs<HBRUSH>(std::move(brush));
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) { return MakePen(style, width, color); }

HPEN CreatePenIndirect(const LOGPEN* pen) {
  return pen ? MakePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return nullptr;
  DWORD type = style & PS_TYPE_MASK;
  int kind = int(style & PS_STYLE_MASK);
  if (type != PS_COSMETIC && type != PS_GEOMETRIC) return nullptr;
  if (kind > PS_ALTERNATE) return nullptr;
  if ((style & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT || (style & PS_JOIN_MASK) > PS_JOIN_MITER) return nullptr;
  if (style & ~DWORD(PS_TYPE_MASK | PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)) return nullptr;
  if (type == PS_COSMETIC) {
    if (width != 1 || brush->lbStyle != BS_SOLID || kind == PS_INSIDEFRAME) return nullptr;
  } else if (kind == PS_ALTERNATE) {
    return nullptr;
  }
  if (kind == PS_USERSTYLE) {
    if (styleCount == 0 || styleCount > 16 || !styles) return nullptr;
  } else if (styleCount != 0 || styles) {
    return nullptr;
  }
  auto pen = std::make_unique<PenObj>(true);
  pen->style = style;
  pen->width = width;
  pen->color = brush->lbColor;
  pen->brushStyle = brush->lbStyle;
  pen->hatch = brush->lbHatch;
  if (kind == PS_USERSTYLE) pen->userStyle.assign(styles, styles + styleCount);
  if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL && brush->lbStyle != BS_HATCHED) return nullptr;
  if (brush->lbStyle == BS_HATCHED && brush->lbHatch > ULONG_PTR(HS_DIAGCROSS)) return nullptr;
  return AddAs<HPEN>(std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_unique<BrushObj>();
  brush->color = color;
  return AddAs<HBRUSH>(std::move(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto brush = std::make_unique<BrushObj>();
  brush->style = BS_HATCHED;
  brush->hatch = hatch;
  brush->color = color;
  return AddAs<HBRUSH>(std::move(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) { return MakePatternBrush(bitmap, BS_PATTERN); }

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
  DibFormat f;
  if (!ParseDibHeader(packedDib, SIZE_MAX, usage, nullptr, false, &f)) return nullptr;
  auto brush = std::make_unique<BrushObj>();
  brush->style = BS_DIBPATTERNPT;
  brush->sourceHandle = reinterpret_cast<ULONG_PTR>(packedDib);
  BrushPattern& p = brush->pattern;
  p.width = f.width;
  p.height = f.height;
  p.mono = false;  // a DIB pattern paints through its own colour table
  p.pixels.resize(size_t(f.width) * f.height);
  Surface s = SurfaceOverDib(f, static_cast<const uint8_t*>(packedDib) + f.headerBytes);
  ColorMapper map(&f.format);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) p.pixels[size_t(y) * f.width + x] = map.ToRgb(s.Get(x, y));
  return AddAs<HBRUSH>(std::move(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
      auto brush = std::make_unique<BrushObj>();
      brush->style = BS_NULL;
      return AddAs<HBRUSH>(std::move(brush));
    }
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8: return MakePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch), BS_PATTERN);
    case BS_DIBPATTERNPT:
    case BS_DIBPATTERN8X8: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor);
    default: return nullptr;  // BS_DIBPATTERN wants a global memory handle, which this layer does not own
  }
}
