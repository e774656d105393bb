#include "control/frame/session_dialogs.h"

#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr DWORD kPasswordEdit = ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP;

const ResourceTable kSessionResources{
    .dialogs = {{CCreateSessionDlg::IDD,
                 DialogTemplate("Create a new Collaboration Session", 0, 0, 220, 100,
                                {GroupBox("Session Settings", -1, 7, 7, 206, 66),
                                 LText("Name:", -1, 14, 21, 50, 8),
                                 EditText(CCreateSessionDlg::IDC_NAME, 66, 19, 140, 12),
                                 LText("Password:", -1, 14, 37, 50, 8),
                                 EditText(CCreateSessionDlg::IDC_PASSWORD, 66, 35, 140, 12, kPasswordEdit),
                                 LText("Confirm:", -1, 14, 53, 50, 8),
                                 EditText(CCreateSessionDlg::IDC_CONFIRM, 66, 51, 140, 12, kPasswordEdit),
                                 DefPushButton("OK", IDOK, 109, 79, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 163, 79, 50, 14)})},
                {CJoinSessionDlg::IDD,
                 DialogTemplate("Join a Collaboration Session", 0, 0, 280, 200,
                                {GroupBox("Active Sessions", -1, 7, 7, 266, 100),
                                 Control("", CJoinSessionDlg::IDC_SESSIONS, WC_LISTVIEWA,
                                         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 14,
                                         19, 252, 82),
                                 GroupBox("User Name", -1, 7, 111, 266, 30),
                                 LText("Join As:", -1, 14, 124, 60, 8),
                                 EditText(CJoinSessionDlg::IDC_JOIN_AS, 80, 122, 186, 12),
                                 GroupBox("Password", -1, 7, 145, 266, 30),
                                 LText("Enter Password (if required):", -1, 14, 158, 100, 8),
                                 EditText(CJoinSessionDlg::IDC_PASSWORD, 120, 156, 146, 12, kPasswordEdit),
                                 DefPushButton("Join", IDOK, 169, 180, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 223, 180, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kSessionResources);

// Text `number` of section 0, or the dialog's own when the translation file has none.
std::string Text(CControlState* state, int number, const char* fallback) {
  std::string text = fallback;
  if (state) state->GetTranslatedString(0, number, &text);
  return text;
}

const char* Caption(CControlState* state) { return state ? state->MessageCaption.c_str() : ""; }

}  // namespace

// --- Create ---

CCreateSessionDlg::CCreateSessionDlg(CControlState* state, CWnd* parent) : CDialog(IDD, parent), State(state) {}

void CCreateSessionDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_CONFIRM, m_strConfirm);
  DDX_Text(dx, IDC_NAME, m_strName);
  DDX_Text(dx, IDC_PASSWORD, m_strPassword);
}

void CCreateSessionDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Passwords are compared exactly: one that differs in letter case is another password.
  if (m_strPassword != m_strConfirm) {
    MessageBoxA(m_hWnd, Text(State, 49, "The password and its confirmation differ.").c_str(), Caption(State),
                MB_OK | MB_ICONWARNING);
    return;
  }
  EndDialog(IDOK);
}

// --- Join ---

CJoinSessionDlg::CJoinSessionDlg(CControlState* state, CWnd* parent) : CDialog(IDD, parent), State(state) {
  if (state) m_strJoinAs = state->UserName;
}

void CJoinSessionDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_JOIN_AS, m_strJoinAs);
  DDX_Text(dx, IDC_PASSWORD, m_strPassword);
}

BOOL CJoinSessionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!list_.SubclassDlgItem(IDC_SESSIONS, this)) return TRUE;
  list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  CRect area;
  list_.GetClientRect(&area);
  const int width = area.Width() - GetSystemMetrics(SM_CXVSCROLL);
  list_.InsertColumn(0, "ID", LVCFMT_LEFT, width / 10);
  list_.InsertColumn(1, "Name", LVCFMT_LEFT, width * 4 / 10);
  list_.InsertColumn(2, "Document", LVCFMT_LEFT, width * 4 / 10);
  list_.InsertColumn(3, "Users", LVCFMT_LEFT, width * 15 / 100);
  for (size_t i = 0; i < Sessions.size(); ++i) {
    const SessionListing& s = Sessions[i];
    const int row = list_.InsertItem(static_cast<int>(i), std::to_string(s.Id).c_str());
    list_.SetItemText(row, 1, s.Name.c_str());
    list_.SetItemText(row, 2, GetFileNamePart(s.Document.c_str()));
    list_.SetItemText(row, 3, std::to_string(s.Users).c_str());
  }
  return TRUE;
}

void CJoinSessionDlg::Warn(int number, const char* fallback) {
  MessageBoxA(m_hWnd, Text(State, number, fallback).c_str(), Caption(State), MB_OK | MB_ICONWARNING);
}

void CJoinSessionDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  const int row = list_.m_hWnd ? list_.GetNextItem(-1, LVNI_SELECTED) : -1;
  // Without a chosen session there is nothing to join.
  if (row < 0 || row >= static_cast<int>(Sessions.size())) {
    Warn(52, "Choose the session to join.");
    return;
  }
  const SessionListing& session = Sessions[static_cast<size_t>(row)];
  // A service that lists a session's password leaves the check to the client: it is made exactly.
  const bool protected_session = !session.Password.empty() && session.Password != "*";
  if (protected_session && m_strPassword.empty()) {
    Warn(50, "This session needs a password.");
    return;
  }
  if (protected_session && m_strPassword != session.Password) {
    Warn(51, "The password is not the session's.");
    return;
  }
  SelectedId = std::to_string(session.Id);
  EndDialog(IDOK);
}

}  // namespace lumen::control
