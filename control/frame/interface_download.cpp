#include "control/frame/interface_download.h"

#include "control/frame/main_frame.h"
#include "ui/winuser.h"

namespace lumen::control {

InterfaceDownload::InterfaceDownload(CMainFrame* frame) : frame_(frame) {
  // A press from before the download does not cancel it.
  GetAsyncKeyState(VK_ESCAPE);
  if (!frame_->ProgressShown) {
    frame_->BeginProgress();
    showed_progress_ = frame_->ProgressShown;
  }
}

InterfaceDownload::~InterfaceDownload() {
  if (showed_progress_) frame_->EndProgress();
}

HRESULT InterfaceDownload::OnProgress(ULONG progress, ULONG progress_max, ULONG, LPCWSTR) {
  if (showed_progress_ && progress_max != 0)
    frame_->ProgressBar.SetPos(static_cast<int>(uint64_t(progress) * 100 / progress_max));
  frame_->LetOneMessageThrough();
  if (GetAsyncKeyState(VK_ESCAPE) & 1) cancelled_ = true;
  return cancelled_ ? E_ABORT : S_OK;
}

}  // namespace lumen::control
