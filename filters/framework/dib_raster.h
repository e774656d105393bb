// A packed device-independent bitmap (header, colour table, pixels bottom row first, RLE8 and RLE4
// expanded) made into a finished engine raster block with row 0 at the top: the thumbnails filters
// find in their files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "com/unknown.h"
#include "interfaces/kv_blocks.h"

namespace lumen {

// A DIB's rows uncompressed, bottom row first, with what the raster block is begun with.
struct DibPicture {
  int32_t width = 0, height = 0, bitCount = 0;
  size_t stride = 0;
  std::vector<uint32_t> palette;  // RGBQUADs as little-endian words; none above 8 bits
  std::vector<uint8_t> rows;
};

// False with the reason in *why for a bad or top-down header, pixels past the end of the bytes or
// damaged run-length data.
bool ExpandDib(std::span<const uint8_t> dib, DibPicture* picture, std::string* why);

// Begins the block with the picture's size, depth and colours, writes its rows (top row first, as
// blocks take them) and ends it.
HRESULT PutDibPicture(IKvRasterBlock* block, const DibPicture& picture, LONG resolutionX, LONG resolutionY,
                      const std::string& compression);

// The block, ended, in *block; on failure no block is kept and *why says what was wrong (a bad or
// top-down header, pixels past the end of the bytes, damaged run-length data, an engine call that
// failed).
HRESULT RasterBlockFromDib(std::span<const uint8_t> dib, ComPtr<IKvRasterBlock>* block, std::string* why);

}  // namespace lumen
