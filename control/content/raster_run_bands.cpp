// A bilevel raster drawn from its run lists through one-bit bands.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "com/hresult.h"
#include "control/content/dib_routines.h"
#include "control/content/raster_drawing_support.h"

namespace lumen::control {

using namespace raster_drawing;

// One walk over the source rows into one-bit bands. The bands follow each other down the destination
// and a source row always lies wholly inside one band: when it would reach past the band, the band
// is drawn down to the row's top and the rows it shares with the new band move into it, so that
// every row is drawn once with all the ink that falls on it.
namespace {

// Memory limits of the bands.
constexpr size_t kBandBytes = 51200;
constexpr int kBandRows = 200;
constexpr size_t kMaxBandBytes = size_t(16) << 20;
constexpr size_t kWholeStripBytes = size_t(16) << 20;
constexpr COLORREF kWhite = 0xFFFFFF;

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

}  // namespace lumen::control
