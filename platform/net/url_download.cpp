// URLDownloadToFile and URLDownloadToCacheFile over the URL reader and the URL cache.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "kernel/files.h"
#include "kernel/paths.h"
#include "net/internet_objects.h"
#include "net/url_cache.h"
#include "net/url_reader.h"
#include "net/urlmon.h"

using namespace lumen::net;

namespace {

// Turns the reader's error into the HRESULT that urlmon callers expect. Having no default, the
// switch lets the compiler warn about a new error kind; a value outside the enumeration ends in
// E_FAIL.
HRESULT ResultOf(const UrlReadResult& result) {
  switch (result.error) {
    case UrlReadError::kNone: return S_OK;
    case UrlReadError::kInvalidUrl: return INET_E_INVALID_URL;
    case UrlReadError::kUnsupportedScheme: return INET_E_UNKNOWN_PROTOCOL;
    case UrlReadError::kNotFound: return INET_E_RESOURCE_NOT_FOUND;
    case UrlReadError::kCannotConnect:
      // An unknown host name is reported as a missing resource, unlike a host that refuses the
      // connection.
      return result.win32_error == ERROR_INTERNET_NAME_NOT_RESOLVED ? INET_E_RESOURCE_NOT_FOUND : INET_E_CANNOT_CONNECT;
    case UrlReadError::kTimeout: return INET_E_CONNECTION_TIMEOUT;
    case UrlReadError::kCancelled: return E_ABORT;
    case UrlReadError::kConnectionLost:
    case UrlReadError::kShortReply: return INET_E_DATA_NOT_AVAILABLE;
    case UrlReadError::kTooLarge: return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    case UrlReadError::kHttpStatus:
      // 404 and 410 say that the object itself is gone; other statuses are a failed download.
      return result.http_status == 404 || result.http_status == 410 ? INET_E_OBJECT_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    case UrlReadError::kSecurity: return INET_E_SECURITY_PROBLEM;
    case UrlReadError::kIo: return HRESULT_FROM_WIN32(result.win32_error != 0 ? result.win32_error : ERROR_CANTWRITE);
  }
  return E_FAIL;
}

// Touches the recorded error only on failure, so a success leaves it as it was.
HRESULT Report(const UrlReadResult& result) {
  if (!result.ok()) SetInternetError(result.win32_error, result.message);
  return ResultOf(result);
}

// Stops at the largest 32-bit figure: 5000000000 bytes show as 4294967295, where a plain cast
// would wrap to 705032704.
ULONG ProgressFigure(uint64_t bytes) { return static_cast<ULONG>(std::min<uint64_t>(bytes, 0xFFFFFFFFu)); }

UrlReadOptions DownloadOptions(LPBINDSTATUSCALLBACK callback) {
  UrlReadOptions options;
  options.size_limit = kUrlDownloadLimit;
  // The callers wait on the user-interface thread: a server that never answers must not hold the
  // window for long, and the callback may end the wait sooner.
  options.connect_timeout = kUrlDownloadTimeoutMs;
  options.receive_timeout = kUrlDownloadTimeoutMs;
  if (callback != nullptr) {
    // Holds the bare callback pointer without a reference of its own, so the callback must outlive
    // the read. Only E_ABORT asks to stop; other failure codes from OnProgress let the transfer go
    // on.
    options.progress = [callback](uint64_t received, uint64_t announced) {
      const ULONG status = received == 0 ? BINDSTATUS_CONNECTING : BINDSTATUS_DOWNLOADINGDATA;
      return callback->OnProgress(ProgressFigure(received), ProgressFigure(announced), status, nullptr) != E_ABORT;
    };
  }
  return options;
}

// The callback hears that the content is all there.
void ReportEnd(LPBINDSTATUSCALLBACK callback, uint64_t size) {
  if (callback != nullptr)
    callback->OnProgress(ProgressFigure(size), ProgressFigure(size), BINDSTATUS_ENDDOWNLOADDATA, nullptr);
}

}  // namespace

