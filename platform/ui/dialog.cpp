// Dialogs, data exchange and property sheets.
#include "ui/dialog.h"

#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kernel/debug_output.h"
#include "ui/app.h"
#include "ui/commctrl.h"
#include "ui/dialog_window.h"
#include "ui/modal.h"
#include "ui/window_system.h"

namespace {

void AttachOnCreate(HWND hwnd, void* context) { static_cast<CWnd*>(context)->SubclassWindow(hwnd); }

// A dialog window from the template, `wnd` attached to it from its first message on.
HWND CreateAttachedDialog(CWnd* wnd, const lumen::ui::DialogResourceTemplate& tmpl, HINSTANCE module, HWND owner) {
  lumen::ui::detail::SetCreationHook(&AttachOnCreate, wnd);
  HWND hwnd = lumen::ui::CreateDialogWindow(tmpl, module, owner);
  lumen::ui::detail::SetCreationHook(nullptr, nullptr);
  return hwnd;
}

// The window a modal dialog or sheet is owned by: its parent's top-level window; without a parent,
// the active window's or else the main window's.
HWND ModalOwnerOf(CWnd* parent) {
  HWND owner = parent ? parent->m_hWnd : ::GetActiveWindow();
  if (!owner) {
    if (CWnd* main = AfxGetMainWnd()) owner = main->m_hWnd;
  }
  return owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

// The owner of a modal dialog, disabled while the dialog runs (when it was enabled before).
class DisabledOwner {
 public:
  explicit DisabledOwner(HWND owner) : owner_(owner), disabled_(owner && ::IsWindowEnabled(owner)) {
    if (disabled_) ::EnableWindow(owner_, FALSE);
  }
  ~DisabledOwner() {
    if (disabled_ && ::IsWindow(owner_)) ::EnableWindow(owner_, TRUE);
  }
  DisabledOwner(const DisabledOwner&) = delete;
  DisabledOwner& operator=(const DisabledOwner&) = delete;
  // The owner comes back before the dialog goes, so that it gets the activation.
  void Enable() {
    if (disabled_) ::EnableWindow(owner_, TRUE);
    disabled_ = false;
  }

 private:
  HWND owner_;
  bool disabled_;
};

// Shows a modal dialog window after its WM_INITDIALOG and serves it until it ends or goes; then
// destroys it. Its result: the one it ended with, IDCANCEL when it went without ending, -1 when
// it is gone.
INT_PTR ServeModalDialog(HWND hwnd, lumen::ui::ModalKind kind, DisabledOwner* owner) {
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(hwnd);
  if (w && !w->dialogEnded) {
    ::ShowWindow(hwnd, SW_SHOW);
    w->inModalLoop = true;
    lumen::ui::ModalRequest request;
    request.kind = kind;
    request.window = hwnd;
    lumen::ui::RunModalLoop(
        request,
        [hwnd] {
          lumen::ui::detail::Window* x = lumen::ui::detail::Find(hwnd);
          return !x || x->dialogEnded;
        },
        [hwnd](const lumen::ui::ModalAnswer& answer) {
          ::EndDialog(hwnd, answer.answered ? answer.result : IDCANCEL);
        });
  }
  if (!(w = lumen::ui::detail::Find(hwnd))) return -1;
  const INT_PTR result = w->dialogEnded ? w->dialogResult : IDCANCEL;
  owner->Enable();
  ::DestroyWindow(hwnd);
  return result;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string TextOf(HWND control) {
  int n = ::GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetWindowTextA(control, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

bool IsRadio(HWND h) {
  char cls[32] = {};
  ::GetClassNameA(h, cls, sizeof(cls));
  if (std::string(cls) != "Button") return false;
  DWORD type = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

std::string Replace12(std::string text, const std::string& a, const std::string& b) {
  if (size_t p = text.find("%1"); p != std::string::npos) text.replace(p, 2, a);
  if (size_t p = text.find("%2"); p != std::string::npos) text.replace(p, 2, b);
  return text;
}

[[noreturn]] void FailWith(CDataExchange* dx, const std::string& message) {
  AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
  dx->Fail();
}

}  // namespace

// --- Data exchange ---

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  if (!control) {
    std::string line = "dialog data exchange: no control " + std::to_string(id) + "\n";
    OutputDebugStringA(line.c_str());
    Fail();
  }
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  if (!m_bSaveAndValidate) throw lumen::ui::DataExchangeFailure{};
  if (m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw lumen::ui::DataExchangeFailure{};
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) value = TextOf(control);
  else ::SetWindowTextA(control, value.c_str());
}

namespace {
// Whole-text integer parsing: an optional sign, digits, surrounding blanks; false on anything else.
bool ParseInteger(const std::string& text, bool isSigned, int64_t min, int64_t max, int64_t* out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    if (t[0] == '-' && !isSigned) return false;
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    if (v > 9999999999ll) return false;  // beyond any 32-bit value
  }
  if (negative) v = -v;
  if (v < min || v > max) return false;
  *out = v;
  return true;
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    int64_t v;
    if (!ParseInteger(TextOf(control), true, INT32_MIN, INT32_MAX, &v)) FailWith(dx, "Please enter an integer.");
    value = static_cast<int>(v);
  } else {
    ::SetWindowTextA(control, std::to_string(value).c_str());
  }
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    int64_t v;
    if (!ParseInteger(TextOf(control), false, 0, UINT32_MAX, &v)) FailWith(dx, "Please enter a positive integer.");
    value = static_cast<UINT>(v);
  } else {
    ::SetWindowTextA(control, std::to_string(value).c_str());
  }
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    std::string t = Trim(TextOf(control));
    char* end = nullptr;
    errno = 0;
    double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    if (t.empty() || !end || *end != '\0' || errno == ERANGE || !std::isfinite(v)) FailWith(dx, "Please enter a number.");
    value = v;
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.15g", value);
    ::SetWindowTextA(control, buffer);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(std::clamp(value, 0, 2)), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group runs from the named button to the next control that starts a group.
  for (HWND h = control; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != control && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    if (!IsRadio(h)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(control, TBM_GETPOS, 0, 0));
  else ::SendMessageA(control, TBM_SETPOS, TRUE, value);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = TextOf(control);
  } else if (::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR) {
    ::SetWindowTextA(control, value.c_str());
  }
}

void DDX_CBStringExact(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = TextOf(control);
    return;
  }
  LRESULT i = ::SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
  if (i != CB_ERR) ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  else ::SetWindowTextA(control, value.c_str());
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    LRESULT i = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
    value.clear();
    if (i != LB_ERR) {
      LRESULT n = ::SendMessageA(control, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      value.assign(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, '\0');
      ::SendMessageA(control, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value.data()));
      value.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
    }
  } else {
    ::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND item = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(item)) dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars) {
  if (dx->m_bSaveAndValidate) {
    if (static_cast<int>(value.size()) > maxChars)
      FailWith(dx, Replace12("Please enter no more than %1 characters.", std::to_string(maxChars), ""));
  } else if (dx->m_hWndLastControl && dx->m_bEditLastControl) {
    ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(std::max(maxChars, 0)), 0);
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
  if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
    FailWith(dx, Replace12("Please enter an integer between %1 and %2.", std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
  if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
    FailWith(dx, Replace12("Please enter an integer between %1 and %2.", std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
  if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue || std::isnan(value))) {
    char a[40], b[40];
    std::snprintf(a, sizeof(a), "%.15g", minValue);
    std::snprintf(b, sizeof(b), "%.15g", maxValue);
    FailWith(dx, Replace12("Please enter a number between %1 and %2.", a, b));
  }
}

// --- CDialog ---

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(templateId), m_pParentWnd(parent) {}
CDialog::CDialog(const lumen::ui::DialogResourceTemplate* tmpl, CWnd* parent) : m_pParentWnd(parent), indirect_(tmpl) {}

const lumen::ui::DialogResourceTemplate* CDialog::FindTemplate(HINSTANCE* module) const {
  if (indirect_) {
    *module = AfxGetResourceHandle();
    return indirect_;
  }
  HINSTANCE m = lumen::ui::FindDialogModule(AfxGetResourceHandle(), m_lpszTemplateName);
  if (!m) m = lumen::ui::FindDialogModule(nullptr, m_lpszTemplateName);
  const lumen::ui::DialogResource* r = m ? lumen::ui::FindDialogResource(m, m_lpszTemplateName) : nullptr;
  *module = m;
  return r ? &r->dialog : nullptr;
}

BOOL CDialog::CreateFromTemplate(const lumen::ui::DialogResourceTemplate& tmpl, HINSTANCE module, HWND parent) {
  HWND hwnd = CreateAttachedDialog(this, tmpl, module, parent);
  return hwnd && m_hWnd == hwnd;
}

HWND CDialog::OwnerForModal() const { return ModalOwnerOf(m_pParentWnd); }

INT_PTR CDialog::DoModal() {
  HINSTANCE module = nullptr;
  const lumen::ui::DialogResourceTemplate* tmpl = FindTemplate(&module);
  if (!tmpl) return -1;
  HWND owner = OwnerForModal();
  DisabledOwner disabled(owner);
  lumen::ui::DialogResourceTemplate popup = *tmpl;
  popup.style &= ~(WS_CHILD | DS_CONTROL | WS_VISIBLE);
  popup.style |= WS_POPUP;
  if (!CreateFromTemplate(popup, module, owner)) return -1;
  HWND hwnd = m_hWnd;
  SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(::GetNextDlgTabItem(hwnd, nullptr, FALSE)), 0);
  return ServeModalDialog(hwnd, lumen::ui::ModalKind::kDialog, &disabled);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_lpszTemplateName = templateId;
  indirect_ = nullptr;
  return CreateIndirect(nullptr, parent);
}

BOOL CDialog::CreateIndirect(const lumen::ui::DialogResourceTemplate* tmpl, CWnd* parent) {
  if (tmpl) indirect_ = tmpl;
  if (parent) m_pParentWnd = parent;
  HINSTANCE module = nullptr;
  const lumen::ui::DialogResourceTemplate* t = FindTemplate(&module);
  if (!t) return FALSE;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!CreateFromTemplate(*t, module, owner)) return FALSE;
  HWND hwnd = m_hWnd;
  SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(::GetNextDlgTabItem(hwnd, nullptr, FALSE)), 0);
  if (::IsWindow(hwnd) && (t->style & WS_VISIBLE)) ::ShowWindow(hwnd, SW_SHOW);
  return ::IsWindow(hwnd);
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const lumen::ui::DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) ::SetFocus(control->m_hWnd);
}

