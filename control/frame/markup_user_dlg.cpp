#include "control/frame/markup_user_dlg.h"

#include <algorithm>

#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_view.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr int kMarkupUserTexts = 82;
// The markup engine's users per markup document.
constexpr int16_t kMaxUsers = 1000;

const ResourceTable kUserDialogResources{
    .dialogs = {{CMarkupUserDlg::IDD,
                 DialogTemplate("Markup User Control", 0, 0, 300, 200,
                                {Control("", CMarkupUserDlg::IDC_USERS, WC_LISTVIEWA,
                                         LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 230, 130),
                                 PushButton("&Del", CMarkupUserDlg::IDC_DELETE, 243, 7, 50, 14),
                                 PushButton("&On", CMarkupUserDlg::IDC_ON, 243, 25, 50, 14),
                                 PushButton("O&ff", CMarkupUserDlg::IDC_OFF, 243, 43, 50, 14),
                                 PushButton("&Toggle", CMarkupUserDlg::IDC_TOGGLE, 243, 61, 50, 14),
                                 LText("Loaded from file:", 203, 7, 144, 60, 8),
                                 EditText(CMarkupUserDlg::IDC_FILE, 70, 142, 167, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER),
                                 LText("Created:", 202, 7, 160, 60, 8),
                                 EditText(CMarkupUserDlg::IDC_CREATED, 70, 158, 167, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER),
                                 DefPushButton("&OK", IDOK, 189, 179, 50, 14),
                                 PushButton("&Cancel", IDCANCEL, 243, 179, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kUserDialogResources);

}  // namespace

BEGIN_MESSAGE_MAP(CMarkupUserDlg, CDialog)
  ON_BN_CLICKED(CMarkupUserDlg::IDC_ON, &CMarkupUserDlg::OnOn)
  ON_BN_CLICKED(CMarkupUserDlg::IDC_OFF, &CMarkupUserDlg::OnOff)
  ON_BN_CLICKED(CMarkupUserDlg::IDC_TOGGLE, &CMarkupUserDlg::OnToggle)
  ON_BN_CLICKED(CMarkupUserDlg::IDC_DELETE, &CMarkupUserDlg::OnDelete)
  ON_NOTIFY(NM_CLICK, CMarkupUserDlg::IDC_USERS, &CMarkupUserDlg::OnClick)
  ON_NOTIFY(NM_DBLCLK, CMarkupUserDlg::IDC_USERS, &CMarkupUserDlg::OnDoubleClick)
END_MESSAGE_MAP()

CMarkupUserDlg::CMarkupUserDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CMarkupUserDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_FILE, m_strFile);
  DDX_Text(dx, IDC_CREATED, m_strCreated);
}

bool CMarkupUserDlg::Visible(int user) const {
  int32_t visible = 0;
  if (State && State->Facade) State->Facade->GetUserVisible(static_cast<int16_t>(user), &visible);
  return visible != 0;
}

// The user of the row shown or hidden, and the row's state word after it.
void CMarkupUserDlg::SetVisible(int row, bool visible) {
  const int user = UserOfRow(row);
  if (State && State->Facade) State->Facade->SetUserVisible(static_cast<int16_t>(user), visible ? 1 : 0);
  std::string word = visible ? "On" : "Off";
  if (State) State->GetTranslatedString(0, visible ? 10 : 11, &word);
  list_.SetItemText(row, 1, word.c_str());
}

BOOL CMarkupUserDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (State)
    State->TranslateDialog(m_hWnd, kMarkupUserTexts, {203, 202, IDC_DELETE, IDC_ON, IDC_OFF, IDC_TOGGLE, IDOK, IDCANCEL});
  deleted_ = false;
  if (!list_.SubclassDlgItem(IDC_USERS, this)) return TRUE;
  list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  std::string name = "User", state = "State";
  if (State) State->GetTranslatedString(kMarkupUserTexts, 20, &name), State->GetTranslatedString(kMarkupUserTexts, 21, &state);
  list_.InsertColumn(0, name.c_str(), LVCFMT_LEFT, 300);
  list_.InsertColumn(1, state.c_str(), LVCFMT_LEFT, 60);
  users_ = 0;
  if (State && State->Facade) State->Facade->GetUserCount(&users_);
  users_ = std::clamp<int16_t>(users_, 0, kMaxUsers);
  opened_visible_.assign(static_cast<size_t>(users_), 0);
  for (int16_t user = 0; user < users_; ++user) {
    MarkupUserInfo info;
    State->Facade->GetUserInfo(user, &info);
    opened_visible_[static_cast<size_t>(user)] = Visible(user) ? 1 : 0;
    const int row = list_.InsertItem(user, info.Name.c_str());
    list_.SetItemData(row, static_cast<DWORD_PTR>(user));
    SetVisible(row, opened_visible_[static_cast<size_t>(user)] != 0);
  }
  ShowInfo();
  // Removing users is a right the host grants.
  if (!State || !State->MarkupUserDelete) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DELETE), SW_HIDE);
  return TRUE;
}

