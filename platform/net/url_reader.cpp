/*
 * Reads a whole resource from an http or https URL, a file URL or a plain path and hands it in
 * pieces of up to 64 KiB to a sink. Read picks the HTTP or the local route; both count a piece,
 * check the size limit, give it to the sink and then ask the progress callback, in that order. The
 * public readers differ in their sink: memory, a descriptor or a file. Pieces already given to a
 * sink are not taken back, so each public reader settles what a failed read leaves behind.
 */
#include "net/url_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <functional>

#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "kernel/paths.h"
#include "net/internet_objects.h"
#include "net/url_parts.h"
#include "net/wininet.h"

namespace lumen::net {
namespace {

using Sink = std::function<bool(const char*, size_t)>;

constexpr DWORD kErrorWriteFault = 29;

UrlReadResult Failure(UrlReadError error, DWORD code, std::string message, int status = 0) {
  UrlReadResult result;
  result.error = error;
  result.win32_error = code;
  result.http_status = status;
  result.message = std::move(message);
  return result;
}

// Groups Win32 codes into the reader's kinds. A code without a case, such as
// ERROR_INTERNET_CONNECTION_RESET, counts as a lost connection, so a code that means something
// else needs its own case.
UrlReadError KindOf(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_INVALID_URL: return UrlReadError::kInvalidUrl;
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return UrlReadError::kUnsupportedScheme;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_PROXY_SERVER_UNREACHABLE:
    case ERROR_INTERNET_SERVER_UNREACHABLE: return UrlReadError::kCannotConnect;
    case ERROR_INTERNET_TIMEOUT: return UrlReadError::kTimeout;
    case ERROR_INTERNET_OPERATION_CANCELLED: return UrlReadError::kCancelled;
    case ERROR_INTERNET_CONNECTION_ABORTED: return UrlReadError::kShortReply;
    case ERROR_FILE_TOO_LARGE: return UrlReadError::kTooLarge;
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR: return UrlReadError::kSecurity;
    default: return UrlReadError::kConnectionLost;
  }
}

std::string LastText() {
  DWORD error = 0;
  DWORD length = 0;
  // The first call has no buffer and only gets the length; the second fills the text. An empty
  // result makes FromLastError write its own message.
  InternetGetLastResponseInfoA(&error, nullptr, &length);
  std::string text(length, '\0');
  if (length == 0 || !InternetGetLastResponseInfoA(&error, text.data(), &length)) return {};
  text.resize(length);
  return text;
}

UrlReadResult FromLastError(const std::string& what) {
  // Read before LastText, whose calls may replace the thread's last error.
  DWORD code = GetLastError();
  std::string text = LastText();
  return Failure(KindOf(code), code, text.empty() ? what + ": error " + std::to_string(code) : text);
}

std::string TooLargeText(const std::string& what, uint64_t limit) {
  return what + ": the content is larger than " + std::to_string(limit) + " bytes";
}

// Owns one handle and closes it at the end of the scope, which covers the early returns of
// ReadHttp. Copying is barred because two owners would close the same handle twice.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

// Transfers under `session` ask `keep_going` while they wait on the server.
void LetCancel(HINTERNET session, std::function<bool()> keep_going) {
  std::shared_ptr<Session> object = FindObjectOf<Session>(session, HandleKind::kSession);
  if (!object) return;
  std::lock_guard lock(object->mutex);
  object->options.keep_going = std::move(keep_going);
}

UrlReadResult ReadHttp(std::string_view location, const UrlReadOptions& options, const Sink& sink) {
  // A copy, because InternetOpenUrlA needs a NUL at the end and a string_view need not have one.
  // The parts are views into it, so it must not change while they are used.
  std::string url(location);
  UrlParts parts;
  DWORD split_error = 0;
  if (!SplitUrl(url, &parts, &split_error))
    return Failure(KindOf(split_error), split_error, "the address \"" + std::string(location.substr(0, 200)) +
                                                         "\" is not a valid URL");
  std::string shown = UrlWithoutCredentials(parts);
  InternetHandle session(InternetOpenA(options.agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (session.get() == nullptr) return FromLastError(shown);
  // 0 leaves the session's default in force; passed on as an option value it would mean no limit.
  if (options.connect_timeout != 0) {
    DWORD value = options.connect_timeout;
    InternetSetOptionA(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value);
  }
  if (options.receive_timeout != 0) {
    DWORD value = options.receive_timeout;
    InternetSetOptionA(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value);
    InternetSetOptionA(session.get(), INTERNET_OPTION_SEND_TIMEOUT, &value, sizeof value);
  }
  uint64_t total = 0;
  DWORD announced = 0;
  // Set before the URL is opened, since that call already waits on the server. The lambda refers
  // to locals, so it sees their current values but must not run after this function ends; the
  // request, declared later, is closed before they go.
  if (options.progress) LetCancel(session.get(), [&] { return options.progress(total, announced); });
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  if (parts.scheme_id == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(InternetOpenUrlA(session.get(), url.c_str(), nullptr, 0, flags, 0));
  if (request.get() == nullptr) return FromLastError(shown);

  DWORD status = 0;
  DWORD length = sizeof status;
  if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr))
    return FromLastError(shown);
  // Checked before the first read, so the body of an error page never reaches the sink.
  if (status < 200 || status > 299) {
    char reason[128] = {};
    DWORD reason_length = sizeof reason;
    std::string text = shown + ": the server answered " + std::to_string(status);
    if (HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_TEXT, reason, &reason_length, nullptr) && reason[0] != '\0')
      text += std::string(" ") + reason;
    return Failure(UrlReadError::kHttpStatus, ERROR_INTERNET_ITEM_NOT_FOUND, text, static_cast<int>(status));
  }
  // The length is both input and output, so it is set anew for this query. A reply without a
  // usable length gives 0, which passes the check below and tells the progress callback that the
  // size is unknown.
  length = sizeof announced;
  if (!HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced, &length, nullptr))
    announced = 0;
  if (announced > options.size_limit)
    return Failure(UrlReadError::kTooLarge, ERROR_FILE_TOO_LARGE, TooLargeText(shown, options.size_limit),
                   static_cast<int>(status));

