// What the drawing of raster blocks shares: its limits, the page's mapping onto the device, the
// visible part of a picture and a locked packed DIB. For the raster drawing files alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "control/content/dib_routines.h"
#include "control/content/packed_dib.h"
#include "control/content/raster_block.h"
#include "kernel/angle_degrees.h"

namespace lumen::control::raster_drawing {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Largest destination side and device position the drawing accepts; beyond them the picture could
// not be on any device and its sizes would not fit the integer arguments of the DIB functions.
constexpr double kMaxDrawSide = double(1 << 24);
constexpr double kMaxPosition = double(1 << 30);
// The largest work image a drawing makes.
constexpr size_t kMaxWorkImageBytes = size_t(256) << 20;

inline bool Representable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxPosition; }
inline bool UsableSize(double v) { return std::isfinite(v) && v > 0 && v <= kMaxDrawSide; }
inline bool UsableScale(double v) { return std::isfinite(v) && v > 0 && v <= kMaxDrawSide; }

inline int ClampInt(double v) {
  if (!(v > -kMaxPosition)) return -int(kMaxPosition);
  if (v > kMaxPosition) return int(kMaxPosition);
  return int(v);
}

// The part of a picture of `width` x `height` pixels, drawn stretched onto (x, y, dw, dh), that lies in
// the DC's clip box: in the picture's columns and rows from the top, with two pixels to spare for the
// stretch's rounding. Nothing for a place the drawing refuses; the whole picture when the box cannot be
// had. Large pictures are copied or resampled only there, as the rest is never shown.
inline RECT VisiblePart(HDC dc, double x, double y, double dw, double dh, int width, int height) {
  RECT whole{0, 0, width, height}, clip{};
  if (!Representable(x) || !Representable(y) || !UsableSize(dw) || !UsableSize(dh)) return RECT{};
  if (GetClipBox(dc, &clip) == ERROR) return whole;
  const double ux = width / dw, uy = height / dh, left = int(x), top = int(y);  // drawn at the truncated corner
  auto within = [](double v, int size) { return int(std::clamp(v, 0.0, double(size))); };
  return {within(std::floor((clip.left - left) * ux) - 2, width), within(std::floor((clip.top - top) * uy) - 2, height),
          within(std::ceil((clip.right - left) * ux) + 2, width), within(std::ceil((clip.bottom - top) * uy) + 2, height)};
}

// The same part of the picture before a page flip mirrors it.
inline RECT Unflipped(RECT r, bool flipX, bool flipY, int width, int height) {
  if (flipX) r = {width - r.right, r.top, width - r.left, r.bottom};
  if (flipY) r = {r.left, height - r.bottom, r.right, height - r.top};
  return r;
}

// A block's turn in degrees. Turns stored in radians come back a hair beside whole degrees (pi x
// 180 / pi is not 180); a quarter turn must stay one, or its pixels are truncated into their
// neighbours and it is drawn as a slanted line.
inline double BlockDegrees(double radians) {
  const double d = radians * kDegreesPerRadian, r = std::round(d);
  return std::fabs(d - r) < 1e-9 ? r : d;
}

inline void RotatedExtent(double degrees, double width, double height, double* outWidth, double* outHeight) {
  double w = width, h = height;
  GetRotatedExtentExact(degrees, &w, &h);
  *outWidth = std::trunc(w);
  *outHeight = std::trunc(h);
}

// How page units reach the device in one page drawing: the unrotated mapping, the rotated mapping
// about the page's centre, and the page's flips, which mirror the page inside its own rectangle as
// they do the vector content.
struct PageMap {
  double destX, destY, offX, offY, sx, sy;
  double minX, minY, maxY;
  double W, H, W2, H2;  // page size and its halves (integer division)
  double Wr2, Hr2;      // halves of the rotated page size
  double sinA = 0, cosA = 1;
  bool toggle, flipX, flipY, rotated;

  explicit PageMap(const BlockDrawParams& p)
      : destX(p.X), destY(p.Y), offX(p.OffsetX), offY(p.OffsetY), sx(p.ScaleX), sy(p.ScaleY), minX(p.PageMinX),
        minY(p.PageMinY), maxY(p.PageMaxY), toggle(p.YToggle != 0), flipX(p.FlipX != 0), flipY(p.FlipY != 0),
        rotated(p.Rotation != 0) {
    W = double(p.PageMaxX) - double(p.PageMinX) + 1;
    H = double(p.PageMaxY) - double(p.PageMinY) + 1;
    W2 = std::trunc(W / 2);
    H2 = std::trunc(H / 2);
    double wr = 0, hr = 0;
    RotatedExtent(p.Rotation, W, H, &wr, &hr);
    Wr2 = std::trunc(wr / 2);
    Hr2 = std::trunc(hr / 2);
    SinCosDegrees(-p.Rotation, &sinA, &cosA);
  }

  // Page y grows toward the top of the device: a page whose y axis points up, unless it is flipped.
  bool MirroredY() const { return !toggle != flipY; }

