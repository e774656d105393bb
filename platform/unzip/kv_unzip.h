// The archive library of the document open: a shared library that the control loads as "KvUnzip.dll"
// from its own folder and calls through five C functions taken by ordinal. Archives are read with
// libzip; sizes, counts and names from the archive are bounded, so a hostile archive (a zip bomb,
// "../" names, absurd sizes) is refused instead of filling the disk or writing elsewhere.
#pragma once

#include "kernel/wintypes.h"

namespace kvunzip {

inline constexpr WORD kOrdinalClose = 1;
inline constexpr WORD kOrdinalExtract = 2;
inline constexpr WORD kOrdinalCount = 3;
inline constexpr WORD kOrdinalEntry = 4;
inline constexpr WORD kOrdinalOpen = 5;

// Size of the name buffer of an entry, with its NUL.
inline constexpr int kNameSize = 256;

// Ordinal 1: closes the archive; 0 for a handle that names no open archive.
using CloseFunction = int (*)(void* archive);
// Ordinal 2: writes entry `index` to <folder>/<file name>; only the file-name part of `file_name`
// is used, so an entry cannot be written outside the folder. 1 on success, 0 (and no file) otherwise.
using ExtractFunction = int (*)(void* archive, int index, const char* folder, const char* file_name);
// Ordinal 3: the number of entries.
using CountFunction = int (*)(void* archive);
// Ordinal 4: the entry's path in the archive (UTF-8, cut to kNameSize - 1 bytes), whether it is a
// folder, its size (at most INT32_MAX) and its modification time (seconds since 1970, UTC).
using EntryFunction = int (*)(void* archive, int index, char* name, int* folder, int* size, int* time);
// Ordinal 5: opens an archive; null when the file is no archive this library can read.
using OpenFunction = void* (*)(const char* path);

}  // namespace kvunzip

extern "C" {
int KvUnzipClose(void* archive);
int KvUnzipExtract(void* archive, int index, const char* folder, const char* file_name);
int KvUnzipCount(void* archive);
int KvUnzipEntry(void* archive, int index, char* name, int* folder, int* size, int* time);
void* KvUnzipOpen(const char* path);
}
