// Single pictures held in memory: PNG through libpng, JPEG through libjpeg and Windows bitmaps
// through the DIB reader, each made into DIB rows (bottom row first): 24-bit for PNG and JPEG (what
// is transparent lies on white), the bitmap's own depth for BMP.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dib_raster.h"
#include "tiff_pages.h"

namespace lumen::pictures {

// Each is false, with the reason in *why, for bytes that are not a whole picture of its kind or a
// picture larger than the engine opens.
bool ReadPng(std::span<const uint8_t> bytes, DibPicture* picture, PageFacts* facts, std::string* why);
bool ReadJpeg(std::span<const uint8_t> bytes, DibPicture* picture, PageFacts* facts, std::string* why);
bool ReadBmp(std::span<const uint8_t> bytes, DibPicture* picture, PageFacts* facts, std::string* why);

}  // namespace lumen::pictures
