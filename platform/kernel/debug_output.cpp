/*
 * Sends messages to standard error when the environment switch is on; wide text is converted to
 * UTF-8 first, and null text is ignored.
 */
#include "debug_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "unicode.h"

namespace {

bool Enabled() {
  const char* value = std::getenv("LUMEN_DEBUG_OUTPUT");
  return value && std::strcmp(value, "1") == 0;
}

// One write per message, so that the texts of several threads do not interleave.
void Emit(const char* text, size_t size) {
  // A short write goes on from where it stopped, and a signal only repeats it; another error drops
  // the rest.
  while (size > 0) {
    ssize_t n = write(STDERR_FILENO, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (text && Enabled()) Emit(text, std::strlen(text));
}

void OutputDebugStringW(LPCWSTR text) {
  if (!text || !Enabled()) return;
  std::string narrow = lumen::Utf16ToUtf8(text);
  Emit(narrow.data(), narrow.size());
}
