// Bounded reading and writing of element records: every read is checked against the record's length,
// and a read past it yields zeros and marks the reader failed.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/dgn_byte_buffer.h"
#include "kernel/little_endian.h"

namespace dgn {

class DgnRecordReader {
 public:
  DgnRecordReader(const uint8_t* data, uint32_t length, uint32_t position = 0)
      : data_(data), length_(length), position_(position > length ? length : position) {}

  const uint8_t* GetData() const { return data_; }
  uint32_t GetLength() const { return length_; }
  uint32_t GetPosition() const { return position_; }
  uint32_t GetRemaining() const { return length_ - position_; }
  bool IsOk() const { return ok_; }
  void Fail() { ok_ = false; }
  bool Has(uint64_t n) const { return n <= GetRemaining(); }
  // Moves to an offset of the record; an offset past the end fails the reader.
  bool SeekTo(uint64_t offset) {
    if (offset > length_) return Fail(), false;
    position_ = static_cast<uint32_t>(offset);
    return true;
  }
  // The address of the next n bytes, or null (and failed) when fewer are left.
  const uint8_t* Bytes(uint64_t n) {
    if (!Has(n)) return Fail(), nullptr;
    const uint8_t* at = data_ + position_;
    position_ += static_cast<uint32_t>(n);
    return at;
  }
  uint8_t U8() { const uint8_t* p = Bytes(1); return p ? p[0] : 0; }
  uint16_t U16() { const uint8_t* p = Bytes(2); return p ? lumen::little_endian::U16(p) : 0; }
  uint32_t U32() { const uint8_t* p = Bytes(4); return p ? lumen::little_endian::U32(p) : 0; }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64() { const uint8_t* p = Bytes(8); return p ? lumen::little_endian::U64(p) : 0; }
  double F64() { const uint8_t* p = Bytes(8); return p ? lumen::little_endian::F64(p) : 0.0; }

 private:
  const uint8_t* data_;
  uint32_t length_;
  uint32_t position_;
  bool ok_ = true;
};

// Appends a record to a byte buffer; offsets are from the record's first byte.
class DgnRecordWriter {
 public:
  explicit DgnRecordWriter(DgnByteBuffer& out) : out_(out), start_(out.GetLength()) {}

  uint32_t GetOffset() const { return static_cast<uint32_t>(out_.GetLength() - start_); }
  bool IsOk() const { return ok_; }
  void Bytes(const void* data, uint32_t n) {
    if (n && !out_.Append(data, static_cast<int32_t>(n))) ok_ = false;
  }
  void Zeros(uint32_t n) {
    const int32_t at = out_.GetLength();
    if (out_.Extend(static_cast<int32_t>(n)) < 0) {
      ok_ = false;
      return;
    }
    std::memset(out_.GetData() + at, 0, n);
  }
  void U8(uint8_t v) { Bytes(&v, 1); }
  void U16(uint16_t v) { uint8_t b[2]; lumen::little_endian::PutU16(b, v); Bytes(b, 2); }
  void U32(uint32_t v) { uint8_t b[4]; lumen::little_endian::PutU32(b, v); Bytes(b, 4); }
  void U64(uint64_t v) { uint8_t b[8]; lumen::little_endian::PutU64(b, v); Bytes(b, 8); }
  void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
  // Overwrites a 32-bit field already written.
  void PatchU32(uint32_t offset, uint32_t v) {
    if (offset + 4 <= GetOffset()) lumen::little_endian::PutU32(out_.GetData() + start_ + offset, v);
  }
  uint8_t* At(uint32_t offset) { return out_.GetData() + start_ + offset; }

 private:
  DgnByteBuffer& out_;
  int32_t start_;
  bool ok_ = true;
};

}  // namespace dgn
