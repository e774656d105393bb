/*
 * Keeps a borrowed watcher pointer per thread; the setter returns the old one so callers can
 * restore it.
 */
#include "net/transfer_watch.h"

#include <utility>

namespace lumen::net {
namespace {
thread_local TransferWatcher* t_watcher = nullptr;
}  // namespace

TransferWatcher* WatchThreadTransfers(TransferWatcher* watcher) { return std::exchange(t_watcher, watcher); }

TransferWatcher* ThreadTransferWatcher() { return t_watcher; }

}  // namespace lumen::net
