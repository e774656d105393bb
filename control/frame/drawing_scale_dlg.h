// CDrawingScaleDlg, "Drawing Scale": a scale of the control state's scale list, or a custom one
// typed after choosing "Custom". The result scale name is empty when nothing was chosen.
#pragma once

#include <string>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CDrawingScaleDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 1570;
  static constexpr int IDC_CUSTOM = 334, IDC_SCALES = 1545, IDC_GROUP = 1437, IDC_PREDEFINED = 1438;
  static constexpr int IDC_CUSTOM_LABEL = 292;
  static constexpr const char* kCustom = "Custom";

  explicit CDrawingScaleDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnSelectionChanged();

  CEdit m_ctrlCustom;
  CListBox m_ctrlScales;
  std::string m_strCustom;
  std::string m_strCurrent;
  std::string m_strResult;
  CControlState* State = nullptr;

 private:
  bool CustomSelected() const;
};

}  // namespace lumen::control
