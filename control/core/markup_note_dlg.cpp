#include "control/core/markup_note_dlg.h"

#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

const ResourceTable kMarkupNoteResources{
    .dialogs = {{CMarkupNoteDlg::IDD,
                 DialogTemplate("Markup Note", 0, 0, 212, 194,
                                {LText("Enter Text for New Note:", CMarkupNoteDlg::IDC_LABEL, 7, 8, 198, 8),
                                 EditText(CMarkupNoteDlg::IDC_NOTE, 7, 20, 198, 144,
                                          ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER |
                                              WS_TABSTOP),
                                 DefPushButton("OK", IDOK, 47, 173, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 113, 173, 50, 14)},
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT)}},
};
LUMEN_REGISTER_RESOURCES(kMarkupNoteResources);

RECT ChildRectInClient(HWND dialog, int id) {
  RECT rect{};
  HWND child = ::GetDlgItem(dialog, id);
  if (!child) return rect;
  ::GetWindowRect(child, &rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::ScreenToClient(dialog, &corners[0]);
  ::ScreenToClient(dialog, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

CMarkupNoteDlg::CMarkupNoteDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CMarkupNoteDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_NOTE, m_Edit);
  DDX_Text(dx, IDC_NOTE, m_strText);
}

BOOL CMarkupNoteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bReadOnly) m_Edit.SendMessage(EM_SETREADONLY, TRUE, 0);
  ::GetClientRect(m_hWnd, &client_);
  edit_ = ChildRectInClient(m_hWnd, IDC_NOTE);
  ok_ = ChildRectInClient(m_hWnd, IDOK);
  cancel_ = ChildRectInClient(m_hWnd, IDCANCEL);
  recorded_ = true;
  return TRUE;
}

void CMarkupNoteDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!recorded_ || !m_Edit.m_hWnd) return;
  const int bottom_margin = client_.bottom - edit_.bottom;
  // Equal margins left and right; the bottom margin stays.
  ::MoveWindow(m_Edit.m_hWnd, edit_.left, edit_.top, (cx - edit_.left) - edit_.left, (cy - bottom_margin) - edit_.top,
               TRUE);

  const int gap = cancel_.left - ok_.right;
  const int top = cy - (client_.bottom - ok_.top);
  const int ok_width = ok_.right - ok_.left;
  const int height = ok_.bottom - ok_.top;
  const int ok_left = cx / 2 - gap / 2 - ok_width;
  const int cancel_left = cx / 2 + gap / 2;
  ::MoveWindow(::GetDlgItem(m_hWnd, IDOK), ok_left, top, ok_width, height, TRUE);
  ::MoveWindow(::GetDlgItem(m_hWnd, IDCANCEL), cancel_left, top, cancel_.right - cancel_.left, height, TRUE);
}

}  // namespace lumen::control
