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
// Writes a file whole: the old file stays until the new one is complete on disc.
bool dgn_write_whole_file_wide(const char16_t* path, const void* data, size_t length);
bool dgn_write_whole_file(const char* ansi_path, const void* data, size_t length);
// True when the path names a regular file this process may read.
bool dgn_file_exists(const char16_t* path);
