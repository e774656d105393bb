// Loading shared libraries by path or by Windows module name, in place of LoadLibrary and
// GetProcAddress; and the file a module was loaded from, for data files that stand beside it.
//
// Module names: a Windows name "KvUnzip.dll" (also .ocx, .drv, .cpl, or no extension) stands for the
// shared library "KvUnzip.so", or "libKvUnzip.so"; see lumen::NativeModuleNames. A bare name is
// looked for beside the calling module, beside the program, in the folder of our own libraries and
// then on the system's library path; a name with a folder is taken from that folder. Names match
// existing files without regard to case, as Windows finds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "wintypes.h"

using FARPROC = void (*)();

inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

// MAKEINTRESOURCE: a small number passed where a name is expected (ordinals, resource ids).
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(const void* name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

// Loads a shared library by its path or module name; null on failure, with the last error set to
// ERROR_MOD_NOT_FOUND. Each load is balanced by a FreeLibrary.
HMODULE LoadLibrary(const char* path);
HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
// The flags change nothing: dependencies are always found beside the module through its run path.
HMODULE LoadLibraryExA(LPCSTR name, HANDLE reserved, DWORD flags);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// A module already loaded, without taking a reference; null name: the program. ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);
// An export of the module itself (not of the libraries it uses), by name or, when IS_INTRESOURCE,
// by ordinal through the module's ordinal table (module_exports.h). Null when the module has no
// such export; the last error is then ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, const char* name);
// The module's full path, or the program's for a null module. The length without the NUL; a short
// buffer receives the cut path with a NUL, the result is then `size` and the last error
// ERROR_INSUFFICIENT_BUFFER. 0 for an unknown module (ERROR_MOD_NOT_FOUND).
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

inline HMODULE LoadLibrary(LPCWSTR name) { return LoadLibraryW(name); }
inline HMODULE LoadLibraryEx(LPCSTR name, HANDLE reserved, DWORD flags) { return LoadLibraryExA(name, reserved, flags); }
inline HMODULE LoadLibraryEx(LPCWSTR name, HANDLE reserved, DWORD flags) { return LoadLibraryExW(name, reserved, flags); }
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }
inline HMODULE GetModuleHandle(LPCWSTR name) { return GetModuleHandleW(name); }
inline DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) { return GetModuleFileNameA(module, buffer, size); }
inline DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) { return GetModuleFileNameW(module, buffer, size); }

namespace lumen {

// Full path of the shared library or program that holds `address` (a function or variable of it).
std::string ModulePathOf(const void* address);
// The folder of that module, without a trailing separator.
std::string ModuleFolderOf(const void* address);
// The handle of that module (its own HINSTANCE), without taking a reference.
HMODULE ModuleHandleOf(const void* address);

// The file names a Windows module name stands for, in the order they are tried: "KvUnzip.dll" ->
// "KvUnzip.so", "libKvUnzip.so". Only the file-name part of `name` is used.
std::vector<std::string> NativeModuleNames(std::string_view name);

// Reads a loader error message after a failed LoadLibrary, for diagnostics.
std::string LastLoaderError();

}  // namespace lumen
