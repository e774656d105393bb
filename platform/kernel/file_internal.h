// What the file calls share: Win32 errors for missing paths and errno values, a path mapped to its native
// form, the attributes and creation time of a stat, whether an open of this process refuses deleting,
// and the wide calls' narrowing.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "files.h"
#include "unicode.h"

namespace lumen {

// ENOENT says "file not found" when the folder exists and "path not found" when it does not.
DWORD MissingError(const std::string& path);
DWORD ErrnoError(int error, const std::string& path);
// The native path of `name`; false with the last error set for a null or unmappable name.
bool MapPath(LPCSTR name, std::string* path);
std::string_view BaseName(std::string_view path);
DWORD AttributesOf(const struct stat& st, std::string_view name);
// Creation time from statx where the file system keeps it, else the last change.
FILETIME CreationTime(int dirfd, const char* path, int flags, const struct stat& st);
// Whether an open of the file by this process shares no deleting (and so refuses a delete or a move).
bool OpenWithoutDeleteSharing(const struct stat& st);

inline std::string Narrow(LPCWSTR text) { return text ? Utf16ToUtf8(text) : std::string(); }

// Runs a narrow call with a wide argument; a null stays null.
template <typename Call>
auto WithNarrow(LPCWSTR text, Call call) {
  std::string narrow = Narrow(text);
  return call(text ? narrow.c_str() : nullptr);
}

}  // namespace lumen
