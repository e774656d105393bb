#include "kernel/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

bool FileReplacement::Begin(const std::string& target) {
  Abandon();
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::string folder = FolderOfNativePath(target);
  std::string name = target.substr(target.find_last_of('/') + 1);
  // Room for the dot, the random digits and the suffix within a name of 255 bytes.
  if (name.size() > 200) name.resize(200);
  int fd = CreateUniqueFile(folder + "/." + name + ".", ".tmp", 0666, &temp_);
  if (fd < 0) return false;
  if (exists && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  fd_ = fd;
  target_ = target;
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
