// The toolkit's plain entry points beside dgn_open_file: the reference search folders and the
// whole-file reads and writes over the platform's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The ";"-separated folders a reference attachment's file is searched in, kept whole. Answers the
// characters converted.
size_t dgn_set_reference_path(const char* ansi_folders);
const std::u16string& dgn_get_reference_path();

// Reads a regular file whole, at most 256 MB: `out` holds its bytes and one 0 byte behind them.
// False for a missing, unreadable, empty or too large file, and for anything that is no regular file
// (a FIFO or a device never blocks the read).
bool dgn_read_whole_file_wide(const char16_t* path, std::vector<uint8_t>* out);
bool dgn_read_whole_file(const char* ansi_path, std::vector<uint8_t>* out);
// A regular file read forward through a window of 1 MiB (larger when one read asks for more): of
// the file that dgn_read_whole_file_wide would read, only the bytes near those asked for last are in
// memory.
class DgnFileWindow {
 public:
  static constexpr size_t kWindowBytes = size_t{1} << 20;

  DgnFileWindow() = default;
  DgnFileWindow(const DgnFileWindow&) = delete;
  DgnFileWindow& operator=(const DgnFileWindow&) = delete;
  ~DgnFileWindow();

  // False for the files dgn_read_whole_file_wide refuses.
  bool Open(const char16_t* path);
  // Bytes [at, at + count) of the file, valid until the next call; null when the file ends before
  // at + count or `at` lies before the window, which moves only forward.
  const uint8_t* At(uint64_t at, uint32_t count);

 private:
  int fd_ = -1;
  uint64_t start_ = 0;           // file offset of the window's first byte
  std::vector<uint8_t> window_;  // the bytes read from start_ on
};

// Writes a file whole: the old file stays until the new one is complete on disc.
bool dgn_write_whole_file_wide(const char16_t* path, const void* data, size_t length);
bool dgn_write_whole_file(const char* ansi_path, const void* data, size_t length);
// True when the path names a regular file this process may read.
bool dgn_file_exists(const char16_t* path);
