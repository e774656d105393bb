// What every content block of a page shares: its block type, the header flags the page keeps for it,
// and the byte source its header record is read from (the page's stream, or memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/little_endian.h"

namespace lumen::control {

// Block types of a content page.
inline constexpr int32_t kVectorBlockType = 257;
inline constexpr int32_t kRasterBlockType = 258;
inline constexpr int32_t kTextBlockType = 259;
inline constexpr int32_t kMetafileBlockType = 260;
inline constexpr int32_t kGridBlockType = 261;
inline constexpr int32_t kTriangleBlockType = 262;
inline constexpr int32_t kPreciseVectorBlockType = 263;

inline bool IsVectorBlock(int32_t type) { return type == kVectorBlockType || type == kPreciseVectorBlockType; }

// The content-block header. A page owns its blocks through this base and destroys each by its own
// class.
class CContentBlock {
 public:
  explicit CContentBlock(int32_t blockType) : BlockType(blockType) {}
  virtual ~CContentBlock() = default;
  CContentBlock(const CContentBlock&) = delete;
  CContentBlock& operator=(const CContentBlock&) = delete;

  const int32_t BlockType;
  int32_t KindCode = 0;
  int32_t Enabled = 1;  // 0: the page drawing passes the block over
  int32_t SecondFlag = 1;
};

// Where a block's header record comes from. Every read is all or nothing, so that a header cut
// short by the end of the stream is noticed at the field it breaks.
class ContentRecordSource {
 public:
  virtual ~ContentRecordSource() = default;
  // Reads exactly `count` bytes; false when fewer are left.
  virtual bool ReadBytes(void* destination, size_t count) = 0;

  bool ReadInt32(int32_t& value) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    value = little_endian::I32(b);
    return true;
  }
  bool ReadDouble(double& value) {
    uint8_t b[8];
    if (!ReadBytes(b, 8)) return false;
    value = little_endian::F64(b);
    return true;
  }
  // Reads a name of `length` (at least 0) bytes in the ANSI code page and keeps its first
  // `keepBytes`, up to a zero among them, as UTF-8 in *name; the rest is read and dropped.
  bool ReadName(int32_t length, int32_t keepBytes, std::string* name);
};

// A header record held in memory.
class MemoryRecordSource : public ContentRecordSource {
 public:
  MemoryRecordSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  bool ReadBytes(void* destination, size_t count) override {
    if (count > size_ - position_) return false;
    if (count != 0) std::memcpy(destination, data_ + position_, count);
    position_ += count;
    return true;
  }
  size_t Position() const { return position_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace lumen::control
