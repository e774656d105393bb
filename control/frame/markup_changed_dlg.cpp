#include "control/frame/markup_changed_dlg.h"

#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

const ResourceTable kMarkupChangedResources{
    .dialogs = {{CMarkupChangedDlg::IDD,
                 DialogTemplate("Markup Changed", 0, 0, 220, 80,
                                {LText("changed", CMarkupChangedDlg::IDC_CHANGED_TEXT, 7, 7, 206, 8),
                                 EditText(CMarkupChangedDlg::IDC_FILE_NAME, 7, 18, 206, 12,
                                          ES_AUTOHSCROLL | ES_READONLY | WS_BORDER),
                                 LText("save", CMarkupChangedDlg::IDC_SAVE_TEXT, 7, 35, 206, 8),
                                 AutoCheckBox("&Don't Ask Again", CMarkupChangedDlg::IDC_DONT_ASK, 7, 60, 96, 10),
                                 DefPushButton("Yes", IDOK, 111, 58, 48, 14),
                                 PushButton("No", IDCANCEL, 165, 58, 48, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kMarkupChangedResources);

}  // namespace

CMarkupChangedDlg::CMarkupChangedDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CMarkupChangedDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_FILE_NAME, m_strFileName);
  DDX_Check(dx, IDC_DONT_ASK, m_bDontAsk);
}

BOOL CMarkupChangedDlg::OnInitDialog() {
  m_strFileName = GetFileNamePart(m_strFileName.c_str());
  CDialog::OnInitDialog();
  if (State) {
    std::string text;
    if (State->GetTranslatedString(13, 0, &text)) ::SetWindowTextA(m_hWnd, text.c_str());
    const int controls[] = {IDC_CHANGED_TEXT, IDC_SAVE_TEXT, IDC_DONT_ASK, IDOK, IDCANCEL};
    for (int i = 0; i < 5; ++i) {
      if (State->GetTranslatedString(13, i + 1, &text)) ::SetDlgItemTextA(m_hWnd, controls[i], text.c_str());
    }
  }
  return TRUE;
}

void CMarkupChangedDlg::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

// No, Escape and the close box all read the check box back.
void CMarkupChangedDlg::OnCancel() {
  UpdateData(TRUE);
  EndDialog(IDCANCEL);
}

}  // namespace lumen::control
