// The scan conversion behind the raster renderer, free of any device: mix modes, raster operations,
// lines, polygon spans and the rows of ellipses and rounded rectangles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gdi/region.h"
#include "gdi/renderer.h"

namespace lumen::gdi {

// The sixteen mix modes of SetROP2 on pixel values.
inline uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
  switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFFFFu;
    default: return p;
  }
}

// A ternary raster operation (the middle byte of the ROP code) on pattern, source and destination bits:
// bit (p << 2 | s << 1 | d) of the code gives the result.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0xFB: return p | ~s | d;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0xAA: return d;
    case 0xB8: return ((p ^ d) & s) ^ p;
    case 0xE2: return ((p ^ d) & s) ^ d;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code >> i & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}
inline bool Rop3UsesSource(uint8_t code) { return ((code >> 2) ^ code) & 0x33; }
inline bool Rop3UsesPattern(uint8_t code) { return ((code >> 4) ^ code) & 0x0F; }
inline bool Rop3UsesDest(uint8_t code) { return ((code >> 1) ^ code) & 0x55; }

inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Walks the pixels of a line from (x0, y0) to (x1, y1). The minor coordinate is the exact line's value
// rounded with halves going down (ceil(v - 1/2)), so a line covers the same pixels in both directions.
// Only steps whose major coordinate lies in [majorMin, majorMax] are visited; `first` gives the index
// of the first visited step along the line (for styled pens). The last pixel is left out when asked.
template <class Plot>
void WalkLine(int x0, int y0, int x1, int y1, bool skipLast, const IRect& box, Plot&& plot) {
  int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  int64_t steps = std::max(adx, ady);
  if (steps == 0) {
    if (!skipLast && box.Contains(x0, y0)) plot(x0, y0, int64_t(0));
    return;
  }
  int64_t last = skipLast ? steps - 1 : steps;
  bool xMajor = adx >= ady;
  int64_t majorStart = xMajor ? x0 : y0;
  int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
  int64_t dMinor = xMajor ? dy : dx;
  int64_t minorStart = xMajor ? y0 : x0;
  int64_t lo = xMajor ? box.l : box.t, hi = (xMajor ? box.r : box.b) - 1;
  // Steps i whose major coordinate majorStart + sMajor * i is inside [lo, hi].
  int64_t i0, i1;
  if (sMajor > 0) {
    i0 = lo - majorStart;
    i1 = hi - majorStart;
  } else {
    i0 = majorStart - hi;
    i1 = majorStart - lo;
  }
  i0 = std::max<int64_t>(i0, 0);
  i1 = std::min<int64_t>(i1, last);
  if (i0 > i1) return;
  const int64_t D = 2 * steps;
  // minor(i) = minorStart + ceil((2 i dMinor - steps) / D), kept as q and remainder r = q D - n.
  int64_t n = 2 * i0 * dMinor - steps;
  int64_t q = CeilDiv(n, D);
  int64_t r = q * D - n;
  const int64_t inc = 2 * dMinor;
  int64_t minorLo = xMajor ? box.t : box.l, minorHi = (xMajor ? box.b : box.r) - 1;
  for (int64_t i = i0; i <= i1; ++i) {
    int64_t major = majorStart + sMajor * i;
    int64_t minor = minorStart + q;
    if (minor >= minorLo && minor <= minorHi) {
      if (xMajor)
        plot(int(major), int(minor), i);
      else
        plot(int(minor), int(major), i);
    }
    r -= inc;
    if (r < 0) {
      ++q;
      r += D;
    } else if (r >= D) {
      --q;
      r -= D;
    }
  }
}

