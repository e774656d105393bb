/*
 * Serves regular files as IStream objects on top of a POSIX descriptor. OpenFileStream opens and
 * checks the file, empties it when it is for writing, and gives the descriptor to a new stream at
 * position 0. Reads and writes name their offset explicitly from the stream's own position, so
 * clones can share one descriptor without moving each other. System errors come back as STG_E_
 * codes.
 */
#include "file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "kernel/system_time.h"
#include "kernel/unicode.h"

namespace lumen::engine {
namespace {

// The descriptor is shared by a stream and its clones; each has a position of its own.
struct FileHandle {
  // Stays -1 until an open succeeds, and the destructor skips negative values, so a handle whose
  // open failed closes nothing.
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

// Used while opening. An error without a case of its own, such as running out of descriptors,
// comes back as STG_E_READFAULT, even when the file was to be written.
HRESULT FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return STG_E_FILENOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return STG_E_ACCESSDENIED;
    case EISDIR:
      return STG_E_INVALIDNAME;
    case ENOSPC:
      return STG_E_MEDIUMFULL;
    default:
      return STG_E_READFAULT;
  }
}

class FileStream final : public ComObject<IStream> {
 public:
  FileStream(std::shared_ptr<FileHandle> handle, std::string path, bool write, uint64_t position)
      : handle_(std::move(handle)), path_(std::move(path)), write_(write), position_(position) {}

  // Loops because pread may return less than asked. With 6 bytes left and 10 wanted, the first
  // call gives 6, the next gives 0, and the result is S_OK with a count of 6; the end of the file
  // is not an error. After a failure the count and the position still cover the bytes that did
  // arrive.
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
    ULONG done = 0;
    auto* out = static_cast<uint8_t*>(pv);
    while (done < cb) {
      ssize_t n = ::pread(handle_->fd, out + done, cb - done, static_cast<off_t>(position_));
      if (n < 0) {
        // A signal interrupted the call before it moved any data, so the same range is simply
        // tried again.
        if (errno == EINTR) continue;
        if (pcbRead) *pcbRead = done;
        return STG_E_READFAULT;
      }
      if (n == 0) break;
      done += static_cast<ULONG>(n);
      position_ += static_cast<uint64_t>(n);
    }
    if (pcbRead) *pcbRead = done;
    return S_OK;
  }

  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!write_) return STG_E_ACCESSDENIED;
    if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
    ULONG done = 0;
    const auto* in = static_cast<const uint8_t*>(pv);
    while (done < cb) {
      // Writing at a position beyond the end extends the file, and the gap reads as zeros.
      ssize_t n = ::pwrite(handle_->fd, in + done, cb - done, static_cast<off_t>(position_));
      if (n < 0) {
        if (errno == EINTR) continue;
        if (pcbWritten) *pcbWritten = done;
        return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
      }
      done += static_cast<ULONG>(n);
      position_ += static_cast<uint64_t>(n);
    }
    if (pcbWritten) *pcbWritten = done;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<int64_t>(position_);
        break;
      // The size is asked for on each call, so growth made through a clone or another process
      // counts.
      case STREAM_SEEK_END: {
        struct stat st {};
        if (::fstat(handle_->fd, &st) != 0) return STG_E_SEEKERROR;
        base = st.st_size;
        break;
      }
      default:
        return STG_E_INVALIDFUNCTION;
    }
    int64_t target = 0;
    // Rejects overflow and positions before the start, leaving position_ as it was. In a 100-byte
    // file, -20 from the end gives 80, while -120 gives -20 and is refused. A target past the end
    // is allowed.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(target);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (!write_) return STG_E_ACCESSDENIED;
    // off_t is signed, so a larger value would turn negative in the cast below.
    if (size.QuadPart > static_cast<uint64_t>(LLONG_MAX)) return STG_E_INVALIDFUNCTION;
    if (::ftruncate(handle_->fd, static_cast<off_t>(size.QuadPart)) != 0) return STG_E_MEDIUMFULL;
    return S_OK;
  }

  // Copies from the current position in pieces of up to 64 KiB: 150000 bytes go as 65536, 65536
  // and 18928. The end of the file stops it early with S_OK, so a huge count means "the rest". If
  // the target fails, this stream has still moved past the piece it read.
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
    if (pcbRead) pcbRead->QuadPart = 0;
    if (pcbWritten) pcbWritten->QuadPart = 0;
    if (!target) return STG_E_INVALIDPOINTER;
    uint8_t buffer[65536];
    uint64_t left = cb.QuadPart, read = 0, written = 0;
    while (left > 0) {
      ULONG want = static_cast<ULONG>(std::min<uint64_t>(left, sizeof buffer));
      ULONG got = 0;
      if (HRESULT hr = Read(buffer, want, &got); FAILED(hr)) return hr;
      if (got == 0) break;
      read += got;
      ULONG put = 0;
      HRESULT hr = target->Write(buffer, got, &put);
      written += put;
      if (FAILED(hr)) {
        if (pcbRead) pcbRead->QuadPart = read;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
      }
      left -= got;
    }
    if (pcbRead) pcbRead->QuadPart = read;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return S_OK;
  }

  // Writes go straight to the descriptor and are not held back here, so there is nothing to commit
  // or to undo.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    // Clearing first leaves pwcsName null when the name is not wanted or a later step fails, so a
    // caller never frees a stray pointer.
    std::memset(stat, 0, sizeof *stat);
    struct stat st {};
    if (::fstat(handle_->fd, &st) != 0) return STG_E_ACCESSDENIED;
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<uint64_t>(st.st_size);
    stat->mtime = FileTimeOf(st.st_mtim);
    stat->atime = FileTimeOf(st.st_atim);
    stat->ctime = FileTimeOf(st.st_ctim);
    stat->grfMode = write_ ? STGM_READWRITE : STGM_READ;
    if (!(flags & STATFLAG_NONAME)) {
      std::u16string name = Utf8ToUtf16(path_);
      // The name passes to the caller, who releases it with CoTaskMemFree as AttachToStorage does.
      // The extra unit is for the terminating zero.
      auto* text = static_cast<OLECHAR*>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
      if (!text) return STG_E_INSUFFICIENTMEMORY;
      std::copy(name.begin(), name.end(), text);
      text[name.size()] = 0;
      stat->pwcsName = text;
    }
    return S_OK;
  }

  HRESULT Clone(IStream** copy) override {
    if (!copy) return STG_E_INVALIDPOINTER;
    *copy = nullptr;
    // The clone starts at the position held now and moves on its own afterwards. It shares the
    // handle, so the descriptor stays open until the last of these streams is gone.
    auto* clone = new (std::nothrow) FileStream(handle_, path_, write_, position_);
    if (!clone) return STG_E_INSUFFICIENTMEMORY;
    *copy = clone;
    return S_OK;
  }

 private:
  std::shared_ptr<FileHandle> handle_;
  std::string path_;
  bool write_;
  uint64_t position_;
};

}  // namespace

