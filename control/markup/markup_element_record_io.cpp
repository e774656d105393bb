/*
 * Holds the two ends of record input and output: RecordBuffer appends little-endian values to a
 * byte vector, and RecordReader takes the same shapes back from the transport. Reader methods
 * return false on failure, so calls can be chained and the first failure ends the chain. Texts
 * pass through ToFileText and FromFileText on their way, and blocks through a zlib stream that
 * stays alive for the thread.
 */
#include "control/markup/markup_element_record_io.h"

#include <zlib.h>

#include "control/core/crc32.h"
#include "control/core/text_limits.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_file_header.h"
#include "control/markup/markup_file_transport.h"
#include "kernel/code_pages.h"
#include "kernel/little_endian.h"

namespace lumen::control {

namespace le = lumen::little_endian;

namespace {

constexpr UINT kFileCodePage = 1252;

// Owns one zlib stream for its whole life and resets it for each block. It must stay where it was
// built, since zlib's state points back to its z_stream and a copy would end the same state twice.
class Deflater {
 public:
  Deflater() { ready_ = deflateInit(&z_, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~Deflater() {
    if (ready_) deflateEnd(&z_);
  }
  size_t Pack(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
    // zlib counts in 32 bits here, so larger sizes are refused instead of cut. The reset comes
    // before each block, so a run that stopped halfway leaves nothing behind for the next.
    if (!ready_ || size > UINT32_MAX || capacity > UINT32_MAX || deflateReset(&z_) != Z_OK) return 0;
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(size);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(capacity);
    // One Z_FINISH call reaches the stream's end only when all output fitted. The result is the
    // space used: a capacity of 110 with 70 left gives 40.
    return deflate(&z_, Z_FINISH) == Z_STREAM_END ? capacity - z_.avail_out : 0;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
};

class Inflater {
 public:
  Inflater() { ready_ = inflateInit(&z_) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&z_);
  }
  bool Unpack(const uint8_t* in, size_t size_in, uint8_t* out, size_t size) {
    if (!ready_ || size_in > UINT32_MAX || size > UINT32_MAX || inflateReset(&z_) != Z_OK) return false;
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(size_in);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(size);
    // Both tests are needed: data that would overrun the buffer does not reach the stream's end,
    // and data that is too short does but leaves room, such as 24 bytes when 240 were expected and
    // 216 came.
    return inflate(&z_, Z_FINISH) == Z_STREAM_END && z_.avail_out == 0;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
};

}  // namespace

size_t DeflateBlock(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
  thread_local Deflater deflater;
  return deflater.Pack(in, size, out, capacity);
}

bool InflateBlock(const uint8_t* in, size_t size_in, uint8_t* out, size_t size) {
  thread_local Inflater inflater;
  return inflater.Unpack(in, size_in, out, size);
}

namespace {
// Most texts are plain ASCII, the same in both forms.
bool IsAscii(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without the
  // cast.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

std::string ToFileText(std::string_view utf8) {
  return IsAscii(utf8) ? std::string(utf8) : lumen::Utf8ToMultiByte(kFileCodePage, utf8);
}

std::string FromFileText(std::string_view bytes, size_t capacity) {
  std::string text = IsAscii(bytes) ? std::string(bytes) : lumen::MultiByteToUtf8(kFileCodePage, bytes);
  // Cut after the conversion because it can lengthen a text: three accented letters are 3 bytes in
  // the file and 6 in UTF-8. The test for 0 also keeps capacity - 1 from wrapping round.
  if (capacity != 0) CutUtf8(&text, capacity - 1);
  return text;
}

void RecordBuffer::I32(int32_t value) { U32(static_cast<uint32_t>(value)); }

void RecordBuffer::U32(uint32_t value) {
  uint8_t b[4];
  le::PutU32(b, value);
  Write(b, 4);
}

void RecordBuffer::F64(double value) {
  uint8_t b[8];
  le::PutF64(b, value);
  Write(b, 8);
}

void RecordBuffer::Point(const MarkupPoint& point) {
  F64(point.x);
  F64(point.y);
  F64(point.z);
}

void RecordBuffer::Time(const SYSTEMTIME& time) {
  uint8_t b[16];
  PutSystemTime(b, time);
  Write(b, 16);
}

void RecordBuffer::String(std::string_view utf8) {
  const std::string text = ToFileText(utf8);
  WriteScrambledString(*this, std::string_view(text).substr(0, text.find('\0')));
}

bool RecordReader::Fail() {
  CMarkupContext* context = stream_.Context();
  // Keeps the first error; a later failure in the same stream does not replace it.
  if (context && context->LastError == kMarkupNoError) context->LastError = kMarkupReadFailed;
  return false;
}

bool RecordReader::Has(uint64_t count) { return stream_.CanRead(count); }

// A count of 0 succeeds without touching the stream or the buffer, so the buffer may be null then.
bool RecordReader::Bytes(void* buffer, uint64_t count) {
  if (count == 0) return true;
  if (count > UINT32_MAX) return Fail();
  return stream_.Read(buffer, static_cast<uint32_t>(count)) != 0;
}

// Reads and drops the bytes in pieces, so no seeking is needed: 10000 bytes go as 4096, 4096 and
// 1808.
bool RecordReader::Skip(uint64_t count) {
  uint8_t scratch[4096];
  while (count > 0) {
    const uint64_t piece = count < sizeof scratch ? count : sizeof scratch;
    if (!Bytes(scratch, piece)) return false;
    count -= piece;
  }
  return true;
}

bool RecordReader::U32(uint32_t* value) {
  uint8_t b[4];
  if (!Bytes(b, 4)) return false;
  *value = le::U32(b);
  return true;
}

bool RecordReader::I32(int32_t* value) {
  uint32_t bits = 0;
  if (!U32(&bits)) return false;
  *value = static_cast<int32_t>(bits);
  return true;
}

// The value is stored before its sign is tested, so after a false return it may be negative and
// must not be used.
bool RecordReader::Count(int32_t* value) { return I32(value) && (*value >= 0 || Fail()); }

bool RecordReader::F64(double* value) {
  uint8_t b[8];
  if (!Bytes(b, 8)) return false;
  *value = le::F64(b);
  return true;
}

bool RecordReader::Point(MarkupPoint* point) {
  uint8_t b[24];
  if (!Bytes(b, 24)) return false;
  *point = {le::F64(b), le::F64(b + 8), le::F64(b + 16)};
  return true;
}

bool RecordReader::Time(SYSTEMTIME* time) {
  uint8_t b[16];
  if (!Bytes(b, 16)) return false;
  *time = ReadSystemTime(b);
  return true;
}

bool RecordReader::String(std::string* utf8, size_t capacity) {
  std::string bytes;
  if (!ReadScrambledStringAlloc(stream_, &bytes)) {
    utf8->clear();
    return Fail();
  }
  *utf8 = FromFileText(std::string_view(bytes).substr(0, bytes.find('\0')), capacity);
  return true;
}

}  // namespace lumen::control
