// The drawing calls: they map their figures to device pixels and hand them to the DC's renderer.
#include <cmath>
#include <vector>

#include "gdi/dc.h"
#include "gdi/dc_hooks.h"
#include "gdi/raster.h"

using namespace lumen::gdi;

namespace lumen::gdi {

namespace {

// Points one call may flatten its curves into; the curves after that are drawn as their chords.
constexpr size_t kMaxCurvePoints = size_t(1) << 20;
// Halvings of a curve: from the coordinate range down to well below a pixel.
constexpr int kMaxSplits = 40;

struct Cubic {
  PointD p0, p1, p2, p3;
  // Halvings made so far, held against kMaxSplits so that the subdivision ends.
  int depth = 0;
};

// Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. A shape therefore rounds
// the same way wherever it lies, which std::round would not give.
PointD Rounded(PointD p) { return {std::floor(p.x + 0.5), std::floor(p.y + 0.5)}; }

// Uniform steps of about two pixels along the control polygon, at most `budget` of them.
size_t FlattenEvenly(const Cubic& c, size_t budget, std::vector<PointD>* out) {
  const PointD &p0 = c.p0, &p1 = c.p1, &p2 = c.p2, &p3 = c.p3;
  double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
               std::hypot(p3.x - p2.x, p3.y - p2.y);
  // A control polygon 9 pixels long gives ceil(4.5) = 5 steps, and one of zero length still gives
  // 1. The budget must be at least 1 here, since std::clamp needs its lower bound not to exceed
  // the upper; FlattenWithin tests that before calling.
  int n = int(std::clamp(std::ceil(len / 2), 1.0, double(std::min<size_t>(budget, 10000))));
  // Starts at 1 because the curve's first point is already the last one in `out`. At i = n, u is 0
  // and the point is p3 itself, so neighbouring curves join.
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
    double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
    out->push_back(Rounded({x, y}));
  }
  return size_t(n);
}

// The box of the control points, which holds the curve and its chord.
BoxD HullOf(const Cubic& c) {
  return {std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x}), std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y}),
          std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x}), std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y})};
}

// Whether the control points lie within a quarter pixel of the chord, and so the curve does.
bool Flat(const Cubic& c) {
  const double dx = c.p3.x - c.p0.x, dy = c.p3.y - c.p0.y, length = std::hypot(dx, dy);
  auto off = [&](const PointD& p) {
    const double vx = p.x - c.p0.x, vy = p.y - c.p0.y;
    // The cross product divided by the chord's length is the distance from the chord's line: for a
    // chord (0,0)-(4,0) and a point (1,1) it is 4 / 4 = 1. When both ends coincide there is no
    // line, and the distance to that point is used.
    return length > 0 ? std::fabs(vx * dy - vy * dx) / length : std::hypot(vx, vy);
  };
  return off(c.p1) <= 0.25 && off(c.p2) <= 0.25;
}

// De Casteljau's construction at t = 1/2. The point m lies on the curve and ends one half and
// starts the other, so no gap can open between them.
std::pair<Cubic, Cubic> Halves(const Cubic& c) {
  auto mid = [](PointD a, PointD b) { return PointD{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const PointD a = mid(c.p0, c.p1), b = mid(c.p1, c.p2), d = mid(c.p2, c.p3);
  const PointD e = mid(a, b), f = mid(b, d), m = mid(e, f);
  return {Cubic{c.p0, a, e, m, c.depth + 1}, Cubic{m, f, d, c.p3, c.depth + 1}};
}

// One curve: what lies inside `keep` is flattened evenly, what cannot reach it (its hull misses the
// box) becomes its chord, and what crosses its edge is halved until it is one or the other, or flat.
void FlattenWithin(const Cubic& curve, const BoxD& keep, size_t* budget, std::vector<PointD>* out) {
  // An explicit stack instead of recursion. Its top is the next piece along the curve, so points
  // come out in drawing order.
  std::vector<Cubic> pending{curve};
  while (!pending.empty()) {
    const Cubic c = pending.back();
    pending.pop_back();
    const BoxD hull = HullOf(c);
    // Infinite or NaN coordinates would make the box tests and the step count meaningless, so such
    // a curve goes straight to its chord.
    const bool finite = std::isfinite(hull.l) && std::isfinite(hull.t) && std::isfinite(hull.r) && std::isfinite(hull.b);
    if (*budget > 0 && finite && keep.Contains(hull)) {
      *budget -= FlattenEvenly(c, *budget, out);
      continue;
    }
    // Once the budget is spent, the remaining pieces still each add their end point, so the
    // polyline gets to the end of the curve, if coarsely.
    if (*budget == 0 || !finite || !keep.Meets(hull) || c.depth >= kMaxSplits || Flat(c)) {
      out->push_back(Rounded(c.p3));
      // The budget is unsigned, and going below zero would wrap it to a huge allowance.
      if (*budget > 0) --*budget;
      continue;
    }
    auto [first, second] = Halves(c);
    // Pushed in reverse so that the first half is popped next.
    pending.push_back(second);
    pending.push_back(first);
  }
}

}  // namespace

void FlattenBeziers(const PointD* points, size_t count, const BoxD& keep, std::vector<PointD>* out) {
  // Shared by all curves of the call, so a long run cannot multiply the limit by its number of
  // curves.
  size_t budget = kMaxCurvePoints;
  // `out` must already hold the start point, since each curve begins at its last entry. Seven
  // points give i = 1 and i = 4, two curves; points left over after the last full group of three
  // are ignored.
  for (size_t i = 1; i + 2 < count; i += 3)
    FlattenWithin({out->back(), points[i], points[i + 1], points[i + 2]}, keep, &budget, out);
}

BoxD InkKeep(const IRect& box, const PenInfo& pen) {
  // The clip box grows by the pen's reach, because a curve that runs just outside the clip can
  // still put ink inside it.
  const double reach = std::ceil(InkReach(pen));
  return {box.l - reach, box.t - reach, box.r + reach, box.b + reach};
}

}  // namespace lumen::gdi

