// Reduction of packed DIBs to gray, the pixel accessors and new DIBs.
#include "control/content/dib_gray.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "ui/winuser.h"

namespace lumen::control {

using dib_bytes::Put32;
using dib_bytes::U16;
using dib_bytes::U32;

namespace {

// Red, green, blue.
constexpr uint8_t kVga[16][3] = {{0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
                                 {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0x80, 0x80, 0x80},
                                 {0xC0, 0xC0, 0xC0}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
                                 {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};

// Entries 233 to 237, 254 and 255 have no colour of their own; they are black rather than whatever
// the memory held.
const std::array<RGBQUAD, 256>& DefaultPalette() {
  static const std::array<RGBQUAD, 256> palette = [] {
    std::array<RGBQUAD, 256> p{};
    static constexpr uint8_t kLevels[6] = {0, 51, 102, 153, 204, 255};
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p[r * 36 + g * 6 + b] = RGBQUAD{kLevels[b], kLevels[g], kLevels[r], 0};
    for (int i = 0; i < 16; ++i) {
      BYTE v = BYTE(16 * i);
      p[216 + i] = RGBQUAD{v, v, v, 0};
    }
    p[232] = RGBQUAD{255, 255, 255, 0};
    for (int i = 0; i < 16; ++i) p[238 + i] = RGBQUAD{kVga[i][2], kVga[i][1], kVga[i][0], 0};
    return p;
  }();
  return palette;
}

bool SameRgb(const uint8_t* entry, const RGBQUAD& q) {
  return entry[0] == q.rgbBlue && entry[1] == q.rgbGreen && entry[2] == q.rgbRed;
}
bool SameRgb(const uint8_t* entry, int r, int g, int b) { return entry[0] == b && entry[1] == g && entry[2] == r; }

int KindOfTable(const uint8_t* table, uint32_t count, uint32_t entrySize) {
  if (count == 0) return kPaletteNone;
  auto at = [&](uint32_t i) { return table + size_t(i) * entrySize; };
  if (count == 2) {
    if (SameRgb(at(0), 0, 0, 0) && SameRgb(at(1), 255, 255, 255)) return kPaletteBlackWhite;
    if (SameRgb(at(0), 255, 255, 255) && SameRgb(at(1), 0, 0, 0)) return kPaletteWhiteBlack;
    return kPaletteOther;
  }
  if (count == 16) {
    for (uint32_t i = 0; i < 16; ++i)
      if (!SameRgb(at(i), kVga[i][0], kVga[i][1], kVga[i][2])) return kPaletteOther;
    return kPaletteVga;
  }
  if (count == 256) {
    bool down = true, up = true, standard = true;
    const auto& def = DefaultPalette();
    for (uint32_t i = 0; i < 256; ++i) {
      int d = 255 - int(i), u = int(i);
      down = down && SameRgb(at(i), d, d, d);
      up = up && SameRgb(at(i), u, u, u);
      bool defined = i <= 232 || (i >= 238 && i <= 253);
      standard = standard && (!defined || SameRgb(at(i), def[i]));
    }
    if (down) return kPaletteGrayDescending;
    if (up) return kPaletteGrayAscending;
    if (standard) return kPaletteDefault;
  }
  return kPaletteOther;
}

// --- Pixel accessors ---

inline bool Inside(const DIBAccess& a, int x, int y) { return x >= 0 && y >= 0 && x < a.width && y < a.height; }

uint64_t ReadPixelOf(const DIBAccess& a, int x, int y) {
  if (!Inside(a, x, y)) return 0;
  const uint8_t* row = a.bits + a.stride * size_t(y);
  if (a.planes == 2) {
    const uint8_t* p1 = row + size_t(x) * a.bytesPerPixel;
    const uint8_t* p2 = p1 + a.planeOffset;
    uint64_t v = 0;
    for (int c = 0; c < a.bytesPerPixel; ++c) v |= uint64_t(p1[c] << 8 | p2[c]) << (16 * c);
    return v;
  }
  switch (a.bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return U16(row + 2 * size_t(x));
    case 24: {
      const uint8_t* p = row + 3 * size_t(x);
      return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16;
    }
    default: return U32(row + 4 * size_t(x));
  }
}

void WritePixelOf(DIBAccess& a, int x, int y, uint64_t v) {
  if (!Inside(a, x, y)) return;
  uint8_t* row = a.bits + a.stride * size_t(y);
  if (a.planes == 2) {
    uint8_t* p1 = row + size_t(x) * a.bytesPerPixel;
    uint8_t* p2 = p1 + a.planeOffset;
    for (int c = 0; c < a.bytesPerPixel; ++c) {
      uint16_t channel = uint16_t(v >> (16 * c));
      p1[c] = uint8_t(channel >> 8);
      p2[c] = uint8_t(channel);
    }
    return;
  }
  switch (a.bitsPerPixel) {
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = (v & 1) ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
      return;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case 8: row[x] = uint8_t(v); return;
    case 16: dib_bytes::Put16(row + 2 * size_t(x), uint16_t(v)); return;
    case 24: {
      uint8_t* p = row + 3 * size_t(x);
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
      return;
    }
    default: Put32(row + 4 * size_t(x), uint32_t(v)); return;
  }
}

uint16_t FieldToChannel(const DIBAccess& a, int i, uint64_t v) {
  if (a.maskWidth[i] == 0) return 0;
  uint32_t f = uint32_t((v & a.masks[i]) >> a.maskShift[i]);
  return a.maskWidth[i] <= 16 ? uint16_t(f << (16 - a.maskWidth[i])) : uint16_t(f >> (a.maskWidth[i] - 16));
}

uint64_t ChannelToField(const DIBAccess& a, int i, uint16_t c) {
  if (a.maskWidth[i] == 0) return 0;
  uint64_t f = a.maskWidth[i] <= 16 ? uint64_t(c >> (16 - a.maskWidth[i])) : uint64_t(c) << (a.maskWidth[i] - 16);
  return (f << a.maskShift[i]) & a.masks[i];
}

DIBColor PixelToColorOf(const DIBAccess& a, uint64_t v) {
  auto wide = [](uint64_t byte) { return uint16_t((byte & 0xFF) * 257); };
  if (a.planes == 2) {
    if (a.bitsPerPixel == 8) {
      uint16_t g = uint16_t(v);
      return DIBColor{g, g, g, g};
    }
    return DIBColor{uint16_t(v), uint16_t(v >> 16), uint16_t(v >> 32), uint16_t(v >> 48)};
  }
  if (a.bitsPerPixel <= 8) {
    if (a.bitsPerPixel == 1 && a.paletteKind == kPaletteBlackWhite) {
      uint16_t c = v ? 65535 : 0;
      return DIBColor{c, c, c, 0};
    }
    if (v >= a.colorCount) return DIBColor{};
    const uint8_t* e = a.colors + 4 * size_t(v);
    return DIBColor{wide(e[0]), wide(e[1]), wide(e[2]), wide(e[3])};
  }
  if (a.bitFields)
    return DIBColor{FieldToChannel(a, 2, v), FieldToChannel(a, 1, v), FieldToChannel(a, 0, v), 0};
  switch (a.bitsPerPixel) {
    case 16:
      return DIBColor{uint16_t((v & 31) * 2056), uint16_t(((v >> 5) & 31) * 2056), uint16_t(((v >> 10) & 31) * 2056),
                      0};
    case 24: return DIBColor{wide(v), wide(v >> 8), wide(v >> 16), 0};
    default:
      if (a.cmyk) {
        uint8_t r, g, b;
        CmykToRgb(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24), &r, &g, &b);
        return DIBColor{wide(b), wide(g), wide(r), 0};
      }
      return DIBColor{wide(v), wide(v >> 8), wide(v >> 16), wide(v >> 24)};
  }
}

// The nearest table entry by squared distance, cached by the top 6 bits of each channel.
uint64_t NearestEntry(DIBAccess& a, const DIBColor& c) {
  size_t key = size_t(c.red >> 10) << 12 | size_t(c.green >> 10) << 6 | size_t(c.blue >> 10);
  if (!a.matchCache) a.matchCache.reset(new (std::nothrow) uint16_t[size_t(1) << 18]());
  if (a.matchCache && (a.matchCache[key] & 0x100)) return a.matchCache[key] & 0xFF;
  int r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
  uint32_t best = 0;
  int bestDistance = 0;
  for (uint32_t i = 0; i < a.colorCount; ++i) {
    const uint8_t* e = a.colors + 4 * size_t(i);
    int d = (b - e[0]) * (b - e[0]) + (g - e[1]) * (g - e[1]) + (r - e[2]) * (r - e[2]);
    if (i == 0 || d < bestDistance) best = i, bestDistance = d;
    if (d == 0) break;
  }
  if (a.matchCache) a.matchCache[key] = uint16_t(0x100 | best);
  return best;
}

uint64_t ColorToPixelOf(DIBAccess& a, const DIBColor& c) {
  if (a.planes == 2) {
    if (a.bitsPerPixel == 8) return (77u * c.red + 151u * c.green + 28u * c.blue) / 256;
    return uint64_t(c.blue) | uint64_t(c.green) << 16 | uint64_t(c.red) << 32 |
           (a.bitsPerPixel == 32 ? uint64_t(c.alpha) << 48 : 0);
  }
  if (a.bitsPerPixel <= 8) {
    switch (a.paletteKind) {
      case kPaletteBlackWhite:
      case kPaletteWhiteBlack: {
        bool bright = c.blue / 4 + c.green / 4 + c.red / 4 > 0x6000;
        return a.paletteKind == kPaletteBlackWhite ? bright : !bright;
      }
      case kPaletteDefault:
        if (((c.blue ^ c.red) >> 10) == 0 && ((c.green ^ c.red) >> 10) == 0) return 216 + (c.red + 2048) / 4096;
        return uint64_t(c.red / 13056) * 36 + uint64_t(c.green / 13056) * 6 + uint64_t(c.blue / 13056);
      case kPaletteGrayDescending:
      case kPaletteGrayAscending: {
        int gray = (MulDiv(c.red, 77, 256) + MulDiv(c.green, 151, 256) + MulDiv(c.blue, 28, 256)) / 256;
        return uint64_t(a.paletteKind == kPaletteGrayDescending ? 255 - gray : gray);
      }
      default: return NearestEntry(a, c);
    }
  }
  if (a.bitFields) return ChannelToField(a, 0, c.red) | ChannelToField(a, 1, c.green) | ChannelToField(a, 2, c.blue);
  switch (a.bitsPerPixel) {
    case 16: return uint64_t(c.blue >> 11) | uint64_t(c.green >> 11) << 5 | uint64_t(c.red >> 11) << 10;
    case 24: return uint64_t(c.blue >> 8) | uint64_t(c.green >> 8) << 8 | uint64_t(c.red >> 8) << 16;
    default:
      if (a.cmyk)
        return uint64_t(255 - (c.red >> 8)) | uint64_t(255 - (c.green >> 8)) << 8 |
               uint64_t(255 - (c.blue >> 8)) << 16;
      return uint64_t(c.blue >> 8) | uint64_t(c.green >> 8) << 8 | uint64_t(c.red >> 8) << 16 |
             uint64_t(c.alpha >> 8) << 24;
  }
}

void ReadRowOf(const DIBAccess& a, int x, int y, int count, DIBColor* out) {
  for (int i = 0; i < count; ++i) out[i] = a.PixelToColor(a, a.ReadPixel(a, x + i, y));
}

void WriteRowOf(DIBAccess& a, int x, int y, int count, const DIBColor* in) {
  for (int i = 0; i < count; ++i) a.WritePixel(a, x + i, y, a.ColorToPixel(a, in[i]));
}

bool Attach(void* dib, DIBAccess* a, HGLOBAL handle) {
  PackedDibLayout l;
  if (!ReadDibLayout(dib, &l) || l.core || l.height < 0) return false;
  uint8_t* p = static_cast<uint8_t*>(dib);
  a->dib = p;
  a->handle = handle;
  a->header = LoadInfoHeader(p);
  a->colors = p + l.tableOffset;
  a->bits = p + l.bitsOffset;
  a->stride = l.stride;
  a->bitsPerPixel = l.bitCount;
  a->bytesPerPixel = l.bitCount / 8;
  a->colorCount = l.colorCount;
  a->paletteKind = l.bitCount <= 8 ? KindOfTable(a->colors, l.colorCount, 4) : kPaletteNone;
  a->planes = l.planes;
  a->planeOffset = l.planes == 2 ? l.sizeImage / 2 : 0;
  a->bitFields = l.compression == BI_BITFIELDS;
  a->cmyk = l.headerSize == 108 && l.csType == 2 && l.bitCount == 32 && !a->bitFields;
  for (int i = 0; i < 3; ++i) {
    a->masks[i] = l.masks[i];
    a->maskShift[i] = l.masks[i] ? std::countr_zero(l.masks[i]) : 0;
    a->maskWidth[i] = l.masks[i] ? 32 - std::countl_zero(l.masks[i]) - a->maskShift[i] : 0;
  }
  a->width = l.width;
  a->height = l.height;
  a->ReadPixel = ReadPixelOf;
  a->WritePixel = WritePixelOf;
  a->PixelToColor = PixelToColorOf;
  a->ColorToPixel = ColorToPixelOf;
  a->ReadRow = ReadRowOf;
  a->WriteRow = WriteRowOf;
  return true;
}

// --- Reduction methods ---

// Half size: each destination pixel counts the set bits of a 2 x 2 cell.
void ReduceByHalfTable(const DIBAccess& s, DIBAccess& d, const RECT& r, int width, int height) {
  static constexpr uint8_t kCells[16] = {0, 16, 16, 32, 16, 32, 32, 48, 16, 32, 32, 48, 32, 48, 48, 63};
  bool whiteFirst = s.colors[1] == 255;
  auto bit = [](const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
  for (int y = 0; y < height; ++y) {
    const uint8_t* lower = s.bits + s.stride * size_t(r.bottom + 2 * y);
    const uint8_t* upper = lower + s.stride;
    uint8_t* out = d.bits + d.stride * size_t(y);
    for (int x = 0; x < width; ++x) {
      int col = r.left + 2 * x;
      int cell = bit(lower, col) << 3 | bit(lower, col + 1) << 2 | bit(upper, col) << 1 | bit(upper, col + 1);
      out[x] = uint8_t(whiteFirst ? 64 - kCells[cell] : kCells[cell]);
    }
  }
}

// The set bits of `count` pixels from pixel `start` of a one-bit row of `rowBytes` bytes.
inline uint32_t CountBits(const uint8_t* row, size_t rowBytes, size_t start, size_t count) {
  uint32_t total = 0;
  while (count > 0) {
    size_t byte = start >> 3;
    unsigned shift = unsigned(start & 7);
    uint64_t v;
    if (byte + 8 <= rowBytes) {
      std::memcpy(&v, row + byte, 8);
      if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    } else {
      v = 0;
      for (size_t i = 0; i < 8; ++i) v = v << 8 | (byte + i < rowBytes ? row[byte + i] : 0);
    }
    size_t take = std::min<size_t>(count, 64 - shift);
    v <<= shift;
    v >>= 64 - take;
    total += uint32_t(std::popcount(v));
    start += take;
    count -= take;
  }
  return total;
}

// Other reductions of one-bit images: each destination pixel is 64 x the share of set pixels in its
// span of columns and rows. Counting dominates; processors with a population-count instruction get a
// copy that uses it.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("popcnt", "default")))
#endif
void ReduceByBitCount(const DIBAccess& s, DIBAccess& d, const RECT& r, int width, int height) {
  if (U32(s.colors) != 0) {
    // Set pixels are black: a count of 0 must still show white.
    for (int n = 0; n < 64; ++n) {
      uint8_t v = uint8_t(255 - 4 * n);
      uint8_t* e = d.colors + 4 * n;
      e[0] = e[1] = e[2] = v, e[3] = 0;
    }
    std::memset(d.colors + 4 * 64, 0, 4);
  }
  uint64_t w = uint64_t(r.right - r.left + 1), h = uint64_t(r.top - r.bottom + 1);
  // A span that fits one eight-byte load is counted as popcount(load AND mask); the mask is laid out
  // in the load's byte order, since the count does not depend on the order of the bytes.
  struct Span {
    uint32_t start;  // first pixel
    uint32_t count;  // pixels
    uint32_t byte;   // first byte of the load
    bool direct;     // one load within the row
    uint64_t mask;
  };
  std::vector<Span> spans;
  try {
    spans.resize(size_t(width));
  } catch (const std::bad_alloc&) {
    return;
  }
  for (uint64_t k = 0; k < uint64_t(width); ++k) {
    uint64_t a = k * w / uint64_t(width), b = (k + 1) * w / uint64_t(width);
    Span& sp = spans[k];
    sp.start = uint32_t(uint64_t(r.left) + a);
    sp.count = uint32_t(b - a);
    sp.byte = sp.start >> 3;
    unsigned shift = sp.start & 7;
    sp.direct = size_t(sp.byte) + 8 <= s.stride && shift + sp.count <= 64;
    if (sp.direct) {
      uint64_t big = (~uint64_t(0) >> shift) & ~(shift + sp.count == 64 ? 0 : ~uint64_t(0) >> (shift + sp.count));
      sp.mask = std::endian::native == std::endian::little ? __builtin_bswap64(big) : big;
    }
  }
  uint64_t q = h / uint64_t(height), rem = h % uint64_t(height), error = 0;
  size_t sourceRow = size_t(r.bottom);
  for (int y = 0; y < height; ++y) {
    uint64_t rows = q;
    error += rem;
    if (error >= uint64_t(height)) {
      error -= uint64_t(height);
      rows = q + 1;
    }
    const uint8_t* first = s.bits + s.stride * sourceRow;
    uint8_t* out = d.bits + d.stride * size_t(y);
    for (int k = 0; k < width; ++k) {
      const Span& sp = spans[k];
      uint32_t count = 0;
      const uint8_t* row = first;
      if (sp.direct) {
        for (uint64_t i = 0; i < rows; ++i, row += s.stride) {
          uint64_t v;
          std::memcpy(&v, row + sp.byte, 8);
          count += uint32_t(std::popcount(v & sp.mask));
        }
      } else {
        for (uint64_t i = 0; i < rows; ++i, row += s.stride) count += CountBits(row, s.stride, sp.start, sp.count);
      }
      out[k] = uint8_t(64 * uint64_t(count) / (uint64_t(sp.count) * rows));
    }
    sourceRow += rows;
  }
}

// Any source: each destination pixel averages a box of source pixels; neighbouring boxes share
// their edge pixels.
void ReduceByBoxFilter(const DIBAccess& s, DIBAccess& d, const RECT& r, int width, int height, int depth) {
  int spanX = r.right - r.left, spanY = r.top - r.bottom;
  for (int y = 0; y < height; ++y) {
    int y0 = MulDiv(spanY, y, height) + r.bottom, y1 = MulDiv(spanY, y + 1, height) + r.bottom;
    for (int x = 0; x < width; ++x) {
      int x0 = MulDiv(spanX, x, width) + r.left, x1 = MulDiv(spanX, x + 1, width) + r.left;
      int64_t area = (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1);
      uint64_t blue = 0, green = 0, red = 0;
      // Pixels beyond the picture are not read; they count as black.
      int ye = std::min(y1, s.height - 1), xe = std::min(x1, s.width - 1);
      for (int sy = std::max(y0, 0); sy <= ye; ++sy) {
        for (int sx = std::max(x0, 0); sx <= xe; ++sx) {
          DIBColor c = s.PixelToColor(s, s.ReadPixel(s, sx, sy));
          blue += c.blue, green += c.green, red += c.red;
        }
      }
      if (area <= 0) area = 1, blue = green = red = 0;
      if (depth == 8) {
        d.WritePixel(d, x, y, uint64_t(MulDiv(int(red / uint64_t(area)), 64, 65535)));
      } else {
        DIBColor c{uint16_t(blue / uint64_t(area)), uint16_t(green / uint64_t(area)), uint16_t(red / uint64_t(area)), 0};
        d.WritePixel(d, x, y, d.ColorToPixel(d, c));
      }
    }
  }
}

}  // namespace

const RGBQUAD* DefaultDIBPalette() { return DefaultPalette().data(); }

void CmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t* red, uint8_t* green, uint8_t* blue) {
  int64_t cc = 255 - c, mm = 255 - m, yy = 255 - y, kk = 255 - k;
  auto limit = [](int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); };
  *red = limit((mm + yy + 2048) * (cc + 128) * kk / 979714);
  *green = limit((cc + yy + 2048) * (mm + 128) * kk / 979714);
  *blue = limit((cc + mm + 2048) * (yy + 128) * kk / 979714);
}

bool AttachPackedDIB(void* dib, DIBAccess* access, size_t length) {
  if (!access) return false;
  ReleaseDIBAccess(access);
  if (!dib || (length != SIZE_MAX && !CheckPackedDIB(dib, length))) return false;
  if (!Attach(dib, access, nullptr)) {
    *access = DIBAccess{};
    return false;
  }
  return true;
}

bool AttachGlobalDIB(HGLOBAL memory, DIBAccess* access) {
  if (!access) return false;
  ReleaseDIBAccess(access);
  void* dib = GlobalLock(memory);
  if (!dib) return false;
  if (!CheckPackedDIB(dib, GlobalSize(memory)) || !Attach(dib, access, memory)) {
    GlobalUnlock(memory);
    *access = DIBAccess{};
    return false;
  }
  return true;
}

void ReleaseDIBAccess(DIBAccess* access) {
  if (!access) return;
  if (access->handle) GlobalUnlock(access->handle);
  *access = DIBAccess{};
}

int ClassifyPalette(const void* dib) {
  PackedDibLayout l;
  if (!ReadDibLayout(dib, &l) || l.bitCount > 8) return kPaletteNone;
  return KindOfTable(static_cast<const uint8_t*>(dib) + l.tableOffset, l.colorCount, l.entrySize);
}

HGLOBAL CreateDIB(int width, int height, int bits, int flags) {
  int planes = 1;
  if (flags & kCreateDIBTwoPlanes) {
    planes = 2;
    bits *= 2;
  } else if (bits > 32) {
    planes = 2;
  }
  int bitCount = bits / planes;
  switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return nullptr;
  }
  if (planes == 2 && bitCount != 8 && bitCount != 24 && bitCount != 32) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return nullptr;
  size_t image = DibStride(width, bitCount) * size_t(height) * size_t(planes);
  if (image > kMaxDibImageBytes) return nullptr;
  int colors = bitCount <= 8 ? 1 << bitCount : 0;
  // Always zeroed, also where the caller means to write every pixel: a picture left unwritten (the
  // bit-count reduction without its column table) then shows black, not old memory.
  HGLOBAL memory = nullptr;
  uint8_t* p = NewLockedGlobal(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 4 * size_t(colors) + image, &memory);
  if (!p) return nullptr;
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = WORD(planes);
  h.biBitCount = WORD(bitCount);
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(image);
  h.biXPelsPerMeter = 7000;
  h.biYPelsPerMeter = 7000;
  h.biClrUsed = DWORD(colors);
  StoreInfoHeader(p, h);
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(p + 40);
  if (bitCount == 1) {
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bitCount == 4) {
    for (int i = 0; i < 16; ++i) table[i] = RGBQUAD{kVga[i][2], kVga[i][1], kVga[i][0], 0};
  } else if (bitCount == 8) {
    std::memcpy(table, DefaultPalette().data(), 1024);
  }
  GlobalUnlock(memory);
  return memory;
}

