/*
 * Shows one property page in a modal dialog with OK, Cancel and Apply buttons. ShowPropertyFrame
 * creates the page, sizes a dialog template around it, gives the page its site and object and runs
 * the dialog, which activates the page as it initialises. The site and the dialog share the
 * dialog's frame handle, through which the page's status changes enable or disable Apply. The
 * results come back in the dialog's activated and applied fields.
 */
#include "ui/property_frame.h"

#include <algorithm>
#include <vector>

#include "com/activation.h"
#include "com/task_memory.h"
#include "kernel/unicode.h"
#include "ui/dialog.h"
#include "ui/resources.h"

namespace lumen::ui {
namespace {

// Measured in dialog units, not pixels.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50, kButtonHeight = 14, kButtonGap = 6;

class CPropertyFrameDlg;

// The page's site: a dirty page enables the frame's Apply button.
class FrameSite final : public ComObject<IPropertyPageSite> {
 public:
  explicit FrameSite(HWND* frame) : frame_(frame) {}
  HRESULT OnStatusChange(DWORD flags) override {
    // The handle is null until the dialog initialises, and a status change before then is ignored.
    if (*frame_) ::EnableWindow(::GetDlgItem(*frame_, kIdPropertyFrameApply), (flags & PROPPAGESTATUS_DIRTY) != 0);
    return S_OK;
  }
  HRESULT GetLocaleID(LCID* locale) override {
    if (!locale) return E_POINTER;
    *locale = 0;
    return S_OK;
  }
  HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
  HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  HWND* frame_;
};

class CPropertyFrameDlg final : public CDialog {
 public:
  CPropertyFrameDlg(const DialogResourceTemplate* tmpl, IPropertyPage* page, RECT place)
      : CDialog(tmpl, nullptr), page_(page), place_(place) {}

  HWND frame = nullptr;
  // Stays a failure if the dialog never gets as far as activating the page.
  HRESULT activated = E_FAIL;
  bool applied = false;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Set before Activate, so that a status change the page reports while activating already
    // reaches the Apply button.
    frame = m_hWnd;
    ::EnableWindow(::GetDlgItem(m_hWnd, kIdPropertyFrameApply), FALSE);
    activated = page_->Activate(m_hWnd, &place_, TRUE);
    if (FAILED(activated)) {
      EndDialog(IDCANCEL);
      return TRUE;
    }
    page_->Show(SW_SHOW);
    return TRUE;
  }
  void OnOK() override {
    if (ApplyPage()) CDialog::OnOK();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kIdPropertyFrameApply && HIWORD(wParam) == BN_CLICKED) {
      ApplyPage();
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }

 private:
  // A clean page has nothing to apply; a page that refuses keeps the frame open.
  bool ApplyPage() {
    if (page_->IsPageDirty() != S_OK) return true;
    if (FAILED(page_->Apply())) return false;
    // Never reset, so Cancel after a successful Apply still counts as applied.
    applied = true;
    ::EnableWindow(::GetDlgItem(m_hWnd, kIdPropertyFrameApply), FALSE);
    return true;
  }

  IPropertyPage* page_;
  RECT place_;
};

// Writes *size only when the page answers, so the caller's default survives a failure.
std::string PageTitle(IPropertyPage* page, SIZE* size) {
  PROPPAGEINFO info{};
  info.cb = sizeof info;
  if (FAILED(page->GetPageInfo(&info))) return {};
  *size = info.size;
  std::string title = info.pszTitle ? Utf16ToUtf8(info.pszTitle) : std::string();
  // The strings are the caller's to free, including the two that are not used; CoTaskMemFree
  // accepts null.
  for (LPOLESTR text : {info.pszTitle, info.pszDocString, info.pszHelpFile}) CoTaskMemFree(text);
  return title;
}

}  // namespace

HRESULT ShowPropertyFrame(HWND owner, const std::string& caption, IUnknown* object, REFCLSID clsid) {
  if (!object) return E_POINTER;
  ComPtr<IPropertyPage> page;
  if (HRESULT hr = CreateInstance(clsid, CLSCTX_INPROC_SERVER, &page); FAILED(hr) || !page) return FAILED(hr) ? hr : E_FAIL;
  SIZE size{300, 200};
  const std::string title = PageTitle(page.get(), &size);
  // The page's pixels in the frame's dialog units, the buttons in a row below it.
  const LONG base = GetDialogBaseUnits();
  // The low word is the horizontal base unit and the high word the vertical one; the minimum of 1
  // keeps the divisions below from dividing by zero.
  const int unit_x = std::max<int>(1, base & 0xFFFF), unit_y = std::max<int>(1, (base >> 16) & 0xFFFF);
  // A base unit is 4 dialog units across and 8 down. With base units of 8 by 16 pixels, a 300 by
  // 200 page becomes 150 by 100.
  const int page_w = size.cx * 4 / unit_x, page_h = size.cy * 8 / unit_y;
  // The button row needs 3 * 50 + 2 * 6 = 162 units, so a page 150 wide gets a frame of 162 + 14 =
  // 176 and the first button starts at x = 7.
  const int width = std::max(page_w, 3 * kButtonWidth + 2 * kButtonGap) + 2 * kMargin;
  const int buttons_y = kMargin + page_h + kMargin;
  int x = width - kMargin - 3 * kButtonWidth - 2 * kButtonGap;
  std::vector<DialogItemResource> items;
  items.push_back(DefPushButton("OK", IDOK, x, buttons_y, kButtonWidth, kButtonHeight));
  x += kButtonWidth + kButtonGap;
  items.push_back(PushButton("Cancel", IDCANCEL, x, buttons_y, kButtonWidth, kButtonHeight));
  x += kButtonWidth + kButtonGap;
  items.push_back(PushButton("Apply", kIdPropertyFrameApply, x, buttons_y, kButtonWidth, kButtonHeight));
  const std::string shown = caption.empty() ? title : title.empty() ? caption : caption + " - " + title;
  const DialogResourceTemplate tmpl =
      DialogTemplate(shown.c_str(), 0, 0, width, buttons_y + kButtonHeight + kMargin, std::move(items));
  // Converts back to pixels for Activate: the same page lands at {14, 14, 314, 214}.
  const RECT place{kMargin * unit_x / 4, kMargin * unit_y / 8, (kMargin + page_w) * unit_x / 4,
                   (kMargin + page_h) * unit_y / 8};
  CPropertyFrameDlg dialog(&tmpl, page.get(), place);
  const ComPtr<FrameSite> site = MakeComObject<FrameSite>(&dialog.frame);
  // The page needs its site and object before DoModal, because Activate runs inside it.
  page->SetPageSite(site.get());
  page->SetObjects(1, &object);
  (void)owner;  // the frame is owned by the active window, as every modal dialog here
  dialog.DoModal();
  page->Deactivate();
  // The page still holds the site here, so clearing the handle makes status changes sent during
  // the next two calls do nothing.
  dialog.frame = nullptr;
  page->SetObjects(0, nullptr);
  page->SetPageSite(nullptr);
  if (FAILED(dialog.activated)) return dialog.activated;
  // S_FALSE tells the caller that the frame worked but nothing was applied.
  return dialog.applied ? S_OK : S_FALSE;
}

}  // namespace lumen::ui