  // Page differences of the unrotated view, offsets taken off.
  double UnrotatedDX(double x) const { return (flipX ? W - (x - minX) : x - minX) - offX; }
  double UnrotatedDY(double y) const {
    if (!flipY) return toggle ? y - offY : maxY - y - offY;
    return (toggle ? H - (y - minY) : y - minY) - offY;
  }
  // Device position in the unrotated view; `truncate` truncates the page difference before scaling.
  double UX(double x, bool truncate) const {
    double d = UnrotatedDX(x);
    return destX + std::trunc((truncate ? std::trunc(d) : d) * sx);
  }
  double UY(double y, bool truncate) const {
    double d = UnrotatedDY(y);
    return destY + std::trunc((truncate ? std::trunc(d) : d) * sy);
  }
  // Device position in the rotated view; the integer form truncates the rotated position and the
  // differences before scaling.
  void R(double x, double y, bool integer, double* outX, double* outY) const {
    double u = (flipX ? W - (x - minX) : x - minX) - W2;
    double v = (MirroredY() ? H - (y - minY) : y - minY) - H2;
    double px = Wr2 + (u * cosA - v * sinA), py = Hr2 + (u * sinA + v * cosA);
    if (integer) px = std::trunc(px), py = std::trunc(py);
    double ex = px - offX, ey = py - offY;
    if (integer) ex = std::trunc(ex), ey = std::trunc(ey);
    *outX = destX + std::trunc(ex * sx);
    *outY = destY + std::trunc(ey * sy);
  }
  // Where a picture of dw x dh device pixels goes that stands for the page box (x0, y0)-(x1, y1):
  // centred in the box the four mapped corners span, which is its top-left corner when the box is
  // as large as the picture (a box turned by quarter turns). Opposite corners alone would not do
  // at other angles, where the other two corners stick out further.
  void Place(double x0, double y0, double x1, double y1, bool integer, double dw, double dh, double* outX,
             double* outY) const {
    double lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
    for (double x : {x0, x1}) {
      for (double y : {y0, y1}) {
        double dx, dy;
        if (rotated) {
          R(x, y, integer, &dx, &dy);
        } else {
          dx = UX(x, true), dy = UY(y, true);
        }
        lx = std::min(lx, dx), hx = std::max(hx, dx), ly = std::min(ly, dy), hy = std::max(hy, dy);
      }
    }
    *outX = lx + std::trunc((hx - lx - dw) / 2);
    *outY = ly + std::trunc((hy - ly - dh) / 2);
  }
  // The device direction (each -1, 0 or 1) of a direction in page units.
  void Direction(double dx, double dy, int* outX, int* outY) const {
    double du = flipX ? -dx : dx, dv = MirroredY() ? -dy : dy;
    double ex = du, ey = dv;
    if (rotated) ex = du * cosA - dv * sinA, ey = du * sinA + dv * cosA;
    *outX = ex > 0.5 ? 1 : ex < -0.5 ? -1 : 0;
    *outY = ey > 0.5 ? 1 : ey < -0.5 ? -1 : 0;
  }
};

// The part of a destination rectangle that lies inside the DC's clip box, relative to the
// rectangle; false when none does.
inline bool VisiblePart(HDC dc, int x, int y, int width, int height, RECT* part) {
  int64_t l = 0, t = 0, r = width, b = height;
  RECT box{};
  int kind = GetClipBox(dc, &box);
  if (kind == NULLREGION) return false;
  if (kind != ERROR) {
    l = std::max<int64_t>(l, int64_t(box.left) - x);
    t = std::max<int64_t>(t, int64_t(box.top) - y);
    r = std::min<int64_t>(r, int64_t(box.right) - x);
    b = std::min<int64_t>(b, int64_t(box.bottom) - y);
  }
  if (l >= r || t >= b) return false;
  *part = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
  return true;
}

inline RGBQUAD Quad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

inline bool DarkPaper(COLORREF paper) { return GetRValue(paper) < 30 && GetGValue(paper) < 30 && GetBValue(paper) < 30; }

// The header and colour table of an 8-bit gray work image of vw x vh pixels: the device's grays
// ending in the paper at 255, and with `keepInk` the ink at 0.
void StoreGrayWorkHeader(uint8_t* dib, int vw, int vh, DWORD sizeImage, HDC dc, const BlockDrawParams& p,
                         bool keepInk);

// A packed DIB in global memory, locked while held and freed with it.
class LockedDib {
 public:
  LockedDib() = default;
  explicit LockedDib(HGLOBAL h) : handle_(h), bytes_(h ? static_cast<uint8_t*>(GlobalLock(h)) : nullptr) {}
  ~LockedDib() { Reset(); }
  LockedDib(const LockedDib&) = delete;
  LockedDib& operator=(LockedDib&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_, bytes_ = o.bytes_;
      o.handle_ = nullptr, o.bytes_ = nullptr;
    }
    return *this;
  }
  bool ok() const { return bytes_ != nullptr; }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes_); }
  const BITMAPINFOHEADER* header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(bytes_); }
  const uint8_t* bits() const { return FindDIBBits(static_cast<const void*>(bytes_)); }
  uint8_t* data() const { return bytes_; }

 private:
  void Reset() {
    if (handle_) {
      if (bytes_) GlobalUnlock(handle_);
      GlobalFree(handle_);
    }
    handle_ = nullptr, bytes_ = nullptr;
  }
  HGLOBAL handle_ = nullptr;
  uint8_t* bytes_ = nullptr;
};

}  // namespace lumen::control::raster_drawing

namespace lumen::control {

template <class Fn>
void CRasterBlock::ForEachRun(int32_t row, bool mirror, bool flip, Fn&& fn) const {
  if (row < 0 || row >= height_) return;
  const uint16_t* list = RunList(flip ? height_ - 1 - row : row);
  if (!list) return;
  // The list is pairs ended by the end mark in a first place; a run may end at 65535 itself. Pairs
  // that hold no pixel (an all-white line coded after a black one gives (width, width)) are passed
  // over.
  size_t pairs = 0;
  while (list[2 * pairs] != kRunListEnd) ++pairs;
  for (size_t i = 0; i < pairs; ++i) {
    const uint16_t* p = list + 2 * (mirror ? pairs - 1 - i : i);
    int s = std::min<int>(p[0], width_), e = std::min<int>(p[1], width_);
    if (e <= s) continue;
    if (mirror) std::swap(s, e), s = width_ - s, e = width_ - e;
    if (!fn(s, e)) return;
  }
}

}  // namespace lumen::control
