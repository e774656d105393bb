// Reading the records of a block's chunks: little-endian fields, and the walk that the text and grid
// blocks share. Every record starts with a 32-bit code and a 32-bit length; the walk moves on by the
// length rounded down to a multiple of 4.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "control/content/content_chunks.h"
#include "control/core/number_conversions.h"
#include "kernel/little_endian.h"

namespace lumen::control::records {

using lumen::little_endian::F64;
using lumen::little_endian::I32;
using lumen::little_endian::U16;
using lumen::little_endian::U32;

using lumen::control::TruncToInt;

// Calls visit(code, record, length) for each record of the chunk, `record` pointing at its code and
// `length` bytes of it lying inside the chunk. A length below 8 or beyond what is left ends the
// chunk, since nothing after it can be found again. visit returns false to end the walk.
template <typename Visit>
bool WalkRecords(const ContentChunk& chunk, Visit&& visit) {
  const uint8_t* base = chunk.data();
  size_t position = 0;
  size_t left = chunk.size();
  while (left >= 8) {
    const uint8_t* record = base + position;
    const uint32_t code = U32(record);
    const int32_t length = I32(record + 4);
    if (length < 8 || static_cast<size_t>(length) > left) return true;
    if (!visit(code, record, static_cast<size_t>(length))) return false;
    const size_t step = static_cast<size_t>(length) & ~size_t(3);
    position += step;
    left -= step;
  }
  return true;
}

}  // namespace lumen::control::records
