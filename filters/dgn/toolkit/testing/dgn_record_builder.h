// Builds V8 element records and linkages byte by byte for the toolkit's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dgn::testing {

using Bytes = std::vector<uint8_t>;

// A text's bytes as the toolkit's byte-string calls take them.
inline const uint8_t* U(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

inline void PutLe(Bytes& out, uint64_t value, int width) {
  // Widths beyond 8 bytes are zero-filled.
  for (int i = 0; i < width; ++i) out.push_back(i < 8 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
}

// A V7 32-bit integer: the high 16-bit word first, each word little-endian.
inline void PutV7Int(Bytes& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  PutLe(out, u >> 16, 2);
  PutLe(out, u & 0xFFFF, 2);
}

// A V7 (VAX D-floating) double: sign, exponent (IEEE's less 894) and the IEEE fraction's top 23
// bits in the first two words, the rest of the fraction in the last two; as PutV7Int, word by word.
inline void PutV7Double(Bytes& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  const uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  const uint32_t exponent = value == 0 ? 0 : static_cast<uint32_t>((bits >> 52) & 0x7FF) - 894;
  const uint32_t hi = static_cast<uint32_t>(bits >> 63) << 31 | exponent << 23 | static_cast<uint32_t>(fraction >> 29);
  const uint32_t lo = static_cast<uint32_t>(fraction & 0x1FFFFFFF) << 3;
  for (uint32_t word : {hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF}) PutLe(out, word, 2);
}

inline Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// A user-data linkage: header (mantissa from the size rule unless given) and data.
// Above 255 words the size takes an exponent of 1: (2m) XOR 1 words.
inline Bytes Linkage(uint16_t id, const Bytes& data, int mantissa = -1, uint8_t flags = 0x10) {
  Bytes out;
  out.reserve(4 + data.size());
  uint32_t words = (static_cast<uint32_t>(data.size()) + 5) / 2;
  if (mantissa < 0 && words >= 256) {
    mantissa = static_cast<int>(words / 2);
    flags |= 0x41;
    words = 2 * mantissa + 1;
  } else if (mantissa >= 0) {
    words = mantissa + 1;
  } else {
    mantissa = static_cast<int>(words - 1);
  }
  out.push_back(static_cast<uint8_t>(mantissa));
  out.push_back(flags);
  PutLe(out, id, 2);
  out.insert(out.end(), data.begin(), data.end());
  const uint32_t total = std::max<uint32_t>(4, words) * 2;
  out.resize(std::max<size_t>(out.size(), total), 0);
  return out;
}

inline Bytes StringLinkage(uint32_t key, const std::string& text, int mantissa = -1) {
  Bytes data;
  PutLe(data, key, 4);
  PutLe(data, text.size(), 4);
  data.insert(data.end(), text.begin(), text.end());
  return Linkage(22226, data, mantissa);
}

struct RecordSpec {
  uint16_t type = 20;
  uint16_t flags = 0;
  uint32_t level = 0;
  uint64_t id = 1;
  double time = 0;
  uint32_t header_word = 0;
  Bytes body;      // after the 36-byte common header
  Bytes linkages;  // after the body
  int64_t linkage_offset = -1;  // words; -1: where the linkages begin
  int64_t size = -1;            // words; -1: the record's real size
};

inline Bytes Record(const RecordSpec& spec) {
  Bytes out;
  const uint32_t body_end = 36 + static_cast<uint32_t>(spec.body.size());
  const uint32_t total = body_end + static_cast<uint32_t>(spec.linkages.size());
  PutLe(out, spec.header_word, 4);
  PutLe(out, spec.type, 2);
  PutLe(out, spec.flags, 2);
  PutLe(out, spec.size >= 0 ? spec.size : (total - 4) / 2, 4);
  PutLe(out, spec.linkage_offset >= 0 ? spec.linkage_offset : (body_end - 4) / 2, 4);
  PutLe(out, spec.level, 4);
  PutLe(out, spec.id, 8);
  uint64_t time_bits;
  static_assert(sizeof time_bits == sizeof spec.time);
  __builtin_memcpy(&time_bits, &spec.time, 8);
  PutLe(out, time_bits, 8);
  out.insert(out.end(), spec.body.begin(), spec.body.end());
  out.insert(out.end(), spec.linkages.begin(), spec.linkages.end());
  return out;
}

}  // namespace dgn::testing
