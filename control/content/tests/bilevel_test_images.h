// Test helpers for bilevel images: pixel grids, a small TIFF reader and writer of our own (strips of
// any compression, byte order of either kind), libtiff's command-line tools, and Group 4 data
// written code by code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumen::control::testimages {

// One byte per pixel, 1 = black, rows from the top.
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  Bitmap() = default;
  Bitmap(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
  uint8_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // Rows [first, first + count) as a bitmap of their own.
  Bitmap Rows(int32_t first, int32_t count) const;
};

// The first row (and column) where two bitmaps differ, as text; empty when they are equal.
std::string FirstDifference(const Bitmap& expected, const Bitmap& actual);

// Unpacks a row of `width` bits, most significant first, 1 = black, into one byte per pixel.
void UnpackRow(const uint8_t* packed, int32_t width, uint8_t* out);

struct TiffStrip {
  std::vector<uint8_t> bytes;
  int32_t rows = 0;
};

struct TiffPage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerSample = 1;
  int32_t compression = 1;
  int32_t photometric = 0;
  int32_t fillOrder = 1;
  int32_t rowsPerStrip = 0;
  std::vector<TiffStrip> strips;
};

// Every page of a TIFF file held in memory; throws std::runtime_error on a file it cannot read.
std::vector<TiffPage> ReadTiff(const std::vector<uint8_t>& file);
// The pixels of an uncompressed bilevel page, as its bits are stored (1 = black for min-is-white).
Bitmap UncompressedPixels(const TiffPage& page);
// An uncompressed, min-is-white, single-strip bilevel TIFF file.
std::vector<uint8_t> WriteTiff(const Bitmap& bitmap);
// Turns the bit order of each byte round (fill order 2 to fill order 1).
void ReverseBits(std::vector<uint8_t>& bytes);

// Runs a program found on PATH with these arguments; returns its exit status (-1 when it did not
// run) and puts its error output in `errors`.
int RunTool(const std::vector<std::string>& argv, std::string* errors = nullptr);

// Group 4 data written code by code, for lines whose codes are known by hand.
class G4Writer {
 public:
  // Appends the code written as 0 and 1 characters; spaces are ignored.
  G4Writer& Bits(const char* code);
  G4Writer& V0() { return Bits("1"); }
  G4Writer& Horizontal() { return Bits("001"); }
  G4Writer& Pass() { return Bits("0001"); }
  G4Writer& EndOfBlock() { return Bits("000000000001 000000000001"); }
  // The bytes so far, the last one padded with 0 bits.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> bytes_;
  int bits_ = 0;
};

}  // namespace lumen::control::testimages
