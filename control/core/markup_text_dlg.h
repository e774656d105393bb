// CMarkupTextDlg, the question a new text markup asks before its first point: the text, and the text
// tool's font, arrow, frame and fill, which it keeps in the control state for the next text.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CMarkupTextDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 243;
  static constexpr int IDC_ARROW_POINTED = 260, IDC_FRAMED = 273, IDC_RECTANGLE_FRAME = 263, IDC_BUBBLE_FRAME = 264,
                       IDC_OUTLINED = 276, IDC_FILLED = 277, IDC_FONT_NAME = 297, IDC_TEXT = 248, IDC_LABEL = 293,
                       IDC_FONT_GROUP = 1360, IDC_STYLE_GROUP = 1362, IDC_FONT = 305;

  explicit CMarkupTextDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  int m_bArrow = 0;
  int m_bFramed = 0;
  std::string m_strFontName;
  std::string m_strText;
  CControlState* m_pState = nullptr;  // set by the caller
  int m_nFrameKind = 0;               // 0 rectangle frame, 1 bubble frame
  int m_nFill = 0;                    // 0 outlined, 1 filled
  LOGFONT m_Font{};
  COLORREF m_Colour = 0;

 private:
  void OnFont();
};

}  // namespace lumen::control
