// Draws into bitmap memory with GDI's pixel rules. Fills and cosmetic lines are our own scan
// conversion; wide pens are outlined by Qt's path stroker and the outline filled by the same converter.
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gdi/raster.h"
#include "gdi/renderer.h"

namespace lumen::gdi {
namespace {

inline int Mod(int64_t a, int m) {
  int r = int(a % m);
  return r < 0 ? r + m : r;
}

// A brush as pixel values of one surface.
struct DevBrush {
  enum Kind { kNone, kSolid, kTile } kind = kNone;
  uint32_t value = 0;
  int w = 0, h = 0, ox = 0, oy = 0;
  std::vector<uint32_t> values;
  std::vector<uint8_t> opaque;
};

DevBrush MakeDevBrush(const BrushInfo& b, const PaintAttrs& a, const ColorMapper& map) {
  DevBrush d;
  d.ox = b.origin.x;
  d.oy = b.origin.y;
  switch (b.kind) {
    case BrushInfo::kNull: break;
    case BrushInfo::kSolid:
      d.kind = DevBrush::kSolid;
      d.value = map.FromRgb(b.color);
      break;
    case BrushInfo::kHatch: {
      d.kind = DevBrush::kTile;
      d.w = d.h = 8;
      uint32_t fg = map.FromRgb(b.color), bg = map.FromRgb(a.bkColor);
      const uint8_t* rows = HatchRows(b.hatch);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = rows[y] >> (7 - x) & 1;
          d.values.push_back(on ? fg : bg);
          d.opaque.push_back(on || a.opaque);
        }
      break;
    }
    case BrushInfo::kPattern: {
      const BrushPattern* p = b.pattern;
      if (!p || p->width <= 0 || p->height <= 0) break;
      d.kind = DevBrush::kTile;
      d.w = p->width;
      d.h = p->height;
      uint32_t zero = map.FromRgb(a.textColor), one = map.FromRgb(a.bkColor);
      d.values.reserve(p->pixels.size());
      for (uint32_t v : p->pixels) d.values.push_back(p->mono ? (v ? one : zero) : map.FromRgb(v));
      d.opaque.assign(d.values.size(), 1);
      break;
    }
  }
  return d;
}

template <int B>
void SolidSpan(uint8_t* row, int x0, int x1, uint32_t v, int rop, uint32_t mask) {
  if (rop == R2_NOP) return;
  if (rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE || rop == R2_NOTCOPYPEN) {
    uint32_t c = Rop2(rop, v, 0) & mask;
    if constexpr (B == 8) {
      std::memset(row + x0, int(c), size_t(x1 - x0));
    } else if constexpr (B == 32) {
      uint32_t* p = reinterpret_cast<uint32_t*>(row) + x0;
      for (int x = x0; x < x1; ++x) std::memcpy(p++, &c, 4);
    } else if constexpr (B == 24) {
      uint8_t b0 = uint8_t(c), b1 = uint8_t(c >> 8), b2 = uint8_t(c >> 16);
      uint8_t* p = row + 3 * x0;
      for (int x = x0; x < x1; ++x, p += 3) {
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
      }
    } else {
      for (int x = x0; x < x1; ++x) Pix<B>::Put(row, x, c);
    }
    return;
  }
  for (int x = x0; x < x1; ++x) Pix<B>::Put(row, x, Rop2(rop, v, Pix<B>::Get(row, x)) & mask);
}

template <int B>
void TileSpan(uint8_t* row, int y, int x0, int x1, const DevBrush& b, int rop, uint32_t mask) {
  if (rop == R2_NOP) return;
  int ty = Mod(int64_t(y) - b.oy, b.h);
  int tx = Mod(int64_t(x0) - b.ox, b.w);
  const uint32_t* values = b.values.data() + size_t(ty) * b.w;
  const uint8_t* opaque = b.opaque.data() + size_t(ty) * b.w;
  for (int x = x0; x < x1; ++x) {
    if (opaque[tx]) Pix<B>::Put(row, x, Rop2(rop, values[tx], Pix<B>::Get(row, x)) & mask);
    if (++tx == b.w) tx = 0;
  }
}

using SolidSpanFn = void (*)(uint8_t*, int, int, uint32_t, int, uint32_t);
using TileSpanFn = void (*)(uint8_t*, int, int, int, const DevBrush&, int, uint32_t);

// Dash pattern of a cosmetic pen: whether pixel n along the line is "on".
class Dashes {
 public:
  explicit Dashes(const std::vector<double>& lengths) {
    int64_t total = 0;
    for (double v : lengths) {
      total += std::max<int64_t>(0, int64_t(v));
      ends_.push_back(total);
    }
    period_ = total;
  }
  bool Solid() const { return period_ <= 0; }
  bool On(int64_t n) const {
    int64_t p = n % period_;
    size_t i = size_t(std::upper_bound(ends_.begin(), ends_.end(), p) - ends_.begin());
    return (i & 1) == 0;
  }

 private:
  std::vector<int64_t> ends_;
  int64_t period_ = 0;
};

class RasterRenderer final : public Renderer {
 public:
  explicit RasterRenderer(const BitmapObj* bitmap) : surface_(bitmap->MakeSurface()), map_(&bitmap->format) {
    mask_ = map_.ValueMask();
    WithBpp(surface_.bpp(), [&]<int B>() {
      solid_ = &SolidSpan<B>;
      tile_ = &TileSpan<B>;
    });
  }

  const Surface* PixelSurface() const override { return &surface_; }

  void FillPolygons(const PointD* points, const int* counts, int polygons, int fillMode, const BrushInfo& brush,
                    const PaintAttrs& a) override {
    if (brush.kind == BrushInfo::kNull || a.clip->Empty()) return;
    DevBrush b = MakeDevBrush(brush, a, map_);
    const Region& clip = *a.clip;
    ScanPolygons(points, counts, polygons, fillMode, clip.Box(),
                 [&](int y, int x0, int x1) { PaintSpan(y, x0, x1, b, a.rop2, clip); });
  }