void CDialog::NextDlgCtrl() const {
  HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
  if (next) ::SetFocus(next);
}

void CDialog::SetDefID(UINT id) {
  // The default button is the one with the default style.
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    char cls[32] = {};
    ::GetClassNameA(h, cls, sizeof(cls));
    if (std::string(cls) != "Button") continue;
    DWORD type = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) continue;
    ::SendMessageA(h, BM_SETSTYLE, static_cast<UINT>(::GetDlgCtrlID(h)) == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    HWND hwnd = m_hWnd;
    BOOL focus = OnInitDialog();
    *result = focus;
    // TRUE: the focus goes to the first control that takes it.
    if (focus && ::IsWindow(hwnd) && wParam) ::SetFocus(reinterpret_cast<HWND>(wParam));
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// --- Property pages ---

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), captionId_(captionId) {}
CPropertyPage::CPropertyPage(const lumen::ui::DialogResourceTemplate* tmpl, UINT captionId)
    : CDialog(tmpl), captionId_(captionId) {}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  modified_ = FALSE;
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
  modified_ = changed;
  if (sheet_ && sheet_->m_hWnd) {
    if (HWND apply = ::GetDlgItem(sheet_->m_hWnd, ID_APPLY_NOW)) {
      bool any = false;
      for (CPropertyPage* p : sheet_->pages_) any = any || p->modified_;
      ::EnableWindow(apply, any);
    }
  }
}

