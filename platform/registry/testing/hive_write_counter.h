// For tests: counts the saves of a hive file as the kernel sees them. A hive is saved by renaming a
// finished temporary file over it, so each save is one IN_MOVED_TO event of its name in its folder.
// The IN_MOVED_FROM events of the temporary files are watched too: they come between, so the kernel
// never merges two saves into one event as it does with identical events in a row.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace lumen::testing {

class HiveWriteCounter {
 public:
  // `folder` holds the hive file `file_name`; saves are counted from now on.
  HiveWriteCounter(const std::string& folder, std::string file_name) : file_name_(std::move(file_name)) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~HiveWriteCounter() {
    if (fd_ >= 0) close(fd_);
  }
  HiveWriteCounter(const HiveWriteCounter&) = delete;
  HiveWriteCounter& operator=(const HiveWriteCounter&) = delete;

  bool ok() const { return fd_ >= 0; }

  // The saves since the last call (or the start); -1 when events were lost or cannot be read.
  int Saves() {
    if (fd_ < 0) return -1;
    int saves = 0;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0) return errno == EAGAIN ? saves : -1;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_Q_OVERFLOW) return -1;
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && file_name_ == event->name) ++saves;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  std::string file_name_;
  int fd_ = -1;
};

}  // namespace lumen::testing
