// The pieces element records and user blocks are written and read with: a record put together in
// memory (so that it goes out with one write, whole or not at all) and a reader over the transport
// that fails the stream with LastError 5 on a short read or a damaged count. Texts cross the
// border between UTF-8 (memory) and the files' ANSI code page here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/markup/markup_geometry.h"
#include "kernel/wintypes.h"

namespace lumen::control {

class CMarkupFileTransport;

// UTF-8 to the files' code page, and back (cut to `capacity` - 1 bytes when capacity is not 0).
std::string ToFileText(std::string_view utf8);
std::string FromFileText(std::string_view bytes, size_t capacity);

// zlib's whole-buffer compress (default level) and uncompress over streams kept for the thread, so
// that the many small blocks of a file do not each set up and tear down zlib's state.
// Compressed size into `out`, or 0 when it does not fit in `capacity` or zlib fails.
size_t DeflateBlock(const uint8_t* in, size_t size, uint8_t* out, size_t capacity);
// Whether `in` inflates to exactly `size` bytes into `out`.
bool InflateBlock(const uint8_t* in, size_t size_in, uint8_t* out, size_t size);

struct RecordBuffer {
  std::vector<uint8_t> bytes;
  // The stream interface of WriteScrambledString.
  int Write(const void* data, uint32_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
    return 1;
  }
  void I32(int32_t value);
  void U32(uint32_t value);
  void F64(double value);
  void Point(const MarkupPoint& point);
  void Time(const SYSTEMTIME& time);
  // A UTF-8 text as a scrambled string in the files' code page.
  void String(std::string_view utf8);
};

class CMarkupEntity;
// Puts the element's record at the end of `out`; false, with `out` as it was, when it cannot be made.
bool AppendMarkupElement(CMarkupEntity& element, RecordBuffer* out);

class RecordReader {
 public:
  explicit RecordReader(CMarkupFileTransport& stream) : stream_(stream) {}
  bool Bytes(void* buffer, uint64_t count);
  bool Skip(uint64_t count);
  bool I32(int32_t* value);
  bool U32(uint32_t* value);
  bool F64(double* value);
  bool Point(MarkupPoint* point);
  bool Time(SYSTEMTIME* time);
  // A count or size that must be 0 or more; a negative one is damage.
  bool Count(int32_t* value);
  // A scrambled string, up to its first zero byte, in UTF-8 cut to `capacity` - 1 bytes (not cut
  // for a capacity of 0).
  bool String(std::string* utf8, size_t capacity);
  // Whether `count` more bytes are there (else the stream fails, LastError 5).
  bool Has(uint64_t count);
  // Marks the stream failed as a damaged record does; false.
  bool Fail();
  CMarkupFileTransport& Stream() { return stream_; }

 private:
  CMarkupFileTransport& stream_;
};

}  // namespace lumen::control
