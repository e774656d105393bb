// CMarkupEditDlg, the "Markup Edit" dialog of a selected text markup: its text, font, colour, layer,
// rotation, line width, text style and hyperlink, read from the markup facade (which answers for the
// selected element) and written back to it on OK.
#pragma once

#include <cstdint>
#include <string>

#include "ui/colour_picker.h"
#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CMarkupEditDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 393;
  static constexpr int IDC_STYLE = 287, IDC_LAYER = 304, IDC_TEXT = 257, IDC_FONT_NAME = 270, IDC_FONT = 284,
                       IDC_ROTATION = 281, IDC_WIDTH = 235, IDC_HYPERLINK = 334, IDC_BROWSE = 323,
                       IDC_COLOUR = 1534, IDC_COLOUR_LABEL = 1535, IDC_FONT_LABEL = 1360, IDC_ROTATION_LABEL = 1364,
                       IDC_LAYER_LABEL = 1362, IDC_WIDTH_LABEL = 1363, IDC_STYLE_LABEL = 1365,
                       IDC_HYPERLINK_LABEL = 1456, IDC_TEXT_LABEL = 1519;

  explicit CMarkupEditDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  CComboBox m_cbStyle, m_cbLayer;
  std::string m_strText;
  int m_nLayer = -1;
  std::string m_strFontName;
  int m_nRotation = 0;
  int m_nStyle = -1;
  int m_nWidth = 0;
  std::string m_strHyperlink;
  LOGFONT m_Font{};
  BYTE m_bFontChosen = 0;
  int16_t m_nType = 0, m_nSubType = 0, m_nVariant = 0;
  COLORREF m_Colour = 0;
  CControlState* State = nullptr;  // set by the caller

 private:
  void OnFont();
  // Everything but the text, the hyperlink and the variant; OK passes it twice.
  void ApplyProperties();
  CColourPicker colour_picker_;
  std::string read_hyperlink_;
};

}  // namespace lumen::control
