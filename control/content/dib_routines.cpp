// Packed DIB routines: colour tables, palettes, rotation, transparent drawing and mono reduction.
#include "control/content/dib_routines.h"
#include "kernel/angle_degrees.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "com/hresult.h"
#include "gdi/surface.h"

namespace lumen::control {

using dib_bytes::U16;
using dib_bytes::U32;
using gdi::Pix;

namespace {


// Filled by Facts and then passed to the table helpers below, so each public routine parses the
// header once. With a 12-byte header, core is true and the last two fields keep their defaults,
// because that header has no room for them.
struct HeaderFacts {
  uint32_t size = 0;
  bool core = false;
  uint16_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t clrUsed = 0;
};

// The few header fields the table routines read, whatever the header claims beyond them.
bool Facts(const void* dib, HeaderFacts* f) {
  // A null pointer or a size that is neither 12 nor at least 40 gives false, and callers turn that
  // into 0 or null. The fields are read at fixed offsets with no block length to check against, so
  // the caller must vouch for the memory.
  if (!dib) return false;
  const uint8_t* p = static_cast<const uint8_t*>(dib);
  f->size = U32(p);
  if (f->size == 12) {
    f->core = true;
    f->bitCount = U16(p + 10);
    return true;
  }
  if (f->size < 40) return false;
  f->bitCount = U16(p + 14);
  f->compression = U32(p + 16);
  f->clrUsed = U32(p + 32);
  return true;
}

// A 40-byte header with BI_BITFIELDS is followed by three 4-byte channel masks, which push the
// table 12 bytes further on. Longer headers hold the masks inside their own size, so nothing is
// added for them.
size_t TableOffset(const HeaderFacts& f) {
  return f.size + (f.size == 40 && f.compression == BI_BITFIELDS ? 12 : 0);
}

// A stated count wins at every depth, so a 24-bit DIB carrying an optional palette reports it and
// FindDIBBits steps over it. Only a count of zero falls back to the full table of the depth, which
// is none above 8 bits.
WORD ColorCountOf(const HeaderFacts& f) {
  if (!f.core && f.clrUsed != 0) return WORD(f.clrUsed & 0xFFFF);
  switch (f.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// One colour-table entry as blue, green, red.
RGBQUAD EntryAt(const void* dib, const HeaderFacts& f, uint32_t i) {
  // Entries are 3 bytes after a 12-byte header and 4 bytes otherwise. The index is not checked
  // here; callers stay below ColorCountOf.
  const uint8_t* e = static_cast<const uint8_t*>(dib) + TableOffset(f) + size_t(i) * (f.core ? 3 : 4);
  return RGBQUAD{e[0], e[1], e[2], 0};
}

// The sides are tested before the multiplication because a negative height cast to size_t would
// become a huge number. Stride is the padded row length, so the limit applies to the bytes really
// allocated.
bool Allocatable(int width, int height, int bits) {
  if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return false;
  return DibStride(width, bits) * size_t(height) <= kMaxDibImageBytes;
}

// Copies pixels of a source picture into every pixel of a destination whose source position is an
// affine function of the destination column and row; uncovered pixels take `background`.
struct Resampler {
  // Callers fill these members by position, so their order is part of the interface. The window
  // defaults further down are initialised from dstWidth and dstHeight, and must therefore stay
  // declared after them.
  const uint8_t* src;
  size_t srcStride;
  int srcWidth, srcHeight;
  uint8_t* dst;
  size_t dstStride;
  int dstWidth, dstHeight;
  double col0, row0;        // source position of destination pixel (0, 0)
  double colPerX, rowPerX;  // change along a destination row
  double colPerY, rowPerY;  // change from one destination row to the next
  uint32_t background;
  // The destination pixels computed: rows [rowFrom, rowTo) as stored, columns [colFrom, colTo).
  int rowFrom = 0, rowTo = dstHeight, colFrom = 0, colTo = dstWidth;

  // Walks the destination and fetches a source pixel for each position, so enlarging or turning
  // leaves no holes. The depth is a template argument, which settles the pixel access at compile
  // time instead of for each pixel.
  template <int BPP>
  void Run() const {
    for (int i = rowFrom; i < rowTo; ++i) {
      // Each row starts from its own product, so stepping errors never carry across rows; the steps
      // along a row are taken from its start, so a window computes what the whole picture would.
      double sc = col0 + colPerY * i, sr = row0 + rowPerY * i;
      uint8_t* out = dst + dstStride * size_t(i);
      for (int j = 0; j < colTo; ++j, sc += colPerX, sr += rowPerX) {
        // Columns left of the window are stepped over rather than jumped to by a multiplication,
        // so that sc and sr pick up the same rounding as in a full run.
        if (j < colFrom) continue;
        uint32_t v = background;
        // The range is tested on the doubles, before truncation: -0.5 would truncate to 0 and
        // smear the edge pixel outside the picture.
        if (sc >= 0 && sc < srcWidth && sr >= 0 && sr < srcHeight)
          v = Pix<BPP>::Get(src + srcStride * size_t(sr), int(sc));
        if (BPP == 1) {
          // Only set bits are written, so the destination image must be zeroed before Run. Both
          // callers do that, one with memset and one with GMEM_ZEROINIT.
          if (v) Pix<1>::Put(out, j, 1);
        } else {
          Pix<BPP>::Put(out, j, v);
        }
      }
    }
  }

  // False for depths that are not copied (their pixels stay zero).
  bool Dispatch(int bpp) const {
    switch (bpp) {
      case 1: Run<1>(); return true;
      case 4: Run<4>(); return true;
      case 8: Run<8>(); return true;
      case 24: Run<24>(); return true;
      case 32: Run<32>(); return true;
      default: return false;
    }
  }
};

}  // namespace

WORD GetDIBColorCount(const void* dib) {
  HeaderFacts f;
  return Facts(dib, &f) ? ColorCountOf(f) : 0;
}

DWORD GetDIBColorTableSize(const void* dib) {
  HeaderFacts f;
  if (!Facts(dib, &f)) return 0;
  // For a full 8-bit table this is 256 x 4 = 1024 bytes, or 256 x 3 = 768 after a 12-byte header.
  return DWORD(ColorCountOf(f)) * (f.core ? 3 : 4);
}

const uint8_t* FindDIBBits(const void* dib) {
  HeaderFacts f;
  if (!Facts(dib, &f)) return nullptr;
  // The pixels follow header, masks and table without a gap: a plain 8-bit DIB with a 40-byte
  // header has them at 40 + 1024 = 1064. The result is computed from the header alone and is not
  // checked against the block's size.
  return static_cast<const uint8_t*>(dib) + TableOffset(f) + GetDIBColorTableSize(dib);
}

// The cast to const void* selects the const overload; without it this function would call itself
// for ever.
uint8_t* FindDIBBits(void* dib) { return const_cast<uint8_t*>(FindDIBBits(static_cast<const void*>(dib))); }

// Builds a logical palette from the colour table, or a fixed colour spread for a 24-bit DIB
// without one. Other depths without a table give null. The caller owns the palette and deletes it.
HPALETTE CreateDIBPalette(const void* dib) {
  HeaderFacts f;
  if (!Facts(dib, &f)) return nullptr;
  WORD count = ColorCountOf(f);
  int entries;
  if (count > 0) {
    entries = count;
  } else if (f.bitCount == 24) {
    entries = 256;
  } else {
    return nullptr;
  }
  // LOGPALETTE has a 4-byte head and 4-byte entries, so one uint32_t for the head and one per
  // entry gives the exact size with suitable alignment.
  std::vector<uint32_t> block(1 + size_t(entries));  // palVersion, palNumEntries, then the entries
  LOGPALETTE* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = WORD(entries);
  for (int i = 0; i < entries; ++i) {
    PALETTEENTRY& e = pal->palPalEntry[i];
    if (count > 0) {
      RGBQUAD q = EntryAt(dib, f, uint32_t(i));
      e = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    } else {
      // Red cycles fastest through 8 levels, then green through 8, then blue through 4, which
      // makes 8 x 8 x 4 = 256 entries. Entry 77 has red 5 x 32 = 160, green 1 x 32 = 32 and blue 1
      // x 64 = 64.
      e = PALETTEENTRY{BYTE((i % 8) * 32), BYTE((i / 8 % 8) * 32), BYTE((i / 64) * 64), 0};
    }
  }
  return CreatePalette(pal);
}

// Distance is the sum of the three channel differences. An exact match ends the search, and among
// equal distances the lowest index wins. Without a readable header or a table the answer is 0, the
// same as a match on the first entry.
int FindNearestColor(const void* dib, int red, int green, int blue) {
  HeaderFacts f;
  if (!Facts(dib, &f)) return 0;
  WORD count = ColorCountOf(f);
  int best = 0, bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    RGBQUAD q = EntryAt(dib, f, uint32_t(i));
    int d = std::abs(red - q.rgbRed) + std::abs(green - q.rgbGreen) + std::abs(blue - q.rgbBlue);
    if (d == 0) return i;
    if (i == 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// The size is replaced in place. The return value is 1 even when a pointer is null and nothing was
// done, so it tells the caller nothing about success.
int GetRotatedExtentExact(double angle, double* width, double* height) {
  if (width && height) RotatedExtentExact(angle, width, height);
  return 1;
}

int GetRotatedExtent(double angle, int* width, int* height) {
  if (!width || !height) return 1;
  double w = *width, h = *height;
  GetRotatedExtentExact(angle, &w, &h);
  // Truncated toward zero; an extent beyond the integers' range is cut to it.
  auto toInt = [](double v) { return v >= 2147483647.0 ? 2147483647 : int(v); };
  *width = toInt(w);
  *height = toInt(h);
  return 1;
}

HBITMAP DIBToDDB(HGLOBAL memory, HPALETTE palette) {
  void* dib = GlobalLock(memory);
  if (!dib) return nullptr;
  HBITMAP bitmap = nullptr;
  // The block's real size bounds the check, so a header that promises more than the block holds
  // yields null instead of a read past its end.
  if (CheckPackedDIB(dib, GlobalSize(memory))) {
    if (HDC dc = GetDC(nullptr)) {
      HPALETTE old = nullptr;
      if (palette) {
        // The palette has to be selected and realized before CreateDIBitmap, since on a palette
        // display the colours are matched against what the DC holds at that moment. The old
        // palette goes back before the DC is released.
        old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
      }
      bitmap = CreateDIBitmap(dc, static_cast<const BITMAPINFOHEADER*>(dib), CBM_INIT, FindDIBBits(dib),
                              static_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
      if (palette) SelectPalette(dc, old, FALSE);
      ReleaseDC(nullptr, dc);
    }
  }
  GlobalUnlock(memory);
  return bitmap;
}

// Draws the bitmap except where its colour equals `transparent`, using two masks. The picture is
// put together in an off-screen bitmap and reaches the target in a single blit, so no half-drawn
// state shows.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, COLORREF transparent,
                           COLORREF foreground) {
  if (!dc || !bitmap || width <= 0 || height <= 0) return;
  HDC source = CreateCompatibleDC(dc), mask = CreateCompatibleDC(dc), inverse = CreateCompatibleDC(dc);
  HDC work = CreateCompatibleDC(dc), copy = CreateCompatibleDC(dc);
  HBITMAP maskBits = CreateBitmap(width, height, 1, 1, nullptr);
  HBITMAP inverseBits = CreateBitmap(width, height, 1, 1, nullptr);
  HBITMAP workBits = CreateCompatibleBitmap(dc, width, height);
  HBITMAP copyBits = CreateCompatibleBitmap(dc, width, height);
  if (source && mask && inverse && work && copy && maskBits && inverseBits && workBits && copyBits) {
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldMask = SelectObject(mask, maskBits);
    HGDIOBJ oldInverse = SelectObject(inverse, inverseBits);
    HGDIOBJ oldWork = SelectObject(work, workBits);
    HGDIOBJ oldCopy = SelectObject(copy, copyBits);

    // The text colour matters only for a one-bit bitmap: GDI paints its 0 bits in the text colour
    // when copying to a colour DC, so `foreground` becomes the ink.
    COLORREF oldText = SetTextColor(copy, foreground);
    BitBlt(copy, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SetTextColor(copy, oldText);

    // Copying colour to one bit turns pixels of the background colour into 1 and the others into
    // 0. The mask is thus 1 where the picture is transparent, and the inverse is 1 where it is
    // opaque.
    COLORREF oldBk = SetBkColor(copy, transparent);
    BitBlt(mask, 0, 0, width, height, copy, 0, 0, SRCCOPY);
    // The copy DC's colours go back before the masks are mapped into it, or they would colour them.
    SetBkColor(copy, oldBk);
    BitBlt(inverse, 0, 0, width, height, mask, 0, 0, NOTSRCCOPY);

    // ANDing with the mask keeps the target where the picture is transparent and blackens the
    // rest; ANDing the copy with the inverse does the opposite. Each pixel is then black in one of
    // the two, so the OR joins them without mixing colours.
    BitBlt(work, 0, 0, width, height, dc, x, y, SRCCOPY);
    BitBlt(work, 0, 0, width, height, mask, 0, 0, SRCAND);
    BitBlt(copy, 0, 0, width, height, inverse, 0, 0, SRCAND);
    BitBlt(work, 0, 0, width, height, copy, 0, 0, SRCPAINT);
    BitBlt(dc, x, y, width, height, work, 0, 0, SRCCOPY);

    // The bitmaps must be out of their DCs before the clean-up below, because GDI does not delete
    // a bitmap that is still selected. The clean-up also runs when a creation failed, hence its
    // null tests.
    SelectObject(source, oldSource);
    SelectObject(mask, oldMask);
    SelectObject(inverse, oldInverse);
    SelectObject(work, oldWork);
    SelectObject(copy, oldCopy);
  }
  for (HBITMAP b : {maskBits, inverseBits, workBits, copyBits})
    if (b) DeleteObject(b);
  for (HDC d : {source, mask, inverse, work, copy})
    if (d) DeleteDC(d);
}

// Draws a DIB of up to 8 bits with one palette index left transparent, by stretching the same
// pixels twice with two different colour tables. Deeper DIBs draw nothing and still return S_OK.
HRESULT StretchDIBTransparentIndex(HDC dc, const void* dib, int xDest, int yDest, int destWidth, int destHeight,
                                   int xSrc, int ySrc, int srcWidth, int srcHeight, int index) {
  if (!dib) return E_FAIL;
  PackedDibLayout l;
  if (!ReadDibLayout(dib, &l)) return E_FAIL;
  if (l.bitCount > 8) return S_OK;
  uint32_t count = l.colorCount;
  // The pixels can only name the first 2^bits entries; the system takes no longer table.
  uint32_t passed = std::min<uint32_t>(count, 1u << l.bitCount);
  // For a table whose length is a power of two this wraps the index into it: with 16 entries,
  // index 17 selects entry 1.
  uint32_t chosen = uint32_t(index) & (count - 1);

  // Our own header and two tables: the caller's DIB (perhaps inside a record) is never written.
  std::vector<uint32_t> info;
  try {
    // Ten 32-bit words make the 40-byte header, followed by one word per entry.
    info.assign(10 + passed, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(info.data());
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = l.width;
  // The sign of the height is kept, so a top-down DIB is still read top-down.
  h.biHeight = l.height;
  h.biPlanes = 1;
  h.biBitCount = l.bitCount;
  h.biCompression = BI_RGB;
  h.biClrUsed = passed;
  StoreInfoHeader(bytes, h);
  const uint8_t* table = static_cast<const uint8_t*>(dib) + l.tableOffset;
  // The mask pass makes the chosen entry white and the others black; the colour pass makes the
  // chosen entry black and keeps the others. Three-byte source entries are widened to four on the
  // way.
  auto fill = [&](bool maskPass) {
    for (uint32_t i = 0; i < passed; ++i) {
      const uint8_t* e = table + size_t(i) * l.entrySize;
      uint8_t* o = bytes + 40 + 4 * i;
      bool isChosen = i == chosen;
      if (maskPass) {
        uint8_t v = isChosen ? 255 : 0;
        o[0] = o[1] = o[2] = v;
      } else if (isChosen) {
        o[0] = o[1] = o[2] = 0;
      } else {
        o[0] = e[0], o[1] = e[1], o[2] = e[2];
      }
      o[3] = 0;
    }
  };
  const uint8_t* bits = static_cast<const uint8_t*>(dib) + l.bitsOffset;
  const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(bytes);
  // SRCAND with the mask must come first: it clears the target under the opaque pixels and leaves
  // it under the transparent ones. SRCPAINT then ORs the colours into the cleared places, while
  // black adds nothing elsewhere.
  fill(true);
  StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, bi, DIB_RGB_COLORS,
                SRCAND);
  fill(false);
  StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, bi, DIB_RGB_COLORS,
                SRCPAINT);
  return S_OK;
}

// Returns a turned copy of the same depth and colour table in malloc memory, which the caller
// frees. The centres of both pictures coincide, so a new size smaller than the rotated extent
// crops evenly on all sides.
void* RotateDIB(const void* dib, double angle, int newWidth, int newHeight, COLORREF background) {
  PackedDibLayout l;
  if (!ReadDibLayout(dib, &l)) return nullptr;
  if (l.headerSize != 40 || l.compression != BI_RGB || l.height < 0 || l.planes != 1) return nullptr;
  if (!Allocatable(newWidth, newHeight, l.bitCount)) return nullptr;
  size_t stride = DibStride(newWidth, l.bitCount);
  size_t image = stride * size_t(newHeight);
  uint8_t* out = static_cast<uint8_t*>(std::malloc(l.bitsOffset + image));
  if (!out) return nullptr;
  // Everything ahead of the pixels, header and colour table, is taken over as it is; only the size
  // fields are then rewritten.
  std::memcpy(out, dib, l.bitsOffset);
  BITMAPINFOHEADER h = LoadInfoHeader(out);
  h.biWidth = newWidth;
  h.biHeight = newHeight;
  // A stated image size would describe the old picture.
  if (h.biSizeImage) h.biSizeImage = DWORD(image);
  StoreInfoHeader(out, h);
  std::memset(out + l.bitsOffset, 0, image);

  // Up to 8 bits the background must be a palette index, so the closest table entry stands in for
  // the colour. Deeper pixels hold blue in the low byte, the reverse of a COLORREF.
  uint32_t bg;
  if (l.bitCount <= 8)
    bg = uint32_t(FindNearestColor(dib, GetRValue(background), GetGValue(background), GetBValue(background)));
  else
    bg = uint32_t(GetBValue(background)) | uint32_t(GetGValue(background)) << 8 |
         uint32_t(GetRValue(background)) << 16;

  double s, c;
  SinCosDegrees(angle, &s, &c);
  // Centres lie at (side - 1) / 2 because pixels are counted from 0. Turning a 100 x 50 picture by
  // 90 degrees into 50 x 100 (s = 1, c = 0) starts at column 49.5 + 49.5 = 99 and row -24.5 + 24.5
  // = 0; each step along a row then moves one source row.
  double cxd = (newWidth - 1) / 2.0, cyd = (newHeight - 1) / 2.0;
  double cxs = (l.width - 1) / 2.0, cys = (l.height - 1) / 2.0;
  Resampler r{static_cast<const uint8_t*>(dib) + l.bitsOffset,
              l.stride,
              l.width,
              l.height,
              out + l.bitsOffset,
              stride,
              newWidth,
              newHeight,
              -c * cxd + s * cyd + cxs,
              -s * cxd - c * cyd + cys,
              c,
              s,
              -s,
              c,
              bg};
  r.Dispatch(l.bitCount);
  return out;
}

// Rotates and scales in one pass into a new movable global block, returned unlocked for the caller
// to free. The pixels come separately from the header, but the colour table must follow the header
// because it is copied from there.
HGLOBAL RotateScaleDIB(const void* header, const void* bits, double angle, int newWidth, int newHeight,
                       int rotatedWidth, int rotatedHeight, double xScale, double yScale, int background,
                       const RECT* window) {
  PackedDibLayout l;
  if (!bits || !ReadDibLayout(header, &l)) return nullptr;
  if (l.headerSize != 40 || l.compression != BI_RGB || l.height < 0 || l.planes != 1) return nullptr;
  if (!(std::isfinite(xScale) && xScale > 0 && std::isfinite(yScale) && yScale > 0)) return nullptr;
  if (!Allocatable(newWidth, newHeight, l.bitCount)) return nullptr;
  size_t stride = DibStride(newWidth, l.bitCount);
  size_t image = stride * size_t(newHeight);
  HGLOBAL memory = nullptr;
  uint8_t* out = NewLockedGlobal(GMEM_MOVEABLE | GMEM_ZEROINIT, l.bitsOffset + image, &memory);
  if (!out) return nullptr;
  std::memcpy(out, header, l.bitsOffset);
  BITMAPINFOHEADER h = LoadInfoHeader(out);
  h.biWidth = newWidth;
  h.biHeight = newHeight;
  // Writes the implied full table length out explicitly; the table itself does not change.
  if (h.biClrUsed == 0 && l.bitCount <= 8) h.biClrUsed = 1u << l.bitCount;
  if (h.biSizeImage) h.biSizeImage = DWORD(image);
  StoreInfoHeader(out, h);

  // Here `background` is a pixel value and not a colour: an index up to 8 bits, and above that one
  // gray byte repeated in each channel.
  uint32_t v = uint32_t(background) & 0xFF;
  uint32_t bg;
  switch (l.bitCount) {
    case 1: bg = background != 0; break;
    case 4: bg = uint32_t(background) & 0x0F; break;
    case 8: bg = v; break;
    case 24: bg = v | v << 8 | v << 16; break;
    default: bg = v | v << 8 | v << 16 | v << 24; break;
  }
  double s, c;
  SinCosDegrees(angle, &s, &c);
  // The centre is that of the scaled rotated picture, not of the new bitmap. With width 100,
  // rotatedWidth 100, scale 0.5 and no rotation, ex is 24.5, the first column is -24.5 / 0.5 +
  // 49.5 = 0.5 and the step is 2, so the columns read are 0, 2, 4 up to 98.
  double ex = (rotatedWidth * xScale - 1) / 2, ey = (rotatedHeight * yScale - 1) / 2;
  double cxs = (l.width - 1) / 2.0, cys = (l.height - 1) / 2.0;
  Resampler r{static_cast<const uint8_t*>(bits),
              l.stride,
              l.width,
              l.height,
              out + l.bitsOffset,
              stride,
              newWidth,
              newHeight,
              (-c * ex + s * ey) / xScale + cxs,
              (-s * ex - c * ey) / yScale + cys,
              c / xScale,
              s / yScale,
              -s / xScale,
              c / yScale,
              bg};
  if (window) {
    // Stored rows count from the bottom.
    r.colFrom = std::clamp<int>(window->left, 0, newWidth), r.colTo = std::clamp<int>(window->right, 0, newWidth);
    // With a height of 100, a window from top 10 to bottom 30 becomes stored rows 70 to 90. Pixels
    // outside the window stay zero and do not take the background.
    r.rowFrom = newHeight - std::clamp<int>(window->bottom, 0, newHeight);
    r.rowTo = newHeight - std::clamp<int>(window->top, 0, newHeight);
  }
  r.Dispatch(l.bitCount);
  GlobalUnlock(memory);
  return memory;
}

void FillGrayRamp(RGBQUAD* table, int count) {
  if (!table || count <= 0) return;
  // The step is a whole number: 16 entries step by 16 and run from 0 to 240. Above 256 entries the
  // step stays 1 and the values wrap round to 0.
  int step = std::max(256 / count, 1);
  for (int i = 0; i < count; ++i) {
    BYTE v = BYTE((i * step) & 0xFF);
    table[i] = RGBQUAD{v, v, v, 0};
  }
}

// Runs from the full colour at entry 0 towards white, which the last entry stops short of. A
// channel of 55 over 4 entries gives 55, 105, 155 and 205.
void FillTintRamp(RGBQUAD* table, COLORREF color, int count) {
  if (!table || count <= 0) return;
  auto tint = [count](int c, int i) {
    double v = c + (255.0 - c) / count * i;
    return BYTE(std::min(int(v), 255));
  };
  for (int i = 0; i < count; ++i)
    table[i] = RGBQUAD{tint(GetBValue(color), i), tint(GetGValue(color), i), tint(GetRValue(color), i), 0};
}

// Shrinks a one-bit picture to 8 bits, where each pixel tells how little ink its cell of source
// pixels holds: 0 is full ink and n is none. The result is a packed DIB in malloc memory, which
// the caller frees.
void* ReduceMonoDIB(const void* dib, double xScale, double yScale, COLORREF ink) {
  PackedDibLayout l;
  if (!ReadDibLayout(dib, &l)) return nullptr;
  if (l.bitCount != 1 || l.planes != 1 || l.height < 0) return nullptr;
  if (!(std::isfinite(xScale) && xScale > 0 && std::isfinite(yScale) && yScale > 0)) return nullptr;
  // Adding 0.9 rounds nearly every fraction up: 10 pixels at 0.25 give 2.5 + 0.9, hence 3.
  double nw = std::floor(l.width * xScale + 0.9), nh = std::floor(l.height * yScale + 0.9);
  if (nw < 1 || nh < 1 || nw > kMaxDibSide || nh > kMaxDibSide) return nullptr;
  int newWidth = int(nw), newHeight = int(nh);
  if (!Allocatable(newWidth, newHeight, 8)) return nullptr;
  size_t stride = DibStride(newWidth, 8);
  uint8_t* out = static_cast<uint8_t*>(std::malloc(40 + 1024 + stride * size_t(newHeight)));
  if (!out) return nullptr;
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = newWidth;
  h.biHeight = newHeight;
  h.biPlanes = 1;
  h.biBitCount = 8;
  StoreInfoHeader(out, h);

  const uint8_t* table = static_cast<const uint8_t*>(dib) + l.tableOffset;
  auto entry = [&](uint32_t i) {
    if (i >= l.colorCount) return RGBQUAD{0, 0, 0, 0};
    const uint8_t* e = table + size_t(i) * l.entrySize;
    return RGBQUAD{e[0], e[1], e[2], 0};
  };
  RGBQUAD first = entry(0);
  // The first entry counts as background if one of its channels reaches 30, and ink is then bit 1.
  // A darker first entry is itself the ink, so ink is bit 0 and the second entry is the
  // background.
  bool firstIsBackground = first.rgbRed >= 30 || first.rgbGreen >= 30 || first.rgbBlue >= 30;
  RGBQUAD background = firstIsBackground ? first : entry(1);
  uint8_t inkBit = firstIsBackground ? 1 : 0;
  RGBQUAD* newTable = reinterpret_cast<RGBQUAD*>(out + 40);
  // The whole table starts as background. The ramp later overwrites entries 0 to n - 1 only, so
  // entry n, the value of a cell without ink, keeps the background colour.
  for (int i = 0; i < 256; ++i) newTable[i] = background;

  // g is the horizontal scale in 16.16 fixed point. A scale of 0.25 gives g = 16384, a cell of
  // 65536 / 16384 = 4 pixels a side and n = 16. The cap of 255 keeps n within a pixel byte, which
  // matters from cells of 16 x 16 on.
  int64_t g = std::max<int64_t>(int64_t(xScale * 65536.0), 1);
  int64_t cell = std::max<int64_t>(65536 / g, 1);
  int n = int(std::min<int64_t>(cell * cell, 255));
  uint8_t* pixels = out + 40 + 1024;
  std::memset(pixels, n, stride * size_t(newHeight));
  if (ink)
    FillTintRamp(newTable, ink == 0xFFFFFF ? 0xFEFEFE : ink, n);
  else
    FillGrayRamp(newTable, n);

  const uint8_t* bits = static_cast<const uint8_t*>(dib) + l.bitsOffset;
  const uint8_t skip = inkBit ? 0x00 : 0xFF;  // a source byte without ink
  size_t fullBytes = size_t(l.width) / 8;
  int tail = l.width % 8;
  for (int i = 0; i < newHeight; ++i) {
    // Output row i counts from the top. For a height of 10 at 0.25, row 2 starts at source row 8
    // and its cell is cut from 4 rows to the 2 that remain. Both pictures store the bottom row
    // first, so the row addresses below are flipped.
    int64_t u = int64_t(i / yScale);
    if (u >= l.height) break;
    // The cell's rows end at the picture's last row, which is counted like every other.
    int64_t rows = std::min<int64_t>(cell, l.height - u);
    uint8_t* outRow = pixels + stride * size_t(newHeight - 1 - i);
    for (int64_t r = u; r < u + rows; ++r) {
      const uint8_t* row = bits + l.stride * size_t(l.height - 1 - r);
      for (size_t b = 0; b < fullBytes + (tail ? 1 : 0); ++b) {
        uint8_t byte = row[b];
        // Skipping whole bytes is only a short cut for blank areas. In the last byte, bitsHere
        // keeps the padding bits from being counted as ink.
        if (byte == skip) continue;
        int bitsHere = b < fullBytes ? 8 : tail;
        for (int k = 0; k < bitsHere; ++k) {
          if (((byte >> (7 - k)) & 1) != inkBit) continue;
          int64_t column = int64_t(b * 8 + size_t(k));
          int64_t x = (g * column) >> 16;
          // Both tests are needed. At 1/32, a width of 65 gives 2 output pixels, yet column 64
          // maps to x = 2. And a full 16 x 16 cell has 256 ink pixels against a start of 255, so
          // without the zero test the byte would wrap to background.
          if (x < newWidth && outRow[x] > 0) --outRow[x];
        }
      }
    }
  }
  return out;
}

}  // namespace lumen::control
