#include "control/content/dib_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "control/content/packed_dib.h"

namespace lumen::control {

namespace {

// libpng reports through these; an error leaves the writing by a jump back to the writer.
struct PngFailure {
  std::jmp_buf jump;
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  failure->message = message ? message : "libpng error";
  std::longjmp(failure->jump, 1);
}

// Warnings change nothing in the file written; a preview has nobody to show them to.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePackedDibPng(const void* dib, size_t length, std::FILE* file, std::string* error) {
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  PackedDibLayout layout;
  if (!file || !dib || !CheckPackedDIB(dib, length) || !ReadDibLayout(dib, &layout)) {
    return fail("The picture is not a whole device-independent bitmap.");
  }
  const int bits = layout.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
    return fail("Pictures of " + std::to_string(bits) + " bits per pixel are not written as PNG.");
  }
  const auto* bytes = static_cast<const uint8_t*>(dib);
  const uint32_t width = static_cast<uint32_t>(layout.width);
  const uint32_t rows = static_cast<uint32_t>(layout.rows());
  const bool palette = bits <= 8;

  // Everything with a destructor is made before the jump point, so that a jump skips none.
  std::vector<png_color> colors;
  if (palette) {
    colors.resize(size_t(1) << bits);  // entries the table lacks stay black
    for (uint32_t i = 0; i < layout.colorCount && i < colors.size(); ++i) {
      const uint8_t* entry = bytes + layout.tableOffset + size_t(i) * layout.entrySize;
      colors[i] = png_color{entry[2], entry[1], entry[0]};
    }
  }
  std::vector<uint8_t> row(layout.stride);
  PngFailure failure;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (!png) return fail("libpng could not start.");
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(failure.jump)) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return fail(failure.message.empty() ? "libpng could not start." : failure.message);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, rows, palette ? bits : 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  png_write_info(png, info);
  for (uint32_t y = 0; y < rows; ++y) {
    // A bottom-up DIB (positive height) keeps the picture's top row last.
    const uint32_t stored = layout.height > 0 ? rows - 1 - y : y;
    const uint8_t* source = bytes + layout.bitsOffset + size_t(stored) * layout.stride;
    std::memcpy(row.data(), source, layout.stride);
    if (!palette) {
      for (uint32_t x = 0; x < width; ++x) std::swap(row[3 * size_t(x)], row[3 * size_t(x) + 2]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file) != 0 || std::ferror(file)) return fail("The PNG file could not be written.");
  return true;
}

}  // namespace lumen::control
