#include "gdi/native_outline.h"

#include <algorithm>
#include <cmath>

namespace lumen::gdi {

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A point in 16.16 fixed point, widened so that sums and scaled values cannot overflow.
struct Fx {
  int64_t x, y;
};

LONG Clamp32(int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounds half up; values beyond 32 bits saturate.
LONG FixedToInt(int64_t v) { return Clamp32((v >> 16) + ((v >> 15) & 1)); }

class ContourBuilder {
 public:
  ContourBuilder(const NativeOutlineOptions& options, NativeOutline* out) : o_(options), out_(*out) {}

  bool Build(std::span<const uint8_t> data) {
    size_t at = 0;
    while (data.size() - at >= sizeof(TTPOLYGONHEADER)) {
      const uint8_t* h = data.data() + at;
      const size_t cb = Le32(h);
      if (cb < sizeof(TTPOLYGONHEADER) || cb > data.size() - at || Le32(h + 4) != TT_POLYGON_TYPE) return false;
      if (out_.counts.size() >= o_.maxContours || !Contour(h, cb)) return false;
      at += cb;
    }
    return true;
  }

 private:
  Fx Read(const uint8_t* p) const {
    const int64_t x = int32_t(Le32(p)), y = int32_t(Le32(p + 4));
    if (o_.scale == 1.0) return {x, y};
    return {std::llround(double(x) * o_.scale), std::llround(double(y) * o_.scale)};
  }

  bool Contour(const uint8_t* c, size_t cb) {
    const size_t first = out_.points.size();
    const Fx start = Read(c + 8);
    Fx a = start;  // the point before the next record
    for (size_t at = sizeof(TTPOLYGONHEADER); cb - at >= 4;) {
      const WORD type = Le16(c + at), n = Le16(c + at + 2);
      const uint8_t* p = c + at + 4;
      if (size_t(n) * 8 > cb - at - 4) return false;
      bool ok = true;
      if (type == TT_PRIM_QSPLINE) {
        ok = QuadraticRecord(a, p, n);
      } else if (type == TT_PRIM_CSPLINE) {
        ok = CubicRecord(a, p, n);
      } else {
        for (WORD i = 0; ok && i < n; ++i) ok = Add(Read(p + 8 * i));
      }
      if (!ok) return false;
      if (n > 0) a = Read(p + 8 * (n - 1));
      at += 4 + size_t(n) * 8;
    }
    // Closed with the start point's integer part and the contour's first point again.
    if (!AddInt(Clamp32(start.x >> 16), Clamp32(start.y >> 16))) return false;
    const POINT head = out_.points[first];
    if (!AddInt(head.x, head.y)) return false;
    out_.counts.push_back(int(out_.points.size() - first));
    return true;
  }

  // Control points with implied on-curve midpoints between them; the last point ends the spline.
  bool QuadraticRecord(Fx a, const uint8_t* p, WORD n) {
    for (int i = 0; i + 1 < n;) {
      const Fx b = Read(p + 8 * i), next = Read(p + 8 * (i + 1));
      Fx c = next;
      if (i + 1 == n - 1) {
        i += 2;
      } else {
        c = {(b.x + next.x) / 2, (b.y + next.y) / 2};
        i += 1;
      }
      if (!Quadratic(a, b, c, 0)) return false;
      a = c;
    }
    return true;
  }

  // Faces with cubic outlines give their curves in threes: two controls and the end.
  bool CubicRecord(Fx a, const uint8_t* p, WORD n) {
    for (int i = 0; i + 2 < n; i += 3) {
      const Fx b = Read(p + 8 * i), c = Read(p + 8 * (i + 1)), d = Read(p + 8 * (i + 2));
      if (!Cubic(a, b, c, d, 0)) return false;
      a = d;
    }
    return true;
  }

  static Fx Mid(Fx a, Fx b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

  // Midpoint subdivision to a fixed depth: every leaf adds both its ends.
  bool Quadratic(Fx a, Fx b, Fx c, int level) {
    if (++level >= Depth()) return Add(a) && Add(c);
    const Fx m1 = Mid(a, b), m2 = Mid(b, c), m = Mid(m1, m2);
    return Quadratic(a, m1, m, level) && Quadratic(m, m2, c, level);
  }
  bool Cubic(Fx a, Fx b, Fx c, Fx d, int level) {
    if (++level >= Depth()) return Add(a) && Add(d);
    const Fx ab = Mid(a, b), bc = Mid(b, c), cd = Mid(c, d), abc = Mid(ab, bc), bcd = Mid(bc, cd), m = Mid(abc, bcd);
    return Cubic(a, ab, abc, m, level) && Cubic(m, bcd, cd, d, level);
  }
  int Depth() const { return std::clamp(o_.depth, 1, 16); }

  bool Add(Fx p) { return AddInt(FixedToInt(p.x), FixedToInt(p.y)); }
  bool AddInt(LONG x, LONG y) {
    if (out_.points.size() >= o_.maxPoints) return false;
    out_.points.push_back({x, y});
    return true;
  }

  const NativeOutlineOptions& o_;
  NativeOutline& out_;
};

}  // namespace

bool FlattenNativeOutline(std::span<const uint8_t> records, const NativeOutlineOptions& options, NativeOutline* out) {
  out->points.clear();
  out->counts.clear();
  ContourBuilder builder(options, out);
  if (builder.Build(records)) return true;
  out->points.clear();
  out->counts.clear();
  return false;
}

}  // namespace lumen::gdi