std::string CPropertyPage::Title() const {
  if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle) return m_psp.pszTitle;
  if (!m_strCaption.empty()) return m_strCaption;
  if (captionId_) {
    std::string s = AfxLoadString(captionId_);
    if (!s.empty()) return s;
  }
  HINSTANCE module;
  const lumen::ui::DialogResourceTemplate* t = FindTemplate(&module);
  return t && t->caption ? t->caption : "";
}

// --- Property sheets ---

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : caption_(caption ? caption : ""), parent_(parent) {
  m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : caption_(AfxLoadString(captionId)), parent_(parent) {
  m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() {
  for (CPropertyPage* p : pages_) p->sheet_ = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
  page->sheet_ = this;
  pages_.push_back(page);
  if (tabs_) {
    QSignalBlocker block(tabs_);
    tabs_->addTab(QString::fromStdString(page->Title()));
  }
}

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = pages_[index];
  if (page->m_hWnd) page->DestroyWindow();
  page->sheet_ = nullptr;
  pages_.erase(pages_.begin() + index);
  if (tabs_) {
    QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  if (active_ == index) {
    active_ = -1;
    if (!pages_.empty()) SetActivePage(std::min(index, GetPageCount() - 1));
  } else if (active_ > index) {
    --active_;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(active_); }

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (index == active_) return TRUE;
  if (!m_hWnd) {
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  CPropertyPage* old = GetActivePage();
  if (old && old->m_hWnd && !old->OnKillActive()) {
    if (tabs_) {
      QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(active_);
    }
    return FALSE;
  }
  CPropertyPage* page = pages_[index];
  if (!page->m_hWnd) {
    // Pages get their windows the first time they are shown.
    HINSTANCE module = nullptr;
    const lumen::ui::DialogResourceTemplate* t = page->FindTemplate(&module);
    if (!t) return FALSE;
    lumen::ui::DialogResourceTemplate child = *t;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE)) | WS_CHILD | DS_CONTROL;
    child.x = child.y = 0;
    if (!page->CreateFromTemplate(child, module, m_hWnd)) return FALSE;
    page->SendMessage(WM_INITDIALOG, 0, 0);
    if (!page->m_hWnd) return FALSE;
  }
  ::SetWindowPos(page->m_hWnd, HWND_TOP, pageRect_.left, pageRect_.top, pageRect_.right - pageRect_.left,
                 pageRect_.bottom - pageRect_.top, SWP_NOACTIVATE);
  int previous = active_;
  active_ = index;
  if (!page->OnSetActive()) {
    active_ = previous;
    return FALSE;
  }
  if (old && old->m_hWnd) old->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  if (tabs_) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  return TRUE;
}

void CPropertySheet::SetTitle(const char* title) {
  caption_ = title ? title : "";
  if (m_hWnd) SetWindowText(caption_.c_str());
}

void CPropertySheet::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::Build(HWND owner) {
  if (pages_.empty()) return FALSE;
  // The sheet is as large as its largest page, in the dialog units of the first page's font.
  int cx = 0, cy = 0;
  const char* face = "MS Sans Serif";
  int points = 8;
  for (size_t i = 0; i < pages_.size(); ++i) {
    HINSTANCE module;
    const lumen::ui::DialogResourceTemplate* t = pages_[i]->FindTemplate(&module);
    if (!t) return FALSE;
    cx = std::max(cx, t->cx);
    cy = std::max(cy, t->cy);
    if (i == 0 && (t->style & DS_SETFONT) && t->font) face = t->font, points = t->pointSize;
  }
  constexpr int kMargin = 7, kTab = 13, kButtonW = 50, kButtonH = 14, kGap = 4;
  lumen::ui::DialogResourceTemplate sheet;
  sheet.caption = caption_.c_str();
  sheet.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  sheet.font = face;
  sheet.pointSize = points;
  sheet.cx = std::max(cx + 2 * kMargin + 4, 4 * (kButtonW + kGap) + kMargin);
  int buttonsTop = kMargin + kTab + cy + 4 + kMargin;
  sheet.cy = buttonsTop + kButtonH + kMargin;
  std::vector<std::pair<const char*, int>> buttons{{"OK", IDOK}, {"Cancel", IDCANCEL}};
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({"&Apply", ID_APPLY_NOW});
  if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({"Help", IDHELP});
  int x = sheet.cx - kMargin - static_cast<int>(buttons.size()) * (kButtonW + kGap) + kGap;
  for (auto& [text, id] : buttons) {
    DWORD style = (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
    if (id == ID_APPLY_NOW) style |= WS_DISABLED;
    sheet.items.push_back({"BUTTON", text, id, x, buttonsTop, kButtonW, kButtonH, style});
    x += kButtonW + kGap;
  }
  HWND hwnd = CreateAttachedDialog(this, sheet, AfxGetResourceHandle(), owner);
  if (!hwnd || m_hWnd != hwnd) return FALSE;
  lumen::ui::DialogBaseUnits units = lumen::ui::BaseUnitsOfFont(face, points);
  RECT tabRow = lumen::ui::MapTemplateRect(units, kMargin, kMargin, sheet.cx - 2 * kMargin, kTab);
  pageRect_ = lumen::ui::MapTemplateRect(units, kMargin + 2, kMargin + kTab + 2, cx, cy);
  lumen::ui::detail::Window* w = lumen::ui::detail::Find(hwnd);
  if (m_psh.dwFlags & PSH_USEHICON && m_psh.hIcon) ::SendMessageA(hwnd, WM_SETICON, 1, reinterpret_cast<LPARAM>(m_psh.hIcon));
  tabs_ = new QTabBar(w->widget);
  tabs_->setDrawBase(true);
  tabs_->setGeometry(tabRow.left, tabRow.top, tabRow.right - tabRow.left, tabRow.bottom - tabRow.top + 2);
  for (CPropertyPage* p : pages_) tabs_->addTab(QString::fromStdString(p->Title()));
  tabs_->show();
  QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this, hwnd](int index) {
    if (CWnd::FromHandlePermanent(hwnd) == this) SetActivePage(index);
  });
  int start = static_cast<int>(std::min<UINT>(m_psh.nStartPage, static_cast<UINT>(pages_.size() - 1)));
  return SetActivePage(start);
}

