// The path layer of a DC. Figures are mapped to device pixels when they are added, as GDI does, so a
// change of the coordinate space in the middle of a path leaves the figures already added alone.
#include <cmath>

#include "gdi/dc_hooks.h"
#include "gdi/metafile.h"
#include "gdi/path.h"
#include "gdi/raster.h"

namespace lumen::gdi {

DcHooks::DcHooks() = default;
DcHooks::~DcHooks() = default;

// Creates the hooks and the path on first use, so a DC that never opens a path carries neither.
// PathOf below only looks them up and can give null.
DcHooks& HooksOf(DC* dc) {
  if (!dc->hooks) dc->hooks = std::make_shared<DcHooks>();
  if (!dc->hooks->path) dc->hooks->path = std::make_unique<DcPath>(dc);
  return *dc->hooks;
}

namespace {

// 16,777,216 points. The calls that take point lists check their own count against it before
// adding a figure, which also keeps the counts within an int.
constexpr size_t kMaxPathPoints = size_t(1) << 24;

// Points on an ellipse arc in logical coordinates, from angle a0 through `sweep` (radians, y down).
std::vector<PointD> EllipseArc(double l, double t, double r, double b, double a0, double sweep, const DC* dc) {
  // The radii are in logical units, but the number of steps must suit the device, so the larger
  // radius is scaled by the square root of the mapping's determinant.
  double xc = (l + r) / 2, yc = (t + b) / 2, ra = (r - l) / 2, rb = (b - t) / 2;
  const Affine& m = dc->ToDevice();
  double scale = std::sqrt(std::fabs(m.m11 * m.m22 - m.m12 * m.m21));
  double radius = std::max(std::fabs(ra), std::fabs(rb)) * scale;
  // A degenerate mapping gives no radius at all (NaN): the fewest points then, as for a tiny arc.
  double steps = std::fabs(sweep) * radius / 2;
  // About one step for every two pixels of arc: a full circle of radius 100 gives 628.3 / 2,
  // rounded up to 315 steps and 316 points. The NaN test comes first because NaN passes through
  // clamp and has no valid conversion to int.
  int n = std::isnan(steps) ? 8 : int(std::clamp(std::ceil(steps), 8.0, 20000.0));
  std::vector<PointD> pts;
  pts.reserve(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    double phi = a0 + sweep * i / n;
    // The sine is subtracted because y grows downwards, so a positive sweep runs counterclockwise
    // on an unmirrored device. Both end points are included.
    pts.push_back({xc + ra * std::cos(phi), yc - rb * std::sin(phi)});
  }
  return pts;
}

}  // namespace

// Leaves `open` as it is; BeginPath and AbortPath set that flag themselves after clearing.
void DcPath::Clear() {
  figures.clear();
  present = false;
  figureOpen_ = false;
}

// Maps a logical point and rounds it to whole pixels. Current() compares points for exact
// equality, which works because both sides have gone through this rounding.
PointD DcPath::Dev(double x, double y) const {
  PointD p = dc_->MapD(x, y);
  return {double(RoundCoord(p.x)), double(RoundCoord(p.y))};
}

void DcPath::StartAt(PointD p) {
  figures.push_back({{p}, false});
  figureOpen_ = true;
}

// The figure that continues from the current position: a new one when the position moved away.
DcPath::Figure& DcPath::Current() {
  // The DC's current position can change without the path being told, so it is compared with the
  // last point of the open figure. If they map to the same pixel the figure goes on, otherwise a
  // new one starts there. The result refers into `figures`, so adding another figure may
  // invalidate it.
  PointD at = Dev(dc_->s.current.x, dc_->s.current.y);
  if (!figureOpen_ || figures.empty() || figures.back().points.empty() || figures.back().points.back().x != at.x ||
      figures.back().points.back().y != at.y)
    StartAt(at);
  return figures.back();
}

// Adds a complete figure. Ending the open one means that a later LineTo starts a new figure at the
// current position instead of extending this polygon.
void DcPath::AddClosed(std::vector<PointD> points) {
  figures.push_back({std::move(points), true});
  figureOpen_ = false;
}

// Only ends the open figure; the caller sets the DC's position. The new figure starts when
// Current() is next called, so several moves in a row leave no one-point figures behind.
void DcPath::MoveTo(int, int) { figureOpen_ = false; }

BOOL DcPath::LineTo(int x, int y) {
  // Current() reads the old position as the start of the line, so the position may be updated only
  // after this.
  Current().points.push_back(Dev(x, y));
  dc_->s.current = {x, y};
  return TRUE;
}

BOOL DcPath::Polyline(const POINT* p, int n) {
  if (!p || n < 2 || size_t(n) > kMaxPathPoints) return FALSE;
  StartAt(Dev(p[0].x, p[0].y));
  for (int i = 1; i < n; ++i) figures.back().points.push_back(Dev(p[i].x, p[i].y));
  figureOpen_ = false;  // a polyline leaves the current position where it was
  return TRUE;
}

BOOL DcPath::PolylineTo(const POINT* p, DWORD n) {
  if (!p || n < 1 || n > kMaxPathPoints) return FALSE;
  Figure& f = Current();
  for (DWORD i = 0; i < n; ++i) f.points.push_back(Dev(p[i].x, p[i].y));
  dc_->s.current = p[n - 1];
  return TRUE;
}

BOOL DcPath::PolyPolyline(const POINT* p, const DWORD* counts, DWORD polylines) {
  if (!p || !counts || polylines == 0) return FALSE;
  // All counts are checked before the first figure is added, so a bad count leaves the path
  // unchanged. The total is tested inside the loop, which stops it from growing far past the
  // limit.
  size_t total = 0;
  for (DWORD i = 0; i < polylines; ++i) {
    if (counts[i] < 2) return FALSE;
    total += counts[i];
    if (total > kMaxPathPoints) return FALSE;
  }
  const POINT* at = p;
  for (DWORD i = 0; i < polylines; ++i) {
    Polyline(at, int(counts[i]));
    at += counts[i];
  }
  return TRUE;
}

BOOL DcPath::PolyPolygon(const POINT* p, const INT* counts, int polygons) {
  if (!p || !counts || polygons <= 0) return FALSE;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += size_t(counts[i]);
    if (total > kMaxPathPoints) return FALSE;
  }
  const POINT* at = p;
  for (int i = 0; i < polygons; ++i) {
    std::vector<PointD> pts;
    for (int k = 0; k < counts[i]; ++k) pts.push_back(Dev(at[k].x, at[k].y));
    AddClosed(std::move(pts));
    at += counts[i];
  }
  return TRUE;
}

