// Memory under streams and byte arrays: CreateStreamOnHGlobal, CreateILockBytesOnHGlobal, and the
// byte store that transacted compound files work in until they commit.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "storage/cfb_io.h"
#include "storage/storage.h"
#include "storage/storage_impl.h"

namespace lumen::storage {

namespace {

// More than this is refused rather than tried: positions come from callers, and a stream of
// terabytes in memory is no request anyone means.
constexpr uint64_t kMaxMemory = uint64_t{1} << 40;

class MemoryStream final : public ComObject<IStream> {
 public:
  explicit MemoryStream(std::shared_ptr<MemoryBytes> bytes) : bytes_(std::move(bytes)) {}

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(bytes_->mutex);
    const auto& data = bytes_->data;
    ULONG n = 0;
    if (position_ < data.size()) n = static_cast<ULONG>(std::min<uint64_t>(cb, data.size() - position_));
    if (n) std::memcpy(pv, data.data() + position_, n);
    position_ += n;
    if (pcbRead) *pcbRead = n;
    return S_OK;
  }

  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (cb == 0) return S_OK;
    std::lock_guard lock(bytes_->mutex);
    HRESULT hr = bytes_->WriteAt(position_, pv, cb);
    if (FAILED(hr)) return hr;
    position_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override {
    std::lock_guard lock(bytes_->mutex);
    int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<int64_t>(position_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<int64_t>(bytes_->data.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    int64_t target;
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(target);
    if (newpos) newpos->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    std::lock_guard lock(bytes_->mutex);
    return bytes_->SetSize(size.QuadPart);
  }

  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
    return CopyStreamRange(this, pstm, cb, pcbRead, pcbWritten);
  }

  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* st, DWORD) override {
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATSTG{};
    st->type = STGTY_STREAM;
    std::lock_guard lock(bytes_->mutex);
    st->cbSize.QuadPart = bytes_->data.size();
    st->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    auto* clone = new (std::nothrow) MemoryStream(bytes_);
    if (!clone) return E_OUTOFMEMORY;
    clone->position_ = position_;
    *out = clone;
    return S_OK;
  }

 private:
  std::shared_ptr<MemoryBytes> bytes_;
  uint64_t position_ = 0;
};

class MemoryLockBytes final : public ComObject<ILockBytes> {
 public:
  explicit MemoryLockBytes(std::shared_ptr<MemoryBytes> bytes) : bytes_(std::move(bytes)) {}

  HRESULT ReadAt(ULARGE_INTEGER offset, void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(bytes_->mutex);
    const auto& data = bytes_->data;
    ULONG n = 0;
    if (offset.QuadPart < data.size()) n = static_cast<ULONG>(std::min<uint64_t>(cb, data.size() - offset.QuadPart));
    if (n) std::memcpy(pv, data.data() + offset.QuadPart, n);
    if (pcbRead) *pcbRead = n;
    return S_OK;
  }

  HRESULT WriteAt(ULARGE_INTEGER offset, const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(bytes_->mutex);
    HRESULT hr = bytes_->WriteAt(offset.QuadPart, pv, cb);
    if (SUCCEEDED(hr) && pcbWritten) *pcbWritten = cb;
    return hr;
  }

  HRESULT Flush() override { return S_OK; }

  HRESULT SetSize(ULARGE_INTEGER cb) override {
    std::lock_guard lock(bytes_->mutex);
    return bytes_->SetSize(cb.QuadPart);
  }

  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* st, DWORD) override {
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATSTG{};
    st->type = STGTY_LOCKBYTES;
    std::lock_guard lock(bytes_->mutex);
    st->cbSize.QuadPart = bytes_->data.size();
    st->grfMode = STGM_READWRITE;
    return S_OK;
  }

 private:
  std::shared_ptr<MemoryBytes> bytes_;
};

class MemoryIo final : public cfb::CfbIo {
 public:
  explicit MemoryIo(std::shared_ptr<MemoryBytes> bytes) : bytes_(std::move(bytes)) {}
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    std::lock_guard lock(bytes_->mutex);
    const auto& data = bytes_->data;
    if (offset >= data.size()) return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, data.size() - offset));
    std::memcpy(buffer, data.data() + offset, n);
    return static_cast<int64_t>(n);
  }
  bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    std::lock_guard lock(bytes_->mutex);
    return SUCCEEDED(bytes_->WriteAt(offset, buffer, count));
  }
  int64_t Size() override {
    std::lock_guard lock(bytes_->mutex);
    return static_cast<int64_t>(bytes_->data.size());
  }
  bool SetSize(uint64_t size) override {
    std::lock_guard lock(bytes_->mutex);
    return SUCCEEDED(bytes_->SetSize(size));
  }
  bool Flush() override { return true; }

 private:
  std::shared_ptr<MemoryBytes> bytes_;
};

}  // namespace

HRESULT MemoryBytes::WriteAt(uint64_t offset, const void* pv, size_t cb) {
  if (offset > kMaxMemory || cb > kMaxMemory - offset) return STG_E_MEDIUMFULL;
  try {
    if (offset + cb > data.size()) data.resize(static_cast<size_t>(offset + cb));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  }
  if (cb) std::memcpy(data.data() + offset, pv, cb);
  return S_OK;
}

HRESULT MemoryBytes::SetSize(uint64_t size) {
  if (size > kMaxMemory) return STG_E_MEDIUMFULL;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

std::unique_ptr<cfb::CfbIo> MemoryIoOn(std::shared_ptr<MemoryBytes> bytes) {
  return std::make_unique<MemoryIo>(std::move(bytes));
}

HRESULT CopyStreamRange(IStream* from, IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                        ULARGE_INTEGER* pcbWritten) {
  if (pcbRead) pcbRead->QuadPart = 0;
  if (pcbWritten) pcbWritten->QuadPart = 0;
  if (!to) return STG_E_INVALIDPOINTER;
  std::vector<uint8_t> buffer(65536);
  uint64_t left = cb.QuadPart;
  uint64_t read_total = 0, written_total = 0;
  HRESULT hr = S_OK;
  while (left > 0) {
    ULONG want = static_cast<ULONG>(std::min<uint64_t>(left, buffer.size()));
    ULONG got = 0;
    hr = from->Read(buffer.data(), want, &got);
    if (FAILED(hr) || got == 0) break;
    read_total += got;
    ULONG put = 0;
    hr = to->Write(buffer.data(), got, &put);
    written_total += put;
    if (FAILED(hr)) break;
    if (put != got) {
      hr = STG_E_MEDIUMFULL;
      break;
    }
    left -= got;
  }
  if (pcbRead) pcbRead->QuadPart = read_total;
  if (pcbWritten) pcbWritten->QuadPart = written_total;
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace lumen::storage

using namespace lumen::storage;

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, IStream** ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  if (hGlobal) return E_INVALIDARG;
  try {
    *ppstm = new MemoryStream(std::make_shared<MemoryBytes>());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL, ILockBytes** pplkbyt) {
  if (!pplkbyt) return E_INVALIDARG;
  *pplkbyt = nullptr;
  if (hGlobal) return E_INVALIDARG;
  try {
    *pplkbyt = new MemoryLockBytes(std::make_shared<MemoryBytes>());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
