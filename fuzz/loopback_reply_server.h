// A loopback HTTP server inside the fuzz program, for targets that read replies: it answers each
// request it receives with the next of the pieces it was handed and closes the connection after
// each. A piece is the whole reply (status line, headers and body from the input), or only its
// body, sent as a reply of status 200 with its length.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumen::fuzz {

class LoopbackReplyServer {
 public:
  // Serves `pieces` in order, one a connection, until Stop is called.
  LoopbackReplyServer(std::vector<std::string> pieces, bool bodies) : pieces_(std::move(pieces)) {
    if (bodies)
      for (std::string& piece : pieces_)
        piece = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(piece.size()) + "\r\n\r\n" + piece;
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackReplyServer() { Stop(); }
  LoopbackReplyServer(const LoopbackReplyServer&) = delete;
  LoopbackReplyServer& operator=(const LoopbackReplyServer&) = delete;

  static int Port() {
    int port = 0;
    Listener(&port);
    return port;
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  static int Listener(int* port) {
    static int fd = -1, bound_port = 0;
    if (fd < 0) {
      fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof address;
      if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
          ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
      bound_port = ntohs(address.sin_port);
    }
    *port = bound_port;
    return fd;
  }

  // Reads the request's head and as much of its body as arrives at once.
  static void ReadRequest(int peer) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      pollfd wait{peer, POLLIN, 0};
      if (::poll(&wait, 1, 1000) <= 0) return;
      const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    pollfd wait{peer, POLLIN, 0};
    while (::poll(&wait, 1, 5) > 0 && ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
  }

  static void SendAll(int peer, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  void Serve() {
    int port = 0;
    const int listener = Listener(&port);
    // Once the pieces run out, requests get a connection closed without a reply.
    for (size_t next = 0; !stop_;) {
      pollfd wait{listener, POLLIN, 0};
      if (::poll(&wait, 1, 10) <= 0) continue;
      const int peer = ::accept(listener, nullptr, nullptr);
      if (peer < 0) continue;
      ReadRequest(peer);
      if (next < pieces_.size()) SendAll(peer, pieces_[next++]);
      ::shutdown(peer, SHUT_WR);
      ::close(peer);
    }
  }

  std::vector<std::string> pieces_;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
};

// The input cut at "\xff\xfe" into pieces.
inline std::vector<std::string> Pieces(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const size_t end = input.find("\xff\xfe");
    pieces.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 2);
  }
  return pieces;
}

}  // namespace lumen::fuzz