// Curves after the figure's last point (`p` holds three points for each). A path can only be seen on
// the device, drawn with a pen no wider than the present one, so only what can reach that is flattened.
void DcPath::AddBeziers(const POINT* p, DWORD n, std::vector<PointD>* figure) {
  // Slot 0 belongs to the curve's start, so p[i] goes to slot i + 1. Every third point ends a
  // curve and is rounded to a pixel like other stored points; the two control points before it
  // keep their fractions, so rounding does not bend the curve.
  std::vector<PointD> controls(size_t(n) + 1);
  for (DWORD i = 0; i < n; ++i) controls[i + 1] = i % 3 == 2 ? Dev(p[i].x, p[i].y) : dc_->MapD(p[i].x, p[i].y);
  FlattenBeziers(controls.data(), controls.size(), InkKeep(dc_->DeviceBounds(), dc_->RealizePen()), figure);
}

BOOL DcPath::PolyBezier(const POINT* p, DWORD n) {
  // One start point and three for each curve: 4, 7, 10 and so on. PolyBezierTo takes its start
  // from the current position, so its counts are 3, 6, 9.
  if (!p || n < 4 || (n - 1) % 3 || n > kMaxPathPoints) return FALSE;
  StartAt(Dev(p[0].x, p[0].y));
  AddBeziers(p + 1, n - 1, &figures.back().points);
  figureOpen_ = false;
  return TRUE;
}

BOOL DcPath::PolyBezierTo(const POINT* p, DWORD n) {
  if (!p || n < 3 || n % 3 || n > kMaxPathPoints) return FALSE;
  AddBeziers(p, n, &Current().points);
  dc_->s.current = p[n - 1];
  return TRUE;
}

