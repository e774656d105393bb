// CMarkupPropertiesDlg, the "Markup Properties" dialog of lines, shapes and most other markup
// elements: layer, style, hatch style, width, rotation, hyperlink and entity name.
#pragma once

#include "control/frame/markup_properties_base.h"

namespace lumen::control {

class CMarkupPropertiesDlg : public CMarkupPropertiesBase {
 public:
  static constexpr UINT IDD = 1561;
  static constexpr int IDC_ROTATION = 281;

  explicit CMarkupPropertiesDlg(CControlState* state, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  int m_nRotation = 0;

 private:
  void WriteLayerWidthRotation();
};

}  // namespace lumen::control
