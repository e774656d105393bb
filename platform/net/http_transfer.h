// One HTTP exchange over a libcurl easy handle, driven step by step from the caller's thread: the
// request goes out (with a whole body, or a body handed over piece by piece), the reply's headers and
// body come in and are kept. Nothing here waits longer than the time-outs allow.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/wintypes.h"
#include "net/reply_store.h"

typedef void CURL;
typedef void CURLM;
typedef void CURLSH;
struct curl_slist;

namespace lumen::net {

struct UrlParts;

// Milliseconds; 0 or 0xFFFFFFFF: no limit.
struct Timeouts {
  DWORD connect = 60000;
  DWORD send = 30000;
  DWORD receive = 30000;
};

struct ProxySettings {
  enum class Kind { kEnvironment, kDirect, kNamed };
  Kind kind = Kind::kEnvironment;
  std::string proxy;   // kNamed: as InternetOpen got it
  std::string bypass;  // kNamed: names separated by spaces or ";"
};

// The connection cache, DNS cache and TLS sessions that the requests of one session share, so that
// keep-alive connections are used again.
class ConnectionShare {
 public:
  ConnectionShare();
  ~ConnectionShare();
  ConnectionShare(const ConnectionShare&) = delete;
  ConnectionShare& operator=(const ConnectionShare&) = delete;
  CURLSH* handle() const { return share_; }
  std::mutex& LockFor(int data) { return locks_[static_cast<size_t>(data) % 8]; }

 private:
  CURLSH* share_ = nullptr;
  std::mutex locks_[8];
};

struct TransferError {
  DWORD code = 0;
  std::string text;  // never holds a user name or password
};

struct ReplyHeader {
  std::string name;
  std::string value;
};

struct TransferSetup {
  std::string url;       // without user name and password
  std::string verb = "GET";
  bool http10 = false;
  bool follow_redirects = true;
  std::vector<std::string> header_lines;  // "Name: value", or "Name:" to leave out libcurl's own
  std::string agent;
  std::string referrer;
  std::string user;
  std::string password;
  bool loopback = false;  // never through a proxy
  ProxySettings proxy;
  std::shared_ptr<ConnectionShare> share;
  Timeouts timeouts;
  // Asked while a call waits on the server (every 100 ms at least); false ends the exchange as
  // cancelled (ERROR_INTERNET_OPERATION_CANCELLED). Unset: the thread's transfer watcher is asked.
  std::function<bool()> keep_going;

  enum class Body { kNone, kWhole, kStreamed };
  Body body = Body::kNone;
  std::string whole_body;
  // kStreamed: the size announced as Content-Length; without one the body goes out chunked.
  bool streamed_size_known = true;
  uint64_t streamed_size = 0;
};

// From now on trusts the certificates of `pem_file` in place of the system's store ("" gives the
// store back). Only for tests that run an HTTPS server of their own.
void SetTrustedCertificatesForTesting(std::string pem_file);

class HttpTransfer {
 public:
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sets the exchange up and starts it; null with the error when libcurl refuses the setup.
  static std::unique_ptr<HttpTransfer> Start(TransferSetup setup, TransferError* error);

  // Runs until the final reply's headers are in (true), or the exchange failed before (false).
  bool WaitForReply();
  // Streamed bodies: runs until the request is ready for body bytes (true) or failed (false).
  bool WaitForBodyRequest();
  // Hands over body bytes and runs until they have been taken. False, with no error, once the
  // server has answered (a refusal such as 413 often comes before the body is all there).
  bool WriteBody(const char* data, size_t size);
  // No more body bytes: runs until the reply's headers are in, which they may be already.
  bool EndBody();
  // The final reply's headers are in.
  bool answered() const { return reply_ready_ && status_ != 0; }

  // Copies reply bytes from `position`, waiting for them; fewer than asked only at the end of the
  // reply or before a failure. False (with nothing copied) when the reply failed at `position`.
  bool Read(uint64_t position, char* out, size_t size, size_t* copied);
  // Runs until the whole reply is in; false when it failed.
  bool WaitForEnd();
  // Reply bytes already here from `position` on, waiting for at least one unless the reply ended.
  uint64_t Available(uint64_t position);

  void SetTimeouts(const Timeouts& timeouts) { setup_.timeouts = timeouts; }

  const TransferError& error() const { return error_; }
  bool failed() const { return error_.code != 0; }
  bool finished() const { return finished_; }
  uint64_t received() const { return store_.size(); }

  // The final reply (valid after WaitForReply).
  int status() const { return status_; }
  const std::string& version() const { return version_; }
  const std::string& reason() const { return reason_; }
  const std::vector<ReplyHeader>& headers() const { return headers_; }
  // The status line and the header lines, each ended by CR LF, then an empty line.
  const std::string& raw_headers() const { return raw_headers_; }

  // Bytes of a reply body this layer keeps at most.
  static constexpr uint64_t kMaxReplyBytes = 0xFFFFFFFFull;
  // Redirects followed at most for one request, as WinINet and libcurl do.
  static constexpr size_t kMaxRedirects = 10;

 private:
  explicit HttpTransfer(TransferSetup setup);
  bool Configure(TransferError* error);
  bool ConfigureProxy();
  bool ConfigureBody();
  bool FollowRedirect();
  std::string RedirectRefusal(const UrlParts& parts, const std::string& shown, bool as_get) const;
  bool RestartAt(const UrlParts& parts, const std::string& shown, bool as_get);
  void StartAgain();
  template <class Ready>
  void Pump(Ready ready);
  void Fail(DWORD code, std::string text);
  // Fails and stops the exchange where it stands.
  void Abandon(DWORD code, std::string text);
  void FailWith(int curl_code);
  void CollectDone();
  void Touch() { last_activity_ = std::chrono::steady_clock::now(); }
  // The setup's keep_going, else the thread's transfer watcher, says whether to wait on.
  bool KeepWaiting();
  // Tells the thread's watcher, once, that a transfer it was asked about is over.
  void EndWatch();
  uint64_t AnnouncedLength() const;

  // libcurl's callbacks, with its own types (http_transfer.cpp).
  struct Callbacks;
  friend struct Callbacks;

  TransferSetup setup_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* header_list_ = nullptr;
  char error_buffer_[256] = {};

  bool finished_ = false;
  bool attached_ = false;
  TransferError error_;
  std::chrono::steady_clock::time_point last_activity_;
  bool connected_ = false;
  bool request_sent_ = false;
  bool watched_ = false;  // the thread's watcher was asked about this transfer

  // Body going out.
  uint64_t body_position_ = 0;  // kWhole: next byte; kStreamed: bytes taken so far
  std::string pending_;
  size_t pending_offset_ = 0;
  bool body_ended_ = false;
  bool wants_body_ = false;  // the read callback asked for bytes that were not there
  bool paused_ = false;

  // Reply coming in.
  int status_ = 0;
  std::string version_;
  std::string reason_;
  std::vector<ReplyHeader> headers_;
  std::string raw_headers_;
  bool in_block_ = false;
  bool reply_ready_ = false;
  ReplyStore store_;

  // Redirects are followed here, not by libcurl, so that only the statuses that mean "go there"
  // are followed and a body that cannot be sent again fails as a redirect.
  bool redirect_pending_ = false;  // the reply in is one to follow; its body is dropped
  std::vector<std::string> visited_;  // the addresses asked so far, the first one included
};

}  // namespace lumen::net
