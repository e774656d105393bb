// A download the frame waits for on the interface thread (a custom button's picture): the status bar's
// progress bar shows it, the windows keep answering, and Escape cancels it.
#pragma once

#include "com/unknown.h"
#include "net/urlmon.h"

namespace lumen::control {

class CMainFrame;

// The bind-status callback of one download: made on the stack for the length of the call, never
// handed out for keeps.
class InterfaceDownload final : public lumen::ComObject<IBindStatusCallback> {
 public:
  explicit InterfaceDownload(CMainFrame* frame);
  ~InterfaceDownload() override;
  InterfaceDownload(const InterfaceDownload&) = delete;
  InterfaceDownload& operator=(const InterfaceDownload&) = delete;

  // Escape was pressed while the download ran.
  bool cancelled() const { return cancelled_; }

  HRESULT OnStartBinding(DWORD, IBinding*) override { return S_OK; }
  HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT OnLowResource(DWORD) override { return S_OK; }
  HRESULT OnProgress(ULONG progress, ULONG progress_max, ULONG status_code, LPCWSTR status_text) override;
  HRESULT OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
  HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
  HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
  HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

 private:
  CMainFrame* frame_;
  bool showed_progress_ = false;  // the bar was put up for this download, and is taken down after it
  bool cancelled_ = false;
};

}  // namespace lumen::control
