#include "core/dgn_entry_points.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/dgn_marked_text.h"
#include "kernel/file_replace.h"
#include "kernel/path_check.h"
#include "kernel/paths.h"
#include "kernel/unicode.h"

namespace {

constexpr uint64_t kMaxWholeFile = 256u << 20;

std::u16string g_reference_path;

std::u16string FromAnsi(const char* text) {
  return text ? dgn::WidenAnsi(reinterpret_cast<const uint8_t*>(text), std::strlen(text)) : std::u16string();
}

std::string Native(const char16_t* path) {
  if (!path) return {};
  return lumen::NativePath(lumen::Utf16ToUtf8(path));
}

}  // namespace

size_t dgn_set_reference_path(const char* ansi_folders) {
  g_reference_path = FromAnsi(ansi_folders);
  return g_reference_path.size();
}

const std::u16string& dgn_get_reference_path() { return g_reference_path; }

namespace {

// A regular file this process may read, not empty and at most kMaxWholeFile bytes, opened for
// reading; -1 otherwise. `size` receives its size.
int OpenFileToRead(const char16_t* path, size_t* size) {
  const std::string native = Native(path);
  if (native.empty() || lumen::CheckFileToRead(native) != lumen::PathProblem::kNone) return -1;
  const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      static_cast<uint64_t>(info.st_size) > kMaxWholeFile) {
    close(fd);
    return -1;
  }
  *size = static_cast<size_t>(info.st_size);
  return fd;
}

// Reads up to `count` bytes at the file position; fewer only at the file's end.
size_t ReadUpTo(int fd, uint8_t* to, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = read(fd, to + done, count - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace

bool dgn_read_whole_file_wide(const char16_t* path, std::vector<uint8_t>* out) {
  if (!out) return false;
  out->clear();
  size_t size = 0;
  const int fd = OpenFileToRead(path, &size);
  if (fd < 0) return false;
  out->resize(size + 1, 0);
  // A file that shrank while it was read keeps what was there.
  const size_t done = ReadUpTo(fd, out->data(), size);
  out->resize(done + 1);
  (*out)[done] = 0;
  close(fd);
  if (done == 0) out->clear();
  return done > 0;
}

DgnFileWindow::~DgnFileWindow() {
  if (fd_ >= 0) close(fd_);
}

bool DgnFileWindow::Open(const char16_t* path) {
  if (fd_ >= 0) return false;
  size_t size = 0;
  fd_ = OpenFileToRead(path, &size);
  return fd_ >= 0;
}

const uint8_t* DgnFileWindow::At(uint64_t at, uint32_t count) {
  if (at >= start_ && at + count <= start_ + window_.size()) return window_.data() + (at - start_);
  if (fd_ < 0 || at < start_) return nullptr;
  // The bytes from `at` on that the window holds move to its front; the rest of it is read.
  const uint64_t kept = at < start_ + window_.size() ? start_ + window_.size() - at : 0;
  if (kept) std::memmove(window_.data(), window_.data() + (at - start_), static_cast<size_t>(kept));
  if (!kept && lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) return nullptr;
  start_ = at;
  const size_t wanted = std::max<size_t>(kWindowBytes, count);
  window_.resize(wanted);
  window_.resize(static_cast<size_t>(kept) + ReadUpTo(fd_, window_.data() + kept, wanted - static_cast<size_t>(kept)));
  return count <= window_.size() ? window_.data() : nullptr;
}

bool dgn_read_whole_file(const char* ansi_path, std::vector<uint8_t>* out) {
  return dgn_read_whole_file_wide(FromAnsi(ansi_path).c_str(), out);
}

bool dgn_write_whole_file_wide(const char16_t* path, const void* data, size_t length) {
  const std::string native = Native(path);
  if (native.empty() || (length && !data)) return false;
  lumen::FileReplacement replacement;
  if (!replacement.Begin(native)) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < length;) {
    const ssize_t wrote = write(replacement.fd(), bytes + done, length - done);
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return replacement.Commit();
}

bool dgn_write_whole_file(const char* ansi_path, const void* data, size_t length) {
  return dgn_write_whole_file_wide(FromAnsi(ansi_path).c_str(), data, length);
}

bool dgn_file_exists(const char16_t* path) {
  const std::string native = Native(path);
  return !native.empty() && lumen::CheckFileToRead(native) == lumen::PathProblem::kNone;
}
