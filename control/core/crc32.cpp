#include "control/core/crc32.h"

#include <array>

namespace lumen::control {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) crc = (crc << 8) ^ kTable[((crc >> 24) ^ p[i]) & 0xFFu];
  return crc;
}

void ScrambleBytes(void* buffer, size_t length) {
  auto* p = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < length; ++i) p[i] ^= kScramblerByte;
}

}  // namespace lumen::control
