#include "core/dgn_record_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/dgn_byte_buffer.h"

namespace dgn {

DgnRecordArray::DgnRecordArray(int32_t record_size, int32_t growth_step, int32_t alignment)
    : record_size_(std::max(1, record_size)),
      // A record larger than 1024 bytes would give a step of 0, and Reserve could never grow.
      step_(growth_step > 0 ? growth_step : std::max(1, 1024 / std::max(1, record_size))),
      alignment_(alignment > 0 ? alignment : 1),
      stride_((record_size_ + alignment_ - 1) / alignment_ * alignment_) {
  if (static_cast<int64_t>(step_) * stride_ > kMaxBufferBytes) return;
  data_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(step_) * stride_));
  if (data_) capacity_ = step_;
}

DgnRecordArray::~DgnRecordArray() { std::free(data_); }

DgnRecordArray* DgnRecordArray::Clone() const {
  auto* copy = new (std::nothrow) DgnRecordArray(record_size_, step_, alignment_);
  if (!copy) return nullptr;
  if (!copy->IsValid() || (count_ && !copy->Append(data_, count_))) {
    delete copy;
    return nullptr;
  }
  return copy;
}

bool DgnRecordArray::Reserve(int64_t n) {
  if (n < 0) return false;
  if (n <= capacity_) return true;
  const int64_t capacity = (n + step_ + step_ - 1) / step_ * step_;
  if (capacity * stride_ > kMaxBufferBytes) return false;
  auto* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity * stride_)));
  if (!grown) return false;
  data_ = grown;
  capacity_ = static_cast<int32_t>(capacity);
  return true;
}

bool DgnRecordArray::Extend(int32_t n) {
  if (!EnsureFree(n)) return false;
  count_ += n;
  return true;
}

uint8_t* DgnRecordArray::At(int32_t at) {
  return at >= 0 && at < count_ ? data_ + static_cast<size_t>(at) * stride_ : nullptr;
}

const uint8_t* DgnRecordArray::At(int32_t at) const {
  return at >= 0 && at < count_ ? data_ + static_cast<size_t>(at) * stride_ : nullptr;
}

void DgnRecordArray::Shrink() {
  const int32_t keep = std::max(1, count_);
  auto* shrunk = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(keep) * stride_));
  if (!shrunk) return;
  data_ = shrunk;
  capacity_ = keep;
}

uint8_t* DgnRecordArray::Append(const void* records, int32_t n) {
  if (records) return Insert(records, n, count_);
  // A null source only answers where the records would go.
  if (!EnsureFree(n)) return nullptr;
  return data_ + static_cast<size_t>(count_) * stride_;
}

uint8_t* DgnRecordArray::Insert(const void* records, int32_t n, int32_t at) {
  if (n < 0 || at < 0 || at > count_ || !EnsureFree(n)) return nullptr;
  uint8_t* place = data_ + static_cast<size_t>(at) * stride_;
  std::memmove(place + static_cast<size_t>(n) * stride_, place, static_cast<size_t>(count_ - at) * stride_);
  if (records) std::memcpy(place, records, static_cast<size_t>(n) * stride_);
  count_ += n;
  return place;
}

bool DgnRecordArray::Remove(int32_t n, int32_t at) {
  if (n < 0 || at < 0 || static_cast<int64_t>(at) + n > count_) return false;
  uint8_t* place = data_ + static_cast<size_t>(at) * stride_;
  std::memmove(place, place + static_cast<size_t>(n) * stride_, static_cast<size_t>(count_ - at - n) * stride_);
  count_ -= n;
  return true;
}

}  // namespace dgn

dgn::DgnRecordArray* dgn_new_record_array(int32_t record_size, int32_t growth_step, int32_t alignment) {
  if (record_size <= 0) return nullptr;
  auto* array = new (std::nothrow) dgn::DgnRecordArray(record_size, growth_step, alignment);
  if (array && !array->IsValid()) {
    delete array;
    return nullptr;
  }
  return array;
}
