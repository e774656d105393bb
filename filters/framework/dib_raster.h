// A packed device-independent bitmap (header, colour table, pixels bottom row first, RLE8 and RLE4
// expanded) made into a finished engine raster block with row 0 at the top: the thumbnails filters
// find in their files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "com/unknown.h"
#include "interfaces/kv_blocks.h"

namespace lumen {

// The block, ended, in *block; on failure no block is kept and *why says what was wrong (a bad or
// top-down header, pixels past the end of the bytes, damaged run-length data, an engine call that
// failed).
HRESULT RasterBlockFromDib(std::span<const uint8_t> dib, ComPtr<IKvRasterBlock>* block, std::string* why);

}  // namespace lumen
