// The replies of a symbol server on a socket: a loopback server of this process sends the input as
// its whole answer (greeting, counts, names, sizes and packed bytes, however they fall into the
// receives) and closes, while the symbol source connects, lists, selects and fetches.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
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

// Answers one connection with the bytes, then reads what the client still sends until it closes.
void Serve(int listener, const uint8_t* data, size_t size) {
  const int peer = ::accept(listener, nullptr, nullptr);
  if (peer < 0) return;
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(peer, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(peer, SHUT_WR);
  char sink[4096];
  while (::recv(peer, sink, sizeof sink, 0) > 0) {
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
