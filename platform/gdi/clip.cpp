// Region objects and the clipping of device contexts.
#include <cmath>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/raster.h"

using namespace lumen::gdi;

namespace {

// Rasterised regions are kept to this many rows around the origin; no device is anywhere near as tall.
constexpr int kRegionRowLimit = 1 << 17;

RegionObj* FindRegion(HRGN h) { return FindAs<RegionObj>(h, OBJ_REGION); }

// Moves the region into a new object and returns its handle; an empty region gets a handle like
// any other.
HRGN NewRegion(Region region) {
  auto obj = std::make_unique<RegionObj>();
  obj->region = std::move(region);
  return AddAs<HRGN>(std::move(obj));
}

// Puts the corners in order and clamps them, so callers may give them either way round: (10, 20,
// 0, 5) becomes (0, 5, 10, 20). Equal edges stay equal, which makes the rectangle empty.
IRect Normalised(int l, int t, int r, int b) {
  return {ClampCoord(std::min(l, r)), ClampCoord(std::min(t, b)), ClampCoord(std::max(l, r)), ClampCoord(std::max(t, b))};
}

// Builds a region row by row from y = t to y = b, both included. The callback gives the first and
// last pixel of its row, and the + 1 turns that into the half-open span the builder takes. A row
// is left out when the callback returns false or its ends cross.
template <class RowFn>
Region RegionFromRows(int t, int b, RowFn&& row) {
  RegionBuilder builder;
  t = std::max(t, -kRegionRowLimit);
  b = std::min(b, kRegionRowLimit);
  for (int y = t; y <= b; ++y) {
    int xl, xr;
    if (row(y, &xl, &xr) && xl <= xr) builder.AddSpan(y, xl, xr + 1);
  }
  return builder.Finish();
}

// The points of all polygons lie one after another in a single array, and counts says how many
// belong to each. Coordinates are clamped before scanning, and rows outside kRegionRowLimit are
// cut off. With a rectangle in within, only the part of the shape inside it is scanned; if nothing
// of the box remains, the region is empty.
Region PolygonRegion(const POINT* points, const INT* counts, int polygons, int mode, const RECT* within) {
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) total += size_t(std::max(0, counts[i]));
  std::vector<PointD> pts(total);
  for (size_t i = 0; i < total; ++i) pts[i] = {double(ClampCoord(points[i].x)), double(ClampCoord(points[i].y))};
  RegionBuilder builder;
  IRect box{-kCoordLimit, -kRegionRowLimit, kCoordLimit, kRegionRowLimit};
  if (within) box = box.Intersect(Normalised(within->left, within->top, within->right, within->bottom));
  if (box.Empty()) return Region();
  ScanPolygons(pts.data(), counts, polygons, mode, box, [&](int y, int x0, int x1) { builder.AddSpan(y, x0, x1); });
  return builder.Finish();
}

// The DC's clip region, or the whole device when it has none.
Region CurrentClip(DC* dc) { return dc->s.hasClip ? dc->s.clip : Region(dc->DeviceBounds()); }

// Stores a region given in device pixels and reports the kind of the effective clip, which need
// not be that of the region stored. ClipChanged has to come after the new clip is in place and
// before EffectiveClip is asked.
int SetClip(DC* dc, Region region) {
  dc->s.hasClip = true;
  dc->s.clip = std::move(region);
  dc->ClipChanged();
  return dc->EffectiveClip().Kind();
}

// Normalised restores the order of the corners when the mapping flips an axis, as it does where
// logical y grows upward.
IRect DeviceRectOf(DC* dc, int l, int t, int r, int b) {
  POINT a = dc->Map(l, t), c = dc->Map(r, b);
  return Normalised(a.x, a.y, c.x, c.y);
}

