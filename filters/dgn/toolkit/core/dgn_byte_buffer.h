// DgnByteBuffer: a growable array of bytes that grows by whole growth steps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dgn {

// The most bytes a buffer, a string or a record array of the toolkit holds.
inline constexpr int64_t kMaxBufferBytes = 0x7FFFFF00;

class DgnByteBuffer {
 public:
  // A step of 0 becomes 1024. The first block of one step is allocated at once; IsValid() tells
  // whether that succeeded.
  explicit DgnByteBuffer(int32_t growth_step = 1024);
  DgnByteBuffer(const DgnByteBuffer&) = delete;
  DgnByteBuffer& operator=(const DgnByteBuffer&) = delete;
  virtual ~DgnByteBuffer();

  virtual void Destroy() { delete this; }
  DgnByteBuffer* Clone() const;
  // The byte at `offset`, 0 outside the bytes in use.
  uint8_t ByteAt(int32_t offset) const;
  bool Reserve(int64_t bytes);
  bool ReserveMore(int64_t bytes) { return Reserve(static_cast<int64_t>(length_) + bytes); }
  int32_t GetLength() const { return length_; }
  uint8_t* GetData() { return data_; }
  const uint8_t* GetData() const { return data_; }
  void Clear() { length_ = 0; }
  void Shrink();
  // Answers the new length, or -1 when memory runs out.
  int32_t Extend(int32_t bytes);
  bool Append(const void* bytes, int32_t count);
  bool Insert(const void* bytes, int32_t count, int32_t offset);
  bool Remove(int32_t count, int32_t offset);
  int32_t Find(int32_t count, int32_t start, const void* pattern) const;
  int32_t GetCapacity() const { return capacity_; }
  uint64_t XorFold(uint32_t low_seed, uint32_t high_seed) const;
  bool Assign(const DgnByteBuffer& other);
  bool IsValid() const { return data_ != nullptr; }
  int32_t GetGrowthStep() const { return step_; }

 private:
  uint8_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t step_ = 1024;
  int32_t length_ = 0;
};

}  // namespace dgn

// Null when memory runs out; a step of 0 means 1024.
dgn::DgnByteBuffer* dgn_new_byte_buffer(int32_t growth_step);
