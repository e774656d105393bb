// Raster files of packed DIB pages (1, 4, 8 or 24 bits, 40-byte headers, no compression): PNG through
// libpng, BMP, TIFF through libtiff (CCITT Group 4 for 1-bit pages, LZW for the others, one directory
// a page) and JPEG through libjpeg. Each file replaces its target whole or leaves it as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::engine {

enum class RasterFormat { kNone, kPng, kBmp, kTiff, kJpeg };

// The format by its engine name or extension, without regard to case ("TIFF", "tif", ".jpg").
RasterFormat RasterFormatOf(std::string_view name);
// Whether the format keeps several pages in one file; the others keep the first page.
bool IsMultiPage(RasterFormat format);

// True when the DIB is one the writers take.
bool IsWritableDib(const std::vector<uint8_t>& dib);

// Writes the pages into `path`. False with the reason in *error for pages the writers do not take
// and for a file that cannot be written; the target is then untouched.
bool WriteRasterFile(RasterFormat format, const std::vector<std::vector<uint8_t>>& pages, const std::string& path,
                     std::string* error);

}  // namespace lumen::engine
