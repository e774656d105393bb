// Base64 (RFC 4648 alphabet) for binary data that travels as text: markup entity data in the XML
// markup files and the pieces of files uploaded to the server. Lines of 76 characters separated by
// CR LF; the decoder skips every character outside the alphabet.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumen::control {

inline constexpr int kBase64NoPadding = 1;
inline constexpr int kBase64NoLineBreaks = 2;

// An upper bound of the encoded size (0 for a length whose bound does not fit an int).
int Base64EncodedLength(int length, int flags);
// Writes the characters (no terminator) and their number; 1 on success, 0 when a pointer is
// missing or the length is negative. `output` holds at least Base64EncodedLength(length, flags).
int Base64Encode(const uint8_t* data, int length, char* output, int* out_length, int flags);
// 0..63 for the alphabet's characters, -1 for anything else.
int Base64CharValue(char c);
// Writes the decoded bytes and their number; 1 on success, 0 when a pointer is missing or the
// length is negative. `output` holds at least three quarters of `length`.
int Base64Decode(const char* text, int length, uint8_t* output, int* out_count);

}  // namespace lumen::control
