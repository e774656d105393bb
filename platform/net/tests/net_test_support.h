// Helpers of the net tests: handles that close themselves, reply patterns and a port where nothing
// listens.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "net/wininet.h"
#include "testing/test_support.h"

namespace lumen::net::test {

class Handle {
 public:
  explicit Handle(HINTERNET handle = nullptr) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset(HINTERNET handle = nullptr) {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
    handle_ = handle;
  }
  HINTERNET Release() {
    HINTERNET h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  HINTERNET handle_;
};

using lumen::testing::ScopedEnv;
using lumen::testing::TempDir;

// The bytes the loopback server's "body_pattern" gives for `text` and `size`.
inline std::string Pattern(const std::string& text, size_t size) {
  std::string out;
  while (out.size() < size) out += text;
  out.resize(size);
  return out;
}

// A port of 127.0.0.1 with no listener: bound by a socket of this process that never listens (a
// connection is refused) and stays open to its end, so that no server of a test running beside it
// can be given the port.
inline int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// Reads the rest of a reply in pieces of `piece` bytes; false when a read fails.
inline bool ReadAll(HINTERNET request, std::string* out, DWORD piece = 4096) {
  std::string buffer(piece, '\0');
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request, buffer.data(), piece, &got)) return false;
    if (got == 0) return true;
    out->append(buffer.data(), got);
  }
}

inline std::string LastResponseText() {
  DWORD error = 0;
  char text[2048] = {};
  DWORD length = sizeof text;
  InternetGetLastResponseInfoA(&error, text, &length);
  return text;
}

}  // namespace lumen::net::test
