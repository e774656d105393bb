// Windows paths on this machine: the one routine that turns a Windows path ("C:\dir\file.dgn",
// "\\server\share\x", "..\Images") into a native one, the run-time library's _splitpath/_makepath,
// and the wildcard matching of FindFirstFile.
#pragma once

#include <string>
#include <string_view>

#include "wintypes.h"

inline constexpr size_t _MAX_PATH = 260;
inline constexpr size_t _MAX_DRIVE = 3;
inline constexpr size_t _MAX_DIR = 256;
inline constexpr size_t _MAX_FNAME = 256;
inline constexpr size_t _MAX_EXT = 256;

// Splits a path into "X:", the folder with its trailing separator, the base name and the extension
// with its dot; any output may be null. Each part is cut to its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Joins the parts: the drive letter gets its colon, the folder a separator, the extension its dot.
// The result is cut to _MAX_PATH bytes.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

namespace lumen {

// Maps a Windows or native path to the native path of the file:
// - "X:" starts at the root configured for drive X by the environment variable LUMEN_DRIVE_X; drive C
//   defaults to "/", other drives without a root do not exist;
// - "\\server\share\..." (and "\\?\UNC\...") starts at LUMEN_UNC_ROOT/server/share;
// - a path starting with "\" starts at the root of drive C, one starting with "/" is native;
// - anything else is relative to the current folder.
// "\" and "/" both separate; "." and ".." are resolved by name (never above the root); and where the
// exact name does not exist, each component matches an existing name without regard to case.
// Gives "" and sets *error (ERROR_PATH_NOT_FOUND, ERROR_BAD_NETPATH, ERROR_INVALID_NAME,
// ERROR_FILENAME_EXCED_RANGE) when the path cannot be mapped.
std::string NativePath(std::string_view path, DWORD* error = nullptr);

// The native folder that drive `letter` maps to ("" when it has none), without a trailing separator
// except for "/".
std::string DriveRoot(char letter);

struct PathParts {
  std::string drive;  // "C:" or ""
  std::string dir;    // "\dir\" with its trailing separator, or ""
  std::string fname;  // base name
  std::string ext;    // ".ext" or ""
};
PathParts SplitPath(std::string_view path);
// The folder part keeps its own separator style: a separator added after it is "/" when the folder
// uses "/" only, else "\".
std::string MakePath(std::string_view drive, std::string_view dir, std::string_view fname, std::string_view ext);

// The part after the last "\", "/" or drive colon.
std::string_view FileNamePart(std::string_view path);

// Whether two names of a file name the same file as their file systems compare them: a Windows
// path (with a drive letter or a backslash) without regard to case, a native path or a bare name
// exactly, as this machine's file system does.
bool SameFileName(std::string_view a, std::string_view b);

// FindFirstFile's matching of a file name against a pattern of "*" and "?", without regard to case
// and with the DOS rules ("*.*" matches every name, "*." names without an extension, a "?" before a
// dot or at the end may match nothing). Runs in time proportional to pattern times name length.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace lumen