  std::string buffer(64 * 1024, '\0');
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
      UrlReadResult result = FromLastError(shown);
      result.http_status = static_cast<int>(status);
      return result;
    }
    if (got == 0) break;
    total += got;
    // The announced length may be missing, so the bytes are counted as well. The check comes
    // before the sink, which therefore never gets more than size_limit bytes in total.
    if (total > options.size_limit)
      return Failure(UrlReadError::kTooLarge, ERROR_FILE_TOO_LARGE, TooLargeText(shown, options.size_limit),
                     static_cast<int>(status));
    if (!sink(buffer.data(), got))
      return Failure(UrlReadError::kIo, kErrorWriteFault, shown + ": the content cannot be stored",
                     static_cast<int>(status));
    if (options.progress && !options.progress(total, announced))
      return Failure(UrlReadError::kCancelled, ERROR_INTERNET_OPERATION_CANCELLED, shown + ": the read was cancelled",
                     static_cast<int>(status));
  }
  UrlReadResult result;
  result.http_status = static_cast<int>(status);
  return result;
}

UrlReadResult ReadLocalFile(std::string_view location, const UrlReadOptions& options, const Sink& sink) {
  DWORD error = 0;
  std::string path = LocalPathOf(location, &error);
  std::string shown(location.substr(0, 1024));
  if (path.empty()) {
    if (error == ERROR_INTERNET_UNRECOGNIZED_SCHEME)
      return Failure(UrlReadError::kUnsupportedScheme, error, shown + ": this kind of address cannot be read");
    return Failure(UrlReadError::kNotFound, error != 0 ? error : ERROR_PATH_NOT_FOUND, shown + ": no such file");
  }
  // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO, and O_NOCTTY keeps a
  // terminal from becoming the process's controlling terminal.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    int e = errno;
    UrlReadError kind = (e == ENOENT || e == ENOTDIR) ? UrlReadError::kNotFound : UrlReadError::kIo;
    return Failure(kind, Win32ErrorFromErrno(e), shown + ": the file cannot be opened");
  }
  struct stat info {};
  // fstat looks at the opened file, so the answer holds even if the path is replaced meanwhile. A
  // folder can be opened for reading without an error and is refused here.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Failure(UrlReadError::kNotFound, ERROR_FILE_NOT_FOUND, shown + ": not a file");
  }
  // A FIFO or device was refused above, so reads cannot block; back to blocking for plain reads.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Refuses a large file before its first byte goes to the sink; the loop counts again because the
  // file can grow while it is read.
  if (static_cast<uint64_t>(info.st_size) > options.size_limit) {
    close(fd);
    return Failure(UrlReadError::kTooLarge, ERROR_FILE_TOO_LARGE, TooLargeText(shown, options.size_limit));
  }
  std::string buffer(64 * 1024, '\0');
  uint64_t total = 0;
  UrlReadResult result;
  // Failures inside the loop leave by break, not by return, so that the close after it runs.
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = Failure(UrlReadError::kIo, Win32ErrorFromErrno(errno), shown + ": the file cannot be read");
      break;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > options.size_limit) {
      result = Failure(UrlReadError::kTooLarge, ERROR_FILE_TOO_LARGE, TooLargeText(shown, options.size_limit));
      break;
    }
    if (!sink(buffer.data(), static_cast<size_t>(n))) {
      result = Failure(UrlReadError::kIo, kErrorWriteFault, shown + ": the content cannot be stored");
      break;
    }
    if (options.progress && !options.progress(total, static_cast<uint64_t>(info.st_size))) {
      result = Failure(UrlReadError::kCancelled, ERROR_INTERNET_OPERATION_CANCELLED, shown + ": the read was cancelled");
      break;
    }
  }
  close(fd);
  return result;
}

