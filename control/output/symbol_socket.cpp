#include "control/output/symbol_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "kernel/little_endian.h"

namespace lumen::control {
namespace {

constexpr size_t kGreetingBytes = 1024;
constexpr size_t kSizeReplyBytes = 128;

void SetTimeout(int fd, int option, int ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

SymbolSocket::~SymbolSocket() { Close(); }

void SymbolSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SymbolSocket::Connect(std::string_view host, int port, int timeout_ms) {
  Close();
  if (port <= 0 || port > 65535 || host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string name(host);
  if (getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    SetTimeout(fd, SO_RCVTIMEO, timeout_ms);
    SetTimeout(fd, SO_SNDTIMEO, timeout_ms);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      fd_ = fd;
    } else {
      ::close(fd);
    }
  }
  freeaddrinfo(found);
  if (fd_ < 0) return false;
  char greeting[kGreetingBytes];
  const size_t got = Receive(greeting, sizeof greeting - 1);
  if (got == 0 || std::string_view(greeting, got).find("Server Ready") == std::string_view::npos) {
    Close();
    return false;
  }
  return true;
}

bool SymbolSocket::Send(std::string_view text) {
  while (fd_ >= 0 && !text.empty()) {
    const ssize_t sent = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<size_t>(sent));
  }
  return fd_ >= 0;
}

size_t SymbolSocket::Receive(char* buffer, size_t size) {
  if (fd_ < 0 || size == 0) return 0;
  for (;;) {
    const ssize_t got = ::recv(fd_, buffer, size, 0);
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
}

bool SymbolSocket::Command(std::string_view text, size_t receive_size, std::string* reply) {
  reply->clear();
  if (receive_size < 2 || !Send(text)) return false;
  reply->resize(receive_size - 1);
  const size_t got = Receive(reply->data(), reply->size());
  reply->resize(got);
  // The reply is text: what follows a zero byte is not part of it.
  const size_t end = reply->find('\0');
  if (end != std::string::npos) reply->resize(end);
  return got > 0;
}

bool SymbolSocket::CommandPacked(std::string_view text, uint32_t max_size, std::vector<uint8_t>* unpacked) {
  unpacked->clear();
  if (!Send(text)) return false;
  char first[kSizeReplyBytes];
  size_t got = Receive(first, sizeof first - 1);
  // The size may arrive in pieces.
  while (got > 0 && got < 4) {
    const size_t more = Receive(first + got, 4 - got);
    if (more == 0) return false;
    got += more;
  }
  if (got < 4) return false;
  const uint32_t n = lumen::little_endian::U32(reinterpret_cast<const uint8_t*>(first));
  if (n == 0 || n > max_size) return false;

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  unpacked->resize(n);
  z.next_out = unpacked->data();
  z.avail_out = n;
  // Packed bytes that came with the size are the start of the data.
  std::vector<char> packed(first + 4, first + got);
  size_t taken = 0;
  int status = Z_OK;
  std::vector<char> piece(64 * 1024);
  while (status == Z_OK) {
    if (packed.empty()) {
      if (taken >= n) break;
      const size_t more = Receive(piece.data(), std::min<size_t>(piece.size(), n - taken));
      if (more == 0) break;
      packed.assign(piece.data(), piece.data() + more);
    }
    taken += packed.size();
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    status = inflate(&z, Z_NO_FLUSH);
    // Input left over with the output full: the data unpack to more than N bytes.
    if (z.avail_out == 0 && z.avail_in > 0 && status == Z_OK) status = Z_BUF_ERROR;
    packed.clear();
  }
  const size_t produced = n - z.avail_out;
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    unpacked->clear();
    return false;
  }
  unpacked->resize(produced);
  return true;
}

}  // namespace lumen::control
