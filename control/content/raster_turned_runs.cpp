// A bilevel raster's run lists turned and scaled into a gray work image.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "control/content/raster_drawing_support.h"

namespace lumen::control {

using namespace raster_drawing;

namespace {

// The gray work image a turned bilevel picture is drawn into: only the window `part` of the whole
// width x height picture, every pixel paper.
struct TurnedImage {
  HGLOBAL handle = nullptr;
  uint8_t* rows = nullptr;
  RECT part{};
  size_t stride = 0;

  // False, with nothing held, when the window is empty or the image too large or not to be had.
  bool Make(const BlockDrawParams& p, int width, int height, const RECT* window) {
    part = RECT{0, 0, width, height};
    if (window) {
      part.left = std::max<LONG>(part.left, window->left);
      part.top = std::max<LONG>(part.top, window->top);
      part.right = std::min<LONG>(part.right, window->right);
      part.bottom = std::min<LONG>(part.bottom, window->bottom);
    }
    if (part.left >= part.right || part.top >= part.bottom) return false;
    const int vw = part.right - part.left, vh = part.bottom - part.top;
    stride = size_t((int64_t(vw) * 8 + 31) / 32 * 4);
    if (stride * size_t(vh) > kMaxWorkImageBytes) return false;
    const size_t bitsOffset = 40 + 256 * 4;
    uint8_t* dib = NewLockedGlobal(GMEM_MOVEABLE, bitsOffset + stride * size_t(vh), &handle);
    if (!dib) return false;
    StoreGrayWorkHeader(dib, vw, vh, 0, p.Dc, p, false);
    rows = dib + bitsOffset;
    std::memset(rows, 255, stride * size_t(vh));
    return true;
  }
  // Inks the pixel (px, py) of the whole picture, rows from the top, when it lies in the window: black,
  // or a step darker for a gray image.
  void Mark(int64_t px, int64_t py, bool gray, int step) const {
    if (px < part.left || px >= part.right || py < part.top || py >= part.bottom) return;
    uint8_t& v = rows[size_t(part.bottom - 1 - py) * stride + size_t(px - part.left)];
    v = gray ? uint8_t(std::max(1, int(v) - step)) : 0;
  }
};

// How the runs of a bilevel picture land on the turned image: scaled to the device first, then
// turned about the centres of both pictures.
struct RunTurn {
  const TurnedImage& image;
  int width, height;      // the turned picture
  double hw, hh;          // half the source picture
  double xScale, yScale;
  double sn, cs;
  bool gray, bars, horizontal, vertical;
  int step;

  RunTurn(const TurnedImage& on, int w, int h, int sourceWidth, int sourceHeight, const BlockDrawParams& p,
          double angle, double xs, double ys)
      : image(on), width(w), height(h), hw(sourceWidth / 2.0), hh(sourceHeight / 2.0), xScale(xs), yScale(ys),
        gray(p.RasterScaleType == 1 && ys < 0.5), step(0) {
    if (gray) {
      const int64_t n = std::clamp<int64_t>(int64_t(1.0 / yScale), 1, int64_t(1) << 20);
      step = int(256 / (2 * n));
      if (step == 0) step = 4;
    }
    SinCosDegrees(-angle, &sn, &cs);
    // Turned by a quarter or half turn, each source row fills the device rows (or columns) its height
    // covers, so that an enlarged picture has no gaps and a full-size one is not thickened.
    bars = !gray && yScale >= 1.0;
    const double cls = std::fabs(std::floor(angle));
    horizontal = cls == 0 || cls == 180, vertical = cls == 90 || cls == 270;
  }

  void Mark(int64_t px, int64_t py) const { image.Mark(px, py, gray, step); }
  void MarkSpan(int64_t x0, int64_t x1, int64_t y0, int64_t y1) const {
    const RECT& part = image.part;
    x0 = std::max<int64_t>(x0, part.left), x1 = std::min<int64_t>(x1, part.right);
    y0 = std::max<int64_t>(y0, part.top), y1 = std::min<int64_t>(y1, part.bottom);
    for (int64_t yy = y0; yy < y1; ++yy)
      for (int64_t xx = x0; xx < x1; ++xx) Mark(xx, yy);
  }
  // The device rows (or columns) [from, to) a source row centred at `centre` covers.
  void Across(double centre, int64_t* from, int64_t* to) const {
    *from = int64_t(std::ceil(centre - yScale / 2 - 0.5));
    *to = int64_t(std::ceil(centre + yScale / 2 - 0.5));
    if (!bars || *to <= *from) *from = int64_t(std::floor(centre)), *to = *from + 1;
  }