namespace {

// What a drawing call needs once its DC is resolved: the DC, its renderer and the attributes read
// by Begin.
struct Drawing {
  DC* dc = nullptr;
  Renderer* r = nullptr;
  PaintAttrs a;
};

// The common entry of the drawing calls. On false the Drawing is incomplete and must not be used;
// the callers put it last in their checks, so the arguments are tested first.
bool Begin(HDC handle, Drawing* d) {
  d->dc = FindDC(handle);
  if (!d->dc) return false;
  d->r = d->dc->renderer();
  if (!d->r) return false;
  d->a = d->dc->Attrs();
  return true;
}

// For points that are fractional in logical space, such as those of a flattened arc. The integer
// points of the API go through Map instead.
PointD MapRounded(const DC* dc, double x, double y) {
  PointD p = dc->MapD(x, y);
  return {double(RoundCoord(p.x)), double(RoundCoord(p.y))};
}

// `out` must have room for n points. It may be stack storage, which Polyline uses for short lines.
void MapPointsInto(const DC* dc, const POINT* pts, size_t n, PointD* out) {
  for (size_t i = 0; i < n; ++i) {
    POINT p = dc->Map(pts[i].x, pts[i].y);
    out[i] = {double(p.x), double(p.y)};
  }
}

std::vector<PointD> MapPoints(const DC* dc, const POINT* pts, size_t n) {
  std::vector<PointD> out(n);
  MapPointsInto(dc, pts, n, out.data());
  return out;
}

PenInfo PenOf(DC* dc) { return dc->RealizeStrokePen(); }

bool InsideFrame(const DC* dc) {
  const PenObj* pen = dc->s.pen.as<PenObj>();
  return pen && pen->Kind() == PS_INSIDEFRAME;
}

// Points of an ellipse arc in logical space (for rotated or sheared coordinate spaces).
std::vector<PointD> LogicalArc(double l, double t, double r, double b, double a0, double sweep) {
  double xc = (l + r) / 2, yc = (t + b) / 2, ra = (r - l) / 2, rb = (b - t) / 2;
  // About one step per two units of arc length, measured with the larger radius: a full circle of
  // radius 100 gives ceil(314.16) = 315 steps and so 316 points. The lower bound keeps small arcs
  // round, and the upper one limits the work on huge ones.
  int n = int(std::clamp(std::ceil(std::fabs(sweep) * std::max(std::fabs(ra), std::fabs(rb)) / 2), 8.0, 20000.0));
  std::vector<PointD> pts;
  for (int i = 0; i <= n; ++i) {
    double phi = a0 + sweep * i / n;
    // The sine is subtracted because y grows downwards here, so a positive sweep runs
    // counterclockwise in those coordinates.
    pts.push_back({xc + ra * std::cos(phi), yc - rb * std::sin(phi)});
  }
  return pts;
}

// How far an inside-frame pen moves the outline in: half its width, held to the coordinate range (a
// pen that wide leaves no box to draw).
int InsideFrameInset(const PenInfo& pen) { return int(std::min((pen.width - 1) / 2, double(kCoordLimit))); }

struct DeviceBox {
  int l, t, r, b;  // inclusive pixel box
  bool ok;
};

// The inclusive device box of a logical rectangle: normalised, and without its right and bottom edge in
// the compatible graphics mode.
DeviceBox BoxOf(const DC* dc, int left, int top, int right, int bottom, bool shrinkForNullPen) {
  POINT a = dc->Map(left, top), c = dc->Map(right, bottom);
  // Sorted before the edges are taken off, so swapped corners give the same box. With an identity
  // mapping, 10 to 20 becomes the pixels 10 to 19 in the compatible mode, and 10 to 18 when a null
  // pen shrinks it once more.
  int l = std::min(a.x, c.x), r = std::max(a.x, c.x), t = std::min(a.y, c.y), b = std::max(a.y, c.y);
  if (dc->s.graphicsMode == GM_COMPATIBLE) {
    --r;
    --b;
  }
  if (shrinkForNullPen) {
    --r;
    --b;
  }
  // A box that shrank to nothing has ok = false, and callers must test it before using the
  // coordinates.
  return {l, t, r, b, l <= r && t <= b};
}

void FillBoxWithPen(Drawing& d, const PenInfo& pen, const DeviceBox& box) {
  BrushInfo ink;
  ink.kind = BrushInfo::kSolid;
  ink.color = pen.color;
  // DeviceBox includes its right and bottom pixels while a region excludes them, hence the + 1.
  Region rgn = d.a.clip->Intersect({box.l, box.t, box.r + 1, box.b + 1});
  d.r->FillRegion(rgn, ink, d.a);
}

// Draws a closed polygon given in logical coordinates: filled with the brush, outlined with the pen.
void DrawLogicalPolygon(Drawing& d, const std::vector<PointD>& logical) {
  std::vector<PointD> pts;
  pts.reserve(logical.size());
  // Vertices are rounded once and shared by fill and outline, so the two follow the same edges.
  for (const PointD& p : logical) pts.push_back(MapRounded(d.dc, p.x, p.y));
  BrushInfo brush = d.dc->RealizeBrush(d.dc->s.brush.as<BrushObj>());
  int n = int(pts.size());
  d.r->FillPolygons(pts.data(), &n, 1, d.dc->s.polyFillMode, brush, d.a);
  // Stroked after the fill so that the outline lies on top. `true` closes the figure, so callers
  // need not repeat the first point.
  d.r->StrokePolyline(pts.data(), n, true, PenOf(d.dc), d.a);
}

enum class ArcKind { kArc, kArcTo, kPie, kChord };

// Arc, ArcTo, Pie and Chord in one body. In axis-aligned spaces the renderer gets a curve in a
// device box; in other spaces the arc is flattened in logical units and drawn as a polyline or
// polygon.
BOOL DrawArc(HDC h, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, ArcKind kind) {
  Drawing d;
  if (!Begin(h, &d)) return FALSE;
  DC* dc = d.dc;
  PenInfo pen = PenOf(dc);
  bool filled = kind == ArcKind::kPie || kind == ArcKind::kChord;
  bool advanced = dc->s.graphicsMode == GM_ADVANCED;
  const Affine& m = dc->ToDevice();
  // A negative determinant means the transform mirrors, which turns clockwise into
  // counterclockwise. With m11 = 1 and m22 = -1 it is -1, and the DC's arc direction is swapped on
  // the next line.
  bool flip = advanced && (m.m11 * m.m22 - m.m12 * m.m21) < 0;
  bool clockwise = (dc->s.arcDirection == AD_CLOCKWISE) != flip;
  PointD endOnCurve{};
  if (dc->AxisAligned()) {
    // The open arcs have no interior, so a null pen shrinks the box just for pies and chords.
    DeviceBox box = BoxOf(dc, left, top, right, bottom, filled && pen.null);
    if (!box.ok) return TRUE;
    POINT s = dc->Map(xs, ys), e = dc->Map(xe, ye);
    double xc = (double(box.l) + box.r) / 2, yc = (double(box.t) + box.b) / 2;
    CurveShape c;
    c.type = kind == ArcKind::kPie ? CurveShape::kPie : kind == ArcKind::kChord ? CurveShape::kChord : CurveShape::kArc;
    c.l = box.l, c.t = box.t, c.r = box.r, c.b = box.b;
    // The start and end points matter only by their direction from the centre and need not lie on
    // the curve. Device y grows downwards, so it is negated: a point straight above the centre
    // gives an angle of pi / 2.
    c.startAngle = std::atan2(-(s.y - yc), s.x - xc);
    c.endAngle = std::atan2(-(e.y - yc), e.x - xc);
    c.clockwise = clockwise;
    std::vector<PointD> chain = ArcChainOf(c);
    if (kind == ArcKind::kArcTo && !chain.empty()) {
      POINT cp = dc->Map(dc->s.current.x, dc->s.current.y);
      // ArcTo first joins the current position to the point where the curve really starts, which
      // is the chain's first point and not the (xs, ys) that was passed in.
      PointD line[2] = {{double(cp.x), double(cp.y)}, chain.front()};
      d.r->StrokePolyline(line, 2, false, pen, d.a);
    }
    BrushInfo brush = filled ? dc->RealizeBrush(dc->s.brush.as<BrushObj>()) : BrushInfo{};
    d.r->DrawCurve(c, pen, brush, d.a);
    if (!chain.empty()) endOnCurve = chain.back();
  } else {
    // Rotated spaces: flatten in logical space, where the arc's angles are defined.
    double xc = (double(left) + right) / 2, yc = (double(top) + bottom) / 2;
    double ra = (double(right) - left) / 2, rb = (double(bottom) - top) / 2;
    // Turns the direction of a ray into the ellipse's own parameter, which differs unless the
    // radii are equal. With ra = 2 and rb = 1, a ray at 45 degrees meets the curve at atan2(2, 1),
    // about 63.4 degrees. A zero radius would collapse that formula, so the plain angle is kept.
    auto param = [&](double px, double py) {
      double th = std::atan2(-(py - yc), px - xc);
      return (ra == 0 || rb == 0) ? th : std::atan2(std::fabs(ra) * std::sin(th), std::fabs(rb) * std::cos(th));
    };
    double a0 = param(xs, ys), a1 = param(xe, ye);
    double sweep = std::fmod(clockwise ? a0 - a1 : a1 - a0, 2 * M_PI);
    // Brings the sweep into the range above 0 up to a full turn. Going counterclockwise from 0 to
    // -pi / 2, fmod leaves -pi / 2 and this makes it 3 pi / 2. Equal start and end angles give the
    // whole ellipse, not an empty arc. The sign for clockwise must come after this step.
    if (sweep <= 1e-12) sweep += 2 * M_PI;
    if (clockwise) sweep = -sweep;
    std::vector<PointD> logical = LogicalArc(left, top, right, bottom, a0, sweep);
    // The centre as last vertex gives a pie both of its straight sides, since the polygon closes
    // back to the arc's start.
    if (kind == ArcKind::kPie) logical.push_back({xc, yc});
    // The current position is put in front, so the joining line and the arc are stroked as one
    // polyline.
    if (kind == ArcKind::kArcTo) logical.insert(logical.begin(), PointD{double(dc->s.current.x), double(dc->s.current.y)});
    if (filled) {
      DrawLogicalPolygon(d, logical);
    } else {
      std::vector<PointD> pts;
      for (const PointD& p : logical) pts.push_back(MapRounded(dc, p.x, p.y));
      d.r->StrokePolyline(pts.data(), int(pts.size()), false, pen, d.a);
    }
    endOnCurve = MapRounded(dc, logical.back().x, logical.back().y);
    if (kind == ArcKind::kPie) endOnCurve = MapRounded(dc, logical[logical.size() - 2].x, logical[logical.size() - 2].y);
  }
  if (kind == ArcKind::kArcTo) {
    // The end was found in device pixels, but the current position is kept in logical units, so it
    // is converted back before being stored.
    POINT p{RoundCoord(endOnCurve.x), RoundCoord(endOnCurve.y)};
    DPtoLP(h, &p, 1);
    dc->s.current = p;
  }
  return TRUE;
}

}  // namespace

