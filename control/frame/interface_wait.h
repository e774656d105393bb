// The frame's watch over the network waits of the interface thread (server requests, content streams,
// symbol and configuration reads, button pictures): a wait that lasts puts up the status bar's
// progress bar, the windows keep painting while no command can start, and Escape cancels it.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "net/transfer_watch.h"

namespace lumen::ui {
class BusyWait;
}

namespace lumen::control {

class CMainFrame;

class InterfaceWait final : public lumen::net::TransferWatcher {
 public:
  // Watches the calling thread's transfers until destroyed.
  explicit InterfaceWait(CMainFrame* frame);
  ~InterfaceWait() override;
  InterfaceWait(const InterfaceWait&) = delete;
  InterfaceWait& operator=(const InterfaceWait&) = delete;

  bool KeepWaiting(const lumen::net::TransferWait& wait) override;
  void TransferEnded() override;

  // A wait shorter than this shows nothing and lets nothing through.
  static constexpr std::chrono::milliseconds kShownAfter{200};

 private:
  void Begin();
  // The bar's position: the share of the announced bytes in, else a position that runs round.
  int ShownPosition(const lumen::net::TransferWait& wait) const;

  CMainFrame* frame_;
  lumen::net::TransferWatcher* replaced_;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<lumen::ui::BusyWait> busy_;  // while a wait is shown
  bool showed_progress_ = false;  // the bar was put up for this wait, and is taken down after it
  bool cancelled_ = false;
  // Set by Escape until the event loop runs again (shared with the call that clears it then).
  std::shared_ptr<bool> stopped_until_idle_ = std::make_shared<bool>(false);
};

}  // namespace lumen::control
