// CDialog: dialogs from templates, modal and modeless, and their data exchange calls.
#include "ui/dialog.h"

#include "ui/app.h"
#include "ui/dialog_window.h"
#include "ui/modal_dialog.h"
#include "ui/window_system.h"

using namespace lumen::ui::detail;

// Makes dialog windows from templates and carries them from creation to their end. DoModal and
// CreateIndirect share one path: FindTemplate, CreateFromTemplate, then WM_INITDIALOG, which
// OnWndMsg hands to OnInitDialog, where the controls are filled through UpdateData(FALSE). OnOK
// reads the controls back and ends the dialog only if that succeeds, while OnCancel ends it
// without reading them. Handlers may destroy the window during WM_INITDIALOG, so its handle is
// copied beforehand and tested with IsWindow afterwards.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(templateId), m_pParentWnd(parent) {}
CDialog::CDialog(const lumen::ui::DialogResourceTemplate* tmpl, CWnd* parent) : m_pParentWnd(parent), indirect_(tmpl) {}

const lumen::ui::DialogResourceTemplate* CDialog::FindTemplate(HINSTANCE* module) const {
  // A template given directly wins over the resource number.
  if (indirect_) {
    *module = AfxGetResourceHandle();
    return indirect_;
  }
  HINSTANCE m = lumen::ui::FindDialogModule(AfxGetResourceHandle(), m_lpszTemplateName);
  // Tried only when the current resource module has no such template.
  if (!m) m = lumen::ui::FindDialogModule(nullptr, m_lpszTemplateName);
  const lumen::ui::DialogResource* r = m ? lumen::ui::FindDialogResource(m, m_lpszTemplateName) : nullptr;
  *module = m;
  return r ? &r->dialog : nullptr;
}

BOOL CDialog::CreateFromTemplate(const lumen::ui::DialogResourceTemplate& tmpl, HINSTANCE module, HWND parent) {
  HWND hwnd = CreateAttachedDialog(this, tmpl, module, parent);
  // A window alone is not enough: this object must still be attached to it.
  return hwnd && m_hWnd == hwnd;
}

HWND CDialog::OwnerForModal() const { return ModalOwnerOf(m_pParentWnd); }

INT_PTR CDialog::DoModal() {
  HINSTANCE module = nullptr;
  const lumen::ui::DialogResourceTemplate* tmpl = FindTemplate(&module);
  if (!tmpl) return -1;
  HWND owner = OwnerForModal();
  // Held by scope, so the early return below ends it as well.
  DisabledOwner disabled(owner);
  // The template is shared and const, so the style is changed in a copy. Dropping WS_VISIBLE keeps
  // the window from being created visible before WM_INITDIALOG has filled it.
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
  // FindTemplate prefers indirect_, so a template left from an earlier call would hide the new
  // number.
  indirect_ = nullptr;
  return CreateIndirect(nullptr, parent);
}

BOOL CDialog::CreateIndirect(const lumen::ui::DialogResourceTemplate* tmpl, CWnd* parent) {
  // Null arguments keep what the constructor or Create stored.
  if (tmpl) indirect_ = tmpl;
  if (parent) m_pParentWnd = parent;
  HINSTANCE module = nullptr;
  const lumen::ui::DialogResourceTemplate* t = FindTemplate(&module);
  if (!t) return FALSE;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!CreateFromTemplate(*t, module, owner)) return FALSE;
  HWND hwnd = m_hWnd;
  SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(::GetNextDlgTabItem(hwnd, nullptr, FALSE)), 0);
  // Shown only after initialisation, so the user does not see controls without their values.
  if (::IsWindow(hwnd) && (t->style & WS_VISIBLE)) ::ShowWindow(hwnd, SW_SHOW);
  return ::IsWindow(hwnd);
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    // A failure leaves by exception from any depth; members exchanged before it keep their new
    // values.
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
    // Check boxes, radio buttons and group boxes are also of class "Button" and must keep their
    // type.
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) continue;
    ::SendMessageA(h, BM_SETSTYLE, static_cast<UINT>(::GetDlgCtrlID(h)) == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// DefWindowProcA packs the id in the low word and DC_HASDEFID in the high word, so callers take
// LOWORD. It answers IDOK when no child button has the default style.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    HWND hwnd = m_hWnd;
    // An override that sets the focus itself returns FALSE, and the focus is then left alone.
    BOOL focus = OnInitDialog();
    *result = focus;
    // TRUE: the focus goes to the first control that takes it.
    if (focus && ::IsWindow(hwnd) && wParam) ::SetFocus(reinterpret_cast<HWND>(wParam));
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
