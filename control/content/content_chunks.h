// The chunk list of a content block: the decompressed data records the page handed to the block, in
// arrival order, each kept whole (records never span two chunks). Vector, text, grid and triangle
// blocks hold their records this way; ReadContentData turns one data record of a page (codes 16, 18,
// 19, 21, 22 and 23) into the bytes of one chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "com/hresult.h"

namespace lumen::control {

using ContentChunk = std::vector<uint8_t>;
using ContentChunkList = std::vector<ContentChunk>;

// No data record may unpack to more than this; a page's largest models stay well below it.
inline constexpr int64_t kMaxContentDataBytes = int64_t(256) << 20;

// `bytes` is a data record after its code: stored size s (int32), uncompressed size o (int32), then
// s bytes, which are the data itself when s = o and zlib data of o bytes otherwise. S_OK with the
// data in *data; E_INVALIDARG for negative sizes or an unpacked size over the limit, E_FAIL when the
// record is shorter than its stored size says or its zlib data is damaged or unpacks to more than o
// bytes, E_OUTOFMEMORY. *data is left empty on failure.
HRESULT ReadContentData(const uint8_t* bytes, size_t length, ContentChunk* data);

}  // namespace lumen::control
