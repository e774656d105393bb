// The collaboration dialogs: CCreateSessionDlg asks for the name and password of a new session,
// CJoinSessionDlg lists the server's sessions and asks for the name to join as and a password.
#pragma once

#include <string>
#include <vector>

#include "control/core/collaboration_protocol.h"
#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CCreateSessionDlg : public CDialog {
 public:
  static constexpr UINT IDD = 277;
  static constexpr int IDC_NAME = 296, IDC_PASSWORD = 334, IDC_CONFIRM = 335;

  explicit CCreateSessionDlg(CControlState* state, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  // A confirmation that differs from the password keeps the dialog open with a warning.
  void OnOK() override;

  CControlState* State = nullptr;
  std::string m_strConfirm, m_strName, m_strPassword;
};

class CJoinSessionDlg : public CDialog {
 public:
  static constexpr UINT IDD = 278;
  static constexpr int IDC_SESSIONS = 228, IDC_JOIN_AS = 1415, IDC_PASSWORD = 334;

  explicit CJoinSessionDlg(CControlState* state, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Join needs a chosen session, and a password where the session has one.
  void OnOK() override;

  CControlState* State = nullptr;
  std::vector<SessionListing> Sessions;
  std::string m_strJoinAs, m_strPassword;
  // "%d" of the chosen session's number after Join.
  std::string SelectedId;

 private:
  void Warn(int number, const char* fallback);
  CListCtrl list_;
};

}  // namespace lumen::control
