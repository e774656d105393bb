// Reduced copies of packed DIBs for display at less than full size: one-bit images become 8-bit
// images of 65 gray levels that count the white pixels under each pixel, deeper images 24-bit box
// averages. Also the pixel accessors that read and write every DIB format the reduction meets, and
// the making of new packed DIBs with the default colour tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "control/content/packed_dib.h"
#include "gdi/gdi.h"
#include "kernel/global_memory.h"

namespace lumen::control {

// A colour of four 16-bit channels; 8-bit channels are widened by x 257.
struct DIBColor {
  uint16_t blue = 0;
  uint16_t green = 0;
  uint16_t red = 0;
  uint16_t alpha = 0;
};

// What a DIB's colour table is.
enum DIBPaletteKind : int {
  kPaletteNone = 0,           // no colour table
  kPaletteOther = 1,
  kPaletteBlackWhite = 2,     // two entries: black, white
  kPaletteWhiteBlack = 3,     // two entries: white, black
  kPaletteVga = 4,            // the 16 VGA colours
  kPaletteGrayDescending = 5, // 256 grays from 255 to 0
  kPaletteGrayAscending = 6,  // 256 grays from 0 to 255
  kPaletteDefault = 7,        // the default 8-bit palette of CreateDIB
};

// Reads and writes the pixels of one DIB. Rows count from the bottom row; a pixel value holds the
// pixel's bits as stored (for two-plane images the first plane's bytes high, the second's low).
struct DIBAccess {
  uint8_t* dib = nullptr;
  HGLOBAL handle = nullptr;  // locked until ReleaseDIBAccess when attached through it
  BITMAPINFOHEADER header{};
  uint8_t* colors = nullptr;  // colour table, 4 bytes an entry
  uint8_t* bits = nullptr;
  size_t stride = 0;
  int bitsPerPixel = 0;
  int bytesPerPixel = 0;
  uint32_t colorCount = 0;
  std::unique_ptr<uint16_t[]> matchCache;  // nearest-colour answers, made on first use
  int paletteKind = kPaletteNone;
  size_t planeOffset = 0;  // second plane of two-plane images
  int planes = 1;
  bool bitFields = false;
  bool cmyk = false;  // a 32-bit V4 image of colour-space type 2
  uint32_t masks[3] = {0, 0, 0};
  int maskShift[3] = {0, 0, 0};
  int maskWidth[3] = {0, 0, 0};
  int width = 0;
  int height = 0;

  // Pixels outside the picture read as 0 and are not written.
  uint64_t (*ReadPixel)(const DIBAccess& a, int x, int y) = nullptr;
  void (*WritePixel)(DIBAccess& a, int x, int y, uint64_t value) = nullptr;
  DIBColor (*PixelToColor)(const DIBAccess& a, uint64_t value) = nullptr;
  uint64_t (*ColorToPixel)(DIBAccess& a, const DIBColor& color) = nullptr;
  void (*ReadRow)(const DIBAccess& a, int x, int y, int count, DIBColor* out) = nullptr;
  void (*WriteRow)(DIBAccess& a, int x, int y, int count, const DIBColor* in) = nullptr;
};

// Sets up `access` over a packed DIB of 1, 4, 8, 16, 24 or 32 bits with a 40 or 108-byte header,
// BI_RGB or BI_BITFIELDS, bottom-up rows, one plane or two of 8, 24 or 32 bits. `length` bounds the
// block when the caller knows it. False, with `access` left empty, for any other DIB.
bool AttachPackedDIB(void* dib, DIBAccess* access, size_t length = SIZE_MAX);
// The same over a global block, which stays locked until ReleaseDIBAccess.
bool AttachGlobalDIB(HGLOBAL memory, DIBAccess* access);
// Unlocks the block, frees the colour-match cache and empties `access`.
void ReleaseDIBAccess(DIBAccess* access);

// The kind of the DIB's colour table; kPaletteNone for a DIB that cannot be read.
int ClassifyPalette(const void* dib);

// A new zeroed packed DIB in movable global memory with the default colour table of its depth
// (black and white, the VGA colours, the default palette). Flag 2 makes two planes of `bits` each;
// more than 32 bits also makes two planes of half as many. Null for sizes or depths the accessors
// cannot serve.
inline constexpr int kCreateDIBNoZeroInit = 1;
inline constexpr int kCreateDIBTwoPlanes = 2;
HGLOBAL CreateDIB(int width, int height, int bits, int flags);
// The default 8-bit palette: a 6 x 6 x 6 colour cube, 16 grays, white, and the VGA colours at 238.
const RGBQUAD* DefaultDIBPalette();

// CMYK bytes as the image readers turn them into red, green and blue.
void CmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t* red, uint8_t* green, uint8_t* blue);

// Which reduction ScaleDIBToGray uses for a job.
enum class GrayMethod { kHalfTable, kBitCount, kBoxFilter };
GrayMethod ChooseGrayMethod(int depth, const RECT& source, int width, int height, int imageWidth, int imageHeight);

// A reduced copy of the DIB of width x height pixels from the source rectangle (left, top, right,
// bottom in pixels, rows counted from the bottom row, bottom <= top; the whole picture when null): 8
// bits of gray levels 0 (black) to 64 (white) for one-bit images, else 24 bits. The global block is
// unlocked; the caller frees it. Null when the source cannot be read or nothing can be allocated.
HGLOBAL ScaleDIBToGray(const void* dib, int width, int height, const RECT* source);

}  // namespace lumen::control