GrayMethod ChooseGrayMethod(int depth, const RECT& r, int width, int height, int imageWidth, int imageHeight) {
  int64_t w = int64_t(r.right) - r.left + 1, h = int64_t(r.top) - r.bottom + 1;
  // Both packed-bit methods read the rectangle directly, so it must lie inside the picture.
  bool inside = r.left >= 0 && r.bottom >= 0 && r.right < imageWidth && r.top < imageHeight;
  if (depth == 8 && inside && width > 0 && height > 0 && width == w / 2 && height == h / 2)
    return GrayMethod::kHalfTable;
  if (depth == 8 && inside && r.left < r.right && r.bottom < r.top && width > 0 && height > 0 && w - 1 >= width &&
      h - 1 >= height)
    return GrayMethod::kBitCount;
  return GrayMethod::kBoxFilter;
}

HGLOBAL ScaleDIBToGray(const void* dib, int width, int height, const RECT* source) {
  DIBAccess s;
  // A source the accessors refuse gives no picture: every method reads through them.
  if (!AttachPackedDIB(const_cast<void*>(dib), &s)) return nullptr;
  RECT r = source ? *source : RECT{0, s.height - 1, s.width - 1, 0};
  // Coordinates this far out keep the box arithmetic inside int.
  auto far = [](LONG v) { return v > (1 << 24) || v < -(1 << 24); };
  if (far(r.left) || far(r.right) || far(r.top) || far(r.bottom)) return nullptr;
  int depth = s.bitsPerPixel < 2 ? 8 : 24;
  HGLOBAL out = CreateDIB(width, height, depth, kCreateDIBNoZeroInit);
  if (!out) return nullptr;
  DIBAccess d;
  if (!AttachGlobalDIB(out, &d)) {
    GlobalFree(out);
    return nullptr;
  }
  if (depth == 8) {
    for (int n = 0; n <= 64; ++n) {
      uint8_t v = uint8_t(MulDiv(255, n, 64));
      uint8_t* e = d.colors + 4 * n;
      e[0] = e[1] = e[2] = v, e[3] = 0;
    }
    Put32(d.dib + 36, 65);
    d.header.biClrImportant = 65;
  }
  switch (ChooseGrayMethod(depth, r, width, height, s.width, s.height)) {
    case GrayMethod::kHalfTable: ReduceByHalfTable(s, d, r, width, height); break;
    case GrayMethod::kBitCount: ReduceByBitCount(s, d, r, width, height); break;
    case GrayMethod::kBoxFilter: ReduceByBoxFilter(s, d, r, width, height, depth); break;
  }
  ReleaseDIBAccess(&d);
  ReleaseDIBAccess(&s);
  return out;
}

}  // namespace lumen::control
