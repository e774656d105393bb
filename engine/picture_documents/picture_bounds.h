// The limits every picture reader of the engine holds a file's sizes to before it allocates: pixel
// rows of at most kMaxPictureBytes (the engine's raster blocks take no more), sides of at most
// kMaxPictureSide pixels, and at most kMaxPictureFrames pages in one file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dib_raster.h"

namespace lumen::pictures {

inline constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 29;
inline constexpr uint32_t kMaxPictureSide = 1u << 20;
inline constexpr uint32_t kMaxPictureFrames = 10000;

// The DIB row size of a picture of that width and depth.
inline uint64_t DibStride(uint64_t width, uint32_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Whether a picture of that size and depth may be made: both sides from 1 to kMaxPictureSide and its
// rows within kMaxPictureBytes.
inline bool PictureSizeAllowed(uint64_t width, uint64_t height, uint32_t bitCount) {
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         DibStride(width, bitCount) * height <= kMaxPictureBytes;
}

// Sizes the picture's rows (zeroed) for that size and depth; false, with nothing kept, when the size
// is not allowed or the memory cannot be had.
bool ShapePicture(DibPicture* picture, uint32_t width, uint32_t height, uint32_t bitCount);

}  // namespace lumen::pictures
