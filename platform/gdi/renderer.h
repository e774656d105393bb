// What a device context hands its device: shapes already in device pixels, with the pen, brush and
// mix settings realised. The raster renderer draws them into bitmap memory by GDI's pixel rules; the
// vector renderer sends them to a Qt paint device (PDF, printer).
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/objects.h"
#include "gdi/region.h"
#include "gdi/surface.h"

class QPagedPaintDevice;

namespace lumen::gdi {

struct PointD {
  double x;
  double y;
};

// A brush realised for one call.
struct BrushInfo {
  enum Kind { kNull, kSolid, kHatch, kPattern } kind = kNull;
  COLORREF color = 0;
  int hatch = 0;
  const BrushPattern* pattern = nullptr;
  POINT origin{0, 0};  // device pixels
};

// A pen realised for one call.
struct PenInfo {
  bool null = true;
  bool cosmetic = true;  // one device pixel wide, drawn pixel by pixel
  double width = 1;      // device pixels (geometric pens)
  int kind = PS_SOLID;
  int cap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  double miterLimit = 10;
  std::vector<double> dashes;  // on, off, on, ... in pixels (cosmetic) or device units (geometric)
  COLORREF color = 0;          // resolved to RGB
  BrushInfo fill;              // what paints a geometric pen's outline
};

struct PaintAttrs {
  int rop2 = R2_COPYPEN;
  bool opaque = true;  // background mode: gaps of styled pens and hatches get the background colour
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = 0;
  const Region* clip = nullptr;  // device pixels, already inside the device's bounds
};

// A curve inscribed in an inclusive pixel box [l, r] x [t, b] (device pixels).
struct CurveShape {
  enum Type { kEllipse, kRoundRect, kArc, kPie, kChord } type = kEllipse;
  int l = 0, t = 0, r = 0, b = 0;
  int cornerW = 0, cornerH = 0;  // round rectangles: the corner ellipse
  double startAngle = 0;         // arcs: radial angles in device space, radians, y downwards
  double endAngle = 0;
  bool clockwise = false;        // as seen on the device
};

// How a blit's source pixels become destination pixel values.
struct SourceMap {
  enum Kind { kSame, kMonoToColor, kColorToMono, kViaRgb } kind = kViaRgb;
  COLORREF zeroColor = 0;      // mono to colour: colour of 0 bits (text colour)
  COLORREF oneColor = 0;       // ... and of 1 bits (background colour)
  COLORREF monoBackground = 0; // colour to mono: source pixels of this colour become 1
};

struct BlitRequest {
  int dx = 0, dy = 0, dw = 0, dh = 0;  // destination rectangle, device pixels, positive extents
  const Surface* source = nullptr;     // null when the raster operation needs no source
  int sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle, rows from the top, positive extents
  bool mirrorX = false;                // the source runs right to left across the destination
  bool mirrorY = false;
  const std::vector<bool>* sourceRows = nullptr;  // rows present in the source (partial DIB uploads)
  uint8_t rop3 = 0xCC;
  int stretchMode = BLACKONWHITE;
  SourceMap map;
  BrushInfo brush;
  PaintAttrs attrs;
  // Alpha blending and colour keying replace the raster operation when set.
  std::optional<BLENDFUNCTION> blend;
  std::optional<COLORREF> transparent;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Polygons in device pixel-edge coordinates, filled at pixel centres (top-left rule).
  virtual void FillPolygons(const PointD* points, const int* counts, int polygons, int fillMode,
                            const BrushInfo& brush, const PaintAttrs& attrs) = 0;
  // A region that lies inside the clip already.
  virtual void FillRegion(const Region& region, const BrushInfo& brush, const PaintAttrs& attrs) = 0;
  // A polyline through pixel positions; an open one leaves out its last pixel.
  virtual void StrokePolyline(const PointD* points, int count, bool closed, const PenInfo& pen,
                              const PaintAttrs& attrs) = 0;
  virtual void DrawCurve(const CurveShape& shape, const PenInfo& pen, const BrushInfo& brush,
                         const PaintAttrs& attrs) = 0;
  virtual void Blit(const BlitRequest& request) = 0;
  // Returns the colour actually set, or CLR_INVALID outside the clip or on devices without pixels.
  virtual COLORREF SetPixel(int x, int y, COLORREF color, const PaintAttrs& attrs) = 0;
  virtual COLORREF GetPixel(int x, int y) = 0;
  // The surface under a raster renderer; null for vector devices.
  virtual const Surface* PixelSurface() const { return nullptr; }
  // Glyphs written as text of their font file, for devices that keep text (PDF); false when the
  // device cannot, and the caller fills the glyph outlines instead.
  virtual bool DrawGlyphRun(const struct GlyphRun&) { return false; }
  // Glyph polygons (device pixels, non-zero rule) in `color`, each pixel mixed with what lies under it
  // by the share of it they cover; false when the device keeps exact pixels, and the caller fills the
  // polygons instead.
  virtual bool FillSmoothed(const PointD*, const int*, int, COLORREF, const PaintAttrs&) { return false; }
};

// Glyphs of one face at their pen positions (device pixels). `axes` maps a point of the font's own
// space (x along the glyph, y downwards, in em units times `emSize`) to a device offset from the pen.
struct GlyphRun {
  const std::string* fontFile = nullptr;
  int faceIndex = 0;
  double emSize = 0;
  double axes[4] = {1, 0, 0, 1};  // x' = x axes[0] + y axes[2], y' = x axes[1] + y axes[3]
  std::vector<uint32_t> glyphs;
  std::vector<PointD> pens;
  COLORREF color = 0;
  PaintAttrs attrs;
};

std::unique_ptr<Renderer> MakeRasterRenderer(const BitmapObj* bitmap);
// The device of a DC holding `bitmap`: its raster renderer, behind the marking of its ink tiles when
// they are kept (ink_tiles.h).
std::unique_ptr<Renderer> MakeBitmapDevice(const BitmapObj* bitmap);
// The pixel positions along an arc, pie or chord outline (end points included, no repeats).
std::vector<PointD> ArcChainOf(const CurveShape& shape);
// A box in device pixels, its edges included.
struct BoxD {
  double l, t, r, b;
  bool Contains(const BoxD& o) const { return o.l >= l && o.r <= r && o.t >= t && o.b <= b; }
  bool Meets(const BoxD& o) const { return o.l <= r && o.r >= l && o.t <= b && o.b >= t; }
};
// How far a pen's ink can lie from its centre line: half the width, stretched by a mitre or by the
// corner of a square cap, and a pixel or two of rounding.
inline double InkReach(const PenInfo& pen) {
  double stretch = std::max(M_SQRT2, pen.join == PS_JOIN_MITER ? double(pen.miterLimit) : 1.0);
  return pen.width / 2 * stretch + 2;
}
// The clip box `box` grown by the pen's reach: ink whose centre line lies outside it cannot show.
BoxD InkKeep(const IRect& box, const PenInfo& pen);
// Flattens cubic Beziers (device pixels; after the first point, three for each curve) onto `out`, which
// ends with the point they start from, in points rounded to pixels. Only what can reach `keep` is
// flattened finely, the rest becomes chords, and the points made are bounded.
void FlattenBeziers(const PointD* points, size_t count, const BoxD& keep, std::vector<PointD>* out);

// A renderer over a Qt paged device (PDF writer, printer), whose pages the DC opens and closes.
class PageRenderer : public Renderer {
 public:
  // StartDoc: a device that writes one output per document opens it here.
  virtual bool BeginDocument(const DOCINFOA*) { return true; }
  virtual bool BeginPage() = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDocument() = 0;
};
std::unique_ptr<PageRenderer> MakeVectorRenderer(QPagedPaintDevice* device, bool ownsDevice);

}  // namespace lumen::gdi
