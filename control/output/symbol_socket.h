// The plain TCP transport of the symbol source: a connection to a symbol server that greets with
// "Server Ready", bare-text commands each answered by one receive, and zlib-packed previews and
// drawings that follow a 4-byte size. Every receive waits at most the time-out, so a silent server
// ends the command instead of holding the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::control {

class SymbolSocket {
 public:
  static constexpr int kReceiveTimeoutMs = 30000;

  SymbolSocket() = default;
  ~SymbolSocket();
  SymbolSocket(const SymbolSocket&) = delete;
  SymbolSocket& operator=(const SymbolSocket&) = delete;

  // Resolves the host (a dotted address or a name), connects and takes the greeting; false (and
  // closed) when any step fails or the greeting lacks "Server Ready".
  bool Connect(std::string_view host, int port, int timeout_ms = kReceiveTimeoutMs);
  void Close();
  bool connected() const { return fd_ >= 0; }

  // Sends the command and takes one receive of up to `receive_size` - 1 bytes; false when nothing
  // came.
  bool Command(std::string_view text, size_t receive_size, std::string* reply);
  // Sends the command; the reply's first 4 bytes are the size N (at most `max_size`), then at most N
  // packed bytes, which must unpack completely into at most N bytes.
  bool CommandPacked(std::string_view text, uint32_t max_size, std::vector<uint8_t>* unpacked);

 private:
  bool Send(std::string_view text);
  // One receive; the count, 0 when the connection closed or timed out.
  size_t Receive(char* buffer, size_t size);

  int fd_ = -1;
};

}  // namespace lumen::control
