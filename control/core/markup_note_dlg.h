// CMarkupNoteDlg, the text editor of markup notes: the view takes the text of a new note with it,
// edits the text of an existing one, or shows a note's text read-only. When resized it keeps the
// edit control's margins and keeps OK and Cancel centred as a pair with their gap.
#pragma once

#include <string>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CMarkupNoteDlg : public CDialog {
 public:
  static constexpr UINT IDD = 244;
  static constexpr int IDC_LABEL = 203;
  static constexpr int IDC_NOTE = 223;

  explicit CMarkupNoteDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnSize(UINT type, int cx, int cy) override;

  CEdit m_Edit;              // control 223
  std::string m_strText;     // the note text, exchanged with control 223
  int m_bReadOnly = 0;       // set before the dialog runs: the text can be selected and copied only

 private:
  // The first layout of the template, in client coordinates; the resize layout starts from it.
  bool recorded_ = false;
  RECT client_{};
  RECT edit_{};
  RECT ok_{};
  RECT cancel_{};
};

}  // namespace lumen::control