  void FillRegion(const Region& region, const BrushInfo& brush, const PaintAttrs& a) override {
    if (brush.kind == BrushInfo::kNull) return;
    DevBrush b = MakeDevBrush(brush, a, map_);
    for (const IRect& r : region.Rects()) {
      IRect v = r.Intersect(surface_.Bounds());
      for (int y = v.t; y < v.b; ++y) Span(y, v.l, v.r, b, a.rop2);
    }
  }

  void StrokePolyline(const PointD* points, int count, bool closed, const PenInfo& pen,
                      const PaintAttrs& a) override {
    if (pen.null || count < 1 || a.clip->Empty()) return;
    if (pen.cosmetic)
      CosmeticPolyline(points, count, closed, pen, a);
    else
      GeometricPolyline(points, count, closed, pen, a);
  }

  void DrawCurve(const CurveShape& c, const PenInfo& pen, const BrushInfo& brush, const PaintAttrs& a) override {
    if (a.clip->Empty()) return;
    if (c.type == CurveShape::kEllipse || c.type == CurveShape::kRoundRect)
      DrawRowShape(c, pen, brush, a);
    else
      DrawArcShape(c, pen, brush, a);
  }

  void Blit(const BlitRequest& q) override;

  COLORREF SetPixel(int x, int y, COLORREF color, const PaintAttrs& a) override {
    if (!a.clip->Contains(x, y)) return CLR_INVALID;
    uint32_t v = map_.FromRgb(color);
    surface_.Put(x, y, v);
    return map_.ToRgb(v);
  }

  COLORREF GetPixel(int x, int y) override {
    if (!surface_.Bounds().Contains(x, y)) return CLR_INVALID;
    return map_.ToRgb(surface_.Get(x, y));
  }

 private:
  void Span(int y, int x0, int x1, const DevBrush& b, int rop) {
    uint8_t* row = surface_.Row(y);
    if (b.kind == DevBrush::kSolid)
      solid_(row, x0, x1, b.value, rop, mask_);
    else if (b.kind == DevBrush::kTile)
      tile_(row, y, x0, x1, b, rop, mask_);
  }

  void PaintSpan(int y, int x0, int x1, const DevBrush& b, int rop, const Region& clip) {
    if (clip.IsRect()) {
      const IRect& r = clip.Box();
      if (y < r.t || y >= r.b) return;
      x0 = std::max(x0, r.l);
      x1 = std::min(x1, r.r);
      if (x0 < x1) Span(y, x0, x1, b, rop);
      return;
    }
    clip.ClipSpan(y, x0, x1, [&](int s, int e) { Span(y, s, e, b, rop); });
  }

  void CosmeticPolyline(const PointD* pts, int count, bool closed, const PenInfo& pen, const PaintAttrs& a) {
    const Region& clip = *a.clip;
    const IRect box = clip.Box();
    const bool rect = clip.IsRect();
    const uint32_t fg = map_.FromRgb(pen.color);
    const uint32_t bg = map_.FromRgb(a.bkColor);
    const int rop = a.rop2;
    Dashes dashes(pen.dashes);
    int segments = closed ? count : count - 1;
    int64_t position = 0;
    for (int i = 0; i < segments; ++i) {
      const PointD& p0 = pts[i];
      const PointD& p1 = pts[(i + 1) % count];
      int x0 = RoundPixel(p0.x), y0 = RoundPixel(p0.y), x1 = RoundPixel(p1.x), y1 = RoundPixel(p1.y);
      int64_t steps = std::max(std::llabs(int64_t(x1) - x0), std::llabs(int64_t(y1) - y0));
      if (rect && dashes.Solid() && rop == R2_COPYPEN) {
        WithBpp(surface_.bpp(), [&]<int B>() {
          Surface& s = surface_;
          WalkLine(x0, y0, x1, y1, true, box, [&](int x, int y, int64_t) { Pix<B>::Put(s.Row(y), x, fg); });
        });
      } else {
        WithBpp(surface_.bpp(), [&]<int B>() {
          Surface& s = surface_;
          const uint32_t mask = mask_;
          WalkLine(x0, y0, x1, y1, true, box, [&](int x, int y, int64_t step) {
            if (!rect && !clip.Contains(x, y)) return;
            uint32_t v = fg;
            if (!dashes.Solid() && !dashes.On(position + step)) {
              if (!a.opaque) return;
              v = bg;
            }
            uint8_t* row = s.Row(y);
            Pix<B>::Put(row, x, Rop2(rop, v, Pix<B>::Get(row, x)) & mask);
          });
        });
      }
      position += steps;
    }
  }

  static int RoundPixel(double v) { return int(std::floor(std::clamp(v, -double(kCoordLimit), double(kCoordLimit)) + 0.5)); }

  void FillPath(const QPainterPath& outline, const BrushInfo& fill, const PaintAttrs& a) {
    QList<QPolygonF> polygons = outline.toSubpathPolygons();
    std::vector<PointD> pts;
    std::vector<int> counts;
    for (const QPolygonF& poly : polygons) {
      for (const QPointF& p : poly) pts.push_back({p.x(), p.y()});
      counts.push_back(int(poly.size()));
    }
    FillPolygons(pts.data(), counts.data(), int(counts.size()), WINDING, fill, a);
  }

