#include "control/frame/password_dlg.h"

#include "control/core/control_state.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

const ResourceTable kPasswordResources{
    .dialogs = {{CPasswordDlg::IDD,
                 DialogTemplate("Password Protected Document", 0, 0, 214, 70,
                                {LText("This file is password protected. Please enter password:",
                                       CPasswordDlg::IDC_PROMPT, 36, 8, 170, 18),
                                 EditText(CPasswordDlg::IDC_PASSWORD, 36, 28, 170, 12,
                                          ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP),
                                 DefPushButton("OK", IDOK, 100, 48, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 156, 48, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kPasswordResources);

}  // namespace

CPasswordDlg::CPasswordDlg(CControlState* state, CWnd* parent) : CDialog(IDD, parent), State(state) {}

void CPasswordDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_PASSWORD, m_strPassword);
}

BOOL CPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (State) {
    // Section 16: the caption, then the prompt and the two buttons.
    const int controls[] = {0, IDC_PROMPT, IDOK, IDCANCEL};
    std::string text;
    for (int number = 0; number < 4; ++number) {
      if (!State->GetTranslatedString(16, number, &text)) continue;
      if (number == 0) {
        ::SetWindowTextA(m_hWnd, text.c_str());
      } else {
        ::SetDlgItemTextA(m_hWnd, controls[number], text.c_str());
      }
    }
  }
  return TRUE;
}

}  // namespace lumen::control
