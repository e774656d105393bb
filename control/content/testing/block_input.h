// What follows a block code in a page, read the way the page reader reads it: the block's header
// record, then its data records (stored size, unpacked size, stored bytes) up to the end of the
// bytes. For the tests and fuzz targets that hand a block hostile bytes without a whole page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "control/content/content_block.h"
#include "control/content/content_chunks.h"

namespace lumen::testing::content {

// Calls `add(bytes, length)` for each data record: `fixed_part` bytes, the stored size among them at
// `size_offset`, then the stored bytes. A stored size that is negative or runs past the end makes
// the record take the rest.
template <class Add>
void ForEachDataRecord(const uint8_t* data, size_t size, size_t fixed_part, size_t size_offset, Add add) {
  size_t position = 0;
  while (size - position >= fixed_part) {
    int32_t stored = 0;
    std::memcpy(&stored, data + position + size_offset, 4);
    size_t length = size - position;
    if (stored >= 0 && size_t(stored) + fixed_part < length) length = size_t(stored) + fixed_part;
    add(data + position, length);
    position += length;
  }
}

// Reads the header; on success hands the rest to the block as data records of `code` (through
// AddDataRecord, or for blocks without one through ReadContentData and AddData) and returns true.
template <class Block>
bool ReadBlockInput(Block& block, int32_t code, const uint8_t* data, size_t size) {
  lumen::control::MemoryRecordSource source(data, size);
  if (FAILED(block.ReadHeader(source))) return false;
  ForEachDataRecord(data + source.Position(), size - source.Position(), 8, 0,
                    [&](const uint8_t* record, size_t length) {
                      if constexpr (requires { block.AddDataRecord(code, record, length); }) {
                        block.AddDataRecord(code, record, length);
                      } else {
                        lumen::control::ContentChunk chunk;
                        if (SUCCEEDED(lumen::control::ReadContentData(record, length, &chunk)))
                          block.AddData(std::move(chunk));
                      }
                    });
  return true;
}

}  // namespace lumen::testing::content
