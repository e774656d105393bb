/*
 * Both cuts look for UTF-8 continuation bytes, 10xxxxxx, so a character is dropped whole.
 */
#include "control/core/text_limits.h"

namespace lumen::control {

namespace {
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

void CutUtf8(std::string* text, size_t bytes) {
  if (text->size() <= bytes) return;
  // Cutting the three bytes of "aé" to 2 lands on a continuation byte, steps back to 1 and leaves
  // "a".
  size_t end = bytes;
  while (end > 0 && IsContinuationByte((*text)[end])) --end;
  text->resize(end);
}

void CutUtf8Characters(std::string* text, size_t characters) {
  size_t count = 0;
  for (size_t i = 0; i < text->size(); ++i) {
    if (!IsContinuationByte((*text)[i])) {
      if (count == characters) {
        text->resize(i);
        return;
      }
      ++count;
    }
  }
}

}  // namespace lumen::control
