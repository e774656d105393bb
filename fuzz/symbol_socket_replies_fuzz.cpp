// The replies of a symbol server on a socket: a loopback server of this process answers with the
// pieces of the input (split at "\xff\xfe": the greeting, then one piece per command it receives, or
// at once when the client keeps waiting) and closes, while the symbol source connects, lists,
// selects and fetches.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>

#include "control/output/symbol_source.h"
#include "kernel/global_memory.h"

namespace {

int Listener(int* port) {
  static int fd = -1, bound_port = 0;
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    bound_port = ntohs(address.sin_port);
  }
  *port = bound_port;
  return fd;
}

constexpr std::string_view kSeparator = "\xff\xfe";
// A client still waiting for the rest of a reply sends nothing: the next piece goes after this long.
constexpr int kCommandWaitMs = 20;

void SendAll(int peer, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Answers one connection with the pieces, then reads what the client still sends until it closes.
void Serve(int listener, const uint8_t* data, size_t size) {
  const int peer = ::accept(listener, nullptr, nullptr);
  if (peer < 0) return;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  char command[4096];
  for (bool first = true;; first = false) {
    const size_t end = input.find(kSeparator);
    if (!first) {
      pollfd wait{peer, POLLIN, 0};
      if (::poll(&wait, 1, kCommandWaitMs) > 0 && ::recv(peer, command, sizeof command, 0) <= 0) break;
    }
    SendAll(peer, input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kSeparator.size());
  }
  ::shutdown(peer, SHUT_WR);
  while (::recv(peer, command, sizeof command, 0) > 0) {
  }
  ::close(peer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int port = 0;
  const int listener = Listener(&port);
  std::thread server(Serve, listener, data, size);
  {
    lumen::control::CSymbolSource source;
    if (SUCCEEDED(source.ConnectSocketServer("127.0.0.1", port))) {
      int count = 0;
      source.GetLibraryCount(&count);
      source.SelectLibrary(1);
      source.SelectLibrary(0);
      std::string name;
      source.GetLibraryName(&name);
      for (int i = 0; i < 3; ++i) {
        source.SetSymbolIndex(i);
        source.GetSymbolName(&name);
        HGLOBAL preview = nullptr;
        if (SUCCEEDED(source.GetSymbolPreview(&preview))) GlobalFree(preview);
        HENHMETAFILE drawing = nullptr;
        if (SUCCEEDED(source.GetSymbolDrawing(&drawing))) DeleteEnhMetaFile(drawing);
      }
    }
  }  // the source closes its socket, which ends the server's reading
  server.join();
  return 0;
}
