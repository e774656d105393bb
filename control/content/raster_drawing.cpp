// Drawing of raster blocks: bitmap rasters through the DIB functions, bilevel rasters from their run
// lists as gray images, one-bit bands or rotated gray images.
//
// Where a picture lands follows the page's own mapping of page units to device pixels, so that a
// raster stays on the vector content around it under rotation and the page's flips. Only the part
// of a bilevel picture that lies inside the DC's clip box is made, which keeps the work images of
// large zoom levels no bigger than the device.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "com/hresult.h"
#include "kernel/angle_degrees.h"
#include "control/content/dib_routines.h"
#include "control/content/packed_dib.h"
#include "control/content/raster_block.h"

namespace lumen::control {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Largest destination side and device position the drawing accepts; beyond them the picture could
// not be on any device and its sizes would not fit the integer arguments of the DIB functions.
constexpr double kMaxDrawSide = double(1 << 24);
constexpr double kMaxPosition = double(1 << 30);
// Memory limits of the work images.
constexpr size_t kBandBytes = 51200;
constexpr int kBandRows = 200;
constexpr size_t kMaxBandBytes = size_t(16) << 20;
constexpr size_t kWholeStripBytes = size_t(16) << 20;
constexpr size_t kMaxWorkImageBytes = size_t(256) << 20;
constexpr COLORREF kWhite = 0xFFFFFF;

bool Representable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxPosition; }
bool UsableSize(double v) { return std::isfinite(v) && v > 0 && v <= kMaxDrawSide; }
bool UsableScale(double v) { return std::isfinite(v) && v > 0 && v <= kMaxDrawSide; }

int ClampInt(double v) {
  if (!(v > -kMaxPosition)) return -int(kMaxPosition);
  if (v > kMaxPosition) return int(kMaxPosition);
  return int(v);
}

// The part of a picture of `width` x `height` pixels, drawn stretched onto (x, y, dw, dh), that lies in
// the DC's clip box: in the picture's columns and rows from the top, with two pixels to spare for the
// stretch's rounding. Nothing for a place the drawing refuses; the whole picture when the box cannot be
// had. Large pictures are copied or resampled only there, as the rest is never shown.
RECT VisiblePart(HDC dc, double x, double y, double dw, double dh, int width, int height) {
  RECT whole{0, 0, width, height}, clip{};
  if (!Representable(x) || !Representable(y) || !UsableSize(dw) || !UsableSize(dh)) return RECT{};
  if (GetClipBox(dc, &clip) == ERROR) return whole;
  const double ux = width / dw, uy = height / dh, left = int(x), top = int(y);  // drawn at the truncated corner
  auto within = [](double v, int size) { return int(std::clamp(v, 0.0, double(size))); };
  return {within(std::floor((clip.left - left) * ux) - 2, width), within(std::floor((clip.top - top) * uy) - 2, height),
          within(std::ceil((clip.right - left) * ux) + 2, width), within(std::ceil((clip.bottom - top) * uy) + 2, height)};
}

// The same part of the picture before a page flip mirrors it.
RECT Unflipped(RECT r, bool flipX, bool flipY, int width, int height) {
  if (flipX) r = {width - r.right, r.top, width - r.left, r.bottom};
  if (flipY) r = {r.left, height - r.bottom, r.right, height - r.top};
  return r;
}

// A block's turn in degrees. Turns stored in radians come back a hair beside whole degrees (pi x
// 180 / pi is not 180); a quarter turn must stay one, or its pixels are truncated into their
// neighbours and it is drawn as a slanted line.
double BlockDegrees(double radians) {
  const double d = radians * kDegreesPerRadian, r = std::round(d);
  return std::fabs(d - r) < 1e-9 ? r : d;
}

void RotatedExtent(double degrees, double width, double height, double* outWidth, double* outHeight) {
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
bool VisiblePart(HDC dc, int x, int y, int width, int height, RECT* part) {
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

RGBQUAD Quad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

bool DarkPaper(COLORREF paper) { return GetRValue(paper) < 30 && GetGValue(paper) < 30 && GetBValue(paper) < 30; }

// The header and colour table of an 8-bit gray work image of vw x vh pixels: the device's grays
// ending in the paper at 255, and with `keepInk` the ink at 0.
void StoreGrayWorkHeader(uint8_t* dib, int vw, int vh, DWORD sizeImage, HDC dc, const BlockDrawParams& p,
                         bool keepInk) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = vw;
  h.biHeight = vh;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  h.biSizeImage = sizeImage;
  StoreInfoHeader(dib, h);
  RGBQUAD table[256];
  const COLORREF paper = p.BackgroundColor & 0xFFFFFF;
  BuildGrayPalette(dc, table, DarkPaper(paper));
  table[255] = Quad(paper);
  if (keepInk) table[0] = Quad(p.MonochromeColor);
  for (int i = 0; i < 256; ++i) {
    uint8_t* e = dib + 40 + 4 * i;
    e[0] = table[i].rgbBlue, e[1] = table[i].rgbGreen, e[2] = table[i].rgbRed, e[3] = 0;
  }
}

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

// Sets the bits [from, to) of a row, most significant bit first.
void SetBits(uint8_t* row, int from, int to) {
  if (from >= to) return;
  int first = from >> 3, last = (to - 1) >> 3;
  uint8_t head = uint8_t(0xFF >> (from & 7)), tail = uint8_t(0xFF << (7 - ((to - 1) & 7)));
  if (first == last) {
    row[first] |= uint8_t(head & tail);
    return;
  }
  row[first] |= head;
  if (last > first + 1) std::memset(row + first + 1, 0xFF, size_t(last - first - 1));
  row[last] |= tail;
}

HGLOBAL CopyDib(const BITMAPINFOHEADER* header, const void* bits, bool mirror) {
  PackedDibLayout l;
  if (!header || !bits || !ReadDibLayout(header, &l)) return nullptr;
  if (l.headerSize != 40 || l.compression != BI_RGB || l.height <= 0 || l.planes != 1) return nullptr;
  HGLOBAL h = nullptr;
  uint8_t* out = NewLockedGlobal(GMEM_MOVEABLE, l.bitsOffset + l.imageBytes, &h);
  if (!out) return nullptr;
  std::memcpy(out, header, l.bitsOffset);
  const auto* in = static_cast<const uint8_t*>(bits);
  uint8_t* rows = out + l.bitsOffset;
  const int width = l.width, height = l.height, bpp = l.bitCount;
  for (int y = 0; y < height; ++y) {
    uint8_t* dst = rows + size_t(y) * l.stride;
    if (!mirror) {
      std::memcpy(dst, in + size_t(height - 1 - y) * l.stride, l.stride);
      continue;
    }
    const uint8_t* src = in + size_t(y) * l.stride;
    std::memset(dst, 0, l.stride);
    for (int x = 0; x < width; ++x) {
      int from = width - 1 - x;
      switch (bpp) {
        case 1:
          if (src[from >> 3] & (0x80 >> (from & 7))) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
          break;
        case 4: {
          uint8_t v = (from & 1) ? src[from >> 1] & 15 : src[from >> 1] >> 4;
          dst[x >> 1] |= (x & 1) ? v : uint8_t(v << 4);
          break;
        }
        default: {
          const size_t n = size_t(bpp / 8);
          std::memcpy(dst + size_t(x) * n, src + size_t(from) * n, n);
        }
      }
    }
  }
  GlobalUnlock(h);
  return h;
}

}  // namespace

