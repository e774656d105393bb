// GetGlyphOutline: a glyph's own outline as TTPOLYGONHEADER and TTPOLYCURVE records in 16.16 fixed
// point, with its metrics, in the device units of the font as the DC realises it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/font_face.h"

using namespace lumen::gdi;

namespace {

using Point = GlyphShape::Point;

double FixedToDouble(const FIXED& f) { return f.value + f.fract / 65536.0; }

// Writes the records little-endian, field by field, into a byte buffer.
class RecordWriter {
 public:
  std::vector<uint8_t> bytes;

  size_t Here() const { return bytes.size(); }
  void U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  }
  void PatchU16(size_t at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  }
  // 16.16, saturated at the ends of the range.
  void Fixed(double v) {
    double f = std::round(v * 65536.0);
    f = std::clamp(f, -2147483648.0, 2147483647.0);
    U32(uint32_t(int32_t(f)));
  }
  void Point(double x, double y) {
    Fixed(x);
    Fixed(y);
  }
};

// Emits one contour as a polygon header and its curve records. Native records keep the font's own
// curves: quadratic B-splines (off-curve points with implied on-curve midpoints, ended by an on-curve
// point) or cubic segments; the Bezier form turns every quadratic piece into a cubic one. The closing
// line back to the start is implied, a closing curve ends at the start point.
class ContourWriter {
 public:
  ContourWriter(RecordWriter& w, bool bezier) : w_(w), bezier_(bezier) {}

  void Write(const Point* pts, int n) {
    if (n <= 0) return;
    int first = -1;
    for (int i = 0; i < n; ++i)
      if (pts[i].kind == GlyphShape::kOn) {
        first = i;
        break;
      }
    Point start = first >= 0 ? pts[first]
                             : Point{(pts[n - 1].x + pts[0].x) / 2, (pts[n - 1].y + pts[0].y) / 2, GlyphShape::kOn};
    size_t header = w_.Here();
    w_.U32(0);
    w_.U32(TT_POLYGON_TYPE);
    w_.Point(start.x, start.y);
    last_ = start;
    int from = first >= 0 ? first + 1 : 0, steps = first >= 0 ? n - 1 : n;
    std::vector<Point> pending;
    for (int k = 0; k < steps; ++k) {
      const Point& p = pts[(from + k) % n];
      if (p.kind == GlyphShape::kOn) {
        if (pending.empty())
          Add(TT_PRIM_LINE, {p});
        else
          Curve(pending, p);
        pending.clear();
      } else {
        pending.push_back(p);
      }
    }
    if (!pending.empty()) Curve(pending, start);
    Flush();
    w_.PatchU32(header, uint32_t(w_.Here() - header));
  }

 private:
  void Curve(const std::vector<Point>& controls, const Point& end) {
    if (controls[0].kind == GlyphShape::kCubic) {
      // Cubic faces give their control points in pairs; anything else ends in a straight line.
      size_t i = 0;
      for (; i + 1 < controls.size(); i += 2) {
        const Point& to = i + 2 < controls.size() ? controls[i + 2] : end;
        Add(TT_PRIM_CSPLINE, {controls[i], controls[i + 1], to});
        if (i + 2 < controls.size()) ++i;
      }
      if (i < controls.size()) Add(TT_PRIM_LINE, {end});
      return;
    }
    if (!bezier_) {
      std::vector<Point> record = controls;
      record.push_back(end);
      Flush();
      Emit(TT_PRIM_QSPLINE, record);
      last_ = end;
      return;
    }
    for (size_t i = 0; i < controls.size(); ++i) {
      const Point& b = controls[i];
      Point to = i + 1 < controls.size()
                     ? Point{(b.x + controls[i + 1].x) / 2, (b.y + controls[i + 1].y) / 2, GlyphShape::kOn}
                     : end;
      Point c1{last_.x + 2.0 / 3.0 * (b.x - last_.x), last_.y + 2.0 / 3.0 * (b.y - last_.y), GlyphShape::kCubic};
      Point c2{to.x + 2.0 / 3.0 * (b.x - to.x), to.y + 2.0 / 3.0 * (b.y - to.y), GlyphShape::kCubic};
      Add(TT_PRIM_CSPLINE, {c1, c2, to});
    }
  }

