// The watcher of a thread's network waits: a thread that must not stall unseen (the interface
// thread) installs one, and every HTTP transfer that waits on the server on that thread asks it,
// whichever layer started the transfer (WinINet handles, URL readers, URL downloads).
#pragma once

#include <cstdint>
#include <string>

namespace lumen::net {

struct TransferWait {
  const std::string& url;  // without user name and password
  uint64_t received = 0;   // body bytes in so far
  uint64_t announced = 0;  // the body's announced length, 0 while unknown
};

class TransferWatcher {
 public:
  virtual ~TransferWatcher() = default;
  // Asked while a transfer waits (right away, then every 100 ms at least); false cancels it
  // (ERROR_INTERNET_OPERATION_CANCELLED).
  virtual bool KeepWaiting(const TransferWait& wait) = 0;
  // A transfer this watcher was asked about has ended: done, failed, cancelled or closed.
  virtual void TransferEnded() = 0;
};

// Makes `watcher` (null: none) the calling thread's and answers the one it replaces.
TransferWatcher* WatchThreadTransfers(TransferWatcher* watcher);
// The calling thread's watcher, or null.
TransferWatcher* ThreadTransferWatcher();

}  // namespace lumen::net
