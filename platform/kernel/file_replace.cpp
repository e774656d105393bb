#include "kernel/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <vector>
#include <thread>

#include "kernel/files.h"

namespace lumen {

std::string FolderOfNativePath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

namespace {

constexpr size_t kRandomDigits = 12;  // of CreateUniqueFile
constexpr size_t kMaxTargetNameInTemp = 200;  // room for the dot, the digits and the suffix in 255 bytes

std::string TargetNameInTemp(const std::string& target) {
  std::string name = target.substr(target.find_last_of('/') + 1);
  if (name.size() > kMaxTargetNameInTemp) name.resize(kMaxTargetNameInTemp);
  return name;
}

// Whether an entry of a folder is the new file of a replacement: ".<name>.<12 hex digits>.tmp", of
// the given target name when it is not empty.
bool IsReplacementName(const std::string& entry, const std::string& name) {
  constexpr std::string_view kSuffix = ".tmp";
  const size_t tail = 1 + kRandomDigits + kSuffix.size();
  if (entry.size() < 1 + tail + 1 || entry[0] != '.') return false;
  if (entry.compare(entry.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return false;
  const size_t digits = entry.size() - kSuffix.size() - kRandomDigits;
  if (entry[digits - 1] != '.') return false;
  for (size_t i = digits; i < digits + kRandomDigits; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(entry[i]))) return false;
  return name.empty() || (digits - 2 == name.size() && entry.compare(1, digits - 2, name) == 0);
}

// Removes one new file when no writer holds its lock; the lock taken here keeps a writer that
// opens it in the meantime from going on with a file that is gone (it sees no link and starts anew).
void RemoveWhenStale(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat held, named;
  if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
    unlink(path.c_str());
  close(fd);
}

// Locks a file just made for writing; -1 (the file closed) when a cleaner removed it before the
// lock was had.
int LockNewFile(int fd) {
  struct stat st;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) break;
  }
  if (fstat(fd, &st) != 0 || st.st_nlink == 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void RemoveStaleReplacements(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir))
    if (IsReplacementName(entry->d_name, name)) stale.push_back(folder + "/" + entry->d_name);
  closedir(dir);
  for (const std::string& path : stale) RemoveWhenStale(path);
}

bool FileReplacement::Begin(const std::string& target) {
  Abandon();
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::string folder = FolderOfNativePath(target);
  std::string name = TargetNameInTemp(target);
  RemoveStaleReplacements(folder, name);
  int fd = -1;
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    fd = CreateUniqueFile(folder + "/." + name + ".", ".tmp", 0666, &temp_);
    if (fd < 0) return false;
    fd = LockNewFile(fd);
  }
  if (fd < 0) {
    temp_.clear();
    errno = ENOENT;
    return false;
  }
  if (exists && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  fd_ = fd;
  target_ = target;
  written_ = written_back_ = 0;
  return true;
}

bool FileReplacement::Write(const void* data, size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (!WriteAllToDescriptor(fd_, data, size)) return false;
  written_ += size;
  constexpr uint64_t kWritebackStep = 256 * 1024;
  if (written_ - written_back_ >= kWritebackStep) {
    // Only a hint: where the file system cannot start writeback early, Commit's fsync does it all.
    sync_file_range(fd_, off64_t(written_back_), off64_t(written_ - written_back_), SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
  return true;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  bool ok = fsync(fd_) == 0 || errno == EINVAL;
  int error = ok ? 0 : errno;
  if (close(fd_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  fd_ = -1;
  if (ok && rename(temp_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp_.c_str());
    temp_.clear();
    errno = error;
    return false;
  }
  temp_.clear();
  SyncFolder(FolderOfNativePath(target_));
  return true;
}

void FileReplacement::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

bool FolderLock::Acquire(const std::string& folder, std::chrono::milliseconds timeout) {
  Release();
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::microseconds(50);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      errno = error;
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
  fd_ = fd;
  return true;
}

void FolderLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing releases the flock
  fd_ = -1;
}

}  // namespace lumen
