#include <algorithm>
#include <cstring>

#include "core/dgn_stream.h"
#include "storage/cfb.h"

namespace dgn {

DgnStorageStream::DgnStorageStream(CfbStorageStack* storage, const char* name, bool write_mode)
    : storage_(storage), write_mode_(write_mode) {
  ok_ = storage_ && name && (write_mode ? storage_->CreateStreamA(name) : storage_->OpenStreamA(name));
  opened_ = ok_;
}

DgnStorageStream::~DgnStorageStream() {
  if (opened_) storage_->CloseStream();
}

uint32_t DgnStorageStream::Read(void* buffer, uint32_t size) {
  if (at_end_ || !ok_) return 0;
  if (write_mode_) {
    ok_ = false;
    return 0;
  }
  uint32_t count = 0;
  ok_ = storage_->Read(buffer, size, &count);
  if (!ok_) return 0;
  if (count == 0) at_end_ = true;
  return count;
}

bool DgnStorageStream::Write(const void* data, uint32_t size) {
  if (!ok_) return false;
  if (!write_mode_) {
    ok_ = false;
    return false;
  }
  ok_ = storage_->Write(data, size);
  return ok_;
}

uint64_t DgnStorageStream::GetRemaining() const { return ok_ && storage_ ? storage_->RemainingSize() : 0; }

uint32_t DgnMemoryStream::Read(void* buffer, uint32_t size) {
  if (at_end_ || !ok_) return 0;
  if (write_mode_) {
    ok_ = false;
    return 0;
  }
  const uint32_t count = std::min(size, remaining_);
  std::memcpy(buffer, current_, count);
  current_ += count;
  remaining_ -= count;
  if (remaining_ == 0) at_end_ = true;
  return count;
}

bool DgnMemoryStream::Write(const void* data, uint32_t size) {
  const uint32_t count = std::min(size, remaining_);
  std::memcpy(current_, data, count);
  current_ += count;
  remaining_ -= count;
  return count == size;
}

}  // namespace dgn
