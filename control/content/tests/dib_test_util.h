// Test pictures for the DIB routines: packed DIBs built byte by byte (so that no routine under test
// lays them out), pixels read by plain indexing, and BMP files read back by Pillow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "kernel/global_memory.h"

namespace lumen::control::test {

// A bottom-up packed DIB with a 40-byte header.
struct TestDib {
  int width = 0;
  int height = 0;
  int bpp = 0;
  int colors = 0;  // colour-table entries
  std::vector<uint8_t> bytes;

  // `clrUsed` as stored; the table has clrUsed entries, or 2^bpp for 8 bits or fewer when it is 0.
  TestDib(int width, int height, int bpp, const std::vector<COLORREF>& table = {}, uint32_t clrUsed = 0);
  // Over existing bytes (the result of a routine), read through its own header.
  static TestDib Over(const void* dib, size_t size);

  size_t stride() const { return size_t((width * bpp + 31) / 32 * 4); }
  size_t bitsOffset() const { return 40 + 4 * size_t(colors); }
  uint8_t* bits() { return bytes.data() + bitsOffset(); }
  const uint8_t* bits() const { return bytes.data() + bitsOffset(); }
  // Pixel (x, y) with y counted from the TOP row, as a person sees the picture.
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t v);
  COLORREF Entry(int i) const;
  void* data() { return bytes.data(); }
};

// Fills every pixel with a value of the depth that changes from pixel to pixel and row to row.
void FillPattern(TestDib* dib, uint32_t seed);

// The bytes of a global block.
std::vector<uint8_t> GlobalBytes(HGLOBAL memory);

// Writes the packed DIB of `size` bytes as a .bmp file.
void WriteBmp(const void* dib, size_t size, const std::string& path);

// True when /usr/bin/python3 has Pillow.
bool HavePillow();
// Runs a Python snippet with Pillow (`Image` imported) and the arguments in sys.argv[1:]; returns
// what it printed, or "failed: " and its errors.
std::string Pillow(const std::string& script, const std::vector<std::string>& args);

}  // namespace lumen::control::test