// Downloads into a temporary file beside the target and renames it over the target at the end.
// Being in the same folder keeps both on one file system, which rename needs.
HRESULT URLDownloadToFileA(LPUNKNOWN, LPCSTR url, LPCSTR file_name, DWORD, LPBINDSTATUSCALLBACK callback) {
  if (url == nullptr || file_name == nullptr || url[0] == '\0' || file_name[0] == '\0') return E_INVALIDARG;
  DWORD error = 0;
  std::string target = lumen::NativePath(file_name, &error);
  if (target.empty()) return HRESULT_FROM_WIN32(error != 0 ? error : ERROR_PATH_NOT_FOUND);
  // The old file stays until the new content is complete.
  std::string temporary;
  // A new file next to `target`, created exclusively with the usual permissions.
  int fd = lumen::CreateUniqueFile(target + ".partial-", "", 0666, &temporary);
  if (fd < 0) return HRESULT_FROM_WIN32(lumen::Win32ErrorFromErrno(errno));
  UrlReadResult result = ReadUrlToDescriptor(url, fd, DownloadOptions(callback));
  // The position after the last write is the number of bytes stored; it must be read before close.
  const off_t size = lseek(fd, 0, SEEK_CUR);
  bool closed = close(fd) == 0;
  // close can be the first to report a failed write. It counts only after a good read, so that an
  // earlier error is not hidden.
  if (result.ok() && !closed) result = {UrlReadError::kIo, ERROR_CANTWRITE, 0, target + ": cannot be written"};
  if (result.ok() && rename(temporary.c_str(), target.c_str()) != 0)
    result = {UrlReadError::kIo, lumen::Win32ErrorFromErrno(errno), 0, target + ": cannot be replaced"};
  if (!result.ok()) unlink(temporary.c_str());
  // Told after the rename, so the callback finds the finished file under its final name.
  if (result.ok()) ReportEnd(callback, size > 0 ? static_cast<uint64_t>(size) : 0);
  return Report(result);
}

HRESULT URLDownloadToCacheFileA(LPUNKNOWN, LPCSTR url, LPSTR file_name, DWORD size, DWORD,
                                LPBINDSTATUSCALLBACK callback) {
  if (url == nullptr || file_name == nullptr || size == 0 || url[0] == '\0') return E_INVALIDARG;
  // size includes the terminator: a path of 259 characters needs 260.
  auto give = [&](const std::string& path) {
    if (path.size() + 1 > size) return false;
    std::memcpy(file_name, path.c_str(), path.size() + 1);
    return true;
  };
  // Other URLs are not copied into the cache; the caller gets the path of the local file itself.
  if (!IsHttpUrl(url)) {
    DWORD error = 0;
    std::string path = LocalPathOf(url, &error);
    if (path.empty()) {
      SetInternetError(error, std::string(url).substr(0, 1024) + ": cannot be opened");
      return error == ERROR_INTERNET_UNRECOGNIZED_SCHEME ? INET_E_UNKNOWN_PROTOCOL : INET_E_RESOURCE_NOT_FOUND;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return INET_E_RESOURCE_NOT_FOUND;
    return give(path) ? S_OK : E_OUTOFMEMORY;
  }
  std::string key;
  if (!UrlCacheKey(url, &key)) return INET_E_INVALID_URL;
  int fd = -1;
  std::string path;
  DWORD error = 0;
  if (!CreateCacheFile(key, &fd, &path, &error)) {
    SetInternetError(error, "the URL cache cannot take a new copy");
    return HRESULT_FROM_WIN32(error);
  }
  // Checked before the transfer, so that a short buffer costs no download and the later give(path)
  // cannot fail.
  if (path.size() + 1 > size) {
    close(fd);
    unlink(path.c_str());
    return E_OUTOFMEMORY;
  }
  // The read uses the full URL, while the key left out any user name and password.
  UrlReadResult result = ReadUrlToDescriptor(url, fd, DownloadOptions(callback));
  const off_t stored = lseek(fd, 0, SEEK_CUR);
  bool closed = close(fd) == 0;
  if (result.ok() && !closed) result = {UrlReadError::kIo, ERROR_CANTWRITE, 0, path + ": cannot be written"};
  // Committed only after close, when the size on disk is final.
  if (result.ok() && !CommitCacheEntry(key, path, &error))
    result = {UrlReadError::kIo, error, 0, "the URL cache cannot record the copy"};
  if (!result.ok()) {
    // A copy that was not recorded would never be found again, so it is removed.
    unlink(path.c_str());
    return Report(result);
  }
  give(path);
  ReportEnd(callback, stored > 0 ? static_cast<uint64_t>(stored) : 0);
  return S_OK;
}