  static void SetUpStroker(QPainterPathStroker& st, const PenInfo& pen) {
    st.setWidth(pen.width);
    st.setCapStyle(pen.cap == PS_ENDCAP_FLAT ? Qt::FlatCap : pen.cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
    st.setJoinStyle(pen.join == PS_JOIN_BEVEL ? Qt::BevelJoin : pen.join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    st.setMiterLimit(pen.miterLimit);
    if (!pen.dashes.empty()) {
      QList<qreal> pattern;
      for (double v : pen.dashes) pattern.push_back(std::max(v / pen.width, 1e-3));
      if (pattern.size() % 2) pattern.push_back(pattern.back());
      st.setDashPattern(pattern);
    }
  }

  static QPainterPath Outline(const QPainterPath& path, const PenInfo& pen, double dashOffset = 0) {
    QPainterPathStroker st;
    SetUpStroker(st, pen);
    if (dashOffset != 0) st.setDashOffset(dashOffset / pen.width);
    return st.createStroke(path);
  }

  // A piece of a polyline that lies near the clip box, and how far along the whole line it starts.
  struct Piece {
    QPolygonF points;
    double start = 0;
  };

  // Cuts the polyline to the rectangle: the stroker dashes and outlines everything it is given, so a
  // line a hundred million pixels long would cost that much even when a few pixels of it show.
  static std::vector<Piece> CutTo(const QRectF& keep, const QPolygonF& line, bool closed) {
    std::vector<Piece> pieces;
    bool open = false;  // the last piece goes on with the next segment
    double along = 0;
    const int count = int(line.size());
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
      const QPointF p0 = line[i], p1 = line[(i + 1) % count];
      const QPointF d = p1 - p0;
      const double length = std::hypot(d.x(), d.y());
      // Liang-Barsky: the part of the segment inside the rectangle is t0..t1. A cut point is put on the
      // side that cuts it exactly, so that an upright line is cut, and its dashes phased, without error.
      double t0 = 0, t1 = 1;
      int side0 = -1, side1 = -1;
      const double sides[4] = {keep.left(), keep.right(), keep.top(), keep.bottom()};
      auto edge = [&](int side, double q, double r) {  // keeps where q * t <= r
        if (q == 0) return r >= 0;
        double t = r / q;
        if (q < 0 && t > t0) {
          t0 = t;
          side0 = side;
        } else if (q > 0 && t < t1) {
          t1 = t;
          side1 = side;
        }
        return t0 <= t1;
      };
      auto at = [&](double t, int side) {
        QPointF p = p0 + d * t;
        (side < 2 ? p.rx() : p.ry()) = sides[side];
        return p;
      };
      bool inside = edge(0, -d.x(), p0.x() - keep.left()) && edge(1, d.x(), keep.right() - p0.x()) &&
                    edge(2, -d.y(), p0.y() - keep.top()) && edge(3, d.y(), keep.bottom() - p0.y());
      if (!inside) {
        open = false;
      } else {
        if (!open || side0 >= 0) {
          QPointF start = side0 >= 0 ? at(t0, side0) : p0;
          pieces.push_back({QPolygonF(), along + std::hypot(start.x() - p0.x(), start.y() - p0.y())});
          pieces.back().points.push_back(start);
        }
        pieces.back().points.push_back(side1 >= 0 ? at(t1, side1) : p1);
        open = side1 < 0;
      }
      along += length;
    }
    return pieces;
  }

  // The clip box grown by the pen's reach: ink whose centre line lies outside it cannot show.
  static QRectF InkBox(const PenInfo& pen, const PaintAttrs& a) {
    const BoxD keep = InkKeep(a.clip->Box(), pen);  // whole pixels keep cut points exact
    return QRectF(keep.l, keep.t, keep.r - keep.l, keep.b - keep.t);
  }

  // The line without the points that lie within `tolerance` of the segment between the points kept
  // around them, looking at most a window of points ahead; the ends are kept.
  static QPolygonF Simplified(const QPolygonF& line, double tolerance) {
    constexpr int kWindow = 64;
    const int n = int(line.size());
    auto near = [&](int from, int to) {
      const QPointF a = line[from], d = line[to] - a;
      const double length2 = d.x() * d.x() + d.y() * d.y();
      for (int k = from + 1; k < to; ++k) {
        const QPointF v = line[k] - a;
        double t = length2 > 0 ? std::clamp((v.x() * d.x() + v.y() * d.y()) / length2, 0.0, 1.0) : 0.0;
        const QPointF off = v - d * t;
        if (off.x() * off.x() + off.y() * off.y() > tolerance * tolerance) return false;
      }
      return true;
    };
    QPolygonF kept;
    kept.push_back(line[0]);
    for (int anchor = 0; anchor < n - 1;) {
      int end = anchor + 1;
      while (end + 1 < n && end + 1 - anchor <= kWindow && near(anchor, end + 1)) ++end;
      kept.push_back(line[end]);
      anchor = end;
    }
    return kept;
  }

  // Where on the row at height y a segment's ink lies: the points within `reach` of it, a capsule, which
  // a row meets in one interval (the discs round the ends and the band between them). False when the
  // row misses it.
  static bool CapsuleRow(QPointF p0, QPointF p1, double reach, double y, double* left, double* right) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const QPointF& c : {p0, p1}) {
      const double dy = y - c.y(), h = reach * reach - dy * dy;
      if (h < 0) continue;
      lo = std::min(lo, c.x() - std::sqrt(h));
      hi = std::max(hi, c.x() + std::sqrt(h));
    }
    const QPointF d = p1 - p0;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    if (length2 > 0) {
      // The band: 0 <= (q - p0).d <= |d|^2 and |(q - p0) x d| <= reach |d|, for q = (p0.x + u, y).
      double u0 = -std::numeric_limits<double>::infinity(), u1 = -u0;
      auto keep = [&](double factor, double low, double high) {  // low <= factor * u <= high
        if (factor == 0) {
          if (low > 0 || high < 0) u0 = u1 + 1;
          return;
        }
        double a = low / factor, b = high / factor;
        if (factor < 0) std::swap(a, b);
        u0 = std::max(u0, a), u1 = std::min(u1, b);
      };
      const double wy = y - p0.y(), across = reach * std::sqrt(length2);
      keep(d.x(), -wy * d.y(), length2 - wy * d.y());
      keep(d.y(), wy * d.x() - across, wy * d.x() + across);
      if (u0 <= u1) lo = std::min(lo, p0.x() + u0), hi = std::max(hi, p0.x() + u1);
    }
    *left = lo, *right = hi;
    return lo <= hi;
  }

