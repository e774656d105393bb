// Blits: the destination and source rectangles go to device pixels, the source's pixels get their
// colour translation, and the renderer applies the raster operation.
#include <cmath>

#include "gdi/dc.h"
#include "gdi/dc_hooks.h"
#include "gdi/dib.h"
#include "gdi/raster.h"

using namespace lumen::gdi;

namespace {

// One axis of a rectangle in device pixels. The direction is kept apart from the extent, so that
// source and destination can be compared later to decide on mirroring.
struct DeviceSpan {
  int origin;     // first pixel (normalised)
  int extent;     // pixel count, positive
  bool negative;  // the logical extent ran against the device axis
};

// Maps a logical rectangle of a DC to normalised device pixels, remembering the direction.
bool MapRect(const DC* dc, int x, int y, int w, int h, DeviceSpan* xs, DeviceSpan* ys) {
  // Both corners are mapped and rounded, not the size, so rectangles that share a logical edge
  // also share the device edge. The sum is made in double because x + w could overflow an int.
  // With an identity mapping, x = 10 and w = -4 give corners 10 and 6, hence origin 6, extent 4,
  // negative.
  PointD a = dc->MapD(x, y), b = dc->MapD(double(x) + w, double(y) + h);
  int x0 = RoundCoord(a.x), x1 = RoundCoord(b.x), y0 = RoundCoord(a.y), y1 = RoundCoord(b.y);
  *xs = {std::min(x0, x1), std::abs(x1 - x0), x1 < x0};
  *ys = {std::min(y0, y1), std::abs(y1 - y0), y1 < y0};
  // False means that the rectangle covers no pixels, which DoBlit treats as success with nothing
  // to draw.
  return xs->extent > 0 && ys->extent > 0;
}

// Chooses how source pixels become destination pixels. The order of the tests matters: equal
// formats are caught first, so a monochrome to monochrome blit copies its bits and does not pass
// through the text and background colours.
SourceMap MapFor(DC* dst, const Surface& dstSurface, const DC* srcDc, const PixelFormat& src) {
  SourceMap m;
  const PixelFormat* df = dstSurface.format;
  if (df && src.SameAs(*df)) {
    m.kind = SourceMap::kSame;
  } else if (src.monoDdb) {
    m.kind = SourceMap::kMonoToColor;
    // Zero bits take the destination's text colour and one bits its background colour, so both
    // come from the destination DC and not from the source.
    m.zeroColor = dst->ResolveColor(dst->s.textColor);
    m.oneColor = dst->ResolveColor(dst->s.bkColor);
  } else if (df && df->monoDdb) {
    m.kind = SourceMap::kColorToMono;
    // Here the background colour comes from the source DC. A DIB has no DC, so white stands in for
    // it.
    m.monoBackground = srcDc ? srcDc->ResolveColor(srcDc->s.bkColor) : RGB(255, 255, 255);
  } else {
    m.kind = SourceMap::kViaRgb;
  }
  return m;
}

// For vector devices, which have no pixel format: colours go through RGB.
SourceMap MapForVector(DC* dst, const PixelFormat& src) {
  SourceMap m;
  if (src.monoDdb) {
    m.kind = SourceMap::kMonoToColor;
    m.zeroColor = dst->ResolveColor(dst->s.textColor);
    m.oneColor = dst->ResolveColor(dst->s.bkColor);
  }
  // For a colour source the map is returned as constructed.
  return m;
}

// The source of a blit: a DC's surface in its logical coordinates, or DIB bits with spans already in
// pixels (rows from the top).
struct SourceSpec {
  // When pixelSpans is set, x and y are used as they are and dc may be null. Otherwise xs, ys, ws
  // and hs are logical and are mapped through dc.
  const Surface* surface = nullptr;
  DC* dc = nullptr;
  bool pixelSpans = false;
  DeviceSpan x{}, y{};
  int xs = 0, ys = 0, ws = 0, hs = 0;
};

// Common path of the DC blits and StretchDIBits: it fills one BlitRequest and hands it to the
// renderer. FALSE means no renderer or a required source that is absent; an empty source or
// destination rectangle returns TRUE without drawing.
BOOL DoBlit(DC* dst, int xd, int yd, int wd, int hd, const SourceSpec& src, DWORD rop,
            std::optional<BLENDFUNCTION> blend, std::optional<COLORREF> transparent) {
  Renderer* r = dst->renderer();
  if (!r) return FALSE;
  BlitRequest q;
  DeviceSpan dx, dy;
  if (!MapRect(dst, xd, yd, wd, hd, &dx, &dy)) return TRUE;
  q.dx = dx.origin, q.dy = dy.origin, q.dw = dx.extent, q.dh = dy.extent;
  // The raster operation's index is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
  q.rop3 = uint8_t((rop >> 16) & 0xFF);
  q.stretchMode = dst->s.stretchMode;
  q.attrs = dst->Attrs();
  q.brush = dst->RealizeBrush(dst->s.brush.as<BrushObj>());
  q.blend = blend;
  q.transparent = transparent;
  // Blending and colour keying read the source whatever the raster operation says.
  bool needSource = Rop3UsesSource(q.rop3) || blend || transparent;
  if (needSource) {
    if (!src.surface) return FALSE;
    DeviceSpan sx = src.x, sy = src.y;
    // The source goes through its own DC's mapping, so its pixel size may differ from the
    // destination's even where the logical sizes agree.
    if (!src.pixelSpans && !MapRect(src.dc, src.xs, src.ys, src.ws, src.hs, &sx, &sy)) return TRUE;
    // Ready-made pixel spans have not passed through MapRect, so their emptiness is tested here.
    if (sx.extent <= 0 || sy.extent <= 0) return TRUE;
    q.source = src.surface;
    q.sx = sx.origin, q.sy = sy.origin, q.sw = sx.extent, q.sh = sy.extent;
    // Only a difference in direction mirrors the picture. If both widths are negative, the two
    // reversals cancel out.
    q.mirrorX = dx.negative != sx.negative;
    q.mirrorY = dy.negative != sy.negative;
    const PixelFormat& sf = *src.surface->format;
    const Surface* ds = r->PixelSurface();
    // A renderer without a pixel surface has no format to compare with, so the map is chosen from
    // the source alone.
    q.map = ds ? MapFor(dst, *ds, src.dc, sf) : MapForVector(dst, sf);
  }
  r->Blit(q);
  return TRUE;
}

SourceSpec DcSource(DC* dc, const Surface* surface, int xs, int ys, int ws, int hs) {
  SourceSpec spec;
  spec.surface = surface;
  spec.dc = dc;
  spec.xs = xs, spec.ys = ys, spec.ws = ws, spec.hs = hs;
  return spec;
}

// Gives null for a null DC, for a DC without a renderer and for a renderer without pixels, so
// callers need only one test.
const Surface* SurfaceOf(DC* dc) { return dc && dc->renderer() ? dc->renderer()->PixelSurface() : nullptr; }

}  // namespace

