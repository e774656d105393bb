// The CRC-32 that guards content-stream passwords (most significant bit first, polynomial
// 0x04C11DB7, no reflection and no final inversion: not zlib's CRC), and the scrambled,
// length-prefixed strings of the binary markup files.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/little_endian.h"

namespace lumen::control {

// Continues a CRC over `count` bytes; callers start with 0 and use the result as it is.
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count);

// The byte every scrambled string is combined with, both ways. Part of the binary markup format.
inline constexpr uint8_t kScramblerByte = 0xA7;
// Stored strings longer than this are refused as damaged rather than allocated.
inline constexpr uint32_t kMaxScrambledLength = 16u << 20;

// Scrambles or unscrambles in place (applying it twice restores the bytes).
void ScrambleBytes(void* buffer, size_t length);

// The stream is the markup file transport: Write(buffer, count) and Read(buffer, count) return
// nonzero on success. A stream that knows how many bytes remain answers CanRead(count), failing
// (as a short read does) when fewer remain, so that no length from a file is allocated before the
// file is known to hold that many bytes.
template <class Stream>
concept BoundedReadStream = requires(Stream& stream, uint64_t count) {
  { stream.CanRead(count) } -> std::convertible_to<bool>;
};

// A 4-byte little-endian length n (the text's bytes with its terminating zero), then the n
// scrambled bytes.
template <class Stream>
bool WriteScrambledString(Stream& stream, std::string_view text) {
  if (text.size() >= kMaxScrambledLength) return false;
  uint32_t n = static_cast<uint32_t>(text.size() + 1);
  uint8_t length[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                       static_cast<uint8_t>(n >> 24)};
  if (!stream.Write(length, 4)) return false;
  std::vector<uint8_t> bytes(n, 0);
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
  ScrambleBytes(bytes.data(), n);
  return stream.Write(bytes.data(), n) != 0;
}

namespace detail {
// Reads the length and the stored bytes, unscrambled. False, with no bytes, when the length cannot be
// read or is beyond kMaxScrambledLength, or the bytes cannot be read (the transport does not say how
// many arrived, so none are trusted).
template <class Stream>
bool ReadScrambledBytes(Stream& stream, std::vector<uint8_t>* bytes) {
  bytes->clear();
  uint8_t length[4] = {};
  if (!stream.Read(length, 4)) return false;
  uint32_t n = little_endian::U32(length);
  if (n > kMaxScrambledLength) return false;
  if constexpr (BoundedReadStream<Stream>) {
    if (!stream.CanRead(n)) return false;
  }
  bytes->assign(n, 0);
  if (n == 0) return true;
  if (!stream.Read(bytes->data(), n)) {
    bytes->clear();
    return false;
  }
  ScrambleBytes(bytes->data(), n);
  return true;
}
}  // namespace detail

// Reads one string into a caller's text field of `size` bytes: the text up to its first zero byte,
// cut to size - 1 bytes and always terminated. False, with an empty text, when the stream failed or
// the length is damaged.
template <class Stream>
bool ReadScrambledString(Stream& stream, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = '\0';
  std::vector<uint8_t> bytes;
  bool ok = detail::ReadScrambledBytes(stream, &bytes);
  size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0 && length + 1 < size) ++length;
  if (length > 0) std::memcpy(buffer, bytes.data(), length);
  buffer[length] = '\0';
  return ok;
}

// Reads one string whole: every stored byte before the final terminator is kept (zero bytes inside
// included).
template <class Stream>
bool ReadScrambledStringAlloc(Stream& stream, std::string* text) {
  text->clear();
  std::vector<uint8_t> bytes;
  bool ok = detail::ReadScrambledBytes(stream, &bytes);
  size_t length = bytes.size();
  if (length > 0 && bytes[length - 1] == 0) --length;
  text->assign(reinterpret_cast<const char*>(bytes.data()), length);
  return ok;
}

}  // namespace lumen::control
