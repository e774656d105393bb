// CMarkupReportDlg: the choice between the two markup report templates, with a preview picture
// and a description of the selected one. After "Print..." the selected index is 0 or 1 (-1 none).
#pragma once

#include <string>

#include "ui/common_controls.h"
#include "ui/dialog.h"
#include "ui/picture_box.h"

namespace lumen::control {

class CControlState;

class CMarkupReportDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 245;
  static constexpr int IDC_PRINT = 1513, IDC_TEMPLATES_LABEL = 203, IDC_TEMPLATES = 1534, IDC_PREVIEW_LABEL = 202;
  static constexpr int IDC_DESCRIPTION_LABEL = 292, IDC_DESCRIPTION = 1535, IDC_PREVIEW = 1013;

  explicit CMarkupReportDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnPrint();
  void OnTemplateChanged(NMHDR* header, LRESULT* result);

  CListCtrl m_ctrlTemplates;
  std::string m_strDescription;
  CControlState* State = nullptr;
  int m_nSelected = -1;
  CPictureBox m_ctrlPreview;

 private:
  void ReadSelection();
  void DrawPreview(HDC dc, const RECT& client) const;
  std::string Text(int number, const char* fallback) const;
};

}  // namespace lumen::control