BOOL MoveToEx(HDC h, int x, int y, LPPOINT previous) {
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  // An open path gets the move as well, so that its next figure starts here; the DC's own position
  // is updated in either case.
  if (DcPath* path = OpenPath(dc)) path->MoveTo(x, y);
  // Read before the next line overwrites it.
  if (previous) *previous = dc->s.current;
  dc->s.current = {x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT position) {
  DC* dc = FindDC(h);
  if (!dc || !position) return FALSE;
  *position = dc->s.current;
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  LUMEN_GDI_FIGURE(h, LineTo(x, y));
  Drawing d;
  if (!Begin(h, &d)) return FALSE;
  // The position is stored unmapped, so the transform in force now applies to it, even if it was
  // set under another one.
  POINT a = d.dc->Map(d.dc->s.current.x, d.dc->s.current.y), b = d.dc->Map(x, y);
  PointD pts[2] = {{double(a.x), double(a.y)}, {double(b.x), double(b.y)}};
  d.r->StrokePolyline(pts, 2, false, PenOf(d.dc), d.a);
  d.dc->s.current = {x, y};
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count) {
  LUMEN_GDI_FIGURE(h, Polyline(points, count));
  Drawing d;
  if (count < 2 || !points || !Begin(h, &d)) return FALSE;
  // A short line, the common case of a drawing's many lines, is mapped on the stack.
  constexpr int kShort = 16;
  PointD few[kShort];
  // Stays empty, without an allocation, up to 16 points; from 17 on it holds them and `few` is
  // unused.
  std::vector<PointD> many(count > kShort ? size_t(count) : 0);
  PointD* pts = count > kShort ? many.data() : few;
  MapPointsInto(d.dc, points, size_t(count), pts);
  d.r->StrokePolyline(pts, count, false, PenOf(d.dc), d.a);
  return TRUE;
}

BOOL PolylineTo(HDC h, const POINT* points, DWORD count) {
  LUMEN_GDI_FIGURE(h, PolylineTo(points, count));
  Drawing d;
  // The upper bound keeps count + 1 and the later conversion to int well within range.
  if (count < 1 || !points || count > 0x7FFFFFF || !Begin(h, &d)) return FALSE;
  std::vector<POINT> all(count + 1);
  all[0] = d.dc->s.current;
  std::copy(points, points + count, all.begin() + 1);
  std::vector<PointD> pts = MapPoints(d.dc, all.data(), all.size());
  d.r->StrokePolyline(pts.data(), int(pts.size()), false, PenOf(d.dc), d.a);
  // Stored as the caller's logical point, not the mapped one.
  d.dc->s.current = points[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC h, const POINT* points, const DWORD* counts, DWORD polylines) {
  LUMEN_GDI_FIGURE(h, PolyPolyline(points, counts, polylines));
  Drawing d;
  if (!points || !counts || polylines == 0 || !Begin(h, &d)) return FALSE;
  // The counts are checked in full before the first line is drawn, so a bad one fails the call
  // with nothing painted.
  for (DWORD i = 0; i < polylines; ++i)
    if (counts[i] < 2 || counts[i] > 0x7FFFFFF) return FALSE;
  PenInfo pen = PenOf(d.dc);
  const POINT* p = points;
  for (DWORD i = 0; i < polylines; ++i) {
    std::vector<PointD> pts = MapPoints(d.dc, p, counts[i]);
    d.r->StrokePolyline(pts.data(), int(pts.size()), false, pen, d.a);
    p += counts[i];
  }
  return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT* points, const INT* counts, int polygons) {
  LUMEN_GDI_FIGURE(h, PolyPolygon(points, counts, polygons));
  Drawing d;
  if (!points || !counts || polygons <= 0 || !Begin(h, &d)) return FALSE;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += size_t(counts[i]);
  }
  std::vector<PointD> pts = MapPoints(d.dc, points, total);
  BrushInfo brush = d.dc->RealizeBrush(d.dc->s.brush.as<BrushObj>());
  // The polygons are filled in one call so that the fill mode can act on their overlaps, for
  // instance to leave holes. Filling them one by one would paint over such holes. The outlines
  // follow separately, on top.
  d.r->FillPolygons(pts.data(), counts, polygons, d.dc->s.polyFillMode, brush, d.a);
  PenInfo pen = PenOf(d.dc);
  size_t at = 0;
  for (int i = 0; i < polygons; ++i) {
    d.r->StrokePolyline(pts.data() + at, counts[i], true, pen, d.a);
    // The points lie in one flat array, so `at` is the index where the next polygon begins.
    at += size_t(counts[i]);
  }
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
  INT counts[1] = {count};
  // Checks nothing itself: a count below 2 or a null pointer is turned down by PolyPolygon.
  return PolyPolygon(h, points, counts, 1);
}

BOOL PolyBezier(HDC h, const POINT* points, DWORD count) {
  LUMEN_GDI_FIGURE(h, PolyBezier(points, count));
  Drawing d;
  // One start point plus three per curve: 4, 7 and 10 are accepted, 5 and 6 are not.
  if (!points || count < 4 || (count - 1) % 3 != 0 || count > 0x7FFFFFF || !Begin(h, &d)) return FALSE;
  std::vector<PointD> ctrl = MapPoints(d.dc, points, count);
  // The start point must be there first, as FlattenBeziers continues from the last entry.
  std::vector<PointD> pts{ctrl[0]};
  const PenInfo pen = PenOf(d.dc);
  FlattenBeziers(ctrl.data(), ctrl.size(), InkKeep(d.a.clip->Box(), pen), &pts);
  d.r->StrokePolyline(pts.data(), int(pts.size()), false, pen, d.a);
  return TRUE;
}

BOOL PolyBezierTo(HDC h, const POINT* points, DWORD count) {
  LUMEN_GDI_FIGURE(h, PolyBezierTo(points, count));
  DC* dc = FindDC(h);
  // The current position supplies the start point, so here the count itself must be a multiple of
  // three.
  if (!dc || !points || count < 3 || count % 3 != 0 || count > 0x7FFFFFF) return FALSE;
  std::vector<POINT> all(count + 1);
  all[0] = dc->s.current;
  std::copy(points, points + count, all.begin() + 1);
  if (!PolyBezier(h, all.data(), count + 1)) return FALSE;
  // Moved only after PolyBezier succeeds; PolyBezier itself leaves the position alone.
  dc->s.current = points[count - 1];
  return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  LUMEN_GDI_FIGURE(h, Rectangle(left, top, right, bottom));
  Drawing d;
  if (!Begin(h, &d)) return FALSE;
  DC* dc = d.dc;
  PenInfo pen = PenOf(dc);
  BrushInfo brush = dc->RealizeBrush(dc->s.brush.as<BrushObj>());
  // Under rotation or shear the result is no longer an upright box, so the four corners are drawn
  // as a polygon.
  if (!dc->AxisAligned()) {
    DrawLogicalPolygon(d, {{double(left), double(top)}, {double(right), double(top)},
                           {double(right), double(bottom)}, {double(left), double(bottom)}});
    return TRUE;
  }
  DeviceBox box = BoxOf(dc, left, top, right, bottom, pen.null);
  if (!box.ok) return TRUE;
  if (!pen.null && !pen.cosmetic && InsideFrame(dc)) {
    // Moves the outline in so that the pen's thickness stays within the box: a pen 5 wide moves it
    // by 2, and one 4 wide by 1, as 1.5 is cut down.
    const int inset = InsideFrameInset(pen);
    box = {box.l + inset, box.t + inset, box.r - inset, box.b - inset, true};
    // The inset can exceed half the box, which leaves nothing to draw; that still counts as
    // success.
    if (box.l > box.r || box.t > box.b) return TRUE;
  }
  // The brush fills the inside of the outline; a null pen leaves the whole (smaller) box to the brush.
  IRect inside = pen.null ? IRect{box.l, box.t, box.r + 1, box.b + 1} : IRect{box.l + 1, box.t + 1, box.r, box.b};
  // With a pen, an inclusive box of 10 to 19 gives the brush the pixels 11 to 18. A box one or two
  // pixels across has no inside and skips the fill.
  if (brush.kind != BrushInfo::kNull && !inside.Empty()) d.r->FillRegion(d.a.clip->Intersect(inside), brush, d.a);
  if (pen.null) return TRUE;
  // The outline of a box one pixel wide or high would run out and back over the same pixels, so it
  // is filled as a plain box with the pen's colour.
  if (pen.cosmetic && (box.l == box.r || box.t == box.b)) {
    FillBoxWithPen(d, pen, box);
    return TRUE;
  }
  PointD corners[4] = {{double(box.l), double(box.t)}, {double(box.r), double(box.t)},
                       {double(box.r), double(box.b)}, {double(box.l), double(box.b)}};
  d.r->StrokePolyline(corners, 4, true, pen, d.a);
  return TRUE;
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int width, int height) {
  LUMEN_GDI_FIGURE(h, RoundRect(left, top, right, bottom, width, height));
  Drawing d;
  if (!Begin(h, &d)) return FALSE;
  DC* dc = d.dc;
  PenInfo pen = PenOf(dc);
  BrushInfo brush = dc->RealizeBrush(dc->s.brush.as<BrushObj>());
  if (!dc->AxisAligned()) {
    // Corners flattened in logical space.
    double rw = std::fabs(width) / 2.0, rh = std::fabs(height) / 2.0;
    double l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
    // Corners cannot take more than half of a side: a corner width of 30 on a box 20 wide gives a
    // radius of 10, not 15.
    rw = std::min(rw, (r - l) / 2), rh = std::min(rh, (b - t) / 2);
    std::vector<PointD> pts;
    auto corner = [&](double cx, double cy, double a0) {
      // Seventeen points for each quarter turn. The straight sides need no points of their own,
      // since they appear where one corner's last point joins the next corner's first.
      for (int i = 0; i <= 16; ++i) {
        double a = a0 + M_PI / 2 * i / 16;
        pts.push_back({cx + rw * std::cos(a), cy - rh * std::sin(a)});
      }
    };
    // The corners must follow one another counterclockwise from the top right, each starting at
    // the angle where the one before ended. Another order would make the outline cross itself.
    corner(r - rw, t + rh, 0);
    corner(l + rw, t + rh, M_PI / 2);
    corner(l + rw, b - rh, M_PI);
    corner(r - rw, b - rh, 3 * M_PI / 2);
    DrawLogicalPolygon(d, pts);
    return TRUE;
  }
  DeviceBox box = BoxOf(dc, left, top, right, bottom, pen.null);
  if (!box.ok) return TRUE;
  CurveShape c;
  c.type = CurveShape::kRoundRect;
  c.l = box.l, c.t = box.t, c.r = box.r, c.b = box.b;
  // The corner size is scaled like the box. A mirrored axis has a negative factor, so the sign is
  // dropped: 10 at -1.5 gives 15.
  c.cornerW = std::abs(int(std::lround(width * dc->ToDevice().m11)));
  c.cornerH = std::abs(int(std::lround(height * dc->ToDevice().m22)));
  d.r->DrawCurve(c, pen, brush, d.a);
  return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
  LUMEN_GDI_FIGURE(h, Ellipse(left, top, right, bottom));
  Drawing d;
  if (!Begin(h, &d)) return FALSE;
  DC* dc = d.dc;
  PenInfo pen = PenOf(dc);
  BrushInfo brush = dc->RealizeBrush(dc->s.brush.as<BrushObj>());
  if (!dc->AxisAligned()) {
    std::vector<PointD> pts = LogicalArc(left, top, right, bottom, 0, 2 * M_PI);
    // A full sweep ends on the point it started from, and the polygon is closed anyway, so the
    // repeated point is removed.
    pts.pop_back();
    DrawLogicalPolygon(d, pts);
    return TRUE;
  }
  DeviceBox box = BoxOf(dc, left, top, right, bottom, pen.null);
  if (!box.ok) return TRUE;
  if (!pen.null && !pen.cosmetic && InsideFrame(dc)) {
    const int inset = InsideFrameInset(pen);
    box = {box.l + inset, box.t + inset, box.r - inset, box.b - inset, true};
    if (box.l > box.r || box.t > box.b) return TRUE;
  }
  CurveShape c;
  c.type = CurveShape::kEllipse;
  c.l = box.l, c.t = box.t, c.r = box.r, c.b = box.b;
  d.r->DrawCurve(c, pen, brush, d.a);
  return TRUE;
}

BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  LUMEN_GDI_FIGURE(h, Arc(l, t, r, b, xs, ys, xe, ye));
  return DrawArc(h, l, t, r, b, xs, ys, xe, ye, ArcKind::kArc);
}
BOOL ArcTo(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  LUMEN_GDI_FIGURE(h, ArcTo(l, t, r, b, xs, ys, xe, ye));
  return DrawArc(h, l, t, r, b, xs, ys, xe, ye, ArcKind::kArcTo);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  LUMEN_GDI_FIGURE(h, Pie(l, t, r, b, xs, ys, xe, ye));
  return DrawArc(h, l, t, r, b, xs, ys, xe, ye, ArcKind::kPie);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  LUMEN_GDI_FIGURE(h, Chord(l, t, r, b, xs, ys, xe, ye));
  return DrawArc(h, l, t, r, b, xs, ys, xe, ye, ArcKind::kChord);
}

