// FormatMessage for the system's own message texts (FORMAT_MESSAGE_FROM_SYSTEM): the English texts of
// the Win32 error codes the layer reports, each ending in "\r\n" as on Windows. Other sources and
// inserts are not supported (ERROR_INVALID_PARAMETER); an unknown code gives ERROR_MR_MID_NOT_FOUND.
#pragma once

#include "wintypes.h"

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
inline constexpr LONG ERROR_MR_MID_NOT_FOUND = 317;

// The characters written without the NUL, 0 on failure (GetLastError tells why); a buffer too
// small gives ERROR_INSUFFICIENT_BUFFER. Language 0 and 1033 are English; others give
// ERROR_RESOURCE_LANG_NOT_FOUND (15100).
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size,
                     void* arguments);