  using Segment = std::pair<QPointF, QPointF>;

  // The segments of a line that a round-ended pen inks: all of them for a solid pen, the dashes of a
  // dashed one (the pattern starting at the first point, an odd pattern repeated to make it even, as
  // the stroker takes it). Gaps too short to show between round ends of the pen's width (they would cut
  // a notch under half a pixel deep) are inked through, which bounds the walk by the line's length over
  // the shortest gap that shows. Segments whose ink cannot reach `keep` are left out.
  static std::vector<Segment> InkedSegments(const QPolygonF& line, bool closed, const PenInfo& pen, const QRectF& keep) {
    std::vector<Segment> out;
    const int n = int(line.size());
    const int count = n == 1 ? 1 : closed && n > 2 ? n : n - 1;
    auto add = [&](QPointF p0, QPointF p1) {
      if (std::max(p0.x(), p1.x()) < keep.left() || std::min(p0.x(), p1.x()) > keep.right() ||
          std::max(p0.y(), p1.y()) < keep.top() || std::min(p0.y(), p1.y()) > keep.bottom())
        return;
      out.push_back({p0, p1});
    };
    std::vector<double> pattern;
    for (double v : pen.dashes) pattern.push_back(std::isfinite(v) ? std::max(v, 0.0) : 0.0);
    if (pattern.size() % 2) pattern.push_back(pattern.back());
    // Entry k is inked when it is a dash (k even) or a gap too short to show.
    const double shortest = 2 * std::sqrt(pen.width / 2);
    auto inked = [&](size_t k) { return k % 2 == 0 || pattern[k] < shortest; };
    bool gaps = false;
    for (size_t k = 1; k < pattern.size(); k += 2) gaps |= !inked(k);
    if (!gaps) {
      for (int i = 0; i < count; ++i) add(line[i], line[(i + 1) % n]);
      return out;
    }
    size_t k = 0;
    double remaining = pattern[0];
    for (int i = 0; i < count; ++i) {
      const QPointF p0 = line[i], d = line[(i + 1) % n] - p0;
      const double length = std::hypot(d.x(), d.y());
      if (!std::isfinite(length)) continue;
      if (length == 0) {
        if (inked(k)) add(p0, p0);
        continue;
      }
      for (double t = 0; t < length;) {
        const double step = std::min(remaining, length - t);
        if (inked(k)) add(p0 + d * (t / length), p0 + d * ((t + step) / length));
        t += step;
        remaining -= step;
        while (remaining <= 0) {
          k = (k + 1) % pattern.size();
          remaining = pattern[k];
        }
      }
    }
    return out;
  }

  // A pen with round joins and ends (or a solid one on a closed line) inks everything within half its
  // width of the segments it inks: painted here row by row as the union of their capsules. The
  // stroker would outline every round join and end at the pen's size and flatten each into about a
  // thousand points, which for a pen millions of pixels wide costs seconds where this costs a row of
  // spans per segment.
  void StrokeRoundInk(const std::vector<Segment>& segments, const PenInfo& pen, const PaintAttrs& a) {
    if (pen.fill.kind == BrushInfo::kNull || segments.empty()) return;
    const Region& clip = *a.clip;
    const IRect& box = clip.Box();
    const DevBrush b = MakeDevBrush(pen.fill, a, map_);
    const double reach = pen.width / 2;
    std::vector<std::pair<double, double>> spans;
    for (int y = box.t; y < box.b; ++y) {
      const double centre = y + 0.5;
      spans.clear();
      for (const Segment& s : segments) {
        double left, right;
        if (!CapsuleRow(s.first, s.second, reach, centre, &left, &right)) continue;
        spans.push_back({left, right});
        if (left <= box.l && right >= box.r) break;  // the row is inked across the box
      }
      std::sort(spans.begin(), spans.end());
      for (size_t i = 0; i < spans.size();) {
        double left = spans[i].first, right = spans[i].second;
        for (++i; i < spans.size() && spans[i].first <= right; ++i) right = std::max(right, spans[i].second);
        // Pixels whose centres lie within [left, right].
        const double x0 = std::max(std::ceil(left - 0.5), double(box.l));
        const double x1 = std::min(std::floor(right - 0.5) + 1, double(box.r));
        if (x0 < x1) PaintSpan(y, int(x0), int(x1), b, a.rop2, clip);
      }
    }
  }

  // Strokes a line given in pixel-centre coordinates with a wide pen.
  void StrokeLine(const QPolygonF& line, bool closed, const PenInfo& pen, const PaintAttrs& a) {
    const IRect& box = a.clip->Box();
    const QRectF keep = InkBox(pen, a);
    if (pen.width > std::max(double(box.r) - box.l, double(box.b) - box.t) && pen.join == PS_JOIN_ROUND &&
        (pen.cap == PS_ENDCAP_ROUND || (closed && pen.dashes.empty()))) {
      // Points that move the line by less than half a pixel are dropped first: the ink moves no
      // further, and the rows cost a capsule per segment.
      StrokeRoundInk(InkedSegments(line.size() > 2 ? Simplified(line, 0.5) : line, closed, pen, keep), pen, a);
      return;
    }
    bool near = true;
    for (int i = 0; i < line.size() && near; ++i) near = keep.contains(line[i]);
    if (near || line.size() < 2) {
      QPainterPath path;
      path.moveTo(line[0]);
      for (int i = 1; i < line.size(); ++i) path.lineTo(line[i]);
      if (closed) path.closeSubpath();
      FillPath(Outline(path, pen), pen.fill, a);
      return;
    }
    std::vector<Piece> pieces = CutTo(keep, line, closed);
    // A closed line cut open keeps its join at the first point: the last piece runs on into the first.
    // Dashes start afresh at that point, so a dashed line keeps its two ends apart.
    if (closed && pen.dashes.empty() && pieces.size() > 1 && pieces.front().start == 0 &&
        pieces.back().points.back() == pieces.front().points.front()) {
      pieces.back().points.append(pieces.front().points.mid(1));
      pieces.erase(pieces.begin());
    }
    // The phase is taken modulo the period here, exactly, rather than by the stroker from a huge offset.
    double period = 0;
    for (double v : pen.dashes) period += v;
    QPainterPath outline;
    for (const Piece& piece : pieces) {
      QPainterPath path;
      path.addPolygon(piece.points);
      outline.addPath(Outline(path, pen, period > 0 ? std::fmod(piece.start, period) : 0));
    }
    FillPath(outline, pen.fill, a);
  }

