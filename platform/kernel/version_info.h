// The version information of a module file: GetFileVersionInfoSize/GetFileVersionInfo/VerQueryValue
// with VS_FIXEDFILEINFO, the translation 040904b0 and its string table (CompanyName, FileVersion,
// ProductVersion, ...). A module gets its block from the CMake function lumen_module_version, which
// places it in the ELF section ".lumen_version" of the file; the file is read, never loaded.
#pragma once

#include <string>
#include <string_view>

#include "wintypes.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;

// The size of the block GetFileVersionInfo fills; 0 when the file has none
// (ERROR_RESOURCE_TYPE_NOT_FOUND) or cannot be read (ERROR_FILE_NOT_FOUND, ERROR_BAD_FORMAT).
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
// Fails with ERROR_INSUFFICIENT_BUFFER when `size` is below GetFileVersionInfoSize.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
// "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language and code page words,
// "\StringFileInfo\040904b0\<name>" a string (UTF-8 from the A form, UTF-16 from the W form) and its
// length in characters with the NUL. Names match without regard to case.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, PUINT length);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT length);

inline DWORD GetFileVersionInfoSize(LPCSTR file, LPDWORD handle) { return GetFileVersionInfoSizeA(file, handle); }
inline BOOL GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD size, LPVOID data) {
  return GetFileVersionInfoA(file, handle, size, data);
}
inline BOOL VerQueryValue(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, PUINT length) {
  return VerQueryValueA(block, sub_block, buffer, length);
}

namespace lumen {

// The file version as "%u.%u.%u.%u", or "0.0.0.0" when the file has no version block.
std::string FileVersionText(std::string_view path);

}  // namespace lumen
