#include "lock_bytes.h"

#include <cstring>
#include <new>

#include "com/unknown.h"
#include "ob_stream.h"
#include "stream_open.h"

namespace prism {

namespace {

constexpr char16_t kLockBytesName[] = u"GLockBytes";

FILETIME FileTimeNow() {
  uint64_t now = GCurrentFileTime();
  return FILETIME{static_cast<DWORD>(now), static_cast<DWORD>(now >> 32)};
}

struct GLockBytes final : lumen::ComObject<ILockBytes> {
  GLockBytes(IStorage* storage, const OLECHAR* name, DWORD mode) : stream_(storage) {
    status_.type = STGTY_LOCKBYTES;
    if (!name) return;
    DWORD share = mode & 0x70;
    if (share != STGM_SHARE_EXCLUSIVE && share != STGM_SHARE_DENY_WRITE && share != STGM_SHARE_DENY_READ &&
        share != STGM_SHARE_DENY_NONE)
      share = 0;
    DWORD flags = (mode & 3) | ((mode & STGM_CREATE) ? kOBCreate : 0);
    if (!stream_.Open(name, flags, share)) return;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    if (SUCCEEDED(stream_.Stream()->Seek(zero, STREAM_SEEK_END, &end))) status_.cbSize = end;
  }
  ~GLockBytes() override { stream_.Close(); }

  HRESULT ReadAt(ULARGE_INTEGER offset, void* pv, ULONG cb, ULONG* read) override {
    if (read) *read = 0;
    status_.atime = FileTimeNow();
    IStream* stream = stream_.Stream();
    if (!stream) return S_OK;
    ULONG got = 0;
    HRESULT hr = SeekTo(offset);
    if (SUCCEEDED(hr)) hr = stream->Read(pv, cb, &got);
    bytesRead_ += got;
    if (read) *read = got;
    return FAILED(hr) ? hr : S_OK;
  }

  HRESULT WriteAt(ULARGE_INTEGER offset, const void* pv, ULONG cb, ULONG* written) override {
    if (written) *written = 0;
    status_.mtime = status_.atime = FileTimeNow();
    IStream* stream = stream_.Stream();
    if (!stream) return S_OK;
    ULONG put = 0;
    HRESULT hr = SeekTo(offset);
    if (SUCCEEDED(hr)) hr = stream->Write(pv, cb, &put);
    bytesWritten_ += put;
    if (written) *written = put;
    if (offset.QuadPart + put > status_.cbSize.QuadPart) status_.cbSize.QuadPart = offset.QuadPart + put;
    if (FAILED(hr)) return hr;
    return put == cb ? S_OK : STG_E_WRITEFAULT;
  }

  HRESULT Flush() override {
    stream_.Commit();
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER cb) override {
    if (cb.QuadPart > status_.cbSize.QuadPart) status_.cbSize = cb;
    return S_OK;
  }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = status_;
    stat->pwcsName = nullptr;
    if (!(flags & STATFLAG_NONAME)) {
      auto* name = static_cast<OLECHAR*>(CoTaskMemAlloc(sizeof(kLockBytesName)));
      if (!name) return E_OUTOFMEMORY;
      std::memcpy(name, kLockBytesName, sizeof(kLockBytesName));
      stat->pwcsName = name;
    }
    return S_OK;
  }

  uint64_t bytesRead_ = 0, bytesWritten_ = 0;

 private:
  HRESULT SeekTo(ULARGE_INTEGER offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset.QuadPart);
    return stream_.Stream()->Seek(to, STREAM_SEEK_SET, nullptr);
  }

  IOBStream stream_;
  STATSTG status_{};
};

}  // namespace

ILockBytes* CreateGLockBytes(IStorage* storage, const OLECHAR* name, DWORD mode) {
  return new (std::nothrow) GLockBytes(storage, name, mode);
}

uint64_t GLockBytesRead(ILockBytes* bytes) { return bytes ? static_cast<GLockBytes*>(bytes)->bytesRead_ : 0; }
uint64_t GLockBytesWritten(ILockBytes* bytes) {
  return bytes ? static_cast<GLockBytes*>(bytes)->bytesWritten_ : 0;
}

}  // namespace prism