  void GeometricPolyline(const PointD* pts, int count, bool closed, const PenInfo& pen, const PaintAttrs& a) {
    QPolygonF line;
    line.reserve(count);
    for (int i = 0; i < count; ++i) line.push_back(QPointF(pts[i].x + 0.5, pts[i].y + 0.5));
    StrokeLine(line, closed, pen, a);
  }

  // A curved outline with a wide pen. One that reaches well past the clip box, or whose pen is wider
  // than the box (the stroker would outline it at the pen's size), is flattened (finely, eight times
  // below Qt's own tolerance) and cut or inked like a polyline.
  void StrokeCurves(const QPainterPath& path, const PenInfo& pen, const PaintAttrs& a) {
    const IRect& box = a.clip->Box();
    if (pen.width <= std::max(double(box.r) - box.l, double(box.b) - box.t) &&
        InkBox(pen, a).contains(path.boundingRect())) {
      FillPath(Outline(path, pen), pen.fill, a);
      return;
    }
    constexpr double kFine = 8;
    for (QPolygonF line : path.toSubpathPolygons(QTransform::fromScale(kFine, kFine))) {
      for (QPointF& p : line) p /= kFine;
      bool closed = line.size() > 2 && line.front() == line.back();
      if (closed) line.removeLast();
      if (!line.isEmpty()) StrokeLine(line, closed, pen, a);
    }
  }

  void DrawRowShape(const CurveShape& c, const PenInfo& pen, const BrushInfo& brush, const PaintAttrs& a) {
    auto row = [&](int y, int* xl, int* xr) {
      return c.type == CurveShape::kEllipse ? EllipseRow(c.l, c.t, c.r, c.b, y, xl, xr)
                                             : RoundRectRow(c.l, c.t, c.r, c.b, c.cornerW, c.cornerH, y, xl, xr);
    };
    const Region& clip = *a.clip;
    int y0 = std::max(c.t, clip.Box().t), y1 = std::min(c.b, clip.Box().b - 1);
    DevBrush fill = MakeDevBrush(brush, a, map_);
    bool cosmetic = !pen.null && pen.cosmetic;
    DevBrush ink;
    if (cosmetic) {
      ink.kind = DevBrush::kSolid;
      ink.value = map_.FromRgb(pen.color);
    }
    for (int y = y0; y <= y1; ++y) {
      int l, r;
      if (!row(y, &l, &r) || l > r) continue;
      if (!cosmetic) {
        if (fill.kind != DevBrush::kNone) PaintSpan(y, l, r + 1, fill, a.rop2, clip);
        continue;
      }
      // The outline pieces are at the ends; the inside between them takes the brush.
      int pieces[2][2];
      int n = 0;
      OutlineRow(row, y, [&](int s, int e) {
        if (s < e && n < 2) {
          pieces[n][0] = s;
          pieces[n][1] = e;
          ++n;
        }
      });
      for (int i = 0; i < n; ++i) PaintSpan(y, pieces[i][0], pieces[i][1], ink, a.rop2, clip);
      if (n == 2 && fill.kind != DevBrush::kNone && pieces[0][1] < pieces[1][0])
        PaintSpan(y, pieces[0][1], pieces[1][0], fill, a.rop2, clip);
    }
    if (!pen.null && !pen.cosmetic) {
      QPainterPath path;
      double half = 0.5;
      QRectF box(c.l + half, c.t + half, double(c.r) - c.l, double(c.b) - c.t);
      if (c.type == CurveShape::kEllipse)
        path.addEllipse(box);
      else
        path.addRoundedRect(box, std::min<double>(c.cornerW, c.r - c.l + 1) / 2.0,
                            std::min<double>(c.cornerH, c.b - c.t + 1) / 2.0);
      StrokeCurves(path, pen, a);
    }
  }

  void DrawArcShape(const CurveShape& c, const PenInfo& pen, const BrushInfo& brush, const PaintAttrs& a) {
    std::vector<PointD> chain = ArcChain(c);
    double xc = (double(c.l) + c.r) / 2, yc = (double(c.t) + c.b) / 2;
    std::vector<PointD> outline = chain;
    if (c.type == CurveShape::kPie) outline.push_back({xc, yc});
    bool closed = c.type != CurveShape::kArc;
    if (closed && brush.kind != BrushInfo::kNull) {
      int n = int(outline.size());
      FillPolygons(outline.data(), &n, 1, ALTERNATE, brush, a);
    }
    if (closed && !pen.cosmetic) {
      StrokePolyline(outline.data(), int(outline.size()), true, pen, a);
    } else {
      StrokePolyline(outline.data(), int(outline.size()), closed, pen, a);
    }
  }

