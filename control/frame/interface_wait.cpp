#include "control/frame/interface_wait.h"

#include <algorithm>
#include <utility>

#include <QTimer>

#include "control/frame/main_frame.h"
#include "ui/busy_wait.h"
#include "ui/winuser.h"

namespace lumen::control {

namespace {
// Said in the status bar when the person cancels a wait, followed by the address.
constexpr const char* kWaitCancelledText = "The wait was cancelled: ";
}  // namespace

InterfaceWait::InterfaceWait(CMainFrame* frame)
    : frame_(frame), replaced_(lumen::net::WatchThreadTransfers(this)) {}

InterfaceWait::~InterfaceWait() {
  TransferEnded();
  if (lumen::net::ThreadTransferWatcher() == this) lumen::net::WatchThreadTransfers(replaced_);
}

int InterfaceWait::ShownPosition(const lumen::net::TransferWait& wait) const {
  if (wait.announced != 0) return static_cast<int>(std::min(wait.received, wait.announced) * 100 / wait.announced);
  // No size known yet: the bar runs round, 20 % a second, to show that the wait goes on.
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
  return static_cast<int>(waited.count() / 50 % 101);
}

void InterfaceWait::Begin() {
  waiting_ = true;
  // One Escape ends every wait of the work it was pressed in: until the thread is back in its event
  // loop, later waits end as soon as they start.
  cancelled_ = *stopped_until_idle_;
  started_ = std::chrono::steady_clock::now();
  // A press from before the wait does not cancel it.
  GetAsyncKeyState(VK_ESCAPE);
}

bool InterfaceWait::KeepWaiting(const lumen::net::TransferWait& wait) {
  if (!waiting_) Begin();
  if (cancelled_) return false;
  if (std::chrono::steady_clock::now() - started_ < kShownAfter) return true;
  if (!busy_) {
    busy_ = std::make_unique<lumen::ui::BusyWait>();
    if (!frame_->ProgressShown && frame_->m_hWnd) {
      frame_->BeginProgress();
      showed_progress_ = frame_->ProgressShown;
    }
  }
  if (showed_progress_) frame_->ProgressBar.SetPos(ShownPosition(wait));
  busy_->LetPaintsThrough();
  if (GetAsyncKeyState(VK_ESCAPE) & 1) {
    cancelled_ = true;
    *stopped_until_idle_ = true;
    QTimer::singleShot(0, [stopped = stopped_until_idle_] { *stopped = false; });
    frame_->SetStatusText((kWaitCancelledText + wait.url).c_str());
  }
  return !cancelled_;
}

void InterfaceWait::TransferEnded() {
  waiting_ = false;
  busy_.reset();
  if (std::exchange(showed_progress_, false)) frame_->EndProgress();
}

}  // namespace lumen::control
