// A listing of a compound file for people and tests: one line per storage ("D path") and per stream
// ("S path size crc32"), sorted by path, with control characters of names written as \xNN.
#pragma once

#include <cstdint>
#include <string>

namespace lumen::cfb {

// The listing, or "error <code>" with the library's result code when the file cannot be read whole.
std::string DumpTree(const std::string& path);
// A result code of the library in a few words, for messages.
const char* ResultText(int32_t code);
// The CRC-32 of zlib and PNG.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace lumen::cfb
