// Loading shared libraries by path and finding their entry points, in place of LoadLibrary and
// GetProcAddress; and the file a module was loaded from, for data files that stand beside it.
#pragma once

#include <string>

#include "wintypes.h"

using FARPROC = void (*)();

// Loads a shared library by its path; null on failure, with the last error set to ERROR_MOD_NOT_FOUND.
HMODULE LoadLibrary(const char* path);
BOOL FreeLibrary(HMODULE module);
// Null when the module has no such export; the last error is then ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, const char* name);

namespace lumen {

// Full path of the shared library or program that holds `address` (a function or variable of it).
std::string ModulePathOf(const void* address);
// The folder of that module, without a trailing separator.
std::string ModuleFolderOf(const void* address);

// Reads a loader error message after a failed LoadLibrary, for diagnostics.
std::string LastLoaderError();

}  // namespace lumen
