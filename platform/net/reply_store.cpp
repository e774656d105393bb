#include "net/reply_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/files.h"

namespace lumen::net {
namespace {

// A file no other process can open: O_TMPFILE where the file system has it, else a name that is
// removed at once.
int OpenUnnamedTemporary() {
  std::string folder = TempFolder();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder + "/lumen-reply-XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) unlink(pattern.c_str());
  return fd;
}

bool WriteAll(int fd, const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

ReplyStore::~ReplyStore() { Clear(); }

void ReplyStore::Clear() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  memory_.clear();
  memory_.shrink_to_fit();
  size_ = 0;
}

bool ReplyStore::Spill() {
  fd_ = OpenUnnamedTemporary();
  if (fd_ < 0) return false;
  if (!WriteAll(fd_, memory_.data(), memory_.size(), 0)) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  memory_.clear();
  memory_.shrink_to_fit();
  return true;
}

bool ReplyStore::Append(const char* data, size_t size) {
  if (size == 0) return true;
  if (fd_ < 0 && memory_.size() + size > kMemoryLimit && !Spill()) return false;
  if (fd_ >= 0) {
    if (!WriteAll(fd_, data, size, size_)) return false;
  } else {
    memory_.append(data, size);
  }
  size_ += size;
  return true;
}

size_t ReplyStore::Read(uint64_t position, char* out, size_t size) const {
  if (position >= size_ || size == 0) return 0;
  uint64_t left = size_ - position;
  if (size > left) size = static_cast<size_t>(left);
  if (fd_ < 0) {
    memory_.copy(out, size, static_cast<size_t>(position));
    return size;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd_, out + done, size - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace lumen::net