BOOL DcPath::Rectangle(int l, int t, int r, int b) {
  PointD a = Dev(l, t), c = Dev(r, b);
  // Without rotation or shear two corners are enough. They are sorted after mapping, since a
  // mirrored mapping swaps sides, and only then are the edges trimmed: with a one-to-one mapping,
  // 0,0 to 10,10 becomes 0,0 to 9,9 in compatible mode.
  if (dc_->AxisAligned()) {
    double x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x), y0 = std::min(a.y, c.y), y1 = std::max(a.y, c.y);
    // The compatible mode leaves out the right and bottom edges here too.
    if (dc_->s.graphicsMode == GM_COMPATIBLE) --x1, --y1;
    // The order of the corners follows the arc direction, because the winding fill mode depends on
    // which way a figure runs.
    if (dc_->s.arcDirection == AD_COUNTERCLOCKWISE) {
      AddClosed({{x1, y0}, {x0, y0}, {x0, y1}, {x1, y1}});
    } else {
      AddClosed({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    return TRUE;
  }
  // A rotated or sheared rectangle is no longer upright on the device, so all four corners are
  // mapped separately.
  PointD b2 = Dev(r, t), d = Dev(l, b);
  if (dc_->s.arcDirection == AD_COUNTERCLOCKWISE) {
    AddClosed({b2, a, d, c});
  } else {
    AddClosed({a, b2, c, d});
  }
  return TRUE;
}

BOOL DcPath::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  double l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  // The corner radii are half the given size and at most half the rectangle. For a box 100 wide, a
  // width of 20 gives a radius of 10, and a width of 300 gives 50.
  double rw = std::min(std::fabs(width) / 2.0, (r - l) / 2), rh = std::min(std::fabs(height) / 2.0, (b - t) / 2);
  std::vector<PointD> logical;
  auto corner = [&](double cx, double cy, double a0) {
    std::vector<PointD> arc = EllipseArc(cx - rw, cy - rh, cx + rw, cy + rh, a0, M_PI / 2, dc_);
    logical.insert(logical.end(), arc.begin(), arc.end());
  };
  // The corners follow each other counterclockwise from the right side: top right, top left,
  // bottom left, bottom right. The straight sides need no points of their own, as they join the
  // end of one arc to the start of the next. The clockwise direction just reverses the list.
  corner(r - rw, t + rh, 0);
  corner(l + rw, t + rh, M_PI / 2);
  corner(l + rw, b - rh, M_PI);
  corner(r - rw, b - rh, 3 * M_PI / 2);
  if (dc_->s.arcDirection == AD_CLOCKWISE) std::reverse(logical.begin(), logical.end());
  std::vector<PointD> pts;
  for (const PointD& p : logical) pts.push_back(Dev(p.x, p.y));
  AddClosed(std::move(pts));
  return TRUE;
}

BOOL DcPath::Ellipse(int l, int t, int r, int b) {
  double sweep = dc_->s.arcDirection == AD_CLOCKWISE ? -2 * M_PI : 2 * M_PI;
  std::vector<PointD> logical = EllipseArc(l, t, r, b, 0, sweep, dc_);
  // A full turn ends where it began, and the closed figure joins its ends by itself, so the
  // repeated point is dropped.
  logical.pop_back();
  std::vector<PointD> pts;
  for (const PointD& p : logical) pts.push_back(Dev(p.x, p.y));
  AddClosed(std::move(pts));
  return TRUE;
}

BOOL DcPath::AddArc(ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  double xc = (double(l) + r) / 2, yc = (double(t) + b) / 2;
  double ra = (double(r) - l) / 2, rb = (double(b) - t) / 2;
  // Turns a radial point into the angle EllipseArc expects, which differs from the seen angle
  // unless the radii are equal. With radii 100 and 50, a point at 45 degrees gives atan2(2, 1),
  // about 63.4 degrees; that lands on (44.7, 44.7) from the centre, on the 45 degree line. A zero
  // radius keeps the plain angle.
  auto param = [&](double px, double py) {
    double th = std::atan2(-(py - yc), px - xc);
    return (ra == 0 || rb == 0) ? th : std::atan2(std::fabs(ra) * std::sin(th), std::fabs(rb) * std::cos(th));
  };
  bool clockwise = dc_->s.arcDirection == AD_CLOCKWISE;
  double a0 = param(xs, ys), a1 = param(xe, ye);
  // Brings the sweep into the range above 0 up to a full turn, then gives it its sign. From 90 to
  // 0 degrees it is -90 clockwise, but 270 counterclockwise. Equal start and end angles mean the
  // whole ellipse.
  double sweep = std::fmod(clockwise ? a0 - a1 : a1 - a0, 2 * M_PI);
  if (sweep < 0) sweep += 2 * M_PI;
  if (sweep <= 1e-12) sweep = 2 * M_PI;
  if (clockwise) sweep = -sweep;
  std::vector<PointD> logical = EllipseArc(l, t, r, b, a0, sweep, dc_);
  std::vector<PointD> pts;
  for (const PointD& p : logical) pts.push_back(Dev(p.x, p.y));
  switch (kind) {
    case ArcKind::kArc:
      StartAt(pts.front());
      // StartAt has already stored the first point, so the copy begins at the second.
      figures.back().points.insert(figures.back().points.end(), pts.begin() + 1, pts.end());
      figureOpen_ = false;
      break;
    case ArcKind::kArcTo: {
      Figure& f = Current();
      // The first arc point is kept here: it makes the line from the current position to the start
      // of the arc.
      f.points.insert(f.points.end(), pts.begin(), pts.end());
      PointD end = dc_->MapD(logical.back().x, logical.back().y);
      POINT back{RoundCoord(end.x), RoundCoord(end.y)};
      Affine inverse;
      // The new position is taken back from the rounded device end point, as the DC keeps it in
      // logical units. If the mapping has no inverse, the position stays where it was.
      if (dc_->ToDevice().Invert(&inverse)) {
        PointD lp = inverse.Apply(back.x, back.y);
        dc_->s.current = {RoundCoord(lp.x), RoundCoord(lp.y)};
      }
      break;
    }
    case ArcKind::kPie:
      // The centre comes last, so closing the figure draws the second radius back to the start of
      // the arc.
      pts.push_back(Dev(xc, yc));
      AddClosed(std::move(pts));
      break;
    case ArcKind::kChord: AddClosed(std::move(pts)); break;
  }
  return TRUE;
}

BOOL DcPath::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return AddArc(ArcKind::kArc, l, t, r, b, xs, ys, xe, ye);
}
BOOL DcPath::ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return AddArc(ArcKind::kArcTo, l, t, r, b, xs, ys, xe, ye);
}
BOOL DcPath::Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return AddArc(ArcKind::kPie, l, t, r, b, xs, ys, xe, ye);
}
BOOL DcPath::Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return AddArc(ArcKind::kChord, l, t, r, b, xs, ys, xe, ye);
}

