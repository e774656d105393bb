#include "control/output/symbol_library_setup_dlg.h"

#include "control/core/control_state.h"
#include "control/core/shell_routines.h"
#include "ui/resources.h"

namespace lumen::control {
namespace {

using namespace lumen::ui;
DialogItemResource Label(const char* text, int id, int x, int y, int cx, int cy) {
  return Control(text, id, "STATIC", SS_LEFT, x, y, cx, cy);
}

const ResourceTable kSetupResources{
    .dialogs = {{CSymbolLibrarySetupDlg::IDD,
                 DialogTemplate("Symbol Libraries Setup", 0, 0, 262, 150,
                                {GroupBox("Symbol Libary Location", CSymbolLibrarySetupDlg::IDC_GROUP, 7, 7, 248, 116),
                                 AutoRadioButton("Load Symbols From Local Folder", CSymbolLibrarySetupDlg::IDC_LOCAL, 14, 20, 200, 10,
                                                 WS_GROUP | WS_TABSTOP),
                                 // Labels inside the radio group must not start a group of their own.
                                 Label("Select Symbol Library Folder :", CSymbolLibrarySetupDlg::IDC_FOLDER_LABEL, 26, 33, 200, 8),
                                 EditText(CSymbolLibrarySetupDlg::IDC_FOLDER, 26, 44, 200, 12),
                                 PushButton("...", CSymbolLibrarySetupDlg::IDC_BROWSE, 230, 44, 18, 12),
                                 AutoRadioButton("Load Symbols From Internet Server:", CSymbolLibrarySetupDlg::IDC_INTERNET, 14, 62, 200, 10),
                                 Label("Enter Symbol Library Server URL:", CSymbolLibrarySetupDlg::IDC_URL_LABEL, 26, 75, 200, 8),
                                 EditText(CSymbolLibrarySetupDlg::IDC_URL, 26, 86, 222, 12),
                                 AutoRadioButton("&Load Symbols from PanorelServer", CSymbolLibrarySetupDlg::IDC_VIEWER_SERVER, 14, 104,
                                                 200, 10),
                                 DefPushButton("OK", IDOK, 151, 129, 50, 14, WS_GROUP | WS_TABSTOP),
                                 PushButton("Cancel", IDCANCEL, 205, 129, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kSetupResources);

}  // namespace

BEGIN_MESSAGE_MAP(CSymbolLibrarySetupDlg, CDialog)
  ON_BN_CLICKED(CSymbolLibrarySetupDlg::IDC_BROWSE, &CSymbolLibrarySetupDlg::OnBrowse)
  ON_BN_CLICKED(CSymbolLibrarySetupDlg::IDC_LOCAL, &CSymbolLibrarySetupDlg::OnLocation)
  ON_BN_CLICKED(CSymbolLibrarySetupDlg::IDC_INTERNET, &CSymbolLibrarySetupDlg::OnLocation)
END_MESSAGE_MAP()

CSymbolLibrarySetupDlg::CSymbolLibrarySetupDlg(CControlState* state, CWnd* parent)
    : CDialog(IDD, parent), State(state) {}

void CSymbolLibrarySetupDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_URL, m_strURL);
  DDX_Text(dx, IDC_FOLDER, m_strFolder);
  DDX_Radio(dx, IDC_LOCAL, m_nLocation);
}

BOOL CSymbolLibrarySetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (State) {
    // Text 0 is the caption, texts 1 to 7 the group, the labels, the radio buttons and the buttons.
    const int controls[] = {-1, IDC_GROUP, IDC_LOCAL, IDC_FOLDER_LABEL, IDC_INTERNET, IDC_URL_LABEL, IDOK, IDCANCEL};
    std::string text;
    for (int number = 0; number < 8; ++number) {
      if (!State->GetTranslatedString(kTranslationSection, number, &text)) continue;
      if (number == 0) ::SetWindowTextA(m_hWnd, text.c_str());
      else ::SetDlgItemTextA(m_hWnd, controls[number], text.c_str());
    }
  }
  SetEnabledState();
  return TRUE;
}

void CSymbolLibrarySetupDlg::OnBrowse() {
  char folder[MAX_PATH] = {};
  if (!BrowseForFolder(m_hWnd, folder)) return;
  UpdateData(TRUE);
  m_strFolder = folder;
  UpdateData(FALSE);
}

void CSymbolLibrarySetupDlg::OnLocation() {
  UpdateData(TRUE);
  SetEnabledState();
}

void CSymbolLibrarySetupDlg::SetEnabledState() {
  auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on ? TRUE : FALSE); };
  enable(IDC_FOLDER_LABEL, m_nLocation == 0);
  enable(IDC_FOLDER, m_nLocation == 0);
  enable(IDC_URL_LABEL, m_nLocation == 1);
  enable(IDC_URL, m_nLocation == 1);
  // The viewer's server can be kept, not chosen anew.
  enable(IDC_VIEWER_SERVER, m_nLocation == 2);
}

}  // namespace lumen::control
