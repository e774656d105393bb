// Downloads of a URL into a file or into the URL cache, with the urlmon names and HRESULTs. They are
// synchronous; a bind-status callback, when given, hears of their progress on the calling thread
// through OnProgress (its other members are not called) and cancels the download by answering
// E_ABORT.
#pragma once

#include "com/hresult.h"
#include "com/unknown.h"
#include "kernel/wintypes.h"

struct IBinding;
struct BINDINFO;
struct FORMATETC;
struct STGMEDIUM;

// The status codes OnProgress is given.
enum BINDSTATUS : ULONG {
  BINDSTATUS_FINDINGRESOURCE = 1,
  BINDSTATUS_CONNECTING = 2,
  BINDSTATUS_REDIRECTING = 3,
  BINDSTATUS_BEGINDOWNLOADDATA = 4,
  BINDSTATUS_DOWNLOADINGDATA = 5,
  BINDSTATUS_ENDDOWNLOADDATA = 6,
};

struct IBindStatusCallback : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{79EAC9C1-BAF9-11CE-8C82-00AA004BA90B}");
  virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
  virtual HRESULT GetPriority(LONG* priority) = 0;
  virtual HRESULT OnLowResource(DWORD reserved) = 0;
  // `progress` bytes of `progress_max` (0 while the size is unknown); also called, with the same
  // figures, while the download waits on the server, so that an answer of E_ABORT cancels it then.
  virtual HRESULT OnProgress(ULONG progress, ULONG progress_max, ULONG status_code, LPCWSTR status_text) = 0;
  virtual HRESULT OnStopBinding(HRESULT result, LPCWSTR error) = 0;
  virtual HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) = 0;
  virtual HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT OnObjectAvailable(REFIID iid, IUnknown* object) = 0;

 protected:
  ~IBindStatusCallback() = default;
};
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
// for 404 and 410, INET_E_DOWNLOAD_FAILURE otherwise); a download the callback cancels gives E_ABORT
// and leaves the old file as it was.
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