// ---- Helpers over packed DIBs ---------------------------------------------------------------------

void BuildGrayPalette(HDC dc, RGBQUAD* table, bool darkPaper) {
  if (!table) return;
  const bool deep = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) > 8;
  for (int i = 0; i < 255; ++i) {
    int v;
    if (deep)
      v = darkPaper ? 255 - i : i;
    else if (i < 64)
      v = darkPaper ? 255 : 0;
    else if (i < 160)
      v = darkPaper ? 192 : 128;
    else
      v = darkPaper ? 128 : 192;
    table[i] = RGBQUAD{BYTE(v), BYTE(v), BYTE(v), 0};
  }
}

HGLOBAL MirrorDIB(const BITMAPINFOHEADER* header, const void* bits) { return CopyDib(header, bits, true); }

HGLOBAL FlipDIB(const BITMAPINFOHEADER* header, const void* bits) { return CopyDib(header, bits, false); }

void InvertWords(size_t byteCount, void* buffer) {
  auto* b = static_cast<uint8_t*>(buffer);
  if (!b) return;
  for (size_t i = 0; i + 1 < byteCount; i += 2) {
    b[i] = uint8_t(~b[i]);
    b[i + 1] = uint8_t(~b[i + 1]);
  }
}

HRESULT AlphaBlendDIB(HDC dc, const BITMAPINFO* info, const void* bits, int xDest, int yDest, int destWidth,
                      int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight, BYTE alpha) {
  PackedDibLayout l;
  if (!dc || !info || !bits || !ReadDibLayout(info, &l)) return E_FAIL;
  if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return S_OK;
  // Only the part of the source rectangle inside the picture is blended; outside it the page shows.
  const int64_t x0 = std::max<int64_t>(xSrc, 0), x1 = std::min<int64_t>(int64_t(xSrc) + srcWidth, l.width);
  const int64_t y0 = std::max<int64_t>(ySrc, 0), y1 = std::min<int64_t>(int64_t(ySrc) + srcHeight, l.rows());
  if (x0 >= x1 || y0 >= y1) return S_OK;
  const double kx = double(destWidth) / srcWidth, ky = double(destHeight) / srcHeight;
  // Source rows count from the bottom: the top of the part is the top of its destination.
  const int dx0 = ClampInt(xDest + std::lround(double(x0 - xSrc) * kx));
  const int dx1 = ClampInt(xDest + std::lround(double(x1 - xSrc) * kx));
  const int dy0 = ClampInt(yDest + std::lround(double(int64_t(ySrc) + srcHeight - y1) * ky));
  const int dy1 = ClampInt(yDest + std::lround(double(int64_t(ySrc) + srcHeight - y0) * ky));
  if (dx1 <= dx0 || dy1 <= dy0) return S_OK;
  const int w = int(x1 - x0), h = int(y1 - y0);

  BITMAPINFO section{};
  section.bmiHeader.biSize = 40;
  section.bmiHeader.biWidth = w;
  section.bmiHeader.biHeight = h;
  section.bmiHeader.biPlanes = 1;
  section.bmiHeader.biBitCount = 24;
  section.bmiHeader.biCompression = BI_RGB;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return E_OUTOFMEMORY;
  void* sectionBits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &section, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  if (!bitmap) {
    DeleteDC(memory);
    return E_OUTOFMEMORY;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Only the part of the section the blend shows is copied: a picture of many million pixels drawn
  // onto a window would otherwise be copied whole. Section rows count from the top, the picture's from
  // the bottom.
  const RECT part = VisiblePart(dc, dx0, dy0, dx1 - dx0, dy1 - dy0, w, h);
  if (part.left < part.right && part.top < part.bottom)
    StretchDIBits(memory, part.left, part.top, part.right - part.left, part.bottom - part.top, int(x0) + part.left,
                  int(y1) - part.bottom, part.right - part.left, part.bottom - part.top, bits, info, DIB_RGB_COLORS,
                  SRCCOPY);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
  BOOL ok = AlphaBlend(dc, dx0, dy0, dx1 - dx0, dy1 - dy0, memory, 0, 0, w, h, blend);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return ok ? S_OK : E_FAIL;
}

// ---- The block ----------------------------------------------------------------------------------

struct CRasterBlock::ClipState {
  HDC dc = nullptr;
  HRGN saved = nullptr;
  bool hadClip = false;
  bool selected = false;
};

bool CRasterBlock::ImageUsable() const {
  PackedDibLayout l;
  return mode_ == StorageMode::Bitmap && header_ && pixels_ && ReadDibLayout(header_.get(), &l) &&
         l.imageBytes <= pixelBytes_;
}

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

HRESULT CRasterBlock::SelectClipOutlines(const BlockDrawParams& p, ClipState* state) {
  if (ClipOutlines.empty()) return S_OK;
  HDC dc = p.Dc;
  const PageMap m(p);
  POINT origin{0, 0};
  GetViewportOrgEx(dc, &origin);
  // Clip regions are in device units, the points in logical ones.
  auto map = [&](const ClipOutline& set, std::vector<POINT>& out) {
    out.clear();
    out.reserve(set.Points.size());
    for (const POINT& pt : set.Points) {
      double x, y;
      if (!m.rotated) {
        x = std::trunc(m.UnrotatedDX(pt.x) * m.sx + m.destX);
        y = std::trunc(m.UnrotatedDY(pt.y) * m.sy + m.destY);
      } else {
        m.R(pt.x, pt.y, true, &x, &y);
      }
      out.push_back(POINT{ClampInt(x) + origin.x, ClampInt(y) + origin.y});
    }
  };
  // The outlines narrow the DC's clip, so their regions are built no larger than its box (a pixel
  // more each way for the round trip through logical units). A metafile has no edges to bound them.
  RECT box{};
  const RECT* within = nullptr;
  if (GetObjectType(dc) != OBJ_ENHMETADC && GetClipBox(dc, &box) != ERROR) {
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    LPtoDP(dc, corners, 2);
    box = {std::min(corners[0].x, corners[1].x) - 1, std::min(corners[0].y, corners[1].y) - 1,
           std::max(corners[0].x, corners[1].x) + 1, std::max(corners[0].y, corners[1].y) + 1};
    within = &box;
  }
  auto make = [&](const ClipOutline& set, const std::vector<POINT>& pts) -> HRGN {
    if (pts.empty()) return nullptr;
    const INT whole = INT(pts.size());
    if (set.PolygonCounts.size() <= 1) return CreatePolyPolygonRgnWithin(pts.data(), &whole, 1, set.PolyFillMode(), within);
    return CreatePolyPolygonRgnWithin(pts.data(), set.PolygonCounts.data(), int(set.PolygonCounts.size()),
                                      set.PolyFillMode(), within);
  };
  std::vector<POINT> points;
  try {
    map(ClipOutlines[0], points);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  HRGN region = make(ClipOutlines[0], points);
  if (!region) return S_OK;
  for (size_t i = 1; i < ClipOutlines.size(); ++i) {
    try {
      map(ClipOutlines[i], points);
    } catch (const std::bad_alloc&) {
      continue;
    }
    if (HRGN next = make(ClipOutlines[i], points)) {
      CombineRgn(region, region, next, RGN_AND);
      DeleteObject(next);
    }
  }
  // The outline narrows whatever clipping the page drawing set (a crop area) rather than replacing it.
  state->dc = dc;
  state->saved = CreateRectRgn(0, 0, 0, 0);
  state->hadClip = state->saved && GetClipRgn(dc, state->saved) == 1;
  ExtSelectClipRgn(dc, region, RGN_AND);
  state->selected = true;
  DeleteObject(region);
  return S_OK;
}

HRESULT CRasterBlock::Draw(const BlockDrawParams& params) {
  if (!Enabled || mode_ == StorageMode::None) return S_OK;
  if (LayerIndex != -1 && params.LayerStates && LayerIndex >= 0 && LayerIndex < params.LayerStateCount &&
      params.LayerStates[LayerIndex] == 0)
    return S_OK;
  if (Record.XScale == 0) Record.XScale = 1.0;
  if (Record.YScale == 0) Record.YScale = Record.XScale;
  if (mode_ == StorageMode::Bitmap && !header_) return E_FAIL;
  if (!params.Dc) return S_OK;

  BlockDrawParams local = params;
  if (Record.Flags & kHasMonoColor) local.MonochromeColor = MonoColor;
  ClipState clip;
  HRESULT hr = SelectClipOutlines(local, &clip);
  if (FAILED(hr)) return hr;
  if (mode_ == StorageMode::Bitmap)
    DrawBitmapRaster(local);
  else
    DrawBilevelRaster(params, local);
  if (clip.selected) SelectClipRgn(clip.dc, clip.hadClip ? clip.saved : nullptr);
  if (clip.saved) DeleteObject(clip.saved);
  return S_OK;
}

namespace {

// The picture as it goes to the DC: its header and rows, which a turn or a flip of the page replaces
// with a copy of its own, and how it is put (blended at one alpha, or stretched).
struct BitmapPainter {
  HDC dc;
  const BITMAPINFO* info;
  const void* bits;
  double imageW, imageH;
  bool blend;
  BYTE alpha;
  LockedDib turned, mirrored;

  void Take(LockedDib&& image, double w, double h) {
    turned = std::move(image);
    info = turned.info(), bits = turned.bits(), imageW = w, imageH = h;
  }
  // Takes a copy flipped as the page is; false when it cannot be made.
  bool Flip(const PageMap& m) {
    if (!m.flipX && !m.flipY) return true;
    LockedDib a, b;
    const BITMAPINFOHEADER* h = &info->bmiHeader;
    const void* rows = bits;
    if (m.flipY) {
      a = LockedDib(FlipDIB(h, rows));
      if (!a.ok()) return false;
      h = a.header(), rows = a.bits();
    }
    if (m.flipX) {
      b = LockedDib(MirrorDIB(h, rows));
      if (!b.ok()) return false;
    }
    mirrored = std::move(b.ok() ? b : a);
    info = mirrored.info(), bits = mirrored.bits();
    return true;
  }
  void Put(double x, double y, double w, double h, int xs, int ys, int ws, int hs) const {
    if (!Representable(x) || !Representable(y) || !UsableSize(w) || !UsableSize(h)) return;
    if (blend)
      AlphaBlendDIB(dc, info, bits, int(x), int(y), int(w), int(h), xs, ys, ws, hs, alpha);
    else
      StretchDIBits(dc, int(x), int(y), int(w), int(h), xs, ys, ws, hs, bits, info, DIB_RGB_COLORS, SRCCOPY);
  }
};

// Where a picture goes on a page the view does not turn: the page from its top-left corner, or
// placed by its block's corner.
struct UprightPlacement {
  const BlockDrawParams& p;
  const PageMap& m;
  const CRasterBlock::RasterRecord& rec;

  bool WholePage() const { return rec.X == 0 && rec.Y == 0 && rec.XScale == 1.0 && rec.YScale == 1.0; }
  void Place(double iw, double ih, double* x, double* y, double* dw, double* dh) const {
    *dw = std::trunc(iw * rec.XScale * p.ScaleX), *dh = std::trunc(ih * rec.YScale * p.ScaleY);
    // Under a flip the mapped corner is the far side of the picture.
    *x = m.UX(rec.X, true) - (m.flipX ? *dw : 0), *y = m.UY(rec.Y, true) - (m.flipY ? *dh : 0);
  }
  // The whole page shows the picture's part of sw x sh from (ox, oy) at the view's corner; a flipped
  // page shows it flipped in place.
  bool PagePart(double iw, double ih, double* ox, double* oy, double* sw, double* sh) const {
    *ox = p.OffsetX - (m.flipX ? m.W - iw : 0), *oy = p.OffsetY - (m.flipY ? m.H - ih : 0);
    *sw = std::trunc(iw - *ox), *sh = std::trunc(ih - *oy);
    return *sw > 0 && *sh > 0 && Representable(*sw) && Representable(*sh) && Representable(*ox) && Representable(*oy);
  }
};

// Turns a block's picture by its own angle, only the part the DC's clip box shows, found where the
// drawing puts it; false when it cannot be made.
bool TurnVisiblePart(const UprightPlacement& at, double degrees, BitmapPainter* painter) {
  double rw, rh;
  RotatedExtent(degrees, painter->imageW, painter->imageH, &rw, &rh);
  if (!UsableSize(rw) || !UsableSize(rh) || rw * rh * 4 > double(kMaxWorkImageBytes)) return false;
  const BlockDrawParams& p = at.p;
  const bool flipX = at.m.flipX, flipY = at.m.flipY;
  RECT window{0, 0, int(rw), int(rh)};
  double x, y, dw, dh, ox, oy, sw, sh;
  if (!at.WholePage()) {
    at.Place(rw, rh, &x, &y, &dw, &dh);
    window = Unflipped(VisiblePart(painter->dc, x, y, dw, dh, int(rw), int(rh)), flipX, flipY, int(rw), int(rh));
  } else if (at.PagePart(rw, rh, &ox, &oy, &sw, &sh)) {
    RECT part = VisiblePart(painter->dc, p.X, p.Y, std::trunc(sw * p.ScaleX), std::trunc(sh * p.ScaleY), int(sw), int(sh));
    const int left = int(std::trunc(ox)), top = int(std::trunc(oy));
    part = {part.left + left, part.top + top, part.right + left, part.bottom + top};
    window = Unflipped(part, flipX, flipY, int(rw), int(rh));
  }
  LockedDib image(RotateScaleDIB(painter->info, painter->bits, degrees, int(rw), int(rh), int(rw), int(rh), 1.0, 1.0,
                                 255, &window));
  if (!image.ok()) return false;
  painter->Take(std::move(image), rw, rh);
  return true;
}

void DrawUpright(const UprightPlacement& at, double blockDegrees, BitmapPainter& painter) {
  if (at.rec.Rotation != 0 && !TurnVisiblePart(at, blockDegrees, &painter)) return;
  if (!painter.Flip(at.m)) return;
  const BlockDrawParams& p = at.p;
  const double w = painter.imageW, h = painter.imageH;
  if (at.WholePage()) {
    double ox, oy, sw, sh;
    if (at.PagePart(w, h, &ox, &oy, &sw, &sh))
      painter.Put(p.X, p.Y, std::trunc(sw * p.ScaleX), std::trunc(sh * p.ScaleY), int(std::trunc(ox)),
                  int(h - sh - std::trunc(oy)), int(sw), int(sh));
  } else {
    double x, y, dw, dh;
    at.Place(w, h, &x, &y, &dw, &dh);
    painter.Put(x, y, dw, dh, 0, 0, int(w), int(h));
  }
}

// The picture turns with the view and keeps its own turn on the page; on a page flipped one way
// that turn runs the other way round. The turned picture is drawn one to one.
void DrawTurnedWithView(const BlockDrawParams& p, const PageMap& m, const CRasterBlock::RasterRecord& rec,
                        double blockDegrees, BitmapPainter& painter) {
  const double bxs = rec.XScale, bys = rec.YScale;
  const bool blockRotated = rec.Rotation != 0;
  const double total = p.Rotation - (m.flipX != m.flipY ? -blockDegrees : blockDegrees);
  double rw, rh;
  RotatedExtent(total, painter.imageW, painter.imageH, &rw, &rh);
  double dw = std::trunc(rw * p.ScaleX * bxs), dh = std::trunc(rh * p.ScaleY * bys);
  double x, y;
  if (rec.X == 0 && rec.Y == 0 && !blockRotated) {
    x = p.X + std::trunc(-p.OffsetX * p.ScaleX);
    y = p.Y + std::trunc((m.toggle ? -p.OffsetY : m.maxY - p.OffsetY) * p.ScaleY);
  } else {
    double ew = painter.imageW, eh = painter.imageH;
    if (blockRotated) RotatedExtent(blockDegrees, painter.imageW, painter.imageH, &ew, &eh);
    double farX = double(rec.X) + std::trunc(ew * bxs);
    double farY = double(rec.Y) + (m.toggle ? 1 : -1) * std::trunc(eh * bys);
    m.Place(rec.X, rec.Y, farX, farY, true, dw, dh, &x, &y);
  }
  if (!UsableSize(dw) || !UsableSize(dh) || dw * dh * 4 > double(kMaxWorkImageBytes) || !painter.Flip(m)) return;
  const RECT window = VisiblePart(painter.dc, x, y, dw, dh, int(dw), int(dh));
  LockedDib image(RotateScaleDIB(painter.info, painter.bits, -total, int(dw), int(dh), ClampInt(rw), ClampInt(rh),
                                 p.ScaleX * bxs, p.ScaleY * bys, 0, &window));
  if (!image.ok()) return;
  painter.Take(std::move(image), dw, dh);
  painter.Put(x, y, dw, dh, 0, 0, int(dw), int(dh));
}

}  // namespace

void CRasterBlock::DrawBitmapRaster(const BlockDrawParams& p) {
  if (!ImageUsable()) return;
  const PageMap m(p);
  if (!std::isfinite(Record.XScale) || !std::isfinite(Record.YScale) || !std::isfinite(Record.Rotation)) return;
  const double blockDegrees = BlockDegrees(Record.Rotation);
  // A 32-bit picture is blended at the alpha of its first (bottom-left) pixel.
  const bool blend = bitsPerPixel_ == 32;
  BitmapPainter painter{p.Dc, HeaderInfo(), pixels_.get(), double(width_), double(height_), blend,
                        blend ? pixels_.get()[3] : BYTE(255), {}, {}};
  const int oldMode = SetStretchBltMode(p.Dc, p.HalftoneImages ? HALFTONE : COLORONCOLOR);
  if (!m.rotated)
    DrawUpright(UprightPlacement{p, m, Record}, blockDegrees, painter);
  else
    DrawTurnedWithView(p, m, Record, blockDegrees, painter);
  SetStretchBltMode(p.Dc, oldMode);
}

void CRasterBlock::DrawBilevelRaster(const BlockDrawParams& caller, BlockDrawParams& p) {
  HDC dc = p.Dc;
  const PageMap m(p);
  const bool transparent = TransparencyMarker != -1;
  const double bxs = Record.XScale, bys = Record.YScale;
  if (!std::isfinite(bxs) || !std::isfinite(bys) || !std::isfinite(Record.Rotation)) return;
  const bool blockRotated = Record.Rotation != 0;
  const double w = width_, h = height_;

  if (!m.rotated && !blockRotated) {
    double sw, sh, dw, dh, fc = 0, fr = 0, x, y;
    if (Record.X == 0 && Record.Y == 0 && bxs == 1.0 && bys == 1.0) {
      // The picture is the page from its top-left corner; a flipped page shows it flipped in place.
      double ox = p.OffsetX - (m.flipX ? m.W - w : 0), oy = p.OffsetY - (m.flipY ? m.H - h : 0);
      sw = std::trunc(w - ox), sh = std::trunc(h - oy);
      dw = std::trunc(sw * p.ScaleX), dh = std::trunc(sh * p.ScaleY);
      fc = std::trunc(ox), fr = std::trunc(oy);
      x = p.X, y = p.Y;
    } else {
      sw = w, sh = h;
      dw = std::trunc(w * p.ScaleX * bxs), dh = std::trunc(h * p.ScaleY * bys);
      // Under a flip the mapped corner is the far side of the picture.
      x = m.UX(Record.X, false) - (m.flipX ? dw : 0);
      y = m.UY(Record.Y, false) - (m.flipY ? dh : 0);
      p.ScaleX *= bxs;
      p.ScaleY *= bys;
    }
    if (!(sw > 0 && sh > 0) || !UsableSize(dw) || !UsableSize(dh) || !Representable(x) || !Representable(y) ||
        !Representable(fc) || !Representable(fr) || !Representable(sw) || !Representable(sh))
      return;
    if (p.RasterScaleType == 1 && caller.ScaleY < 1.0 && !p.Overlay)
      DrawRunsGray(dc, int(x), int(y), int(dw), int(dh), int(fc), int(fr), int(sw), int(sh), transparent, p);
    else
      DrawRunsBanded(dc, int(x), int(y), int(dw), int(dh), int(fc), int(fr), int(sw), int(sh), transparent, p, SRCCOPY,
                     DWORD(-1));
    return;
  }

  const double blockDegrees = BlockDegrees(Record.Rotation);
  // On a page flipped one way the block's own turn runs the other way round.
  const double total = p.Rotation - (m.flipX != m.flipY ? -blockDegrees : blockDegrees);
  double rw, rh;
  RotatedExtent(total, w, h, &rw, &rh);
  const double dw = std::trunc(rw * p.ScaleX * bxs + 0.9), dh = std::trunc(rh * p.ScaleY * bys + 0.9);
  double ew, eh;
  RotatedExtent(blockDegrees, w, h, &ew, &eh);
  ew = std::trunc(ew * bxs + 0.9), eh = std::trunc(eh * bys + 0.9);
  const double farX = double(Record.X) + ew, farY = double(Record.Y) + (m.toggle ? eh : -eh);
  double x, y;
  m.Place(Record.X, Record.Y, farX, farY, false, dw, dh, &x, &y);
  // A block turned half round lies left of and above its corner on the page, one turned a quarter
  // left of it; the picture moves by its own size in the direction that takes on the device.
  const double view = p.Rotation;
  if (!m.toggle && (view == 0 || view == 90 || view == 180 || view == 270)) {
    const double turn = std::fabs(std::trunc(blockDegrees));
    int sx = 0, sy = 0;
    if (turn == 180)
      m.Direction(-1, 1, &sx, &sy);
    else if (turn == 90)
      m.Direction(-1, 0, &sx, &sy);
    x += sx * dw, y += sy * dh;
  }
  if (!UsableSize(dw) || !UsableSize(dh) || !Representable(x) || !Representable(y)) return;
  RECT part;
  if (!VisiblePart(dc, int(x), int(y), int(dw), int(dh), &part)) return;
  LockedDib image(RenderRunsRotated(caller, int(dw), int(dh), total, p.ScaleX * bxs, p.ScaleY * bys, &part));
  if (!image.ok()) return;
  const int px = int(x) + part.left, py = int(y) + part.top;
  const int pw = part.right - part.left, ph = part.bottom - part.top;
  if (transparent)
    StretchDIBTransparentIndex(dc, image.data(), px, py, pw, ph, 0, 0, pw, ph, 255);
  else
    StretchDIBits(dc, px, py, pw, ph, 0, 0, pw, ph, image.bits(), image.info(), DIB_RGB_COLORS, SRCCOPY);
}

// ---- Bilevel drawing routines -------------------------------------------------------------------

HRESULT CRasterBlock::DrawRunsGray(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow, int,
                                   int, bool transparent, const BlockDrawParams& p, DWORD rop) {
  if (!HasRunLists()) return E_FAIL;
  if (firstRow >= height_) return E_INVALIDARG;
  if (!UsableScale(p.ScaleX) || !UsableScale(p.ScaleY)) return E_INVALIDARG;
  if (width <= 0 || height <= 0) return S_OK;
  RECT part;
  if (!VisiblePart(dc, x, y, width, height, &part)) return S_OK;
  const int vw = part.right - part.left, vh = part.bottom - part.top;
  const size_t stride = (size_t(vw) + 3) & ~size_t(3);
  const size_t bitsOffset = 40 + 256 * 4;
  if (stride * size_t(vh) > kMaxWorkImageBytes) return E_OUTOFMEMORY;
  std::vector<uint8_t> dib;
  try {
    dib.assign(bitsOffset + stride * size_t(vh), 255);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  StoreGrayWorkHeader(dib.data(), vw, vh, DWORD(stride * size_t(vh)), dc, p, p.KeepColors != 0);
  uint8_t* rows = dib.data() + bitsOffset;

  // Each destination pixel covers a cell of source pixels and loses a step for each black one.
  const int64_t g = std::max<int64_t>(1, int64_t(p.ScaleX * 65536.0));
  const int64_t cell = std::max<int64_t>(1, 65536 / g);
  const int step = int(std::max<int64_t>(1, 256 / (cell * cell)));
  const int64_t limit = int64_t(firstColumn) + int64_t(std::trunc(width / p.ScaleX));
  const bool mirror = p.FlipX != 0, flip = p.FlipY != 0;
  for (int i = part.top; i < part.bottom; ++i) {
    const int64_t m = int64_t(firstRow) + int64_t(std::trunc(i / p.ScaleY));
    // The cell of the last rows holds only the rows the image still has, its last one included.
    const int64_t c = std::min<int64_t>(cell, int64_t(height_) - m);
    if (c <= 0) break;
    uint8_t* out = rows + size_t(vh - 1 - (i - part.top)) * stride;
    for (int64_t r = m; r < m + c; ++r) {
      ForEachRun(int32_t(std::max<int64_t>(r, -1)), mirror, flip, [&](int s, int e) {
        if (s >= limit) return false;
        if (e < firstColumn) return true;
        // The first pixel whose column reaches the visible part.
        int64_t k = std::max<int64_t>(std::max(s, firstColumn),
                                      firstColumn + (int64_t(part.left) * 65536 + g - 1) / g);
        for (; k < e; ++k) {
          const int64_t col = ((k - firstColumn) * g) >> 16;
          if (col >= part.right) break;
          if (col < part.left) continue;
          uint8_t& v = out[col - part.left];
          v = uint8_t(std::max(0, int(v) - step));
        }
        return true;
      });
    }
  }
  if (!CheckPackedDIB(dib.data(), dib.size())) return E_FAIL;
  const int dx = x + part.left, dy = y + part.top;
  if (transparent && rop == SRCCOPY)
    return StretchDIBTransparentIndex(dc, dib.data(), dx, dy, vw, vh, 0, 0, vw, vh, 255);
  StretchDIBits(dc, dx, dy, vw, vh, 0, 0, vw, vh, rows, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                DIB_RGB_COLORS, rop);
  return S_OK;
}

HRESULT CRasterBlock::DrawRunsBanded(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow, int,
                                     int, bool transparent, const BlockDrawParams& p, DWORD rop, DWORD secondRop) {
  if (!HasRunLists()) return E_FAIL;
  if (firstRow > height_) return E_INVALIDARG;
  if (!UsableScale(p.ScaleX) || !UsableScale(p.ScaleY)) return E_INVALIDARG;
  if (width <= 0 || height <= 0) return S_OK;
  // Run columns are scaled in 16.16 fixed point; where that would overflow, doubles take over.
  if (2147483648.0 / (double(width_) * 65536.0) <= std::trunc(p.ScaleX))
    return WalkBands(dc, x, y, width, height, firstColumn, firstRow, transparent, p, rop, secondRop, true);
  return WalkBands(dc, x, y, width, height, firstColumn, firstRow, transparent, p, rop, secondRop, false);
}

HRESULT CRasterBlock::DrawRunsWhole(HDC dc, double x, double y, double width, double height, int firstColumn,
                                    int firstRow, int, int, bool transparent, const BlockDrawParams& p, DWORD rop,
                                    DWORD secondRop) {
  if (!HasRunLists()) return E_FAIL;
  if (firstRow > height_) return E_INVALIDARG;
  if (!UsableScale(p.ScaleX) || !UsableScale(p.ScaleY)) return E_INVALIDARG;
  if (!Representable(x) || !Representable(y) || !Representable(width) || !Representable(height))
    return E_INVALIDARG;
  if (width < 1 || height < 1) return S_OK;
  return WalkBands(dc, int(std::trunc(x)), int(std::trunc(y)), int(std::trunc(width)), int(std::trunc(height)),
                   firstColumn, firstRow, transparent, p, rop, secondRop, true);
}

// One walk over the source rows into one-bit bands. The bands follow each other down the destination
// and a source row always lies wholly inside one band: when it would reach past the band, the band
// is drawn down to the row's top and the rows it shares with the new band move into it, so that
// every row is drawn once with all the ink that falls on it.
namespace {

// Rows of the band bitmap: a band of at most kBandRows rows and kBandBytes, or for a whole strip one
// bitmap for the visible rows and what a source row can reach beyond them; never fewer than one
// source row takes.
int64_t BandRowsFor(const RECT& part, int height, size_t rowBytes, int rowsPerSource, bool whole) {
  int64_t bandRows;
  if (!whole) {
    bandRows = std::min(kBandRows, height);
    if (rowBytes * size_t(bandRows) >= kBandBytes) bandRows = int64_t(kBandBytes / rowBytes);
  } else {
    bandRows = std::min<int64_t>(height, int64_t(part.bottom - part.top) + 2 * int64_t(rowsPerSource));
    if (rowBytes * size_t(bandRows) > kWholeStripBytes) bandRows = int64_t(kWholeStripBytes / rowBytes);
  }
  return std::max<int64_t>({bandRows, std::min(rowsPerSource, height), 1});
}

// The colours a band's bits are put in, set on the DC.
struct BandInk {
  COLORREF ink, paper;
  bool invert;       // the runs go in as the bitmap's zero bits
  bool transparent;  // the paper is left out
};

BandInk SetBandInk(HDC dc, const BlockDrawParams& p, bool transparent, bool whole) {
  BandInk c{p.MonochromeColor, p.BackgroundColor, false, transparent};
  if (!p.KeepColors && (c.ink & 0xFFFFFF) == (c.paper & 0xFFFFFF)) c.ink = ~c.paper & 0xFFFFFF;
  if (GetDeviceCaps(dc, TECHNOLOGY) & 2) {
    // Printers: the runs are the bitmap's zero bits, drawn in the text colour.
    c.transparent = false;
    SetTextColor(dc, c.ink);
    SetBkColor(dc, c.paper);
    c.invert = true;
  } else {
    SetTextColor(dc, c.paper);
    SetBkColor(dc, c.ink);
    c.invert = transparent;
    // White is the colour left out; white ink must still show.
    if (transparent && (c.ink & 0xFFFFFF) == kWhite) c.ink = whole ? 0xC0C0C0 : 0xE0E0E0;
  }
  return c;
}

// The monochrome bitmap a band goes through, selected into a memory DC when it is blitted; both
// are let go with it.
struct BandBitmap {
  HBITMAP bitmap = nullptr;
  HDC memory = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  bool wantMemory;

  BandBitmap(HDC dc, int width, int rows, bool withMemory) : wantMemory(withMemory) {
    bitmap = CreateBitmap(width, rows, 1, 1, nullptr);
    if (bitmap && withMemory) {
      memory = CreateCompatibleDC(dc);
      if (memory) oldBitmap = SelectObject(memory, bitmap);
    }
  }
  ~BandBitmap() {
    if (memory) {
      SelectObject(memory, oldBitmap);
      DeleteDC(memory);
    }
    if (bitmap) DeleteObject(bitmap);
  }
  BandBitmap(const BandBitmap&) = delete;
  BandBitmap& operator=(const BandBitmap&) = delete;
  bool ok() const { return bitmap && (!wantMemory || memory); }
};

// The text and background colours of a DC, put back when the walk ends.
class KeptTextColors {
 public:
  explicit KeptTextColors(HDC dc) : dc_(dc), text_(GetTextColor(dc)), back_(GetBkColor(dc)) {}
  ~KeptTextColors() {
    SetTextColor(dc_, text_);
    SetBkColor(dc_, back_);
  }
  KeptTextColors(const KeptTextColors&) = delete;
  KeptTextColors& operator=(const KeptTextColors&) = delete;

 private:
  HDC dc_;
  COLORREF text_, back_;
};

// The band of a walk: its bits, where it lies on the destination and how it goes onto the DC.
struct Band {
  HDC dc;
  int x, y;       // the destination's corner
  RECT part;      // the visible part of the destination
  size_t rowBytes;
  int64_t rows;   // how many rows the band holds
  std::vector<uint8_t>& bits;
  const BandBitmap& target;
  BandInk colors;
  DWORD rop, secondRop;
  int64_t top = 0;  // the destination row of the band's first row

  // Draws the band's first `count` rows, as far as they lie in the visible part.
  void Draw(int64_t count) {
    const int64_t r0 = std::max<int64_t>(top, part.top), r1 = std::min<int64_t>(top + count, part.bottom);
    if (r0 >= r1) return;
    uint8_t* data = bits.data() + size_t(r0 - top) * rowBytes;
    const size_t bytes = size_t(r1 - r0) * rowBytes;
    if (colors.invert) InvertWords(bytes, data);
    SetBitmapBits(target.bitmap, DWORD(bytes), data);
    if (colors.invert) InvertWords(bytes, data);
    const int vw = part.right - part.left, bx = x + part.left, by = int(y + r0), bh = int(r1 - r0);
    if (colors.transparent) {
      DrawTransparentBitmap(dc, target.bitmap, bx, by, vw, bh, kWhite, colors.ink);
      return;
    }
    BitBlt(dc, bx, by, vw, bh, target.memory, 0, 0, rop);
    if (secondRop != DWORD(-1)) {
      COLORREF text = SetTextColor(dc, ~colors.paper & 0xFFFFFF);
      BitBlt(dc, bx, by, vw, bh, target.memory, 0, 0, secondRop);
      SetTextColor(dc, text);
    }
  }
  // Draws the band down to the destination row `newTop` and moves it there, keeping the rows the
  // old band and the new one share.
  void MoveTo(int64_t newTop) {
    const int64_t keep = std::max<int64_t>(0, top + rows - newTop);
    Draw(std::min(rows, newTop - top));
    if (keep > 0) std::memmove(bits.data(), bits.data() + size_t(newTop - top) * rowBytes, size_t(keep) * rowBytes);
    std::memset(bits.data() + size_t(keep) * rowBytes, 0, size_t(rows - keep) * rowBytes);
    top = newTop;
  }
  // Sets the columns [a, b) of the visible part in the destination rows [from, to).
  void Set(int64_t from, int64_t to, int a, int b) {
    for (int64_t r = from; r < to; ++r) SetBits(bits.data() + size_t(r - top) * rowBytes, a, b);
  }
  // Draws the band and those after it down to the last visible row of a destination `height` rows
  // high, paper where no source row reached; from the visible part's top when no row was drawn.
  void DrawRest(bool started, int height) {
    if (!started) top = std::max<int64_t>(0, part.top);
    for (;;) {
      Draw(std::min<int64_t>(rows, int64_t(height) - top));
      top += rows;
      if (top >= std::min<int64_t>(height, part.bottom)) break;
      std::memset(bits.data(), 0, bits.size());
    }
  }
};

// Where the runs of a source row go across the destination: their columns scaled in 16.16 fixed
// point, or in doubles for a whole strip, cut to the destination and its visible part.
struct RunColumns {
  bool whole, thin;
  double sx;
  int64_t fixed;
  int firstColumn, width;
  RECT part;

  // The columns [*a, *b) of the visible part the run [s, e) of the source row drawn from the
  // destination row `top` covers; false for none.
  bool Place(int s, int e, int64_t top, int64_t* a, int64_t* b) const {
    if (whole) {
      *a = int64_t(std::trunc((s - firstColumn) * sx));
      *b = int64_t(std::trunc((e - firstColumn) * sx));
    } else {
      *a = ((int64_t(s) - firstColumn) * fixed) >> 16;
      *b = ((int64_t(e) - firstColumn) * fixed) >> 16;
    }
    // Runs wholly left of the first column end at or before column 0.
    if (*a >= width || *b < 0 || (*b == 0 && *a < 0)) return false;
    *a = std::max<int64_t>(*a, 0);
    *b = std::min<int64_t>(*b, width);
    if (*a == *b) {
      if (thin && (top & 1)) return false;
      *b = *a + 1;
    }
    *a = std::max<int64_t>(*a, part.left) - part.left;
    *b = std::min<int64_t>(*b, part.right) - part.left;
    return *a < *b;
  }
};

}  // namespace

HRESULT CRasterBlock::WalkBands(HDC dc, int x, int y, int width, int height, int firstColumn, int firstRow,
                                bool transparent, const BlockDrawParams& p, DWORD rop, DWORD secondRop, bool whole) {
  RECT part;
  if (!VisiblePart(dc, x, y, width, height, &part)) return S_OK;
  const double sx = p.ScaleX, sy = p.ScaleY;
  const int vw = part.right - part.left;
  const size_t rowBytes = (size_t(vw) + 15) / 16 * 2;
  int rowsPerSource = int(sy);
  if (sy > 1.0) ++rowsPerSource;
  const int half = rowsPerSource / 2;
  if (rowsPerSource == 0) rowsPerSource = 1;
  const int64_t bandRows = BandRowsFor(part, height, rowBytes, rowsPerSource, whole);
  if (rowBytes * size_t(bandRows) > kMaxBandBytes) return E_OUTOFMEMORY;
  std::vector<uint8_t> bits;
  try {
    bits.assign(rowBytes * size_t(bandRows), 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  if (p.Overlay) rop = SRCINVERT, secondRop = DSTINVERT;
  const KeptTextColors kept(dc);
  const BandInk colors = SetBandInk(dc, p, transparent, whole);
  const BandBitmap target(dc, vw, int(bandRows), !colors.transparent);
  if (!target.ok()) return E_FAIL;
  Band band{dc, x, y, part, rowBytes, bandRows, bits, target, colors, rop, secondRop};
  // Normal drawing keeps two of the source rows that fall on one destination row; preserving black
  // and scaling to gray keep them all.
  const bool thin = p.RasterScaleType == 0 && !whole;
  const RunColumns columns{whole, thin, sx, int64_t(sx * 65536.0), firstColumn, width, part};
  const bool mirror = p.FlipX != 0, flip = p.FlipY != 0;
  bool started = false;
  int64_t lastRow = INT64_MIN;
  int sameRow = 0;
  double position = 0.0;
  for (int64_t row = firstRow; row <= int64_t(height_) - 1; ++row, position += sy) {
    const int64_t o = int64_t(position);
    if (whole ? o > height : o >= height) break;
    sameRow = o == lastRow ? sameRow + 1 : 1;
    lastRow = o;
    const int64_t top = std::max<int64_t>(0, o - half);
    const int64_t bottom = std::min<int64_t>(top + rowsPerSource, height);
    if (bottom <= part.top) continue;
    if (top >= part.bottom) break;
    if (!started) started = true, band.top = top;
    if (bottom > band.top + bandRows) band.MoveTo(top);
    if (thin && sameRow > 2) continue;
    const int64_t from = std::max<int64_t>(top, part.top), to = std::min<int64_t>(bottom, part.bottom);
    ForEachRun(int32_t(std::max<int64_t>(row, -1)), mirror, flip, [&](int s, int e) {
      int64_t a, b;
      if (columns.Place(s, e, top, &a, &b)) band.Set(from, to, int(a), int(b));
      return true;
    });
  }
  band.DrawRest(started, height);
  return S_OK;
}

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
