#include "kernel/little_endian.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumen::little_endian
