#include "core/dgn_entry_points.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool dgn_read_whole_file_wide(const char16_t* path, std::vector<uint8_t>* out) {
  if (!out) return false;
  out->clear();
  const std::string native = Native(path);
  if (native.empty() || lumen::CheckFileToRead(native) != lumen::PathProblem::kNone) return false;
  const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<uint64_t>(info.st_size) <= kMaxWholeFile;
  if (ok) {
    out->resize(static_cast<size_t>(info.st_size) + 1, 0);
    size_t done = 0;
    while (ok && done < static_cast<size_t>(info.st_size)) {
      const ssize_t got = read(fd, out->data() + done, static_cast<size_t>(info.st_size) - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    // A file that shrank while it was read keeps what was there.
    out->resize(done + 1);
    (*out)[done] = 0;
    ok = done > 0;
  }
  close(fd);
  if (!ok) out->clear();
  return ok;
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