BOOL StretchBlt(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
  LUMEN_GDI_RECORD(dest, StretchBlt(xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight, rop));
  DC* dst = FindDC(dest);
  if (!dst) return FALSE;
  uint8_t code = uint8_t((rop >> 16) & 0xFF);
  DC* src = nullptr;
  // The source handle is looked up only when the operation reads it. For a pattern-only operation
  // src stays null, and DoBlit does not touch the empty source.
  if (Rop3UsesSource(code)) {
    src = FindDC(source);
    if (!src || !SurfaceOf(src)) return FALSE;
  }
  return DoBlit(dst, xDest, yDest, destWidth, destHeight, DcSource(src, SurfaceOf(src), xSrc, ySrc, srcWidth, srcHeight),
                rop, std::nullopt, std::nullopt);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  // Equal logical sizes can still stretch when the two DCs have different mappings.
  return StretchBlt(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // Refusing operations that read a source is what allows the null source handle below. SRCCOPY
  // fails here, while PATCOPY (index 0xF0) passes.
  if (Rop3UsesSource(uint8_t((rop >> 16) & 0xFF))) return FALSE;
  return StretchBlt(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL AlphaBlend(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, BLENDFUNCTION blend) {
  LUMEN_GDI_RECORD(dest, AlphaBlend(xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight, blend));
  DC* dst = FindDC(dest);
  DC* src = FindDC(source);
  const Surface* s = SurfaceOf(src);
  if (!dst || !s) return FALSE;
  // AlphaFormat may be 0 or AC_SRC_ALPHA; another bit in it fails the call.
  if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || (blend.AlphaFormat & ~AC_SRC_ALPHA)) return FALSE;
  if (destWidth < 0 || destHeight < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
  DeviceSpan sx, sy;
  // The bounds are checked in device pixels, after mapping. An empty source rectangle skips the
  // check and is left to DoBlit.
  if (MapRect(src, xSrc, ySrc, srcWidth, srcHeight, &sx, &sy)) {
    // The source rectangle must lie inside the source bitmap.
    if (sx.origin < 0 || sy.origin < 0 || sx.origin + sx.extent > s->width || sy.origin + sy.extent > s->height)
      return FALSE;
  }
  return DoBlit(dst, xDest, yDest, destWidth, destHeight, DcSource(src, s, xSrc, ySrc, srcWidth, srcHeight), SRCCOPY,
                blend, std::nullopt);
}

BOOL TransparentBlt(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, UINT transparent) {
  LUMEN_GDI_RECORD(dest, TransparentBlt(xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight, transparent));
  DC* dst = FindDC(dest);
  DC* src = FindDC(source);
  const Surface* s = SurfaceOf(src);
  if (!dst || !s) return FALSE;
  if (destWidth < 0 || destHeight < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
  // The mask drops the top byte, leaving the three colour bytes: 0x010000FF becomes 0x000000FF,
  // plain red.
  return DoBlit(dst, xDest, yDest, destWidth, destHeight, DcSource(src, s, xSrc, ySrc, srcWidth, srcHeight), SRCCOPY,
                std::nullopt, COLORREF(transparent & 0xFFFFFF));
}

namespace {

// A DIB given by header and bits, decoded when it is run-length compressed.
struct DibSource {
  DibFormat format;
  std::vector<uint8_t> decoded;
  // Points either at the caller's memory or into decoded, so it is valid only while that buffer
  // lives. A copy of this struct would still point into the original's vector.
  const void* bits = nullptr;
  bool Load(const BITMAPINFO* info, const void* data, UINT usage, const DC* dc) {
    if (!info || !data) return false;
    if (!ParseDibHeader(info, SIZE_MAX, usage, dc, true, &format)) return false;
    bits = data;
    if (format.compression == BI_RLE8 || format.compression == BI_RLE4) {
      // Compressed rows have no fixed length, so the decoder needs the byte count from the header;
      // a count of zero is refused.
      if (format.imageSize == 0 || !DecodeRle(static_cast<const uint8_t*>(data), format.imageSize, format, &decoded))
        return false;
      bits = decoded.data();
      // The bits are now plain rows, and the format must say so for the code that reads them next.
      format.compression = BI_RGB;
    }
    return true;
  }
};

}  // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  LUMEN_GDI_RECORD(dc, StretchDIBits(xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage, rop));
  DC* dst = FindDC(dc);
  if (!dst) return 0;
  DibSource dib;
  if (!dib.Load(info, bits, usage, dst)) return 0;
  // The spec below keeps a pointer to this local surface, so both it and dib must last until
  // DoBlit returns.
  Surface s = SurfaceOverDib(dib.format, dib.bits);
  SourceSpec spec;
  spec.surface = &s;
  spec.pixelSpans = true;
  spec.x = {std::min(xSrc, xSrc + srcWidth), std::abs(srcWidth), srcWidth < 0};
  if (dib.format.topDown) {
    spec.y = {std::min(ySrc, ySrc + srcHeight), std::abs(srcHeight), srcHeight < 0};
  } else {
    // A bottom-up DIB counts its source rows from the bottom; the picture stays upright.
    spec.y = {dib.format.height - std::max(ySrc, ySrc + srcHeight), std::abs(srcHeight), srcHeight < 0};
  }
  if (!DoBlit(dst, xDest, yDest, destWidth, destHeight, spec, rop, std::nullopt, std::nullopt)) return 0;
  // The source row count is returned even if the destination was empty and nothing was drawn.
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  LUMEN_GDI_RECORD(dc, SetDIBitsToDevice(xDest, yDest, width, height, xSrc, ySrc, startScan, scanLines, bits, info, usage));
  DC* dst = FindDC(dc);
  // The limit also keeps the later casts of width and height to int in range.
  if (!dst || width > DWORD(kMaxBitmapSide) || height > DWORD(kMaxBitmapSide)) return 0;
  DibSource dib;
  if (!dib.Load(info, bits, usage, dst)) return 0;
  if (scanLines == 0) return 0;
  DibFormat part = dib.format;
  bool rle = !dib.decoded.empty();
  if (!rle) {
    if (startScan >= UINT(part.height)) return 0;
    // The band is cut at the end of the picture: with height 100, startScan 90 and scanLines 20,
    // it has 10 rows.
    part.height = int(std::min<UINT>(scanLines, UINT(part.height) - startScan));
  } else {
    startScan = 0;
  }
  Surface s = SurfaceOverDib(part, dib.bits);
  // The buffer holds scan lines startScan.. of the whole DIB; find the source's top row in it.
  int sy = part.topDown ? ySrc - int(startScan) : int(startScan) + part.height - ySrc - int(height);
  // The destination point is mapped; the size stays in device pixels.
  POINT p = dst->Map(xDest, yDest);
  Renderer* r = dst->renderer();
  if (!r) return 0;
  BlitRequest q;
  q.dx = p.x, q.dy = p.y, q.dw = int(width), q.dh = int(height);
  q.source = &s;
  q.sx = xSrc, q.sy = sy, q.sw = int(width), q.sh = int(height);
  q.rop3 = 0xCC;
  // Source and destination have the same pixel size, so no scaling takes place.
  q.stretchMode = COLORONCOLOR;
  q.attrs = dst->Attrs();
  const Surface* ds = r->PixelSurface();
  q.map = ds ? MapFor(dst, *ds, nullptr, part.format) : MapForVector(dst, part.format);
  if (q.dw > 0 && q.dh > 0) r->Blit(q);
  // Reports the rows in the band, not the height drawn, and does so even when a zero size skipped
  // the blit.
  return part.height;
}
