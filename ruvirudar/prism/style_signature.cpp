/*
 * Turns words, floats, triples and colours into 32-bit values by running a CRC over their
 * in-memory bytes. A float is first reduced to two integers, and a composite hashes each part and
 * then the resulting words, so the order of the parts counts. Input that is absent or cannot be
 * hashed yields a fixed marker instead.
 */
#include "style_signature.h"

#include <array>
#include <cmath>

namespace prism {

namespace {

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

constexpr float kSmallest = 1.1920929e-7f;
constexpr float kLargest = 1e20f;

}  // namespace

uint32_t StyleCrc32(const void* bytes, size_t n) {
  const auto& table = CrcTable();
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t NullMarker() {
  static const uint32_t marker = HashWord(0x19600806);
  return marker;
}

uint32_t RangeMarker() {
  static const uint32_t marker = HashWord(0x19561117);
  return marker;
}

uint32_t HashCombine(std::initializer_list<uint32_t> words) { return HashCombine(words.begin(), words.size()); }

uint32_t HashCombine(const uint32_t* words, size_t n) {
  // Without this test an empty list would give the CRC's bare starting value, 0xFFFFFFFF.
  if (n == 0 || !words) return NullMarker();
  return StyleCrc32(words, n * sizeof(uint32_t));
}

uint32_t HashWord(uint32_t word) { return StyleCrc32(&word, sizeof word); }

uint32_t HashFloat(double x) {
  const double magnitude = std::fabs(x);
  // The range test is negated so that NaN, which fails both comparisons, gets the marker too, as
  // zero and infinity do.
  if (!(magnitude >= kSmallest && magnitude <= kLargest)) return RangeMarker();
  double whole = 0;
  // modf gives both parts the sign of x: 1.5 becomes {1, 4194304} and -1.5 becomes {-1, -4194304}.
  const double fraction = std::modf(x, &whole);
  // The integer part of a magnitude up to 1e20 does not fit 32 bits; it wraps as the words do.
  const int32_t parts[2] = {static_cast<int32_t>(static_cast<int64_t>(std::fmod(whole, 4294967296.0))),
                            static_cast<int32_t>(fraction * 8388608.0)};
  return StyleCrc32(parts, sizeof parts);
}

uint32_t HashTriple(const float* v) {
  return v ? HashCombine({HashFloat(v[0]), HashFloat(v[1]), HashFloat(v[2])}) : NullMarker();
}

uint32_t HashTriple(const double* v) {
  return v ? HashCombine({HashFloat(v[0]), HashFloat(v[1]), HashFloat(v[2])}) : NullMarker();
}

uint32_t HashColour(const Colour& c) {
  return HashCombine({HashFloat(c.r), HashFloat(c.g), HashFloat(c.b), HashFloat(c.a)});
}

}  // namespace prism