// Fills polygons given in pixel-edge coordinates: a pixel belongs to the shape when its centre is
// inside by the fill rule, centres on a left or top edge counting in and on a right or bottom one out.
// sink(y, x0, x1) receives spans inside `box`.
template <class Sink>
void ScanPolygons(const PointD* pts, const int* counts, int polygons, int fillMode, const IRect& box, Sink&& sink) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
    int yStart, yEnd;  // rows whose centres the edge crosses
  };
  std::vector<Edge> edges;
  size_t total = 0;
  for (int p = 0; p < polygons; ++p) total += size_t(std::max(0, counts[p]));
  edges.reserve(total);
  const PointD* poly = pts;
  for (int p = 0; p < polygons; ++p) {
    int n = counts[p];
    for (int i = 0; i < n; ++i) {
      PointD a = poly[i], b = poly[(i + 1) % n];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
      if (a.y == b.y) continue;
      int dir = 1;
      if (a.y > b.y) {
        std::swap(a, b);
        dir = -1;
      }
      double ys = std::ceil(a.y - 0.5), ye = std::ceil(b.y - 0.5);
      ys = std::max(ys, double(box.t));
      ye = std::min(ye, double(box.b));
      if (ys >= ye) continue;
      edges.push_back({a.x, a.y, b.x, b.y, dir, int(ys), int(ye)});
    }
    poly += std::max(0, n);
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yStart < b.yStart; });
  int yMin = edges.front().yStart, yMax = yMin;
  for (const Edge& e : edges) yMax = std::max(yMax, e.yEnd);
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  size_t next = 0;
  for (int y = yMin; y < yMax; ++y) {
    while (next < edges.size() && edges[next].yStart <= y) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->yEnd <= y; }),
                 active.end());
    if (active.empty()) {
      if (next < edges.size()) y = edges[next].yStart - 1;
      continue;
    }
    double yc = y + 0.5;
    xs.clear();
    for (const Edge* e : active) xs.emplace_back(e->x0 + ((yc - e->y0) * (e->x1 - e->x0)) / (e->y1 - e->y0), e->dir);
    std::sort(xs.begin(), xs.end());
    auto span = [&](double xl, double xr) {
      double a = std::max(std::ceil(xl - 0.5), double(box.l));
      double b = std::min(std::ceil(xr - 0.5), double(box.r));
      if (a < b) sink(y, int(a), int(b));
    };
    if (fillMode == WINDING) {
      int winding = 0;
      double start = 0;
      for (const auto& [x, dir] : xs) {
        int before = winding;
        winding += dir;
        if (before == 0 && winding != 0)
          start = x;
        else if (before != 0 && winding == 0)
          span(start, x);
      }
    } else {
      for (size_t i = 0; i + 1 < xs.size(); i += 2) span(xs[i].first, xs[i + 1].first);
    }
  }
}

// The pixels of row y inside the ellipse inscribed in the pixel box [l, r] x [t, b]: those whose centres
// lie within it, or the middle one or two when no centre does. False for rows outside the box.
inline bool EllipseRow(int l, int t, int r, int b, int y, int* xl, int* xr) {
  if (y < t || y > b || l > r) return false;
  double cx = (double(l) + r + 1) / 2, cy = (double(t) + b + 1) / 2;
  double A = (double(r) - l + 1) / 2, B = (double(b) - t + 1) / 2;
  double dy = (y + 0.5 - cy) / B;
  double w = A * std::sqrt(std::max(0.0, 1 - dy * dy));
  const double eps = 1e-9;
  double c = cx - 0.5;
  int a = int(std::ceil(c - w - eps)), e = int(std::floor(c + w + eps));
  if (a > e) {
    a = int(std::floor(c));
    e = int(std::ceil(c));
  }
  *xl = std::max(a, l);
  *xr = std::min(e, r);
  return true;
}

// Row y of a rectangle [l, r] x [t, b] whose corners are quarters of a cw x ch ellipse.
inline bool RoundRectRow(int l, int t, int r, int b, int cw, int ch, int y, int* xl, int* xr) {
  if (y < t || y > b || l > r) return false;
  cw = std::clamp(cw, 0, r - l + 1);
  ch = std::clamp(ch, 0, b - t + 1);
  *xl = l;
  *xr = r;
  if (cw < 2 || ch < 2) return true;
  int k = std::min(y - t, b - y);
  if (2 * k + 1 >= ch) return true;  // between the corners the rows are whole
  int el = l, er = r;
  EllipseRow(l, t, l + cw - 1, t + ch - 1, t + k, &el, &er);
  *xl = el;
  *xr = r - (el - l);
  return true;
}

// For a shape given by its rows, the pixels of row y that belong to its outline: the ends of the row and
// whatever the rows above and below do not also cover.
template <class RowFn, class Sink>
void OutlineRow(RowFn&& row, int y, Sink&& sink) {
  int l, r;
  if (!row(y, &l, &r) || l > r) return;
  int al, ar, bl, br;
  bool above = row(y - 1, &al, &ar) && al <= ar;
  bool below = row(y + 1, &bl, &br) && bl <= br;
  if (!above || !below) {
    sink(l, r + 1);
    return;
  }
  int innerL = std::max(al, bl), innerR = std::min(ar, br);
  innerL = std::max(innerL, l + 1);
  innerR = std::min(innerR, r - 1);
  if (innerL > innerR) {
    sink(l, r + 1);
    return;
  }
  sink(l, innerL);
  sink(innerR + 1, r + 1);
}

}  // namespace lumen::gdi
