// Marked texts: byte strings whose first bytes tell UTF-16 text from 8-bit text. 0xFF 0xFD, or 0xFF
// 0xFE not followed by 0x01 0x00, start UTF-16 text at byte 2; 0xFF 0xFE 0x01 0x00 starts 8-bit text
// at byte 4; anything else is 8-bit text from byte 0. Wide units are little-endian; the 8-bit code
// page is the system ANSI page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dgn {

// The byte at which the characters begin (0, 2 or 4); 0 for a null pointer. No byte at or past
// `limit` is read.
size_t MarkerSize(const uint8_t* text, size_t limit = SIZE_MAX);
// UTF-16 text by the rules above; false for a null pointer.
bool IsMarkedWide(const uint8_t* text);
bool HasWideMarker(const uint8_t* text);
inline const uint8_t* TextStart(const uint8_t* text) { return text + MarkerSize(text); }

// Characters after the marker up to the terminator, reading no further than `limit` bytes from
// `text` (the marker included).
size_t MarkedCharCount(const uint8_t* text, size_t limit = SIZE_MAX);
// Bytes from the first byte to the terminator, marker included, terminator not counted.
size_t MarkedByteLength(const uint8_t* text, size_t limit = SIZE_MAX);

// The 16-bit unit at index `i` of a wide text given as bytes (no alignment is assumed).
inline char16_t UnitAt(const uint8_t* units, size_t i) {
  return static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
}
size_t WideLength(const char16_t* text);

// Conversions through the ANSI code page, sized by the converted text.
std::u16string WidenAnsi(const uint8_t* text, size_t bytes);
std::string NarrowToAnsi(const char16_t* text, size_t units);
// The text of a marked string as UTF-8, for dump lines.
std::string MarkedToUtf8(const uint8_t* text, size_t limit = SIZE_MAX);

}  // namespace dgn
