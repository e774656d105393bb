// Packed DIBs (a DIB header, its colour table and the pixel rows in one block) as the bitmap routines
// read and write them: the layout of a block, checked against the bytes that hold it, and the
// little-endian readers and writers of its fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"
#include "kernel/little_endian.h"

namespace lumen::control {

// Largest picture the routines agree to read or make: sides and the bytes of the pixel rows.
inline constexpr int32_t kMaxDibSide = 1 << 18;
inline constexpr size_t kMaxDibImageBytes = size_t(1) << 30;

// Where the parts of a packed DIB lie and what its header says.
struct PackedDibLayout {
  uint32_t headerSize = 0;  // 12 (core), 40 (info) or 108 (V4)
  bool core = false;
  int32_t width = 0;
  int32_t height = 0;  // as stored: negative for top-down rows
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t sizeImage = 0;
  uint32_t clrUsed = 0;
  uint32_t csType = 0;              // colour-space type of a V4 header
  uint32_t masks[3] = {0, 0, 0};    // red, green, blue of BI_BITFIELDS
  uint32_t colorCount = 0;          // entries of the colour table
  uint32_t entrySize = 4;           // 3 for core headers
  size_t tableOffset = 0;           // after the header and the bit-field masks
  size_t bitsOffset = 0;            // after the colour table
  size_t stride = 0;                // bytes of one row of one plane
  size_t imageBytes = 0;            // bytes of all rows of all planes

  int32_t rows() const { return height < 0 ? -height : height; }
};

// Reads the header of a packed DIB. Refuses headers of another size than 12, 40 or 108 bytes, sides
// that are not positive or above kMaxDibSide, bit counts other than 1, 4, 8, 16, 24 and 32,
// compressions other than BI_RGB and BI_BITFIELDS (16 and 32 bits), more than 256 colours, one or
// two planes only, and pictures above kMaxDibImageBytes. Nothing past the header, masks and the
// colour-count fields is read, so the caller must know the block is at least that long.
bool ReadDibLayout(const void* dib, PackedDibLayout* out);

// True when `dib` is a packed DIB that ReadDibLayout accepts and whose header, masks, colour table
// and pixel rows all lie within the first `length` bytes. DIBs taken from records or files must pass
// this before any routine is given them.
bool CheckPackedDIB(const void* dib, size_t length);

// Bytes of one row: ((width x bits + 31) / 32) x 4.
inline size_t DibStride(int64_t width, int bits) { return size_t((width * bits + 31) / 32 * 4); }

// The little-endian fields of kernel/little_endian.h at any address in a DIB.
namespace dib_bytes {
inline uint16_t U16(const void* p) { return little_endian::U16(static_cast<const uint8_t*>(p)); }
inline uint32_t U32(const void* p) { return little_endian::U32(static_cast<const uint8_t*>(p)); }
inline void Put16(void* p, uint16_t v) { little_endian::PutU16(static_cast<uint8_t*>(p), v); }
inline void Put32(void* p, uint32_t v) { little_endian::PutU32(static_cast<uint8_t*>(p), v); }
}  // namespace dib_bytes

// The 40-byte BITMAPINFOHEADER at `p`, read or written field by field.
BITMAPINFOHEADER LoadInfoHeader(const void* p);
void StoreInfoHeader(void* p, const BITMAPINFOHEADER& header);

// A new block of global memory of `bytes` taken with `flags`, locked: its first byte, the handle
// in *handle. Nothing, and no block left behind, when it cannot be had or locked.
uint8_t* NewLockedGlobal(UINT flags, size_t bytes, HGLOBAL* handle);

}  // namespace lumen::control