// A clip rectangle given in logical units, on the device: under a world transform that turns or
// shears it, the shape its four corners bound (the box of two opposite corners would be another
// rectangle, or none at all under an eighth turn).
Region DeviceRegionOf(DC* dc, int l, int t, int r, int b) {
  if (dc->AxisAligned()) return Region(DeviceRectOf(dc, l, t, r, b));
  // The corners go round the rectangle in order; with two of them swapped the outline would cross
  // itself and bound two triangles.
  const POINT corners[4] = {dc->Map(l, t), dc->Map(r, t), dc->Map(r, b), dc->Map(l, b)};
  const INT count = 4;
  return PolygonRegion(corners, &count, 1, ALTERNATE, nullptr);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return NewRegion(Region(Normalised(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  IRect r = Normalised(left, top, right, bottom);
  // An empty rectangle still yields a valid handle to an empty region, not null.
  if (r.Empty()) return NewRegion(Region());
  // Only the size of the corner ellipse counts, so negative values act like positive ones.
  int cw = std::abs(width), ch = std::abs(height);
  return NewRegion(RegionFromRows(r.t, r.b - 1, [&](int y, int* xl, int* xr) {
    return RoundRectRow(r.l, r.t, r.r - 1, r.b - 1, cw, ch, y, xl, xr);
  }));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  IRect r = Normalised(left, top, right, bottom);
  if (r.Empty()) return NewRegion(Region());
  // EllipseRow takes inclusive edges while the rectangle excludes its right and bottom, hence the
  // - 1 on both: a box of (0, 0, 10, 10) covers rows and columns 0 to 9.
  return NewRegion(RegionFromRows(r.t, r.b - 1, [&](int y, int* xl, int* xr) {
    return EllipseRow(r.l, r.t, r.r - 1, r.b - 1, y, xl, xr);
  }));
}

HRGN CreateEllipticRgnIndirect(const RECT* r) { return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

HRGN CreatePolyPolygonRgnWithin(const POINT* points, const INT* counts, int polygons, int mode, const RECT* within) {
  if (!points || !counts || polygons <= 0 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  // Checked for every polygon before the points are touched, since PolygonRegion adds up the
  // counts to learn how many points to read.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) return nullptr;
  return NewRegion(PolygonRegion(points, counts, polygons, mode, within));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int mode) {
  return CreatePolyPolygonRgnWithin(points, counts, polygons, mode, nullptr);
}

// Wraps the count in an array of one; a count below 2 or an unknown mode is turned down by the
// checks in CreatePolyPolygonRgnWithin.
HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  INT counts[1] = {count};
  return CreatePolyPolygonRgn(points, counts, 1, mode);
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode) {
  RegionObj* dst = FindRegion(destination);
  RegionObj* a = FindRegion(first);
  if (!dst || !a) return ERROR;
  // A copy needs only the first source, so the second handle is not looked at and may be null.
  if (mode == RGN_COPY) {
    dst->region = a->region;
    return dst->region.Kind();
  }
  RegionObj* b = FindRegion(second);
  if (!b || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  // The result is complete before it is assigned, so the destination may also be one of the
  // sources.
  dst->region = Region::Combine(a->region, b->region, mode);
  return dst->region.Kind();
}

// Rewrites the existing object, so the handle stays the same and its former shape is lost.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObj* r = FindRegion(region);
  if (!r) return FALSE;
  r->region.SetRect(Normalised(left, top, right, bottom));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObj* r = FindRegion(region);
  if (!r) return ERROR;
  if (!r->region.OffsetWithinRange(dx, dy)) return ERROR;
  return r->region.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RegionObj* r = FindRegion(region);
  return r && r->region.Contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  RegionObj* r = FindRegion(region);
  if (!r || !rect) return FALSE;
  return r->region.Intersects(Normalised(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL EqualRgn(HRGN first, HRGN second) {
  RegionObj* a = FindRegion(first);
  RegionObj* b = FindRegion(second);
  // ERROR is 0, so a bad handle reads as "not equal".
  if (!a || !b) return ERROR;
  return a->region == b->region;
}

int GetRgnBox(HRGN region, LPRECT box) {
  RegionObj* r = FindRegion(region);
  if (!r || !box) return ERROR;
  const IRect& b = r->region.Box();
  *box = {b.l, b.t, b.r, b.b};
  return r->region.Kind();
}

// Meant to be called twice: with null data, or a buffer that is too small, it writes nothing and
// returns the size needed. Three rectangles need 32 + 3 * 16 = 80 bytes. Zero means a bad handle
// or a size that does not fit the DWORD result.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
  RegionObj* r = FindRegion(region);
  if (!r) return 0;
  const auto& rects = r->region.Rects();
  size_t needed = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
  if (needed > 0xFFFFFFFFu) return 0;
  if (!data || size < needed) return DWORD(needed);
  RGNDATAHEADER head{};
  head.dwSize = sizeof(RGNDATAHEADER);
  head.iType = RDH_RECTANGLES;
  head.nCount = DWORD(rects.size());
  head.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  const IRect& b = r->region.Box();
  head.rcBound = {b.l, b.t, b.r, b.b};
  // The header and rectangles are copied as bytes, so the caller's buffer needs no particular
  // alignment.
  std::memcpy(data, &head, sizeof(head));
  auto* out = reinterpret_cast<uint8_t*>(data) + sizeof(RGNDATAHEADER);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT rc{rects[i].l, rects[i].t, rects[i].r, rects[i].b};
    std::memcpy(out + i * sizeof(RECT), &rc, sizeof(RECT));
  }
  return DWORD(needed);
}

int SelectClipRgn(HDC h, HRGN region) { return ExtSelectClipRgn(h, region, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN region, int mode) {
  DC* dc = FindDC(h);
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // A null region makes sense only with RGN_COPY, where it removes the clip and lets drawing reach
  // the whole device again.
  if (!region) {
    if (mode != RGN_COPY) return ERROR;
    dc->s.hasClip = false;
    dc->s.clip.SetEmpty();
    dc->ClipChanged();
    return SIMPLEREGION;
  }
  RegionObj* r = FindRegion(region);
  if (!r) return ERROR;
  // The region's coordinates are device pixels; the DC keeps its own copy.
  if (mode == RGN_COPY) return SetClip(dc, r->region);
  // CurrentClip stands in the device bounds for a missing clip, so RGN_DIFF on a fresh DC leaves
  // the device without the region.
  return SetClip(dc, Region::Combine(CurrentClip(dc), r->region, mode));
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
  DC* dc = FindDC(h);
  if (!dc) return ERROR;
  return SetClip(dc, Region::Combine(CurrentClip(dc), DeviceRegionOf(dc, left, top, right, bottom), RGN_AND));
}

// The rectangle is in logical units and is mapped now; a later change of the transform does not
// move the hole.
int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
  DC* dc = FindDC(h);
  if (!dc) return ERROR;
  return SetClip(dc, Region::Combine(CurrentClip(dc), DeviceRegionOf(dc, left, top, right, bottom), RGN_DIFF));
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  DC* dc = FindDC(h);
  if (!dc) return ERROR;
  // Without a clip there is nothing to move, and the device rectangle stays in force.
  if (!dc->s.hasClip) return SIMPLEREGION;
  // The logical offset in device pixels; one that would move the clip out of the coordinate range
  // leaves it where it was, so that the opposite offset is never needed to bring it back.
  const Affine& m = dc->ToDevice();
  // Written as a negated comparison because NaN fails every comparison. The test must come before
  // llround, whose result for NaN or a huge value is not defined. With m11 at 2.0, a dx of 10
  // becomes 20 pixels.
  auto pixels = [](double v) -> int64_t {
    if (!(std::fabs(v) <= 4.0 * kCoordLimit)) return int64_t{4} * kCoordLimit;  // out of range, or NaN
    return std::llround(v);
  };
  if (!dc->s.clip.OffsetWithinRange(pixels(dx * m.m11), pixels(dy * m.m22))) return ERROR;
  dc->ClipChanged();
  return dc->EffectiveClip().Kind();
}

// Returns -1 for a bad handle, 0 when the DC has no clip, with the region left as it was, and 1
// after copying. What is copied is the clip that was set, not the effective one.
int GetClipRgn(HDC h, HRGN region) {
  DC* dc = FindDC(h);
  RegionObj* r = FindRegion(region);
  if (!dc || !r) return -1;
  if (!dc->s.hasClip) return 0;
  r->region = dc->s.clip;
  return 1;
}

int GetClipBox(HDC h, LPRECT box) {
  DC* dc = FindDC(h);
  if (!dc || !box) return ERROR;
  const Region& clip = dc->EffectiveClip();
  const IRect& b = clip.Box();
  // All four corners: under a turned world transform two of them do not bound the box.
  POINT pts[4] = {{b.l, b.t}, {b.r, b.t}, {b.r, b.b}, {b.l, b.b}};
  DPtoLP(h, pts, 4);
  *box = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  // The box starts as the first corner and grows to take in the others, which also puts its edges
  // in order when an axis is flipped.
  for (const POINT& p : pts) {
    box->left = std::min(box->left, p.x), box->top = std::min(box->top, p.y);
    box->right = std::max(box->right, p.x), box->bottom = std::max(box->bottom, p.y);
  }
  return clip.Kind();
}

// A bad DC gives -1, distinct from both TRUE and FALSE.
BOOL PtVisible(HDC h, int x, int y) {
  DC* dc = FindDC(h);
  if (!dc) return -1;
  POINT p = dc->Map(x, y);
  return dc->EffectiveClip().Contains(p.x, p.y);
}

// True as soon as some part of the rectangle overlaps the effective clip.
BOOL RectVisible(HDC h, const RECT* rect) {
  DC* dc = FindDC(h);
  if (!dc || !rect) return FALSE;
  return dc->EffectiveClip().Intersects(DeviceRectOf(dc, rect->left, rect->top, rect->right, rect->bottom));
}