BOOL DcPath::CloseFigure() {
  // With no open figure there is nothing to close, and that still counts as success.
  if (!figureOpen_ || figures.empty()) return TRUE;
  figures.back().closed = true;
  figureOpen_ = false;
  return TRUE;
}

namespace {

DcPath* PathOf(DC* dc) { return dc->hooks && dc->hooks->path ? dc->hooks->path.get() : nullptr; }

// The closed path of a DC (after EndPath); null when there is none.
DcPath* ClosedPath(DC* dc) {
  DcPath* path = PathOf(dc);
  return path && path->present && !path->open ? path : nullptr;
}

// Figures as polygons for filling and clipping: every figure counts as closed.
void Polygons(const DcPath& path, std::vector<PointD>* pts, std::vector<int>* counts) {
  for (const auto& f : path.figures) {
    if (f.points.size() < 2) continue;
    pts->insert(pts->end(), f.points.begin(), f.points.end());
    counts->push_back(int(f.points.size()));
  }
}

// The path's area as a region, the part inside `within` only.
Region RegionOf(const DcPath& path, int fillMode,
                const IRect& within = {-kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit}) {
  // Collects the scan spans inside `within` into a region. A path without a usable figure skips
  // the scan and gives what the builder makes of no spans.
  std::vector<PointD> pts;
  std::vector<int> counts;
  Polygons(path, &pts, &counts);
  RegionBuilder builder;
  if (!counts.empty()) {
    ScanPolygons(pts.data(), counts.data(), int(counts.size()), fillMode, within,
                 [&](int y, int x0, int x1) { builder.AddSpan(y, x0, x1); });
  }
  return builder.Finish();
}

void Fill(DC* dc, const DcPath& path) {
  Renderer* r = dc->renderer();
  // A DC without a renderer draws nothing, yet FillPath still succeeds and uses up the path.
  // Stroke does the same.
  if (!r) return;
  std::vector<PointD> pts;
  std::vector<int> counts;
  Polygons(path, &pts, &counts);
  if (counts.empty()) return;
  BrushInfo brush = dc->RealizeBrush(dc->s.brush.as<BrushObj>());
  PaintAttrs a = dc->Attrs();
  r->FillPolygons(pts.data(), counts.data(), int(counts.size()), dc->s.polyFillMode, brush, a);
}

void Stroke(DC* dc, const DcPath& path) {
  Renderer* r = dc->renderer();
  if (!r) return;
  PenInfo pen = dc->RealizeStrokePen();
  PaintAttrs a = dc->Attrs();
  // Unlike filling, stroking keeps each figure's own `closed` flag, so open figures get no line
  // back to their start.
  for (const auto& f : path.figures)
    if (f.points.size() >= 2) r->StrokePolyline(f.points.data(), int(f.points.size()), f.closed, pen, a);
}

template <class F>
BOOL UsePath(HDC h, DWORD type, int mode, F&& use) {
  // Common frame of the calls that use up a path. The path is checked before the record is
  // written, so a call that fails there leaves no record; the record comes before `use`, and the
  // path is cleared whatever `use` returns.
  HookScope scope(h);
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  DcPath* path = ClosedPath(dc);
  if (!path) return FALSE;
  if (MetaRecorder* r = scope.recorder()) r->PathUse(type, mode);
  BOOL ok = use(dc, *path);
  path->Clear();
  return ok;
}

}  // namespace

}  // namespace lumen::gdi