 public:
  static std::vector<PointD> ArcChain(const CurveShape& c) {
    double xc = (double(c.l) + c.r) / 2, yc = (double(c.t) + c.b) / 2;
    double ra = (double(c.r) - c.l) / 2, rb = (double(c.b) - c.t) / 2;
    auto param = [&](double theta) {
      if (ra <= 0 || rb <= 0) return theta;
      return std::atan2(ra * std::sin(theta), rb * std::cos(theta));
    };
    double ps = param(c.startAngle), pe = param(c.endAngle);
    const double twoPi = 2 * M_PI;
    double sweep;
    if (!c.clockwise) {
      sweep = std::fmod(pe - ps, twoPi);
      if (sweep <= 1e-12) sweep += twoPi;
    } else {
      sweep = std::fmod(ps - pe, twoPi);
      if (sweep <= 1e-12) sweep += twoPi;
      sweep = -sweep;
    }
    int n = int(std::clamp(std::ceil(std::fabs(sweep) * std::max(ra, rb) / 1.5), 4.0, 100000.0));
    std::vector<PointD> pts;
    pts.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
      double phi = ps + sweep * i / n;
      PointD p{std::floor(xc + ra * std::cos(phi) + 0.5), std::floor(yc - rb * std::sin(phi) + 0.5)};
      if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    }
    return pts;
  }

 private:
  Surface surface_;
  ColorMapper map_;
  uint32_t mask_ = 0;
  SolidSpanFn solid_ = nullptr;
  TileSpanFn tile_ = nullptr;
};

// --- Blits ---

struct SourceReader {
  const Surface* s;
  ColorMapper srcMap;
  const ColorMapper* dstMap;
  SourceMap map;
  std::vector<uint32_t> lut;  // palettised sources: value -> destination value
  uint32_t zero = 0, one = 0;

  SourceReader(const Surface* src, const ColorMapper* dst, const SourceMap& m) : s(src), srcMap(src->format), dstMap(dst), map(m) {
    if (map.kind == SourceMap::kMonoToColor) {
      zero = dst->FromRgb(map.zeroColor);
      one = dst->FromRgb(map.oneColor);
    } else if (map.kind == SourceMap::kViaRgb && src->bpp() <= 8) {
      for (uint32_t v = 0; v < (1u << src->bpp()); ++v) lut.push_back(dst->FromRgb(srcMap.ToRgb(v)));
    }
  }
  uint32_t Raw(int x, int y) const { return s->Get(x, y); }
  uint32_t Convert(uint32_t v) const {
    switch (map.kind) {
      case SourceMap::kSame: return v;
      case SourceMap::kMonoToColor: return (v & 1) ? one : zero;
      case SourceMap::kColorToMono: return srcMap.ToRgb(v) == (map.monoBackground & 0xFFFFFF) ? 1 : 0;
      case SourceMap::kViaRgb: return lut.empty() ? dstMap->FromRgb(srcMap.ToRgb(v)) : lut[v & (lut.size() - 1)];
    }
    return v;
  }
  COLORREF Rgb(uint32_t v) const {
    if (map.kind == SourceMap::kMonoToColor) return (v & 1) ? map.oneColor : map.zeroColor;
    return srcMap.ToRgb(v);
  }
};

// The source pixels [first, end) that destination pixel k of `d` takes along one axis from a source
// of `s` pixels: the one under its centre, or the whole block under it when a filter shrinks.
struct SourceSpan {
  int64_t first, end;
};
SourceSpan SourceSpanOf(int64_t k, int64_t s, int64_t d, bool block, bool mirror) {
  int64_t j0, j1;
  if (block) {
    j0 = k * s / d;
    j1 = std::max(j0 + 1, (k + 1) * s / d);
  } else {
    j0 = ((2 * k + 1) * s) / (2 * d);
    j1 = j0 + 1;
  }
  return mirror ? SourceSpan{s - j1, s - j0} : SourceSpan{j0, j1};
}

// The bytes a surface's rows occupy.
std::pair<uintptr_t, uintptr_t> MemoryOf(const Surface& s) {
  const size_t rowBytes = (size_t(s.width) * s.bpp() + 7) / 8;
  uintptr_t a = reinterpret_cast<uintptr_t>(s.Row(0)), b = reinterpret_cast<uintptr_t>(s.Row(std::max(s.height - 1, 0)));
  return {std::min(a, b), std::max(a, b) + rowBytes};
}

bool SharesMemory(const Surface& a, const Surface& b) {
  if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return false;
  auto [a0, a1] = MemoryOf(a);
  auto [b0, b1] = MemoryOf(b);
  return a0 < b1 && b0 < a1;
}

// One blit onto a surface. The raster operation, alpha blending or colour key is applied pixel by
// pixel; a source that shares memory with the destination is read from a copy of the rows it needs,
// so a blit within one bitmap gives what it would from a copy of the source.
class Blitter {
 public:
  Blitter(const Surface& target, const ColorMapper& map, uint32_t mask, const BlitRequest& q, const IRect& vis)
      : out_(target), map_(map), mask_(mask), q_(q), dst_{q.dx, q.dy, q.dx + q.dw, q.dy + q.dh}, vis_(vis) {
    if (!q.blend && !q.transparent && Rop3UsesPattern(q.rop3)) {
      pattern_ = MakeDevBrush(q.brush, q.attrs, map);
      if (pattern_.kind == DevBrush::kNone) {
        pattern_.kind = DevBrush::kSolid;  // a null brush paints nothing into the pattern: all zero bits
        pattern_.value = 0;
      }
    }
  }

  // The raster operation on pattern and destination alone.
  void PaintPattern() {
    const uint8_t code = q_.rop3;
    for (int y = vis_.t; y < vis_.b; ++y) {
      uint8_t* row = out_.Row(y);
      q_.attrs.clip->ClipSpan(y, vis_.l, vis_.r, [&](int s, int e) {
        WithBpp(out_.bpp(), [&]<int B>() {
          for (int x = s; x < e; ++x) Pix<B>::Put(row, x, Rop3(code, PatternAt(x, y), 0, Pix<B>::Get(row, x)) & mask_);
        });
      });
    }
  }