HRESULT OpenFileStream(const std::string& path, bool write, IStream** stream) {
  if (!stream) return STG_E_INVALIDPOINTER;
  *stream = nullptr;
  if (path.empty()) return STG_E_INVALIDNAME;
  // The handle owns the descriptor from the moment it is opened, so each early return below closes
  // it.
  auto handle = std::make_shared<FileHandle>();
  // Opened without blocking, so that a FIFO without a peer cannot hang the caller; only regular files
  // are streams, and a write target is emptied only once it is known to be one.
  handle->fd = write ? ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666)
                     : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle->fd < 0) return FromErrno(errno);
  struct stat st {};
  if (::fstat(handle->fd, &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return STG_E_INVALIDNAME;
  // O_NONBLOCK was wanted just for the open; the other status flags are kept as they are.
  if (::fcntl(handle->fd, F_SETFL, ::fcntl(handle->fd, F_GETFL) & ~O_NONBLOCK) != 0) return FromErrno(errno);
  if (write && ::ftruncate(handle->fd, 0) != 0) return FromErrno(errno);
  std::error_code error;
  // An absolute path keeps the name reported by Stat meaningful if the working directory changes
  // later: "a/../b" opened in /w becomes "/w/b". The file is already open, so this affects the
  // name alone, and on failure the path as given is used.
  std::string full = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) full = path;
  auto* raw = new (std::nothrow) FileStream(std::move(handle), std::move(full), write, 0);
  if (!raw) return STG_E_INSUFFICIENTMEMORY;
  *stream = raw;
  return S_OK;
}

}  // namespace lumen::engine
