// CMarkupTextPropertiesDlg, the "Markup Properties" dialog of the elements that carry a measurement
// or a text with a font (area measures and dimensions): font, layer, style, hatch style, width,
// hyperlink, entity name and whether the measurement text shows.
#pragma once

#include "control/frame/markup_properties_base.h"

namespace lumen::control {

class CMarkupTextPropertiesDlg : public CMarkupPropertiesBase {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 1562;
  static constexpr int IDC_FONT_NAME = 270, IDC_FONT = 284, IDC_MEASURE_GROUP = 1520, IDC_MEASURE_DEFAULT = 1550,
                       IDC_MEASURE_ON = 1551, IDC_MEASURE_OFF = 1552;

  explicit CMarkupTextPropertiesDlg(CControlState* state, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  std::string m_strFont;
  // The radio button chosen: 0 default, 1 always on, 2 always off, -1 none.
  int m_nMeasureText = -1;
  LOGFONT m_Font{};
  BYTE m_bFontChanged = 0;

 private:
  void OnFont();
};

}  // namespace lumen::control
