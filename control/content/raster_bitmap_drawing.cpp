// Drawing of bitmap rasters through the DIB functions: upright, turned by the block, or turned with
// the view, flipped as the page is and only the part the DC shows.
#include <cmath>
#include <utility>

#include "control/content/dib_routines.h"
#include "control/content/raster_drawing_support.h"

namespace lumen::control {

using namespace raster_drawing;

namespace {

// The picture as it goes to the DC: its header and rows, which a turn or a flip of the page replaces
// with a copy of its own, and how it is put (blended at one alpha, or stretched).
struct BitmapPainter {
  HDC dc;
  const BITMAPINFO* info;
  const void* bits;
  double imageW, imageH;
  bool blend;
  BYTE alpha;
  LockedDib turned, mirrored;

  void Take(LockedDib&& image, double w, double h) {
    turned = std::move(image);
    info = turned.info(), bits = turned.bits(), imageW = w, imageH = h;
  }
  // Takes a copy flipped as the page is; false when it cannot be made.
  bool Flip(const PageMap& m) {
    if (!m.flipX && !m.flipY) return true;
    LockedDib a, b;
    const BITMAPINFOHEADER* h = &info->bmiHeader;
    const void* rows = bits;
    if (m.flipY) {
      a = LockedDib(FlipDIB(h, rows));
      if (!a.ok()) return false;
      h = a.header(), rows = a.bits();
    }
    if (m.flipX) {
      b = LockedDib(MirrorDIB(h, rows));
      if (!b.ok()) return false;
    }
    mirrored = std::move(b.ok() ? b : a);
    info = mirrored.info(), bits = mirrored.bits();
    return true;
  }
  void Put(double x, double y, double w, double h, int xs, int ys, int ws, int hs) const {
    if (!Representable(x) || !Representable(y) || !UsableSize(w) || !UsableSize(h)) return;
    if (blend)
      AlphaBlendDIB(dc, info, bits, int(x), int(y), int(w), int(h), xs, ys, ws, hs, alpha);
    else
      StretchDIBits(dc, int(x), int(y), int(w), int(h), xs, ys, ws, hs, bits, info, DIB_RGB_COLORS, SRCCOPY);
  }
};

// Where a picture goes on a page the view does not turn: the page from its top-left corner, or
// placed by its block's corner.
struct UprightPlacement {
  const BlockDrawParams& p;
  const PageMap& m;
  const CRasterBlock::RasterRecord& rec;