  // Appends points to the open record of that type, opening a new one when the type changes.
  void Add(WORD type, std::initializer_list<Point> points) {
    if (type != type_ || open_.size() + points.size() > 0xFFFF) Flush();
    type_ = type;
    open_.insert(open_.end(), points);
    last_ = *(points.end() - 1);
  }
  void Flush() {
    if (!open_.empty()) Emit(type_, open_);
    open_.clear();
    type_ = 0;
  }
  void Emit(WORD type, const std::vector<Point>& points) {
    w_.U16(type);
    w_.U16(uint16_t(points.size()));
    for (const Point& p : points) w_.Point(p.x, p.y);
  }

  RecordWriter& w_;
  bool bezier_;
  WORD type_ = 0;
  std::vector<Point> open_;
  Point last_{};
};

DWORD GlyphOutline(HDC h, UINT ch, bool ansi, UINT format, GLYPHMETRICS* gm, DWORD size, LPVOID buffer,
                   const MAT2* matrix) {
  std::lock_guard lock(FontLock());
  DC* dc = FindDC(h);
  if (!dc || !gm || !matrix) return GDI_ERROR;
  const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (kind != GGO_METRICS && kind != GGO_NATIVE && kind != GGO_BEZIER) return GDI_ERROR;
  std::shared_ptr<const FontInstance> font = RealizeFont(dc);
  if (!font) return GDI_ERROR;
  GlyphRef g;
  if (format & GGO_GLYPH_INDEX) {
    if (ch >= UINT(font->face->numGlyphs)) return GDI_ERROR;
    g = {0, ch};
  } else {
    g = font->Map(ansi ? DecodeAnsiChar(*font, ch) : char32_t(ch));
  }
  std::vector<Point> pts;
  std::vector<int> sizes;
  if (!font->Outline(g, &pts, &sizes)) return GDI_ERROR;

  // The font's turn (y upwards, counter-clockwise), then the caller's matrix.
  const double m11 = FixedToDouble(matrix->eM11), m12 = FixedToDouble(matrix->eM12);
  const double m21 = FixedToDouble(matrix->eM21), m22 = FixedToDouble(matrix->eM22);
  const double co = std::cos(font->orientation), so = std::sin(font->orientation);
  const double t11 = co * m11 + so * m21, t12 = co * m12 + so * m22;   // x' = x t11 + y t21
  const double t21 = -so * m11 + co * m21, t22 = -so * m12 + co * m22;  // y' = x t12 + y t22
  for (Point& p : pts) p = {p.x * t11 + p.y * t21, p.x * t12 + p.y * t22, p.kind};

  std::vector<PointD> flat;
  size_t at = 0;
  for (int n : sizes) {
    FlattenContour(pts.data() + at, n, 0.01, &flat);
    at += size_t(n);
  }
  GLYPHMETRICS m{};
  if (flat.empty()) {
    m.gmBlackBoxX = m.gmBlackBoxY = 1;
  } else {
    double x0 = flat[0].x, x1 = x0, y0 = flat[0].y, y1 = y0;
    for (const PointD& p : flat) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    int l = clampInt(std::floor(x0)), r = clampInt(std::ceil(x1)), b = clampInt(std::floor(y0)), t = clampInt(std::ceil(y1));
    m.gmBlackBoxX = UINT(std::max(1, r - l));
    m.gmBlackBoxY = UINT(std::max(1, t - b));
    m.gmptGlyphOrigin = {l, t};
  }
  const double advance = font->Advance(g);
  const double ex = advance * std::cos(font->escapement), ey = advance * std::sin(font->escapement);
  auto shortOf = [](double v) { return SHORT(std::clamp(std::round(v), -32768.0, 32767.0)); };
  m.gmCellIncX = shortOf(ex * m11 + ey * m21);
  m.gmCellIncY = shortOf(ex * m12 + ey * m22);
  *gm = m;
  if (kind == GGO_METRICS) return 1;

  RecordWriter w;
  ContourWriter contours(w, kind == GGO_BEZIER);
  at = 0;
  for (int n : sizes) {
    contours.Write(pts.data() + at, n);
    at += size_t(n);
  }
  if (w.bytes.size() > 0xFFFFFFF0u) return GDI_ERROR;
  const DWORD needed = DWORD(w.bytes.size());
  if (!buffer || size == 0) return needed;
  if (size < needed) return GDI_ERROR;
  std::memcpy(buffer, w.bytes.data(), needed);
  return needed;
}

}  // namespace

DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix) {
  return GlyphOutline(dc, ch, false, format, metrics, size, buffer, matrix);
}

DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix) {
  return GlyphOutline(dc, ch, true, format, metrics, size, buffer, matrix);
}
