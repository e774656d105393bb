/*
 * Decodes a whole picture file from memory into the bottom-up rows of a DibPicture and notes its
 * compression and, for JPEG and BMP, its resolution in PageFacts. The PNG and JPEG paths let
 * ShapePicture check the size and lay out the rows, then have the library write straight into
 * them. The BMP path instead builds a packed DIB, reversing top-down rows, and hands it to
 * ExpandDib. A failure returns false with a clause in *why that the caller sets into a longer
 * sentence.
 */
#include "image_files.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "gdi/surface.h"
#include "kernel/little_endian.h"
#include "picture_bounds.h"

namespace lumen::pictures {
namespace {

constexpr size_t kBmpFileHeader = 14;

// Pixels per metre as dots per inch; 0 for none.
double PerInch(double perMetre) { return perMetre > 0 && perMetre < 1e8 ? perMetre * 0.0254 : 0; }

struct JpegFailure {
  // Must stay the first member: libjpeg knows the address of the manager alone, and JpegExit casts
  // it back to the whole JpegFailure.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return to it, and its default ends the process. The
// message is formatted before the jump, while the error's parameters are still in the manager.
void JpegExit(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  info->err->format_message(info, failure->message);
  std::longjmp(failure->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}

// The decompression from setjmp to its end, in a function of its own without objects that need
// destroying, as longjmp requires.
bool DecodeJpeg(std::span<const uint8_t> bytes, DibPicture* picture, PageFacts* facts, std::string* why) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegExit;
  failure.manager.emit_message = JpegQuiet;
  // Set before jpeg_create_decompress, since any libjpeg call from there on may fail and land
  // here. Destroying is harmless even if creation failed, as info starts zeroed.
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    *why = std::string("its JPEG data cannot be decoded: ") + failure.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Must come after jpeg_read_header, which sets a default output colour space, and before
  // jpeg_start_decompress, which acts on it. Blue, green, red is the byte order of 24-bit DIB
  // rows.
  info.out_color_space = JCS_EXT_BGR;
  if (!ShapePicture(picture, info.image_width, info.image_height, 24)) {
    *why = "it is " + std::to_string(info.image_width) + " x " + std::to_string(info.image_height) +
           " pixels, a size this viewer does not open";
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    // The decoder delivers rows from the top, so at a height of 100 scanline 0 goes to row 99 and
    // scanline 99 to row 0.
    JSAMPROW row = picture->rows.data() + size_t(picture->height - 1 - int32_t(info.output_scanline)) * picture->stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per centimetre become 299.72 per
  // inch. Any other unit gives just an aspect ratio, so the resolution stays 0.
  const double scale = info.density_unit == 1 ? 1.0 : info.density_unit == 2 ? 2.54 : 0.0;
  facts->resolutionX = info.X_density * scale;
  facts->resolutionY = info.Y_density * scale;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool ReadPng(std::span<const uint8_t> bytes, DibPicture* picture, PageFacts* facts, std::string* why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *why = std::string("it is not a PNG picture libpng reads: ") + image.message;
    return false;
  }
  image.format = PNG_FORMAT_BGR;
  if (!ShapePicture(picture, image.width, image.height, 24)) {
    // Needed on this early return alone: png_image_finish_read frees the image itself, whether it
    // succeeds or fails.
    png_image_free(&image);
    *why = "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
           " pixels, a size this viewer does not open";
    return false;
  }
  const png_color white{255, 255, 255};
  // A negative stride writes the first row last, which is the order of DIB rows.
  if (!png_image_finish_read(&image, &white, picture->rows.data(), -static_cast<png_int_32>(picture->stride), nullptr)) {
    *why = std::string("its PNG data cannot be decoded: ") + image.message;
    return false;
  }
  facts->compression = "Deflate";
  return true;
}

bool ReadJpeg(std::span<const uint8_t> bytes, DibPicture* picture, PageFacts* facts, std::string* why) {
  facts->compression = "JPEG";
  return DecodeJpeg(bytes, picture, facts, why);
}

bool ReadBmp(std::span<const uint8_t> bytes, DibPicture* picture, PageFacts* facts, std::string* why) {
  // The 12 bytes are the smallest DIB header, the core header, so the reads below at offset 10 are
  // in range.
  if (bytes.size() < kBmpFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') {
    *why = "it is not a Windows bitmap";
    return false;
  }
  const uint32_t pixels_at = little_endian::U32(bytes.data() + 10);
  std::span<const uint8_t> info = bytes.subspan(kBmpFileHeader);
  gdi::DibFormat format;
  // The pixels must start after the header and within the file. Together the two tests also prove
  // that headerBytes fits in info, which the copy of the header below relies on.
  if (!gdi::ParseDibHeader(info.data(), info.size(), DIB_RGB_COLORS, nullptr, true, &format) ||
      !PictureSizeAllowed(uint32_t(format.width), uint32_t(format.height), uint32_t(format.format.bpp)) ||
      pixels_at < kBmpFileHeader + format.headerBytes || pixels_at > bytes.size()) {
    *why = "its bitmap header is damaged or gives a size this viewer does not open";
    return false;
  }
  // The packed DIB the reader takes: the header, then the pixels from where the file header puts
  // them, rows bottom first.
  std::vector<uint8_t> dib(info.begin(), info.begin() + format.headerBytes);
  std::span<const uint8_t> rows = bytes.subspan(pixels_at);
  if (format.topDown) {
    // Run-length coded data has no fixed row length, so its rows could not be reversed by stride.
    if (format.compression != BI_RGB && format.compression != BI_BITFIELDS) {
      *why = "its bitmap header is damaged";
      return false;
    }
    // Checked before copying, because the loop below takes whole rows by offset.
    if (format.stride * size_t(format.height) > rows.size()) {
      *why = "the picture's rows pass the end of its bytes";
      return false;
    }
    // A top-down bitmap has a negative height in its header. With the rows reversed, -100 must
    // become 100, or the picture would be flipped again.
    little_endian::PutU32(dib.data() + 8, uint32_t(format.height));
    for (int y = format.height - 1; y >= 0; --y)
      dib.insert(dib.end(), rows.begin() + format.stride * size_t(y), rows.begin() + format.stride * size_t(y + 1));
  } else {
    dib.insert(dib.end(), rows.begin(), rows.end());
  }
  if (!ExpandDib(dib, picture, why)) return false;
  if (info.size() >= 32) {
    facts->resolutionX = PerInch(little_endian::I32(info.data() + 24));
    facts->resolutionY = PerInch(little_endian::I32(info.data() + 28));
  }
  // Bit-field bitmaps count as uncompressed, since the masks describe the pixels without packing
  // them.
  facts->compression = format.compression == BI_RLE8 || format.compression == BI_RLE4 ? "RLE" : "None";
  return true;
}

}  // namespace lumen::pictures