  // The run [s, e) of the source row whose centre lies yr device rows below the picture's centre.
  void MarkRun(int s, int e, double yr) const {
    // Pixel rows are taken at their centres and both pictures turn about their exact centres, so that
    // a quarter or half turn moves every pixel onto a pixel and none falls off the edge.
    const double cx = width / 2.0, cy = height / 2.0;
    const double xs = (s - hw) * xScale, xe = (e - hw) * xScale;
    const double fx1 = xs * cs - yr * sn + cx, fy1 = xs * sn + yr * cs + cy;
    const double fx2 = xe * cs - yr * sn + cx, fy2 = xe * sn + yr * cs + cy;
    const int64_t x1 = int64_t(std::floor(fx1)), y1 = int64_t(std::floor(fy1));
    const int64_t x2 = int64_t(std::floor(fx2)), y2 = int64_t(std::floor(fy2));
    if ((x1 < 0 && x2 < 0) || (x1 > width && x2 > width) || (y1 < 0 && y2 < 0) || (y1 > height && y2 > height))
      return;
    if (horizontal) {
      // The run's pixels [start, end) become the columns between its end points, at least one.
      int64_t a = std::min(x1, x2), b = std::max(x1, x2);
      if (b <= 0 || y1 < 0 || y1 >= height) return;
      b = std::max(b, a + 1);
      int64_t r0, r1;
      Across(fy1, &r0, &r1);
      MarkSpan(a, b, r0, r1);
    } else if (vertical) {
      if (x1 < 0 || x1 >= width) return;
      int64_t a = std::min(y1, y2), b = std::max(y1, y2);
      b = std::max(b, a + 1);
      int64_t c0, c1;
      Across(fx1, &c0, &c1);
      MarkSpan(c0, c1, a, b);
    } else {
      MarkLine(x1, y1, x2, y2);
    }
  }

  // A digital line from the first end point: each step moves the longer coordinate by one and the
  // shorter one whenever the error (starting at 0, growing by the shorter length) reaches the longer
  // length. Point i so lies at shorter + floor((i + 1) x shorter / longer), which lets the walk start
  // and end where the longer coordinate enters and leaves the window.
  void MarkLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    const RECT& part = image.part;
    const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    const int64_t sxs = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sys = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    const bool xLonger = dx >= dy;
    const int64_t longer = xLonger ? dx : dy, shorter = xLonger ? dy : dx;
    const int64_t l0 = xLonger ? x1 : y1, s0 = xLonger ? y1 : x1;
    const int64_t ls = xLonger ? sxs : sys, ss = xLonger ? sys : sxs;
    const int64_t lo = xLonger ? part.left : part.top, hi = (xLonger ? part.right : part.bottom) - 1;
    int64_t first = 0, last = longer;
    if (ls > 0) first = std::max(first, lo - l0), last = std::min(last, hi - l0);
    if (ls < 0) first = std::max(first, l0 - hi), last = std::min(last, l0 - lo);
    for (int64_t i = first; i <= last; ++i) {
      const int64_t moved = longer > 0 ? int64_t(__int128(i + 1) * shorter / longer) : 0;
      const int64_t l = l0 + ls * i, s2 = s0 + ss * moved;
      if (xLonger)
        Mark(l, s2);
      else
        Mark(s2, l);
    }
  }
};

}  // namespace

HGLOBAL CRasterBlock::RenderRunsRotated(const BlockDrawParams& p, int width, int height, double angle, double xScale,
                                        double yScale, const RECT* window) {
  if (!HasRunLists()) return nullptr;
  if (width <= 0 || height <= 0 || !std::isfinite(angle) || !UsableScale(xScale) || !UsableScale(yScale))
    return nullptr;
  TurnedImage image;
  if (!image.Make(p, width, height, window)) return nullptr;
  const RunTurn turn(image, width, height, width_, height_, p, angle, xScale, yScale);
  const bool mirror = p.FlipX != 0, flip = p.FlipY != 0;
  for (int32_t r = 0; r < height_; ++r) {
    const double yr = (r + 0.5 - turn.hh) * yScale;
    ForEachRun(r, mirror, flip, [&](int s, int e) {
      turn.MarkRun(s, e, yr);
      return true;
    });
  }
  GlobalUnlock(image.handle);
  return image.handle;
}

}  // namespace lumen::control
