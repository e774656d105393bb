// Pixel regions as sorted bands of non-overlapping rectangles (the form GetRegionData hands out),
// with the boolean operations, and a builder that collects spans row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::gdi {

// Half-open integer rectangle: pixels left <= x < right, top <= y < bottom.
struct IRect {
  int l = 0, t = 0, r = 0, b = 0;
  bool Empty() const { return l >= r || t >= b; }
  bool Contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
  IRect Intersect(const IRect& o) const;
  bool operator==(const IRect&) const = default;
};

// Device coordinates are held inside this range so that no arithmetic on them overflows.
inline constexpr int kCoordLimit = 1 << 27;
inline int ClampCoord(int64_t v) {
  return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : static_cast<int>(v);
}

class Region {
 public:
  Region() = default;
  explicit Region(const IRect& rect) { SetRect(rect); }

  void SetEmpty() { rects_.clear(); box_ = {}; }
  void SetRect(const IRect& rect);
  bool Empty() const { return rects_.empty(); }
  const IRect& Box() const { return box_; }
  const std::vector<IRect>& Rects() const { return rects_; }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const { return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  bool IsRect() const { return rects_.size() == 1; }

  bool Contains(int x, int y) const;
  bool Intersects(const IRect& rect) const;
  void Offset(int dx, int dy);
  // Moves the region unless a coordinate would leave the coordinate range; then it stays where it
  // was and the answer is false. An empty region always moves.
  bool OffsetWithinRange(int64_t dx, int64_t dy);
  bool operator==(const Region& o) const { return rects_ == o.rects_; }

  // mode is RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF.
  static Region Combine(const Region& a, const Region& b, int mode);
  Region Intersect(const IRect& rect) const;

  // Calls f(x0, x1) for each piece of the span [x0, x1) of row y that lies inside the region.
  template <class F>
  void ClipSpan(int y, int x0, int x1, F&& f) const {
    if (y < box_.t || y >= box_.b || x1 <= box_.l || x0 >= box_.r) return;
    size_t i = FirstRectOfRow(y);
    for (; i < rects_.size() && rects_[i].t <= y; ++i) {
      const IRect& r = rects_[i];
      if (r.l >= x1) break;
      int a = x0 > r.l ? x0 : r.l, e = x1 < r.r ? x1 : r.r;
      if (a < e) f(a, e);
    }
  }

 private:
  friend class RegionBuilder;
  size_t FirstRectOfRow(int y) const;
  void RecomputeBox();

  std::vector<IRect> rects_;  // banded: sorted by top, then left; one band shares top and bottom
  IRect box_;
};

// Builds a region from rows of spans given with non-decreasing y; spans of one row may come in any
// order and may overlap. Identical neighbouring rows become one band.
class RegionBuilder {
 public:
  void AddSpan(int y, int x0, int x1);
  // Adds the same spans for rows y0 <= y < y1 (used for runs of identical rows).
  void AddSpans(int y0, int y1, const std::vector<std::pair<int, int>>& spans);
  Region Finish();

 private:
  void FlushRow();
  void EmitBand(int y0, int y1, const std::vector<std::pair<int, int>>& spans);

  int row_ = INT32_MIN;
  std::vector<std::pair<int, int>> spans_;
  std::vector<std::pair<int, int>> lastSpans_;
  int lastBandStart_ = -1;  // index in rects_ of the last band's first rectangle
  std::vector<IRect> rects_;
};

}  // namespace lumen::gdi