UrlReadResult Read(std::string_view location, const UrlReadOptions& options, const Sink& sink) {
  if (location.empty() || location.size() > kMaxUrlLength)
    return Failure(UrlReadError::kInvalidUrl, ERROR_INTERNET_INVALID_URL, "the location is empty or too long");
  if (IsHttpUrl(location)) return ReadHttp(location, options, sink);
  return ReadLocalFile(location, options, sink);
}

}  // namespace

bool IsHttpUrl(std::string_view location) {
  return StartsWithAsciiNoCase(location, "http://") || StartsWithAsciiNoCase(location, "https://");
}

std::string LocalPathOf(std::string_view location, DWORD* error) {
  DWORD ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  // A scheme has two characters or more; "C:" is a drive.
  size_t colon = location.find(':');
  bool has_scheme = colon != std::string_view::npos && colon >= 2;
  // A character that no scheme may hold makes the text a plain path: in "dir/a:b" the "/" before
  // the colon settles it.
  for (size_t i = 0; has_scheme && i < colon; ++i) {
    char c = location[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') has_scheme = false;
  }
  if (!has_scheme) return NativePath(location, error);
  if (!StartsWithAsciiNoCase(location, "file:")) {
    *error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    return {};
  }
  std::string_view rest = location.substr(5);
  // Cut before decoding, so an escaped "#" stays part of the name: "/a%23b" becomes "/a#b".
  size_t end = rest.find_first_of("?#");
  rest = rest.substr(0, end);
  std::string path;
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (host.empty() || (host.size() == 9 && StartsWithAsciiNoCase(host, "localhost"))) {
      path = PercentDecode(tail);
    } else {
      path = "\\\\" + std::string(host) + PercentDecode(tail);
    }
  } else {
    path = PercentDecode(rest);
  }
  // "/C:/dir" names drive C.
  if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
      (path[2] == ':' || path[2] == '|')) {
    // "/C|/dir" first becomes "C|/dir", then the "|" is replaced, which gives "C:/dir".
    path = path.substr(1);
    path[1] = ':';
  }
  // Tested after decoding, because "%00" becomes a NUL only then, and a C string made from the
  // path would end there.
  if (path.empty() || path.find('\0') != std::string::npos) {
    *error = ERROR_INVALID_NAME;
    return {};
  }
  return NativePath(path, error);
}

UrlReadResult ReadUrlToMemory(std::string_view location, std::string* data, const UrlReadOptions& options) {
  data->clear();
  // Gathered apart from *data, so a failed read leaves *data empty and not partly filled.
  std::string content;
  UrlReadResult result = Read(location, options, [&](const char* bytes, size_t size) {
    content.append(bytes, size);
    return true;
  });
  if (result.ok()) *data = std::move(content);
  return result;
}

UrlReadResult ReadUrlToDescriptor(std::string_view location, int fd, const UrlReadOptions& options) {
  // The descriptor stays open and remains the caller's; after a failure the bytes written so far
  // are still in it.
  return Read(location, options, [fd](const char* bytes, size_t size) { return WriteAllToDescriptor(fd, bytes, size); });
}

UrlReadResult ReadUrlToFile(std::string_view location, const std::string& native_path, const UrlReadOptions& options) {
  // Opened before the read, so a target that cannot be created fails without contacting the
  // source. O_NOFOLLOW refuses a symbolic link as the last part of the path.
  int fd = open(native_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0)
    return Failure(UrlReadError::kIo, Win32ErrorFromErrno(errno), native_path + ": the file cannot be created");
  UrlReadResult result = ReadUrlToDescriptor(location, fd, options);
  // close may report a write error held back until now, so its answer counts. An earlier failure
  // is kept, since it came first and tells more about the cause.
  if (close(fd) != 0 && result.ok())
    result = Failure(UrlReadError::kIo, kErrorWriteFault, native_path + ": the file cannot be written");
  if (!result.ok()) unlink(native_path.c_str());
  return result;
}

}  // namespace lumen::net
