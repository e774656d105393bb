// CMarkupChangedDlg, the question whether a document's changed markups are to be saved before its
// markup is closed: Yes (OK) saves, No (Cancel) does not; it also offers "Don't Ask Again".
#pragma once

#include <string>

#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CMarkupChangedDlg : public CDialog {
 public:
  static constexpr UINT IDD = 226;
  static constexpr int IDC_FILE_NAME = 201;
  static constexpr int IDC_SAVE_TEXT = 202;
  static constexpr int IDC_CHANGED_TEXT = 203;
  static constexpr int IDC_DONT_ASK = 230;

  explicit CMarkupChangedDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Yes and No.
  void OnOK() override;
  void OnCancel() override;

  // Set by the caller before the dialog runs.
  CControlState* State = nullptr;
  // The document's path or name; the dialog shows its file-name part.
  std::string m_strFileName;
  int m_bDontAsk = 1;
};

}  // namespace lumen::control
