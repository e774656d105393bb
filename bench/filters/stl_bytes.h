// Little-endian words and floats appended to the bytes of a binary STL file the benchmarks write.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace lumen::bench {

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutU32(out, v);
}

}  // namespace lumen::bench