INT_PTR CPropertySheet::DoModal() {
  HWND owner = ModalOwnerOf(parent_);
  DisabledOwner disabled(owner);
  INT_PTR result = -1;
  active_ = -1;
  if (Build(owner)) {
    HWND hwnd = m_hWnd;
    SendMessage(WM_INITDIALOG, 0, 0);
    result = ServeModalDialog(hwnd, lumen::ui::ModalKind::kPropertySheet, &disabled);
  } else if (m_hWnd) {
    ::DestroyWindow(m_hWnd);
  }
  tabs_ = nullptr;
  return result;
}

BOOL CPropertySheet::Create(CWnd* parent) {
  if (parent) parent_ = parent;
  active_ = -1;
  if (!Build(parent_ ? parent_->m_hWnd : nullptr)) return FALSE;
  SendMessage(WM_INITDIALOG, 0, 0);
  if (m_hWnd) ShowWindow(SW_SHOW);
  return m_hWnd != nullptr;
}

BOOL CPropertySheet::Apply() {
  CPropertyPage* active = GetActivePage();
  if (active && active->m_hWnd && !active->OnKillActive()) return FALSE;
  for (CPropertyPage* p : pages_) {
    if (p->m_hWnd && !p->OnApply()) {
      SetActivePage(p);
      return FALSE;
    }
  }
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, FALSE);
  return TRUE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND from = reinterpret_cast<HWND>(lParam);
  // The sheet's own buttons; commands of the pages' controls go to the pages.
  if (!from || ::GetParent(from) == m_hWnd) {
    switch (LOWORD(wParam)) {
      case IDOK:
        if (Apply()) EndDialog(IDOK);
        return TRUE;
      case IDCANCEL:
        for (CPropertyPage* p : pages_) {
          if (p->m_hWnd) p->OnReset();
        }
        EndDialog(IDCANCEL);
        return TRUE;
      case ID_APPLY_NOW:
        Apply();
        return TRUE;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

