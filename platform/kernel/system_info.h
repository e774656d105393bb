// Who and where the program runs: GetUserName, GetComputerName and GetVersionEx. The system reports
// itself as Windows NT 5.1 (XP, build 2600), the platform the code was written for.
#pragma once

#include "wintypes.h"

inline constexpr DWORD UNLEN = 256;
inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
using OSVERSIONINFO = OSVERSIONINFOA;
using OSVERSIONINFOEX = OSVERSIONINFOEXA;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

// The structure size must be that of OSVERSIONINFO or OSVERSIONINFOEX (ERROR_INSUFFICIENT_BUFFER).
BOOL GetVersionExA(LPOSVERSIONINFOA info);
BOOL GetVersionExW(LPOSVERSIONINFOW info);
inline BOOL GetVersionEx(LPOSVERSIONINFOA info) { return GetVersionExA(info); }
inline BOOL GetVersionEx(LPOSVERSIONINFOW info) { return GetVersionExW(info); }
// Build << 16 | minor << 8 | major.
DWORD GetVersion();

// The login name from the password database, else $USER. *size is in characters with the NUL, in and
// out; a short buffer gives ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// The host name as a NetBIOS name: its first label, upper case, at most 15 characters. *size is the
// length without the NUL on success; a short buffer gives ERROR_BUFFER_OVERFLOW and the size needed.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
inline BOOL GetUserName(LPSTR buffer, LPDWORD size) { return GetUserNameA(buffer, size); }
inline BOOL GetUserName(LPWSTR buffer, LPDWORD size) { return GetUserNameW(buffer, size); }
inline BOOL GetComputerName(LPSTR buffer, LPDWORD size) { return GetComputerNameA(buffer, size); }
inline BOOL GetComputerName(LPWSTR buffer, LPDWORD size) { return GetComputerNameW(buffer, size); }
