#include "core/dgn_byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/little_endian.h"

namespace dgn {
namespace {
}

DgnByteBuffer::DgnByteBuffer(int32_t growth_step) : step_(growth_step > 0 ? growth_step : 1024) {
  data_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(step_)));
  if (data_) capacity_ = step_;
}

DgnByteBuffer::~DgnByteBuffer() { std::free(data_); }

DgnByteBuffer* DgnByteBuffer::Clone() const {
  auto* copy = new (std::nothrow) DgnByteBuffer(step_);
  if (!copy) return nullptr;
  if (!copy->Reserve(capacity_ > 0 ? capacity_ - step_ : 0) || !copy->Append(data_, length_)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

uint8_t DgnByteBuffer::ByteAt(int32_t offset) const {
  return offset >= 0 && offset < length_ ? data_[offset] : 0;
}

bool DgnByteBuffer::Reserve(int64_t bytes) {
  if (bytes < 0 || bytes > kMaxBufferBytes) return false;
  if (data_ && capacity_ >= bytes) return true;
  const int64_t capacity = (bytes + step_ + step_ - 1) / step_ * step_;
  if (capacity > kMaxBufferBytes) return false;
  auto* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
  if (!grown) return false;
  data_ = grown;
  capacity_ = static_cast<int32_t>(capacity);
  return true;
}

void DgnByteBuffer::Shrink() {
  if (length_ >= capacity_ || length_ == 0) return;
  auto* shrunk = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(length_)));
  if (!shrunk) return;
  data_ = shrunk;
  capacity_ = length_;
}

int32_t DgnByteBuffer::Extend(int32_t bytes) {
  if (bytes < 0 || !ReserveMore(bytes)) return -1;
  length_ += bytes;
  return length_;
}

bool DgnByteBuffer::Append(const void* bytes, int32_t count) {
  if (count < 0 || !ReserveMore(count)) return false;
  if (count) std::memcpy(data_ + length_, bytes, static_cast<size_t>(count));
  length_ += count;
  return true;
}

bool DgnByteBuffer::Insert(const void* bytes, int32_t count, int32_t offset) {
  if (count < 0 || offset < 0 || offset > length_ || !ReserveMore(count)) return false;
  std::memmove(data_ + offset + count, data_ + offset, static_cast<size_t>(length_ - offset));
  if (count) std::memcpy(data_ + offset, bytes, static_cast<size_t>(count));
  length_ += count;
  return true;
}

bool DgnByteBuffer::Remove(int32_t count, int32_t offset) {
  if (count < 0 || offset < 0 || offset > length_) return false;
  if (count > length_ - offset) count = length_ - offset;
  const int32_t tail = length_ - offset - count;
  length_ -= count;
  if (tail <= 0) return false;
  std::memmove(data_ + offset, data_ + offset + count, static_cast<size_t>(tail));
  return true;
}

int32_t DgnByteBuffer::Find(int32_t count, int32_t start, const void* pattern) const {
  if (!data_ || !pattern || count <= 0 || start < 0) return -1;
  for (int32_t at = start; at + count <= length_; ++at) {
    if (std::memcmp(data_ + at, pattern, static_cast<size_t>(count)) == 0) return at;
  }
  return -1;
}

uint64_t DgnByteBuffer::XorFold(uint32_t low_seed, uint32_t high_seed) const {
  uint64_t fold = uint64_t(high_seed) << 32 | low_seed;
  int32_t at = 0;
  for (; at + 8 <= length_; at += 8) fold ^= lumen::little_endian::U64(data_ + at);
  if (at < length_) {
    uint8_t last[8] = {};
    std::memcpy(last, data_ + at, static_cast<size_t>(length_ - at));
    fold ^= lumen::little_endian::U64(last);
  }
  return fold;
}

bool DgnByteBuffer::Assign(const DgnByteBuffer& other) {
  if (&other == this) return true;
  Clear();
  return Append(other.data_, other.length_);
}

}  // namespace dgn

dgn::DgnByteBuffer* dgn_new_byte_buffer(int32_t growth_step) {
  auto* buffer = new (std::nothrow) dgn::DgnByteBuffer(growth_step);
  if (buffer && !buffer->IsValid()) {
    delete buffer;
    return nullptr;
  }
  return buffer;
}