  bool WholePage() const { return rec.X == 0 && rec.Y == 0 && rec.XScale == 1.0 && rec.YScale == 1.0; }
  void Place(double iw, double ih, double* x, double* y, double* dw, double* dh) const {
    *dw = std::trunc(iw * rec.XScale * p.ScaleX), *dh = std::trunc(ih * rec.YScale * p.ScaleY);
    // Under a flip the mapped corner is the far side of the picture.
    *x = m.UX(rec.X, true) - (m.flipX ? *dw : 0), *y = m.UY(rec.Y, true) - (m.flipY ? *dh : 0);
  }
  // The whole page shows the picture's part of sw x sh from (ox, oy) at the view's corner; a flipped
  // page shows it flipped in place.
  bool PagePart(double iw, double ih, double* ox, double* oy, double* sw, double* sh) const {
    *ox = p.OffsetX - (m.flipX ? m.W - iw : 0), *oy = p.OffsetY - (m.flipY ? m.H - ih : 0);
    *sw = std::trunc(iw - *ox), *sh = std::trunc(ih - *oy);
    return *sw > 0 && *sh > 0 && Representable(*sw) && Representable(*sh) && Representable(*ox) && Representable(*oy);
  }
};

// Turns a block's picture by its own angle, only the part the DC's clip box shows, found where the
// drawing puts it; false when it cannot be made.
bool TurnVisiblePart(const UprightPlacement& at, double degrees, BitmapPainter* painter) {
  double rw, rh;
  RotatedExtent(degrees, painter->imageW, painter->imageH, &rw, &rh);
  if (!UsableSize(rw) || !UsableSize(rh) || rw * rh * 4 > double(kMaxWorkImageBytes)) return false;
  const BlockDrawParams& p = at.p;
  const bool flipX = at.m.flipX, flipY = at.m.flipY;
  RECT window{0, 0, int(rw), int(rh)};
  double x, y, dw, dh, ox, oy, sw, sh;
  if (!at.WholePage()) {
    at.Place(rw, rh, &x, &y, &dw, &dh);
    window = Unflipped(VisiblePart(painter->dc, x, y, dw, dh, int(rw), int(rh)), flipX, flipY, int(rw), int(rh));
  } else if (at.PagePart(rw, rh, &ox, &oy, &sw, &sh)) {
    RECT part = VisiblePart(painter->dc, p.X, p.Y, std::trunc(sw * p.ScaleX), std::trunc(sh * p.ScaleY), int(sw), int(sh));
    const int left = int(std::trunc(ox)), top = int(std::trunc(oy));
    part = {part.left + left, part.top + top, part.right + left, part.bottom + top};
    window = Unflipped(part, flipX, flipY, int(rw), int(rh));
  }
  LockedDib image(RotateScaleDIB(painter->info, painter->bits, degrees, int(rw), int(rh), int(rw), int(rh), 1.0, 1.0,
                                 255, &window));
  if (!image.ok()) return false;
  painter->Take(std::move(image), rw, rh);
  return true;
}

void DrawUpright(const UprightPlacement& at, double blockDegrees, BitmapPainter& painter) {
  if (at.rec.Rotation != 0 && !TurnVisiblePart(at, blockDegrees, &painter)) return;
  if (!painter.Flip(at.m)) return;
  const BlockDrawParams& p = at.p;
  const double w = painter.imageW, h = painter.imageH;
  if (at.WholePage()) {
    double ox, oy, sw, sh;
    if (at.PagePart(w, h, &ox, &oy, &sw, &sh))
      painter.Put(p.X, p.Y, std::trunc(sw * p.ScaleX), std::trunc(sh * p.ScaleY), int(std::trunc(ox)),
                  int(h - sh - std::trunc(oy)), int(sw), int(sh));
  } else {
    double x, y, dw, dh;
    at.Place(w, h, &x, &y, &dw, &dh);
    painter.Put(x, y, dw, dh, 0, 0, int(w), int(h));
  }
}

// The picture turns with the view and keeps its own turn on the page; on a page flipped one way
// that turn runs the other way round. The turned picture is drawn one to one.
void DrawTurnedWithView(const BlockDrawParams& p, const PageMap& m, const CRasterBlock::RasterRecord& rec,
                        double blockDegrees, BitmapPainter& painter) {
  const double bxs = rec.XScale, bys = rec.YScale;
  const bool blockRotated = rec.Rotation != 0;
  const double total = p.Rotation - (m.flipX != m.flipY ? -blockDegrees : blockDegrees);
  double rw, rh;
  RotatedExtent(total, painter.imageW, painter.imageH, &rw, &rh);
  double dw = std::trunc(rw * p.ScaleX * bxs), dh = std::trunc(rh * p.ScaleY * bys);
  double x, y;
  if (rec.X == 0 && rec.Y == 0 && !blockRotated) {
    x = p.X + std::trunc(-p.OffsetX * p.ScaleX);
    y = p.Y + std::trunc((m.toggle ? -p.OffsetY : m.maxY - p.OffsetY) * p.ScaleY);
  } else {
    double ew = painter.imageW, eh = painter.imageH;
    if (blockRotated) RotatedExtent(blockDegrees, painter.imageW, painter.imageH, &ew, &eh);
    double farX = double(rec.X) + std::trunc(ew * bxs);
    double farY = double(rec.Y) + (m.toggle ? 1 : -1) * std::trunc(eh * bys);
    m.Place(rec.X, rec.Y, farX, farY, true, dw, dh, &x, &y);
  }
  if (!UsableSize(dw) || !UsableSize(dh) || dw * dh * 4 > double(kMaxWorkImageBytes) || !painter.Flip(m)) return;
  const RECT window = VisiblePart(painter.dc, x, y, dw, dh, int(dw), int(dh));
  LockedDib image(RotateScaleDIB(painter.info, painter.bits, -total, int(dw), int(dh), ClampInt(rw), ClampInt(rh),
                                 p.ScaleX * bxs, p.ScaleY * bys, 0, &window));
  if (!image.ok()) return;
  painter.Take(std::move(image), dw, dh);
  painter.Put(x, y, dw, dh, 0, 0, int(dw), int(dh));
}

}  // namespace

void CRasterBlock::DrawBitmapRaster(const BlockDrawParams& p) {
  if (!ImageUsable()) return;
  const PageMap m(p);
  if (!std::isfinite(Record.XScale) || !std::isfinite(Record.YScale) || !std::isfinite(Record.Rotation)) return;
  const double blockDegrees = BlockDegrees(Record.Rotation);
  // A 32-bit picture is blended at the alpha of its first (bottom-left) pixel.
  const bool blend = bitsPerPixel_ == 32;
  BitmapPainter painter{p.Dc, HeaderInfo(), pixels_.get(), double(width_), double(height_), blend,
                        blend ? pixels_.get()[3] : BYTE(255), {}, {}};
  const int oldMode = SetStretchBltMode(p.Dc, p.HalftoneImages ? HALFTONE : COLORONCOLOR);
  if (!m.rotated)
    DrawUpright(UprightPlacement{p, m, Record}, blockDegrees, painter);
  else
    DrawTurnedWithView(p, m, Record, blockDegrees, painter);
  SetStretchBltMode(p.Dc, oldMode);
}

}  // namespace lumen::control
