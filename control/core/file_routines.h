// Small routines the control's subsystems share: taking paths apart and joining them, telling URLs
// from paths, copying a file to a temporary file, recognising content-stream and ZIP files by their
// first bytes, questions to the system, and the date value that markup stamps are read through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kernel/wintypes.h"

namespace lumen::control {

// Path buffers hold this many bytes, terminator included.
inline constexpr size_t kPathBufferSize = 260;

// The part after the last "\", "/" or ":"; the whole path when it has none.
const char* GetFileNamePart(const char* path);
// Copies the path into the buffer up to and including its last separator (a path without one is
// copied whole). A result that does not fit the buffer is refused: the buffer gets an empty text
// and the result is false.
bool GetFolderPart(const char* path, char* buffer, size_t size = kPathBufferSize);
// The last "." of the path, or null.
const char* GetExtensionPart(const char* path);
// folder + name with one "\" between them when the folder does not end in "\"; an empty folder gives
// the name alone. A result that does not fit is refused (empty buffer). Returns the buffer.
char* JoinPath(char* buffer, const char* folder, const char* name, size_t size = kPathBufferSize);
// "http:/", "ftp:/" or "https:/" at the start, in any case.
bool IsUrl(const char* path);
// The URL without the user name and password of its authority ("http://anna:pw@host/x" gives
// "http://host/x"); any other text comes back unchanged. For URLs that are written to settings.
std::string StripUrlCredentials(std::string_view url);

// Copies the file to a new temporary file named "kvv....": S_OK with its path, E_FAIL, or
// E_OUTOFMEMORY. The copy has the source's extension; the caller deletes it.
HRESULT CopyToTempFile(const char* source, std::string* new_path);
// "KVCONTENTSTREAM" and a zero byte at the start (exact case).
bool IsContentStreamFile(const char* path);
// Extension "zip" (any case) and the local-header signature "PK\3\4" at the start.
bool IsZipFile(const char* path);
// "AC" at the start.
bool HasACSignature(const char* path);

bool IsWindowsNT();
bool IsWindowsXPOrLater();
// 1 metric, 2 U.S., 0 otherwise, from the user locale.
int GetMeasurementSystem();
// Moves the end point so that the line from the start is vertical, horizontal or diagonal.
void SnapToAxisOrDiagonal(int start_x, int start_y, int* end_x, int* end_y);

// An automation date and whether it holds one.
class CDateTimeValue {
 public:
  enum Status { valid = 0, invalid = 1 };
  CDateTimeValue() = default;
  explicit CDateTimeValue(const SYSTEMTIME& time);

  double m_dt = 0.0;  // 0.0 when the conversion failed
  Status m_status = invalid;
};

}  // namespace lumen::control
