// DgnRecordArray: a growable array of fixed-size records lying one stride (the record size rounded up
// to the alignment) apart, growing by whole steps of records.
#pragma once

#include <cstdint>

namespace dgn {

class DgnRecordArray {
 public:
  // Growth step 0: 1024 / record size records, at least 1; alignment 0: 1. IsValid() tells whether
  // the first block could be allocated.
  DgnRecordArray(int32_t record_size, int32_t growth_step, int32_t alignment);
  DgnRecordArray(const DgnRecordArray&) = delete;
  DgnRecordArray& operator=(const DgnRecordArray&) = delete;
  virtual ~DgnRecordArray();

  virtual void Destroy() { delete this; }
  DgnRecordArray* Clone() const;
  void Clear() { count_ = 0; }
  int32_t GetCount() const { return count_; }
  bool Extend(int32_t n);
  uint8_t* GetData() { return data_; }
  uint8_t* At(int32_t at);
  const uint8_t* At(int32_t at) const;
  void Shrink();
  uint8_t* Append(const void* records, int32_t n);
  uint8_t* Insert(const void* records, int32_t n, int32_t at);
  bool Remove(int32_t n, int32_t at);
  bool Reserve(int64_t n);
  bool EnsureFree(int32_t n) { return n >= 0 && Reserve(static_cast<int64_t>(count_) + n); }

  bool IsValid() const { return data_ != nullptr; }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetGrowthStep() const { return step_; }
  int32_t GetStride() const { return stride_; }

 private:
  uint8_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t record_size_;
  int32_t step_;
  int32_t alignment_;
  int32_t stride_;
};

}  // namespace dgn

// Null when memory runs out or the record size is not positive.
dgn::DgnRecordArray* dgn_new_record_array(int32_t record_size, int32_t growth_step, int32_t alignment);