void CMarkupUserDlg::SetSelected(int visible) {
  POSITION at = list_.GetFirstSelectedItemPosition();
  while (at) SetVisible(list_.GetNextSelectedItem(at), visible != 0);
  Redraw();
}

void CMarkupUserDlg::OnToggle() {
  POSITION at = list_.GetFirstSelectedItemPosition();
  while (at) {
    const int row = list_.GetNextSelectedItem(at);
    SetVisible(row, !Visible(UserOfRow(row)));
  }
  Redraw();
}

void CMarkupUserDlg::OnDoubleClick(NMHDR*, LRESULT* result) {
  POSITION at = list_.GetFirstSelectedItemPosition();
  if (at) {
    const int row = list_.GetNextSelectedItem(at);
    SetVisible(row, !Visible(UserOfRow(row)));
    Redraw();
  }
  if (result) *result = 0;
}

void CMarkupUserDlg::OnClick(NMHDR*, LRESULT* result) {
  ShowInfo();
  if (result) *result = 0;
}

// Each selected user, first to last, leaves the list hidden and marked; the files lose them on OK.
void CMarkupUserDlg::OnDelete() {
  if (!State || !State->MarkupUserDelete || !State->Facade) return;
  for (;;) {
    POSITION at = list_.GetFirstSelectedItemPosition();
    if (!at) break;
    const int row = list_.GetNextSelectedItem(at);
    const auto user = static_cast<int16_t>(UserOfRow(row));
    list_.DeleteItem(row);
    State->Facade->SetUserVisible(user, 0);
    State->Facade->SetUserDeleted(user, 1);
    deleted_ = true;
  }
  Redraw();
  ShowInfo();
}

void CMarkupUserDlg::ShowInfo() {
  m_strFile.clear();
  m_strCreated.clear();
  POSITION at = list_.GetFirstSelectedItemPosition();
  if (at && State && State->Facade) {
    MarkupUserInfo info;
    if (SUCCEEDED(State->Facade->GetUserInfo(static_cast<int16_t>(UserOfRow(list_.GetNextSelectedItem(at))), &info))) {
      m_strFile = info.File;
      m_strCreated = info.Date;
    }
  }
  UpdateData(FALSE);
}

void CMarkupUserDlg::Redraw() {
  if (View && View->m_hWnd) View->RedrawAll();
}

void CMarkupUserDlg::OnOK() {
  if (deleted_ && State && State->Facade) State->Facade->PurgeDeletedUsers();
  Redraw();
  EndDialog(IDOK);
}

void CMarkupUserDlg::OnCancel() {
  if (State && State->Facade) {
    for (int16_t user = 0; user < users_; ++user) {
      State->Facade->SetUserDeleted(user, 0);
      State->Facade->SetUserVisible(user, opened_visible_[static_cast<size_t>(user)]);
    }
  }
  Redraw();
  EndDialog(IDCANCEL);
}

}  // namespace lumen::control