  void CopySource() {
    const bool shrink = q_.sw > q_.dw || q_.sh > q_.dh;
    block_ = shrink && q_.stretchMode != COLORONCOLOR && !q_.blend && !q_.transparent;
    plainCopy_ = q_.rop3 == 0xCC && !q_.blend && !q_.transparent && !shrink && q_.sw == q_.dw && !q_.mirrorX &&
                 q_.map.kind == SourceMap::kSame && out_.bpp() >= 8;
    srcBounds_ = q_.source->Bounds();
    MapColumns();
    if (SharesMemory(*q_.source, out_)) Detach();
    SourceReader src(q_.source, &map_, q_.map);
    src_ = &src;
    for (int y = vis_.t; y < vis_.b; ++y) {
      int sy0, sy1;
      if (!SourceRows(y, &sy0, &sy1)) continue;
      if (!block_ && !RowPresent(sy0)) continue;
      uint8_t* row = out_.Row(y);
      q_.attrs.clip->ClipSpan(y, vis_.l, vis_.r, [&](int s, int e) {
        if (plainCopy_) {
          CopyBytes(row, s, e, sy0);
          return;
        }
        WithBpp(out_.bpp(), [&]<int B>() { MixSpan<B>(row, y, s, e, sy0, sy1); });
      });
    }
    src_ = nullptr;
  }

 private:
  uint32_t PatternAt(int x, int y) const {
    if (pattern_.kind == DevBrush::kSolid) return pattern_.value;
    if (pattern_.kind == DevBrush::kTile)
      return pattern_.values[size_t(Mod(int64_t(y) - pattern_.oy, pattern_.h)) * pattern_.w + Mod(int64_t(x) - pattern_.ox, pattern_.w)];
    return 0;
  }

  // Source column ranges for each visible destination column.
  void MapColumns() {
    const int cols = vis_.r - vis_.l;
    colStart_.resize(size_t(cols));
    colEnd_.resize(size_t(cols));
    for (int i = 0; i < cols; ++i) {
      SourceSpan j = SourceSpanOf(int64_t(vis_.l + i) - dst_.l, q_.sw, q_.dw, block_, q_.mirrorX);
      colStart_[size_t(i)] = int(q_.sx + j.first);
      colEnd_[size_t(i)] = int(q_.sx + j.end);
    }
  }

  // The source rows [*sy0, *sy1) under destination row y, within the source; false when there are none.
  bool SourceRows(int y, int* sy0, int* sy1) const {
    SourceSpan r = SourceSpanOf(int64_t(y) - dst_.t, q_.sh, q_.dh, block_, q_.mirrorY);
    int64_t a = q_.sy + r.first, b = q_.sy + r.end;
    if (a >= srcBounds_.b || b <= srcBounds_.t) return false;
    *sy0 = int(std::max<int64_t>(a, srcBounds_.t));
    *sy1 = int(std::min<int64_t>(b, srcBounds_.b));
    return true;
  }

  bool RowPresent(int sy) const { return !q_.sourceRows || (*q_.sourceRows)[size_t(sy + rowOffset_)]; }

  // Reads the source from a copy of the rows the visible part takes, which the blit cannot overwrite.
  void Detach() {
    int lo = srcBounds_.b, hi = srcBounds_.t;
    for (int y = vis_.t; y < vis_.b; ++y) {
      int sy0, sy1;
      if (!SourceRows(y, &sy0, &sy1)) continue;
      lo = std::min(lo, sy0);
      hi = std::max(hi, sy1);
    }
    if (lo >= hi) return;
    const Surface& s = *q_.source;
    const size_t rowBytes = (size_t(s.width) * s.bpp() + 7) / 8, stride = (rowBytes + 3) / 4 * 4;
    detachedBytes_.resize(stride * size_t(hi - lo));
    for (int y = lo; y < hi; ++y) std::memcpy(detachedBytes_.data() + stride * size_t(y - lo), s.Row(y), rowBytes);
    detached_ = Surface{detachedBytes_.data(), ptrdiff_t(stride), s.width, hi - lo, s.format};
    q_.source = &detached_;
    q_.sy -= lo;
    rowOffset_ = lo;
    srcBounds_ = detached_.Bounds();
  }

  // Same format, same width: the bytes of the part that lies inside the source.
  void CopyBytes(uint8_t* row, int s, int e, int sy) const {
    int a = s, b = e;
    int first = colStart_[size_t(a - vis_.l)];
    if (first < srcBounds_.l) a += srcBounds_.l - first;
    int lastCol = colStart_[size_t(b - 1 - vis_.l)];
    if (lastCol >= srcBounds_.r) b -= lastCol - srcBounds_.r + 1;
    if (a >= b) return;
    const int bytes = out_.bpp() / 8;
    std::memcpy(row + size_t(a) * bytes, q_.source->Row(sy) + size_t(colStart_[size_t(a - vis_.l)]) * bytes,
                size_t(b - a) * bytes);
  }

  template <int B>
  void MixSpan(uint8_t* row, int y, int s, int e, int sy0, int sy1) const {
    const bool useDest = Rop3UsesDest(q_.rop3);
    for (int x = s; x < e; ++x) {
      int c0 = colStart_[size_t(x - vis_.l)], c1 = colEnd_[size_t(x - vis_.l)];
      if (c1 <= srcBounds_.l || c0 >= srcBounds_.r) continue;
      c0 = std::max(c0, srcBounds_.l);
      c1 = std::min(c1, srcBounds_.r);
      if (q_.blend) {
        BlendPixel<B>(row, x, src_->Raw(c0, sy0));
        continue;
      }
      uint32_t sv;
      if (!SourceValue(c0, c1, sy0, sy1, &sv)) continue;
      if (q_.transparent) {
        Pix<B>::Put(row, x, sv);
        continue;
      }
      uint32_t d = useDest ? Pix<B>::Get(row, x) : 0;
      Pix<B>::Put(row, x, Rop3(q_.rop3, PatternAt(x, y), sv, d) & mask_);
    }
  }

