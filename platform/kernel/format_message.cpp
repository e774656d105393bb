/*
 * Looks up a Win32 error code in a constant table of English texts and copies the match into the
 * caller's buffer with a line end and a NUL. The flags and buffer are checked first, then the
 * language, then the code and the space, so a call with several problems reports the first in that
 * order. Nothing is written to the buffer on failure.
 */
#include "format_message.h"

#include <cstring>

namespace {

struct SystemText {
  DWORD code;
  const char* text;
};

constexpr SystemText kTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {18, "There are no more files."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {183, "Cannot create a file when that file already exists."},
    {487, "Attempt to access invalid address."},
    {1450, "Insufficient system resources exist to complete the requested service."},
};

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size, void*) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER, Windows takes buffer as the place to store a pointer, so
  // text must not be copied there.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER)) ||
      !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (language_id != 0 && language_id != 1033) {
    SetLastError(15100);
    return 0;
  }
  for (const auto& entry : kTexts) {
    if (entry.code != message_id) continue;
    // Counts the text plus CR LF; the NUL is added only in the size check, as the result leaves it
    // out. "Access is denied." has 17 characters, so length is 19 and size must be at least 20.
    size_t length = std::strlen(entry.text) + 2;
    if (length + 1 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, entry.text, length - 2);
    // Three bytes, so that the literal's own NUL ends the string.
    std::memcpy(buffer + length - 2, "\r\n", 3);
    return static_cast<DWORD>(length);
  }
  SetLastError(ERROR_MR_MID_NOT_FOUND);
  return 0;
}