using namespace lumen::gdi;

BOOL BeginPath(HDC h) {
  HookScope scope(h);
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  if (MetaRecorder* r = scope.recorder()) r->PathRecord(EMR_BEGINPATH);
  // Clear drops an earlier path and its `present` flag, so the path cannot be used until EndPath
  // sets that flag again.
  DcPath& path = *HooksOf(dc).path;
  path.Clear();
  path.open = true;
  return TRUE;
}

BOOL EndPath(HDC h) {
  HookScope scope(h);
  DC* dc = FindDC(h);
  DcPath* path = dc ? PathOf(dc) : nullptr;
  if (!path || !path->open) return FALSE;
  if (MetaRecorder* r = scope.recorder()) r->PathRecord(EMR_ENDPATH);
  path->open = false;
  // An empty bracket also gives a present path: FillPath then succeeds without drawing, and
  // GetPath reports 0 points instead of -1.
  path->present = true;
  return TRUE;
}

BOOL AbortPath(HDC h) {
  HookScope scope(h);
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  if (MetaRecorder* r = scope.recorder()) r->PathRecord(EMR_ABORTPATH);
  // Having no path is not an error. `open` is reset by hand, since Clear does not touch it.
  if (DcPath* path = PathOf(dc)) {
    path->Clear();
    path->open = false;
  }
  return TRUE;
}

BOOL CloseFigure(HDC h) {
  HookScope scope(h);
  DC* dc = FindDC(h);
  DcPath* path = dc ? PathOf(dc) : nullptr;
  if (!path || !path->open) return FALSE;
  if (MetaRecorder* r = scope.recorder()) r->PathRecord(EMR_CLOSEFIGURE);
  return path->CloseFigure();
}

BOOL FlattenPath(HDC h) {
  HookScope scope(h);
  DC* dc = FindDC(h);
  // Needs a closed path like the calls that use it, but leaves it in place.
  if (!dc || !ClosedPath(dc)) return FALSE;
  if (MetaRecorder* r = scope.recorder()) r->PathRecord(EMR_FLATTENPATH);
  return TRUE;
}

BOOL FillPath(HDC h) {
  return UsePath(h, EMR_FILLPATH, 0, [](DC* dc, const DcPath& path) {
    Fill(dc, path);
    return TRUE;
  });
}

BOOL StrokePath(HDC h) {
  return UsePath(h, EMR_STROKEPATH, 0, [](DC* dc, const DcPath& path) {
    Stroke(dc, path);
    return TRUE;
  });
}

BOOL StrokeAndFillPath(HDC h) {
  return UsePath(h, EMR_STROKEANDFILLPATH, 0, [](DC* dc, const DcPath& path) {
    // The fill goes first so that the outline lies on top of it.
    Fill(dc, path);
    Stroke(dc, path);
    return TRUE;
  });
}

BOOL SelectClipPath(HDC h, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return FALSE;
  MetaRecorder* recorder = nullptr;
  BOOL ok = UsePath(h, EMR_SELECTCLIPPATH, mode, [&](DC* dc, const DcPath& path) {
    // Only the path's part inside the device can clip what is drawn, and of an intersection or a
    // difference only its part inside the current clip counts: the region is built there, as a path
    // millions of pixels high would otherwise make a band for every row. (A metafile's device has no
    // edges.)
    const IRect device = dc->DeviceBounds();
    const Region whole(device);
    // This may refer to the DC's own clip, so the clip must not be replaced until Combine has read
    // it. `whole` stands in when no clip is set, so combining starts from the full device area.
    const Region& current = dc->s.hasClip ? dc->s.clip : whole;
    const bool inside = mode == RGN_AND || mode == RGN_DIFF;
    Region region = RegionOf(path, dc->s.polyFillMode, inside ? current.Box() : device);
    if (mode != RGN_COPY) region = Region::Combine(current, region, mode);
    dc->s.hasClip = true;
    dc->s.clip = std::move(region);
    dc->ClipChanged();
    if (dc->hooks) recorder = dc->hooks->recorder.get();
    return TRUE;
  });
  // Runs after UsePath has returned, so the path's own record is already written, and only when
  // the clip really changed.
  if (ok && recorder) recorder->ClipTakenFromPath();
  return ok;
}

