// CPasswordDlg, the "Password Protected Document" question a document asks when its file wants a
// password: the typed text in m_strPassword after OK.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CPasswordDlg : public CDialog {
 public:
  static constexpr UINT IDD = 204;
  static constexpr int IDC_PROMPT = 203;
  static constexpr int IDC_PASSWORD = 334;

  explicit CPasswordDlg(CControlState* state, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CControlState* State = nullptr;
  std::string m_strPassword;
};

}  // namespace lumen::control
