// PNG files from packed DIBs, through libpng: palette pictures of 1, 4 and 8 bits and RGB pictures of
// 24 bits, written from the top row down whichever way the DIB stores its rows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace lumen::control {

// Writes the packed DIB (`length` bytes, checked first) into the open file as one PNG. False, with
// the reason in *error (libpng's own message where libpng failed), for a DIB that is not whole or
// has another bit count, and for a write that failed; the file then holds a partial picture.
bool WritePackedDibPng(const void* dib, size_t length, std::FILE* file, std::string* error);

}  // namespace lumen::control
