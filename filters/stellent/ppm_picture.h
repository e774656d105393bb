// The page pictures the PostScript interpreter writes (binary PPM) as device-independent bitmaps of
// the fewest bits a pixel that hold their colours: a text page of black on white takes one bit a
// pixel, not 24, in the metafile the engine keeps.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace lumen::stellent {

struct DibPicture {
  int width = 0, height = 0;
  int bitCount = 24;              // 1, 4, 8 or 24
  std::vector<RGBQUAD> palette;   // for 1, 4 and 8 bits
  std::vector<uint8_t> rows;      // bottom row first, each padded to 4 bytes
};

// False when the bytes are not a binary PPM of 8-bit samples whole, or hold more than `maxPixels`.
bool ReadPpmPicture(const std::vector<uint8_t>& file, uint64_t maxPixels, DibPicture* picture);

// Draws the picture stretched over (x, y, width, height) of the DC.
bool DrawPicture(HDC dc, const DibPicture& picture, int x, int y, int width, int height);

}  // namespace lumen::stellent
