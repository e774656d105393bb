/*
 * Checks the readers and writers for little-endian integers and floating-point fields against byte
 * arrays written out by hand. Reads are compared with known values first, and the writers are then
 * checked byte by byte and by reading their output back.
 */
#include "kernel/little_endian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumen::little_endian {
namespace {

// The fields are read at an odd offset, so that nothing rests on the buffer's alignment.
constexpr uint8_t kBytes[] = {0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};

TEST(LittleEndian, ReadsTheLowByteFirst) {
  const uint8_t* p = kBytes + 1;
  EXPECT_EQ(U16(p), 0x0201u);
  EXPECT_EQ(U32(p), 0x04030201u);
  // The eighth byte, 0x88, becomes the top byte, so bit 63 is set and a sign slip while widening
  // would show.
  EXPECT_EQ(U64(p), 0x8807060504030201ull);
}

TEST(LittleEndian, HighBitsGiveLargeUnsignedAndNegativeSignedValues) {
  constexpr uint8_t kAllOnes[] = {0xFF, 0xFF, 0xFF, 0xFF};
  constexpr uint8_t kMinusTwo[] = {0xFE, 0xFF, 0xFF, 0xFF};
  constexpr uint8_t kLowest[] = {0x00, 0x00, 0x00, 0x80};
  EXPECT_EQ(U16(kAllOnes), 0xFFFFu);
  EXPECT_EQ(U32(kAllOnes), 0xFFFFFFFFu);
  EXPECT_EQ(I32(kAllOnes), -1);
  EXPECT_EQ(I32(kMinusTwo), -2);
  EXPECT_EQ(I32(kLowest), std::numeric_limits<int32_t>::min());
}

TEST(LittleEndian, ReadsIeeeFloatingPointFields) {
  struct Case {
    uint8_t bytes[8];
    double f64;
  } const doubles[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}, 1.0},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}, -2.5},
      {{0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40}, 3.141592653589793},
  };
  // Exact comparison is right here, because the bytes are the full encoding: -2.5 is
  // 0xC004000000000000, stored from its low end.
  for (const Case& c : doubles) EXPECT_EQ(F64(c.bytes), c.f64);

  struct Case32 {
    uint8_t bytes[4];
    float f32;
  } const floats[] = {
      {{0x00, 0x00, 0x80, 0x3F}, 1.0f},
      {{0x00, 0x00, 0x20, 0xC1}, -10.0f},
      {{0x00, 0x00, 0x00, 0x3F}, 0.5f},
  };
  for (const Case32& c : floats) EXPECT_EQ(F32(c.bytes), c.f32);
}

TEST(LittleEndian, WritesTheLowByteFirstAndReadsBackWhatItWrote) {
  // Ten bytes hold an eight-byte field at offset 1 with one byte spare on either side, so a write
  // outside the field shows as a nonzero edge.
  uint8_t buffer[10] = {};
  PutU16(buffer + 1, 0xBEEF);
  EXPECT_EQ(buffer[1], 0xEF);
  EXPECT_EQ(buffer[2], 0xBE);
  PutU32(buffer + 1, 0x12345678u);
  const uint8_t expected32[] = {0x00, 0x78, 0x56, 0x34, 0x12, 0x00};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buffer[i], expected32[i]) << i;
  PutU64(buffer + 1, 0x0102030405060708ull);
  const uint8_t expected64[] = {0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(buffer[i], expected64[i]) << i;

  // 1.0 is 0x3FF0000000000000: the exponent lands in the last two bytes.
  PutF64(buffer + 1, 1.0);
  EXPECT_EQ(buffer[7], 0xF0);
  EXPECT_EQ(buffer[8], 0x3F);
  for (double value : {1.0, -2.5, 3.141592653589793, -0.0}) {
    PutF64(buffer + 1, value);
    // -0.0 compares equal to 0.0, so the value check alone would miss a lost sign bit.
    EXPECT_EQ(std::signbit(F64(buffer + 1)), std::signbit(value));
    EXPECT_EQ(F64(buffer + 1), value);
  }
}

}  // namespace
}  // namespace lumen::little_endian
