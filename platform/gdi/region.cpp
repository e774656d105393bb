#include "gdi/region.h"

#include <algorithm>

namespace lumen::gdi {

IRect IRect::Intersect(const IRect& o) const {
  IRect r{std::max(l, o.l), std::max(t, o.t), std::min(this->r, o.r), std::min(b, o.b)};
  if (r.Empty()) return {};
  return r;
}

void Region::SetRect(const IRect& rect) {
  rects_.clear();
  if (!rect.Empty()) rects_.push_back(rect);
  box_ = rect.Empty() ? IRect{} : rect;
}

void Region::RecomputeBox() {
  if (rects_.empty()) {
    box_ = {};
    return;
  }
  box_ = {rects_.front().l, rects_.front().t, rects_.front().r, rects_.back().b};
  for (const IRect& r : rects_) {
    box_.l = std::min(box_.l, r.l);
    box_.r = std::max(box_.r, r.r);
  }
}

size_t Region::FirstRectOfRow(int y) const {
  // First rectangle whose bottom is below y; bands are sorted, so bottoms are non-decreasing.
  auto it = std::upper_bound(rects_.begin(), rects_.end(), y, [](int v, const IRect& r) { return v < r.b; });
  return static_cast<size_t>(it - rects_.begin());
}

bool Region::Contains(int x, int y) const {
  if (!box_.Contains(x, y)) return false;
  for (size_t i = FirstRectOfRow(y); i < rects_.size() && rects_[i].t <= y; ++i) {
    if (x < rects_[i].l) return false;
    if (x < rects_[i].r) return true;
  }
  return false;
}

bool Region::Intersects(const IRect& rect) const {
  if (rect.Intersect(box_).Empty()) return false;
  for (const IRect& r : rects_)
    if (!r.Intersect(rect).Empty()) return true;
  return false;
}

bool Region::OffsetWithinRange(int64_t dx, int64_t dy) {
  if (Empty()) return true;
  auto inRange = [](int64_t v) { return v >= -kCoordLimit && v <= kCoordLimit; };
  if (!(inRange(box_.l + dx) && inRange(box_.r + dx) && inRange(box_.t + dy) && inRange(box_.b + dy))) return false;
  Offset(static_cast<int>(dx), static_cast<int>(dy));
  return true;
}

void Region::Offset(int dx, int dy) {
  for (IRect& r : rects_) {
    r.l = ClampCoord(int64_t(r.l) + dx);
    r.r = ClampCoord(int64_t(r.r) + dx);
    r.t = ClampCoord(int64_t(r.t) + dy);
    r.b = ClampCoord(int64_t(r.b) + dy);
  }
  // Clamping at the coordinate limit can flatten rectangles; rebuild to keep the bands sound.
  RegionBuilder builder;
  std::vector<IRect> old;
  old.swap(rects_);
  size_t i = 0;
  while (i < old.size()) {
    size_t j = i;
    std::vector<std::pair<int, int>> spans;
    while (j < old.size() && old[j].t == old[i].t) {
      if (!old[j].Empty()) spans.emplace_back(old[j].l, old[j].r);
      ++j;
    }
    if (old[i].t < old[i].b) builder.AddSpans(old[i].t, old[i].b, spans);
    i = j;
  }
  *this = builder.Finish();
}

namespace {

// The x-intervals of the band covering y (empty when none), starting the search at index *cursor.
void SpansAt(const std::vector<IRect>& rects, int y, size_t* cursor, std::vector<std::pair<int, int>>* out) {
  out->clear();
  size_t i = *cursor;
  while (i < rects.size() && rects[i].b <= y) ++i;
  *cursor = i;
  for (; i < rects.size() && rects[i].t <= y; ++i) out->emplace_back(rects[i].l, rects[i].r);
}

bool Inside(bool a, bool b, int mode) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

void CombineSpans(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b, int mode,
                  std::vector<std::pair<int, int>>* out) {
  out->clear();
  std::vector<int> xs;
  xs.reserve(2 * (a.size() + b.size()));
  for (auto& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (auto& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x = xs[k];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    bool inA = ia < a.size() && a[ia].first <= x;
    bool inB = ib < b.size() && b[ib].first <= x;
    if (Inside(inA, inB, mode)) {
      if (!out->empty() && out->back().second == x)
        out->back().second = xs[k + 1];
      else
        out->emplace_back(x, xs[k + 1]);
    }
  }
}

}  // namespace

Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_AND && (a.Empty() || b.Empty())) return {};
  if ((mode == RGN_OR || mode == RGN_XOR) && b.Empty()) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.Empty()) return b;
  if (mode == RGN_DIFF && (a.Empty() || b.Empty())) return a;
  std::vector<int> ys;
  ys.reserve(2 * (a.rects_.size() + b.rects_.size()));
  for (auto* region : {&a, &b})
    for (const IRect& r : region->rects_) ys.insert(ys.end(), {r.t, r.b});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RegionBuilder builder;
  size_t ca = 0, cb = 0;
  std::vector<std::pair<int, int>> sa, sb, out;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    SpansAt(a.rects_, ys[k], &ca, &sa);
    SpansAt(b.rects_, ys[k], &cb, &sb);
    CombineSpans(sa, sb, mode, &out);
    builder.AddSpans(ys[k], ys[k + 1], out);
  }
  return builder.Finish();
}

Region Region::Intersect(const IRect& rect) const {
  if (rects_.size() == 1) return Region(rects_[0].Intersect(rect));
  return Combine(*this, Region(rect), RGN_AND);
}

void RegionBuilder::AddSpan(int y, int x0, int x1) {
  if (x0 >= x1) return;
  if (y != row_) {
    FlushRow();
    row_ = y;
  }
  spans_.emplace_back(x0, x1);
}

void RegionBuilder::FlushRow() {
  if (row_ == INT32_MIN || spans_.empty()) {
    spans_.clear();
    return;
  }
  std::sort(spans_.begin(), spans_.end());
  std::vector<std::pair<int, int>> merged;
  for (auto& s : spans_) {
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  spans_.clear();
  EmitBand(row_, row_ + 1, merged);
}

void RegionBuilder::AddSpans(int y0, int y1, const std::vector<std::pair<int, int>>& spans) {
  FlushRow();
  row_ = INT32_MIN;
  if (y0 < y1 && !spans.empty()) EmitBand(y0, y1, spans);
}

void RegionBuilder::EmitBand(int y0, int y1, const std::vector<std::pair<int, int>>& spans) {
  // Coalesce with the band above when it touches and holds the same spans.
  if (lastBandStart_ >= 0 && rects_[lastBandStart_].b == y0 && spans == lastSpans_) {
    for (size_t i = lastBandStart_; i < rects_.size(); ++i) rects_[i].b = y1;
    return;
  }
  lastBandStart_ = static_cast<int>(rects_.size());
  for (auto& s : spans) rects_.push_back({s.first, y0, s.second, y1});
  lastSpans_ = spans;
}

Region RegionBuilder::Finish() {
  FlushRow();
  Region region;
  region.rects_ = std::move(rects_);
  region.RecomputeBox();
  rects_.clear();
  lastSpans_.clear();
  lastBandStart_ = -1;
  row_ = INT32_MIN;
  return region;
}

}  // namespace lumen::gdi
