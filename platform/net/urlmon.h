// Downloads of a URL into a file or into the URL cache, with the urlmon names and HRESULTs. They are
// synchronous; a bind-status callback, when given, is not called.
#pragma once

#include "com/hresult.h"
#include "kernel/wintypes.h"

struct IUnknown;
struct IBindStatusCallback;
using LPUNKNOWN = IUnknown*;
using LPBINDSTATUSCALLBACK = IBindStatusCallback*;

inline constexpr HRESULT INET_E_INVALID_URL = ComCode(0x800C0002);
inline constexpr HRESULT INET_E_NO_SESSION = ComCode(0x800C0003);
inline constexpr HRESULT INET_E_CANNOT_CONNECT = ComCode(0x800C0004);
inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = ComCode(0x800C0005);
inline constexpr HRESULT INET_E_OBJECT_NOT_FOUND = ComCode(0x800C0006);
inline constexpr HRESULT INET_E_DATA_NOT_AVAILABLE = ComCode(0x800C0007);
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = ComCode(0x800C0008);
inline constexpr HRESULT INET_E_CONNECTION_TIMEOUT = ComCode(0x800C000B);
inline constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = ComCode(0x800C000D);
inline constexpr HRESULT INET_E_SECURITY_PROBLEM = ComCode(0x800C000E);

// Downloads may be at most this large.
inline constexpr uint64_t kUrlDownloadLimit = uint64_t(1) << 30;
// A download gives up when the server takes longer than this to connect or to send the next data.
inline constexpr DWORD kUrlDownloadTimeoutMs = 5000;

// Writes the content of `url` (http, https, file URL or path) to `file_name`, replacing it only
// when the whole content has arrived. HTTP statuses outside 200-299 fail (INET_E_OBJECT_NOT_FOUND
// for 404 and 410, INET_E_DOWNLOAD_FAILURE otherwise).
HRESULT URLDownloadToFileA(LPUNKNOWN caller, LPCSTR url, LPCSTR file_name, DWORD reserved,
                           LPBINDSTATUSCALLBACK callback);
// Downloads an http or https URL into the URL cache and gives the copy's path (`size` characters
// with the NUL); a local file or file URL gives the file's own path. A short buffer gives
// E_OUTOFMEMORY and downloads nothing.
HRESULT URLDownloadToCacheFileA(LPUNKNOWN caller, LPCSTR url, LPSTR file_name, DWORD size, DWORD reserved,
                                LPBINDSTATUSCALLBACK callback);

inline HRESULT URLDownloadToFile(LPUNKNOWN caller, LPCSTR url, LPCSTR file_name, DWORD reserved,
                                 LPBINDSTATUSCALLBACK callback) {
  return URLDownloadToFileA(caller, url, file_name, reserved, callback);
}
inline HRESULT URLDownloadToCacheFile(LPUNKNOWN caller, LPCSTR url, LPSTR file_name, DWORD size, DWORD reserved,
                                      LPBINDSTATUSCALLBACK callback) {
  return URLDownloadToCacheFileA(caller, url, file_name, size, reserved, callback);
}
