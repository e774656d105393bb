#include "core/dgn_marked_text.h"

#include "kernel/unicode.h"

namespace dgn {

size_t MarkerSize(const uint8_t* text, size_t limit) {
  if (!text || limit < 2 || text[0] != 0xFF) return 0;
  if (text[1] == 0xFD) return 2;
  if (text[1] != 0xFE) return 0;
  return (limit >= 4 && text[2] == 0x01 && text[3] == 0x00) ? 4 : 2;
}

bool IsMarkedWide(const uint8_t* text) { return MarkerSize(text) == 2; }

bool HasWideMarker(const uint8_t* text) { return text && text[0] == 0xFF && text[1] == 0xFE; }

size_t MarkedCharCount(const uint8_t* text, size_t limit) {
  if (!text || limit == 0) return 0;
  const size_t marker = MarkerSize(text, limit);
  const uint8_t* p = text + marker;
  const size_t room = limit - marker;
  size_t n = 0;
  if (marker == 2) {
    while (2 * n + 1 < room && (p[2 * n] | p[2 * n + 1])) ++n;
  } else {
    while (n < room && p[n]) ++n;
  }
  return n;
}

size_t MarkedByteLength(const uint8_t* text, size_t limit) {
  if (!text) return 0;
  const size_t chars = MarkedCharCount(text, limit);
  const size_t marker = MarkerSize(text, limit);
  return marker + chars * (marker == 2 ? 2 : 1);
}

size_t WideLength(const char16_t* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

std::u16string WidenAnsi(const uint8_t* text, size_t bytes) {
  return lumen::Cp1252ToUtf16(std::string_view(reinterpret_cast<const char*>(text), bytes));
}

std::string NarrowToAnsi(const char16_t* text, size_t units) {
  return lumen::Utf16ToCp1252(std::u16string_view(text, units));
}

std::string MarkedToUtf8(const uint8_t* text, size_t limit) {
  if (!text) return {};
  const size_t chars = MarkedCharCount(text, limit);
  const size_t marker = MarkerSize(text, limit);
  const uint8_t* start = text + marker;
  if (marker == 2) {
    std::u16string units(chars, u'\0');
    for (size_t i = 0; i < chars; ++i) units[i] = UnitAt(start, i);
    return lumen::Utf16ToUtf8(units);
  }
  return lumen::Utf16ToUtf8(WidenAnsi(start, chars));
}

}  // namespace dgn
