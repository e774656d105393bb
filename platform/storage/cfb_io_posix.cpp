// File access for compound files with POSIX calls. Everything the library does with the file system
// is here, so that it can move onto the kernel layer's file functions in one place.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kernel/paths.h"
#include "kernel/unicode.h"
#include "storage/cfb_io.h"

namespace lumen::cfb {
namespace {

std::atomic<FileChangeHook> g_change_hook{nullptr};

void BeforeChange() {
  if (FileChangeHook hook = g_change_hook.load(std::memory_order_relaxed)) hook();
}

class PosixFileIo final : public CfbIo {
 public:
  explicit PosixFileIo(int fd) : fd_(fd) {}
  ~PosixFileIo() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
      ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }

  bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    BeforeChange();
    size_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < count) {
      ssize_t n = ::pwrite(fd_, p + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
  }

  bool SetSize(uint64_t size) override {
    BeforeChange();
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
  }

  bool Flush() override {
    BeforeChange();
    return ::fsync(fd_) == 0 || errno == EINVAL;
  }

  int64_t AvailableSpace() override {
    struct statvfs fs;
    if (::fstatvfs(fd_, &fs) != 0) return -1;
    const uint64_t bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    return bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
  }

 private:
  int fd_;
};

IoOpenError ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return IoOpenError::kNotFound;
    case ENOTDIR:
      return IoOpenError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return IoOpenError::kAccessDenied;
    case EEXIST:
      return IoOpenError::kExists;
    case EMFILE:
    case ENFILE:
      return IoOpenError::kTooManyFiles;
    default:
      return IoOpenError::kOther;
  }
}

}  // namespace

std::unique_ptr<CfbIo> OpenFileIo(const std::string& path, FileOpenMode mode, IoOpenError* error) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileOpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case FileOpenMode::kReadWrite:
      flags |= O_RDWR;
      break;
    case FileOpenMode::kCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case FileOpenMode::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  // Without O_NONBLOCK a FIFO would hold the open until some writer came; the check below refuses it.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    int e = errno;
    if (error) {
      *error = ErrorFromErrno(e);
      // A missing folder on the way is another failure than a missing file.
      if (e == ENOENT) {
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos && slash > 0 && !PathExists(path.substr(0, slash)))
          *error = IoOpenError::kPathNotFound;
      }
    }
    return nullptr;
  }
  // A directory or a device is no compound file; refusing it here keeps reads bounded.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    if (error) *error = IoOpenError::kAccessDenied;
    return nullptr;
  }
  if (error) *error = IoOpenError::kNone;
  return std::make_unique<PosixFileIo>(fd);
}

void SetFileChangeHook(FileChangeHook hook) { g_change_hook.store(hook, std::memory_order_relaxed); }

bool FileIdentity(const std::string& path, uint64_t* device, uint64_t* inode) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string ExistingFileToReplace(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), W_OK) != 0) return {};
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

bool ReplaceFile(const std::string& source, const std::string& target) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) ::chmod(source.c_str(), st.st_mode & 07777);
  return ::rename(source.c_str(), target.c_str()) == 0;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char buffer[4096];
  if (!::getcwd(buffer, sizeof buffer)) return path;
  return std::string(buffer) + "/" + path;
}

std::unique_ptr<CfbIo> CreateTempFileIo(const std::string& near, std::string* path) {
  std::string pattern;
  if (near.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumen-stg-XXXXXX";
  } else {
    pattern = near + ".tmp-XXXXXX";
  }
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  *path = pattern;
  return std::make_unique<PosixFileIo>(fd);
}

namespace {

// The permissions a file created now gets: 0666 less the process's umask, read without changing it.
mode_t NewFileMode() {
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// Where nothing is yet, the new file is written under a temporary name beside the target and renamed
// into place once complete: a process killed mid-write leaves no half file at the target. Anything
// already at the path (a folder, a link, a file this process may not write) is opened as it stands,
// so that the refusal is the one a create there gives.
std::unique_ptr<CfbIo> CreateNewFileIo(const std::string& path, std::string* temp, std::string* replace,
                                       IoOpenError* error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return OpenFileIo(path, FileOpenMode::kCreate, error);
  const std::string target = AbsolutePath(path);
  auto io = CreateTempFileIo(target, temp);
  if (!io) return OpenFileIo(path, FileOpenMode::kCreate, error);
  ::chmod(temp->c_str(), NewFileMode());
  *replace = target;
  return io;
}

}  // namespace

std::unique_ptr<CfbIo> CreateFileIo(const std::string& path, std::string* temp, std::string* replace,
                                    IoOpenError* error) {
  temp->clear();
  *replace = ExistingFileToReplace(path);
  if (replace->empty()) return CreateNewFileIo(path, temp, replace, error);
  auto io = CreateTempFileIo(*replace, temp);
  if (!io && error) *error = IoOpenError::kAccessDenied;
  return io;
}

std::string FilePath(std::u16string_view path) {
  std::string mapped = lumen::NativePath(lumen::Utf16ToUtf8(path));
  return mapped.empty() ? mapped : AbsolutePath(mapped);
}

int64_t CurrentTime() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

uint64_t CurrentFileTime() {
  auto since1970 =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return static_cast<uint64_t>(since1970 / 100) + 116444736000000000ull;
}

}  // namespace lumen::cfb
