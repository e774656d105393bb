// Reading a whole resource named by a URL or a path, synchronously and within a size the caller
// gives: http:// and https:// (a GET through this layer's sessions), file:// URLs and plain paths
// (Windows or native). This is what a moniker-file read of a location does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kernel/wintypes.h"

namespace lumen::net {

enum class UrlReadError {
  kNone,
  kInvalidUrl,         // the location cannot be understood
  kUnsupportedScheme,  // a scheme other than http, https and file
  kNotFound,           // no such file (or folder) for a file location
  kCannotConnect,      // the host is unknown or refuses the connection
  kTimeout,            // nothing came within the time-outs
  kConnectionLost,     // the connection broke (or the server closed it) before a reply
  kShortReply,         // fewer bytes than the reply announced
  kTooLarge,           // more bytes than the caller's limit
  kHttpStatus,         // the server answered with a status outside 200-299
  kSecurity,           // the TLS connection or the server's certificate failed
  kIo,                 // a local file could not be read or written
  kCancelled,          // the caller's progress check asked to stop
};

struct UrlReadResult {
  UrlReadError error = UrlReadError::kNone;
  DWORD win32_error = 0;  // the underlying ERROR_* code
  int http_status = 0;    // for HTTP locations that answered
  std::string message;    // for the user; never holds a user name or password
  bool ok() const { return error == UrlReadError::kNone; }
};

struct UrlReadOptions {
  uint64_t size_limit = uint64_t(256) << 20;
  std::string agent = "Lumen";
  DWORD connect_timeout = 0;  // 0: the session default
  DWORD receive_timeout = 0;
  // Asked with the bytes read so far and the size the server announced (0: not known) after each
  // piece and, for HTTP, while the read waits on the server; false stops the read (kCancelled).
  std::function<bool(uint64_t received, uint64_t announced)> progress;
};

// Replaces *data by the content.
UrlReadResult ReadUrlToMemory(std::string_view location, std::string* data, const UrlReadOptions& options = {});
// Writes the content to `native_path` (created or replaced; removed again when the read fails).
UrlReadResult ReadUrlToFile(std::string_view location, const std::string& native_path,
                            const UrlReadOptions& options = {});
// Writes the content to an open descriptor from its current position.
UrlReadResult ReadUrlToDescriptor(std::string_view location, int fd, const UrlReadOptions& options = {});

// "http://" or "https://", without regard to case.
bool IsHttpUrl(std::string_view location);
// The native path of a file:// URL or a plain path; "" with *error for one that cannot be mapped.
std::string LocalPathOf(std::string_view location, DWORD* error);

}  // namespace lumen::net