  // The destination value the source gives over columns [c0, c1) and rows [sy0, sy1); false when the
  // pixel is to be left alone (a missing row, the colour key).
  bool SourceValue(int c0, int c1, int sy0, int sy1, uint32_t* value) const {
    if (block_ && (c1 - c0 > 1 || sy1 - sy0 > 1)) return FilteredValue(c0, c1, sy0, sy1, value);
    if (!RowPresent(sy0)) return false;
    uint32_t raw = src_->Raw(c0, sy0);
    if (q_.transparent && src_->Rgb(raw) == (*q_.transparent & 0xFFFFFF)) return false;
    *value = src_->Convert(raw);
    return true;
  }

  // A block of source pixels shrunk into one: their average colour (HALFTONE), else the AND
  // (BLACKONWHITE) or OR (WHITEONBLACK) of their values.
  bool FilteredValue(int c0, int c1, int sy0, int sy1, uint32_t* value) const {
    if (q_.stretchMode == HALFTONE) {
      uint32_t tr = 0, tg = 0, tb = 0, n = 0;
      for (int yy = sy0; yy < sy1; ++yy) {
        if (!RowPresent(yy)) continue;
        for (int xx = c0; xx < c1; ++xx) {
          COLORREF c = src_->Rgb(src_->Raw(xx, yy));
          tr += GetRValue(c), tg += GetGValue(c), tb += GetBValue(c), ++n;
        }
      }
      if (n == 0) return false;
      *value = q_.map.kind == SourceMap::kColorToMono
                   ? src_->Convert(src_->Raw(c0, sy0))
                   : map_.FromRgb(RGB((tr + n / 2) / n, (tg + n / 2) / n, (tb + n / 2) / n));
      return true;
    }
    const bool andScans = q_.stretchMode == BLACKONWHITE;
    uint32_t v = andScans ? 0xFFFFFFFFu : 0;
    for (int yy = sy0; yy < sy1; ++yy) {
      if (!RowPresent(yy)) continue;
      for (int xx = c0; xx < c1; ++xx) {
        uint32_t p = src_->Convert(src_->Raw(xx, yy));
        v = andScans ? (v & p) : (v | p);
      }
    }
    *value = v & mask_;
    return true;
  }

  // "Source over" with the constant alpha, and the source's own alpha when it has one.
  template <int B>
  void BlendPixel(uint8_t* row, int x, uint32_t raw) const {
    const BLENDFUNCTION& bf = *q_.blend;
    COLORREF sc = src_->Rgb(raw);
    uint32_t sa = 255;
    uint32_t sr = GetRValue(sc), sg = GetGValue(sc), sb = GetBValue(sc);
    uint32_t ca = bf.SourceConstantAlpha;
    uint32_t d = Pix<B>::Get(row, x);
    COLORREF dc = map_.ToRgb(d);
    uint32_t dr = GetRValue(dc), dg = GetGValue(dc), db = GetBValue(dc);
    auto div255 = [](uint32_t v) { return (v + 127) / 255; };
    uint32_t outA = 0;
    uint32_t da = (B == 32) ? (d >> 24) : 0;
    if ((bf.AlphaFormat & AC_SRC_ALPHA) && q_.source->bpp() == 32) {
      sa = raw >> 24;
      // Premultiplied source scaled by the constant alpha.
      sr = div255(sr * ca), sg = div255(sg * ca), sb = div255(sb * ca), sa = div255(sa * ca);
      uint32_t inv = 255 - sa;
      dr = std::min<uint32_t>(255, sr + div255(dr * inv));
      dg = std::min<uint32_t>(255, sg + div255(dg * inv));
      db = std::min<uint32_t>(255, sb + div255(db * inv));
      outA = std::min<uint32_t>(255, sa + div255(da * inv));
    } else {
      uint32_t inv = 255 - ca;
      dr = div255(sr * ca + dr * inv);
      dg = div255(sg * ca + dg * inv);
      db = div255(sb * ca + db * inv);
      outA = div255(255 * ca + da * inv);
    }
    uint32_t v = map_.FromRgb(RGB(dr, dg, db));
    if (B == 32 && map_.ValueMask() == 0xFFFFFF) v |= outA << 24;
    Pix<B>::Put(row, x, v);
  }

  const Surface& out_;
  const ColorMapper& map_;
  const uint32_t mask_;
  BlitRequest q_;
  const IRect dst_, vis_;
  DevBrush pattern_;
  bool block_ = false, plainCopy_ = false;
  IRect srcBounds_;
  std::vector<int> colStart_, colEnd_;
  std::vector<uint8_t> detachedBytes_;
  Surface detached_;
  int rowOffset_ = 0;  // source row of the copy's first row
  const SourceReader* src_ = nullptr;
};

void RasterRenderer::Blit(const BlitRequest& q) {
  const IRect vis = IRect{q.dx, q.dy, q.dx + q.dw, q.dy + q.dh}.Intersect(q.attrs.clip->Box());
  if (vis.Empty() || q.dw <= 0 || q.dh <= 0) return;
  const bool useSource = q.source && (Rop3UsesSource(q.rop3) || q.blend || q.transparent);
  if (!q.source && Rop3UsesSource(q.rop3)) return;
  if (useSource && (q.sw <= 0 || q.sh <= 0)) return;
  Blitter blit(surface_, map_, mask_, q, vis);
  if (useSource)
    blit.CopySource();
  else
    blit.PaintPattern();
}

}  // namespace

std::unique_ptr<Renderer> MakeRasterRenderer(const BitmapObj* bitmap) { return std::make_unique<RasterRenderer>(bitmap); }

std::vector<PointD> ArcChainOf(const CurveShape& c) { return RasterRenderer::ArcChain(c); }

}  // namespace lumen::gdi
