/*
 * Turns the stored bytes of a stream into plain bytes. DecodeStream picks the way: zlib data comes
 * in two framings, told apart by a 16-byte signature, whose pieces all pass through Inflate into
 * one output, while imploded data runs through libdynamite with a pair of callbacks. Both kinds of
 * decompression are held to the limit of MaxDecodedSize. A false result comes with a reason in
 * *why and may leave part of the output in *out, which the caller must drop.
 */
#include "stream_decoders.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libdynamite.h>
}

namespace lumen::solidworks {

namespace {

constexpr uint8_t kBlockSignature[16] = {0x23, 0x1D, 0xD5, 0x71, 0xDA, 0x81, 0x48, 0xA2,
                                         0xA8, 0x58, 0x98, 0xB2, 0x1B, 0x89, 0xEF, 0x99};
// Block headers that claim more than 1 MiB plain or 2 MiB packed are not taken as blocks.
constexpr uint32_t kMaxBlockRaw = 0x100000;
constexpr uint32_t kMaxBlockPacked = 0x200000;
constexpr uint64_t kMaxDecoded = uint64_t{1} << 30;

// Bytes are put together little-endian whatever the host; the caller makes sure that enough of
// them are there.
uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One zlib stream that must decode to exactly `raw` bytes, appended to *out.
bool Inflate(std::span<const uint8_t> packed, uint32_t raw, uint64_t limit, std::vector<uint8_t>* out,
             std::string* why, uint64_t at) {
  // Tested before the resize, so that a claimed size cannot allocate past the limit.
  if (out->size() + raw > limit) {
    *why = "decoded size passes " + std::to_string(limit) + " bytes";
    return false;
  }
  const size_t start = out->size();
  out->resize(start + raw);
  // Goes in as the room available and comes back as the bytes written. Data longer than `raw`
  // fails in uncompress; shorter data returns Z_OK and is caught by the comparison.
  uLongf produced = raw;
  const int rc = uncompress(out->data() + start, &produced, packed.data(), static_cast<uLong>(packed.size()));
  if (rc != Z_OK || produced != raw) {
    *why = "zlib data at byte " + std::to_string(at) + (rc == Z_OK ? " is shorter than its size" : ": " + std::string(zError(rc)));
    return false;
  }
  return true;
}

// The sum of the blocks' plain sizes as their headers give them (up to the first bad or cut header),
// so that the output is allocated once; the inflate of each block still checks its own size.
uint64_t PlainSizeOfBlocks(std::span<const uint8_t> in, uint64_t limit) {
  uint64_t total = 0;
  // The subtraction cannot wrap: the caller has matched the 16 signature bytes, and a block is
  // stepped over only when it fits in the rest.
  for (size_t pos = sizeof kBlockSignature; in.size() - pos >= 8;) {
    const uint32_t raw = U32(&in[pos]), packed = U32(&in[pos + 4]);
    if (raw == 0 || packed == 0 || raw > kMaxBlockRaw || packed > kMaxBlockPacked || packed > in.size() - pos - 8) break;
    total += raw;
    pos += 8 + size_t(packed);
  }
  return std::min(total, limit);
}

// Expects the signature to be matched already. Each block is a 32-bit plain size, a 32-bit packed
// size and the packed bytes; a zero in either size ends the list with success.
bool DecodeBlocks(std::span<const uint8_t> in, uint64_t limit, std::vector<uint8_t>* out, std::string* why) {
  out->reserve(static_cast<size_t>(PlainSizeOfBlocks(in, limit)));
  size_t pos = sizeof kBlockSignature;
  while (true) {
    // A header cut short reads as the zero header that ends the blocks.
    if (in.size() - pos < 8) return true;
    uint32_t raw = U32(&in[pos]), packed = U32(&in[pos + 4]);
    // An oversized header is treated as the end mark, so the blocks before it stand as the result.
    if (raw > kMaxBlockRaw || packed > kMaxBlockPacked) raw = packed = 0;
    const size_t header = pos;
    pos += 8;
    if (raw == 0 || packed == 0) return true;
    if (packed > in.size() - pos) {
      *why = "zlib block at byte " + std::to_string(header) + " passes the end of the stream";
      return false;
    }
    if (!Inflate(in.subspan(pos, packed), raw, limit, out, why, header)) return false;
    pos += packed;
  }
}

// Chunks carry 16-bit sizes and no signature: 00 10 2C 01 announces 4096 plain bytes from 300
// packed ones, which puts the next header at 304. Unlike the blocks, they must close with a header
// of two zeros as the very last bytes, so empty input fails.
bool DecodeChunks(std::span<const uint8_t> in, uint64_t limit, std::vector<uint8_t>* out, std::string* why) {
  size_t pos = 0;
  while (true) {
    if (in.size() - pos < 4) {
      *why = "zlib chunks end at byte " + std::to_string(pos) + " without their end mark";
      return false;
    }
    const uint16_t raw = U16(&in[pos]), packed = U16(&in[pos + 2]);
    const size_t header = pos;
    pos += 4;
    if (raw == 0 && packed == 0) {
      if (pos == in.size()) return true;
      *why = "bytes after the end mark of the zlib chunks at byte " + std::to_string(header);
      return false;
    }
    if (raw == 0 || packed == 0 || packed > in.size() - pos) {
      *why = "bad zlib chunk at byte " + std::to_string(header);
      return false;
    }
    if (!Inflate(in.subspan(pos, packed), raw, limit, out, why, header)) return false;
    pos += packed;
  }
}

// State shared by the two callbacks through the cookie. The flags keep the cause of a stop, which
// the library's error code alone would not tell.
struct ExplodeBuffers {
  std::span<const uint8_t> in;
  size_t pos = 0;
  std::vector<uint8_t>* out;
  uint64_t limit;
  bool overflow = false;
  bool cut = false;
};

// The decoder asks again and again when told that the input has ended: past the end it gets zeros,
// which decode to literals, and its next write fails, so that a stream cut short ends as an error.
size_t ExplodeRead(void* buffer, size_t size, void* cookie) {
  auto* b = static_cast<ExplodeBuffers*>(cookie);
  const size_t n = std::min(size, b->in.size() - b->pos);
  std::memcpy(buffer, b->in.data() + b->pos, n);
  b->pos += n;
  if (n < size) {
    b->cut = true;
    std::memset(static_cast<uint8_t*>(buffer) + n, 0, size - n);
  }
  return size;
}

// Returning less than `size` makes the library stop. Once the input has run out nothing more is
// written, since the data may come from the zeros added by ExplodeRead.
size_t ExplodeWrite(void* buffer, size_t size, void* cookie) {
  auto* b = static_cast<ExplodeBuffers*>(cookie);
  if (b->cut) return 0;
  if (b->out->size() + size > b->limit) {
    b->overflow = true;
    return 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  b->out->insert(b->out->end(), bytes, bytes + size);
  return size;
}

}  // namespace

// Deflate cannot expand much beyond 1030 to 1, so a factor of 1100 leaves room, and the extra 1
// MiB covers small inputs: 1000 bytes may grow to 2148576. The whole is capped at 1 GiB.
uint64_t MaxDecodedSize(uint64_t inputSize) { return std::min(kMaxDecoded, inputSize * 1100 + (uint64_t{1} << 20)); }

bool DecodeZlibStream(std::span<const uint8_t> in, std::vector<uint8_t>* out, std::string* why) {
  out->clear();
  const uint64_t limit = MaxDecodedSize(in.size());
  // The length is tested first so that the comparison stays inside a short input, which then goes
  // to the chunk reader.
  if (in.size() >= sizeof kBlockSignature && std::memcmp(in.data(), kBlockSignature, sizeof kBlockSignature) == 0)
    return DecodeBlocks(in, limit, out, why);
  return DecodeChunks(in, limit, out, why);
}

bool ExplodeStream(std::span<const uint8_t> in, std::vector<uint8_t>* out, std::string* why) {
  out->clear();
  // Literal mode 0 or 1 and a dictionary size code of 4, 5 or 6, then the coded data.
  if (in.size() <= 4 || in[0] > 1 || in[1] < 4 || in[1] > 6) {
    *why = in.size() <= 4 ? "imploded stream of " + std::to_string(in.size()) + " bytes"
                          : "imploded stream with literal mode " + std::to_string(in[0]) + " and dictionary code " +
                                std::to_string(in[1]);
    return false;
  }
  ExplodeBuffers buffers{in, 0, out, MaxDecodedSize(in.size())};
  const DynamiteResult rc = dynamite_explode(&ExplodeRead, &ExplodeWrite, &buffers);
  // A cut stream fails even when the library reports success, because its end was read from added
  // zeros.
  if (rc != DYNAMITE_SUCCESS || buffers.cut) {
    *why = buffers.overflow ? "decoded size passes " + std::to_string(buffers.limit) + " bytes"
           : buffers.cut    ? "imploded stream cut short"
                            : "bad imploded data (explode error " + std::to_string(rc) + ")";
    return false;
  }
  return true;
}

bool DecodeStream(StreamMethod method, std::span<const uint8_t> in, std::vector<uint8_t>* out, std::string* why) {
  switch (method) {
    case StreamMethod::kZlib: return DecodeZlibStream(in, out, why);
    case StreamMethod::kImploded: return ExplodeStream(in, out, why);
    // Plain data leaves the switch and is copied unchanged, with no size limit of its own.
    case StreamMethod::kPlain: break;
  }
  out->assign(in.begin(), in.end());
  return true;
}

}  // namespace lumen::solidworks