HRGN PathToRegion(HDC h) {
  DC* dc = FindDC(h);
  DcPath* path = dc ? ClosedPath(dc) : nullptr;
  if (!path) return nullptr;
  auto obj = std::make_unique<RegionObj>();
  // No bounds are passed, so the region covers the path over the whole coordinate range, not just
  // the device. The path is used up here too, but nothing is recorded.
  obj->region = RegionOf(*path, dc->s.polyFillMode);
  path->Clear();
  return AddAs<HRGN>(std::move(obj));
}

int GetPath(HDC h, LPPOINT points, LPBYTE types, int count) {
  DC* dc = FindDC(h);
  DcPath* path = dc ? ClosedPath(dc) : nullptr;
  if (!path) return -1;
  size_t total = 0;
  for (const auto& f : path->figures) total += f.points.size();
  if (total > 0x7FFFFFFF) return -1;
  // The size query is answered before the pointers and the mapping are looked at, so it works with
  // null buffers. Neither this nor a full read uses up the path.
  if (count == 0) return int(total);
  if (count < int(total) || !points || !types) return -1;
  Affine inverse;
  if (!dc->ToDevice().Invert(&inverse)) return -1;
  size_t at = 0;
  for (const auto& f : path->figures) {
    for (size_t i = 0; i < f.points.size(); ++i, ++at) {
      PointD p = inverse.Apply(f.points[i].x, f.points[i].y);
      points[at] = {RoundCoord(p.x), RoundCoord(p.y)};
      // Curves were flattened when added, so only move and line types appear. A closed triangle
      // gives 6, 2, 3: the last is PT_LINETO with PT_CLOSEFIGURE added.
      types[at] = i == 0 ? PT_MOVETO : PT_LINETO;
    }
    if (f.closed && !f.points.empty()) types[at - 1] |= PT_CLOSEFIGURE;
  }
  return int(total);
}

BOOL PolyDraw(HDC h, const POINT* points, const BYTE* types, int count) {
  if (!points || !types || count <= 0) return FALSE;
  // The whole list is checked before anything is drawn.
  for (int i = 0; i < count; ++i) {
    BYTE t = types[i] & ~PT_CLOSEFIGURE;
    if (t == PT_BEZIERTO) {
      // Bezier points must come in threes. The test against `count` comes first, so the two reads
      // after it stay inside the array; a list ending after two Bezier points is refused.
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
        return FALSE;
      i += 2;
    } else if (t != PT_MOVETO && t != PT_LINETO) {
      return FALSE;
    }
  }
  HookScope scope(h);
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  if (MetaRecorder* r = scope.recorder()) r->PolyDraw(points, types, count);
  DcPath* path = scope.path();
  // Outside a path the figures are drawn by the calls they stand for (inside this one, so they are
  // not recorded twice).
  POINT start = dc->s.current;
  for (int i = 0; i < count; ++i) {
    BYTE t = types[i] & ~PT_CLOSEFIGURE;
    bool close = types[i] & PT_CLOSEFIGURE;
    if (t == PT_MOVETO) {
      if (path) path->MoveTo(points[i].x, points[i].y);
      dc->s.current = points[i];
      start = points[i];
    } else if (t == PT_LINETO) {
      if (path) path->LineTo(points[i].x, points[i].y);
      else LineTo(h, points[i].x, points[i].y);
    } else {
      if (path) path->PolyBezierTo(points + i, 3);
      else PolyBezierTo(h, points + i, 3);
      // Skips the other two points of the curve; the loop itself steps past the first.
      i += 2;
    }
    if (close) {
      if (path) {
        path->CloseFigure();
      } else {
        LineTo(h, start.x, start.y);
      }
      // Set in both cases, because the path's CloseFigure does not move the DC's position.
      dc->s.current = start;
    }
  }
  return TRUE;
}
