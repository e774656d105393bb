// The compressed forms of SolidWorks streams, decoded in memory: zlib in blocks (after a 16-byte
// signature) or in chunks, and PKWARE implode. Any inflate or explode error, or a chunk sequence that
// does not end with its zero header at the very end, fails the stream: its bytes are never partly
// made up. The output is bounded by what the input could hold.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumen::solidworks {

enum class StreamMethod { kPlain = 0, kImploded = 2, kZlib = 4 };

// The most output an input of `inputSize` bytes may decode to: neither deflate nor implode packs more
// than about a thousand bytes into one, so anything beyond is damage or a decompression bomb.
uint64_t MaxDecodedSize(uint64_t inputSize);

// Each answers false with the reason in *why; `out` is replaced.
bool DecodeZlibStream(std::span<const uint8_t> in, std::vector<uint8_t>* out, std::string* why);
bool ExplodeStream(std::span<const uint8_t> in, std::vector<uint8_t>* out, std::string* why);
bool DecodeStream(StreamMethod method, std::span<const uint8_t> in, std::vector<uint8_t>* out, std::string* why);

}  // namespace lumen::solidworks