namespace {

IRect DeviceRect(const DC* dc, const RECT& r) {
  POINT a = dc->Map(r.left, r.top), b = dc->Map(r.right, r.bottom);
  // Right and bottom are exclusive, and unlike BoxOf no edge is removed in the compatible mode: 10
  // to 20 covers the pixels 10 to 19.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A region in logical coordinates taken to device pixels.
Region DeviceRegion(const DC* dc, const Region& logical) {
  const Affine& m = dc->ToDevice();
  // A shift by whole pixels keeps the region's shape exactly, so it is moved as it stands and the
  // work per rectangle is avoided.
  if (m.m11 == 1 && m.m22 == 1 && dc->AxisAligned() && m.dx == std::floor(m.dx) && m.dy == std::floor(m.dy)) {
    Region r = logical;
    r.Offset(int(m.dx), int(m.dy));
    return r;
  }
  Region out;
  for (const IRect& rc : logical.Rects()) {
    PointD p[4] = {dc->MapD(rc.l, rc.t), dc->MapD(rc.r, rc.t), dc->MapD(rc.l, rc.b), dc->MapD(rc.r, rc.b)};
    double l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
    // A mirroring or rotating transform can make any corner the leftmost or topmost, so all four
    // are taken into the bounds.
    for (const PointD& q : p) l = std::min(l, q.x), r = std::max(r, q.x), t = std::min(t, q.y), b = std::max(b, q.y);
    out = Region::Combine(out, Region(IRect{RoundCoord(l), RoundCoord(t), RoundCoord(r), RoundCoord(b)}), RGN_OR);
  }
  return out;
}

BrushInfo BrushOfHandle(DC* dc, HBRUSH handle, bool* ok) {
  // Window classes and FillRect callers pass a system colour as (HBRUSH)(COLOR_x + 1).
  const auto value = reinterpret_cast<ULONG_PTR>(handle);
  // COLOR_WINDOW is 5, so the value 6 selects the system brush with index 5. The added 1 lets
  // COLOR index 0 be told from a null handle.
  if (value >= 1 && value <= static_cast<ULONG_PTR>(COLOR_MENUBAR) + 1) handle = GetSysColorBrush(static_cast<int>(value) - 1);
  BrushObj* brush = FindAs<BrushObj>(handle, OBJ_BRUSH);
  *ok = brush != nullptr;
  // Runs even when no brush was found, so callers must test `ok` before they use the result.
  return dc->RealizeBrush(brush);
}

bool FillDeviceRegion(Drawing& d, const Region& device, const BrushInfo& brush, int rop2) {
  // A copy, so that the raster operation set here does not carry over into the caller's Drawing.
  PaintAttrs a = d.a;
  a.rop2 = rop2;
  d.r->FillRegion(Region::Combine(device, *d.a.clip, RGN_AND), brush, a);
  return true;
}

}  // namespace

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  LUMEN_GDI_RECORD(h, FillRect(rect, brush));
  Drawing d;
  if (!rect || !Begin(h, &d)) return 0;
  bool ok;
  BrushInfo b = BrushOfHandle(d.dc, brush, &ok);
  if (!ok) return 0;
  // Paints with R2_COPYPEN whatever raster operation the DC has set, in contrast to FillRgn.
  FillDeviceRegion(d, Region(DeviceRect(d.dc, *rect)), b, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
  LUMEN_GDI_RECORD(h, FrameRect(rect, brush));
  Drawing d;
  if (!rect || !Begin(h, &d)) return 0;
  bool ok;
  BrushInfo b = BrushOfHandle(d.dc, brush, &ok);
  if (!ok) return 0;
  IRect r = DeviceRect(d.dc, *rect);
  if (r.Empty()) return 1;
  // The rectangle less itself shrunk by one pixel on each side: 10 by 10 loses its inner 8 by 8
  // and leaves a frame of 36 pixels.
  Region frame = Region::Combine(Region(r), Region(IRect{r.l + 1, r.t + 1, r.r - 1, r.b - 1}), RGN_DIFF);
  FillDeviceRegion(d, frame, b, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC h, const RECT* rect) {
  LUMEN_GDI_RECORD(h, InvertRect(rect));
  Drawing d;
  if (!rect || !Begin(h, &d)) return FALSE;
  // No colour is set, because R2_NOT inverts the destination and takes nothing from the brush.
  BrushInfo b;
  b.kind = BrushInfo::kSolid;
  FillDeviceRegion(d, Region(DeviceRect(d.dc, *rect)), b, R2_NOT);
  return TRUE;
}

// Every other pixel of the frame inverted, so that drawing it twice removes it. It is drawn through
// the DC's own calls, which a metafile DC records, and leaves the DC's pen, brush and modes as they were.
BOOL DrawFocusRect(HDC h, const RECT* rect) {
  if (!rect || !FindDC(h)) return FALSE;
  LOGBRUSH ink{BS_SOLID, RGB(0, 0, 0), 0};
  HPEN dotted = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &ink, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(h, dotted);
  // With the null brush the interior is left alone and only the outline is inverted.
  HGDIOBJ oldBrush = SelectObject(h, GetStockObject(NULL_BRUSH));
  const int oldRop = SetROP2(h, R2_NOT), oldMode = SetBkMode(h, TRANSPARENT);
  const BOOL drawn = Rectangle(h, rect->left, rect->top, rect->right, rect->bottom);
  SetBkMode(h, oldMode);
  SetROP2(h, oldRop);
  SelectObject(h, oldBrush);
  SelectObject(h, oldPen);
  // Has to follow the reselection of the old pen, since DeleteObject refuses an object still
  // selected into a DC.
  DeleteObject(dotted);
  return drawn;
}

BOOL FillRgn(HDC h, HRGN region, HBRUSH brush) {
  LUMEN_GDI_RECORD(h, FillRgn(region, brush));
  Drawing d;
  RegionObj* rgn = FindAs<RegionObj>(region, OBJ_REGION);
  if (!rgn || !Begin(h, &d)) return FALSE;
  bool ok;
  BrushInfo b = BrushOfHandle(d.dc, brush, &ok);
  if (!ok) return FALSE;
  // Uses the DC's own raster operation, so R2_NOT set on the DC inverts here, whereas FillRect
  // would overwrite.
  FillDeviceRegion(d, DeviceRegion(d.dc, rgn->region), b, d.a.rop2);
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN region) {
  LUMEN_GDI_RECORD(h, PaintRgn(region));
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  // FillRgn with the brush selected in the DC, and so under the DC's raster operation as well.
  return FillRgn(h, region, static_cast<HBRUSH>(dc->s.brush.handle()));
}

BOOL FrameRgn(HDC h, HRGN region, HBRUSH brush, int width, int height) {
  LUMEN_GDI_RECORD(h, FrameRgn(region, brush, width, height));
  Drawing d;
  RegionObj* rgn = FindAs<RegionObj>(region, OBJ_REGION);
  if (!rgn || width <= 0 || height <= 0 || !Begin(h, &d)) return FALSE;
  bool ok;
  BrushInfo b = BrushOfHandle(d.dc, brush, &ok);
  if (!ok) return FALSE;
  Region device = DeviceRegion(d.dc, rgn->region);
  // The thickness is scaled with the transform but kept to at least one pixel: a width of 1 at
  // scale 0.25 rounds to 0 and becomes 1, so that the frame does not vanish.
  int w = std::max(1, int(std::lround(width * std::fabs(d.dc->ToDevice().m11))));
  int hh = std::max(1, int(std::lround(height * std::fabs(d.dc->ToDevice().m22))));
  // The frame is what the region loses when it shrinks by the frame's width and height.
  Region eroded = device;
  // A pixel stays in `eroded` only if the pixels w to its left and right and hh above and below
  // are in the region too. For a rectangle covering columns 0 to 19 with w = 3, that leaves
  // columns 3 to 16. The copies are shifted from `device`, not from the shrinking result, which
  // would add the offsets up.
  for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, hh}, {0, -hh}}) {
    Region moved = device;
    moved.Offset(dx, dy);
    eroded = Region::Combine(eroded, moved, RGN_AND);
  }
  FillDeviceRegion(d, Region::Combine(device, eroded, RGN_DIFF), b, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRgn(HDC h, HRGN region) {
  LUMEN_GDI_RECORD(h, InvertRgn(region));
  Drawing d;
  RegionObj* rgn = FindAs<RegionObj>(region, OBJ_REGION);
  if (!rgn || !Begin(h, &d)) return FALSE;
  BrushInfo b;
  b.kind = BrushInfo::kSolid;
  FillDeviceRegion(d, DeviceRegion(d.dc, rgn->region), b, R2_NOT);
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  LUMEN_GDI_RECORD(h, SetPixel(x, y, color));
  Drawing d;
  if (!Begin(h, &d)) return CLR_INVALID;
  POINT p = d.dc->Map(x, y);
  // The colour is resolved through the DC first, and the renderer's answer goes back to the caller
  // as it is.
  return d.r->SetPixel(p.x, p.y, d.dc->ResolveColor(color), d.a);
}

// SetPixel reports failure as CLR_INVALID, and that is turned into FALSE here.
BOOL SetPixelV(HDC h, int x, int y, COLORREF color) { return SetPixel(h, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
  Drawing d;
  if (!Begin(h, &d)) return CLR_INVALID;
  POINT p = d.dc->Map(x, y);
  // A point outside the clip yields CLR_INVALID without reading the surface.
  if (!d.a.clip->Contains(p.x, p.y)) return CLR_INVALID;
  return d.r->GetPixel(p.x, p.y);
}
