// Runs the loopback HTTP server (loopback_server.py) for a test: starts it with a script of
// replies, waits until it listens on its own free port of 127.0.0.1, gives the requests it
// recorded, and stops it. See README.md beside this file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumen::testing {

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // without the "?"
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;

  // The first header of that name (without regard to case), or "" without one.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

class LoopbackServer {
 public:
  struct Options {
    // HTTPS with a certificate for 127.0.0.1 made for this run (needs the openssl program).
    bool tls = false;
    // The server program; empty for loopback_server.py. A module's tests give a script of their own
    // that adds handlers to loopback_server.py's table (as the document server's commands do).
    std::string program;
  };

  LoopbackServer() = default;
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // `script` is the JSON text of the replies. False with a reason in error() when the server could
  // not be started within a few seconds.
  bool Start(const std::string& script, const Options& options);
  bool Start(const std::string& script);
  void Stop();

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https) followed by `path`.
  std::string Url(std::string_view path = "/") const;
  // Every request so far, in the order they arrived.
  std::vector<RecordedRequest> Requests() const;
  // The certificate the TLS server presents (and the authority that signed it).
  std::string certificate_file() const { return folder_ + "/cert.pem"; }
  // A folder that lives as long as the server, for fixture files.
  const std::string& folder() const { return folder_; }
  const std::string& error() const { return error_; }
  // Whether a TLS server can be made here.
  static bool TlsAvailable();

 private:
  // The steps of Start: the server's folder with its script, its certificate, and the server
  // itself with the read end of its output.
  bool MakeFolder(const std::string& script);
  bool MakeCertificate();
  bool Spawn(const std::vector<std::string>& arguments, int* output);
  std::string folder_;
  std::string error_;
  int pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
};

}  // namespace lumen::testing
