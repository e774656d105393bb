#include "control/core/markup_text_dlg.h"

#include "control/core/control_state.h"
#include "control/core/markup_font.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
const ResourceTable kMarkupTextResources{
    .dialogs = {{CMarkupTextDlg::IDD,
                 DialogTemplate(
                     "Markup Text", 0, 0, 250, 170,
                     {LText("Enter Markup Text:", CMarkupTextDlg::IDC_LABEL, 7, 7, 236, 8),
                      EditText(CMarkupTextDlg::IDC_TEXT, 7, 18, 236, 60,
                               ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
                      GroupBox("Font:", CMarkupTextDlg::IDC_FONT_GROUP, 7, 82, 236, 26),
                      LText("Name:", 1361, 13, 93, 24, 8),
                      EditText(CMarkupTextDlg::IDC_FONT_NAME, 40, 91, 174, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER),
                      PushButton("...", CMarkupTextDlg::IDC_FONT, 216, 91, 20, 12),
                      GroupBox("Style:", CMarkupTextDlg::IDC_STYLE_GROUP, 7, 110, 236, 36),
                      AutoCheckBox("&Arrow pointed", CMarkupTextDlg::IDC_ARROW_POINTED, 13, 120, 70, 10),
                      AutoCheckBox("Frame&d", CMarkupTextDlg::IDC_FRAMED, 13, 132, 70, 10),
                      AutoRadioButton("&Rectangle frame", CMarkupTextDlg::IDC_RECTANGLE_FRAME, 88, 120, 75, 10, WS_GROUP),
                      AutoRadioButton("&Bubble frame", CMarkupTextDlg::IDC_BUBBLE_FRAME, 88, 132, 75, 10),
                      AutoRadioButton("&Outlined", CMarkupTextDlg::IDC_OUTLINED, 170, 120, 65, 10, WS_GROUP),
                      AutoRadioButton("&Filled", CMarkupTextDlg::IDC_FILLED, 170, 132, 65, 10),
                      DefPushButton("OK", IDOK, 70, 151, 50, 14), PushButton("Cancel", IDCANCEL, 130, 151, 50, 14)},
                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT)}},
};
LUMEN_REGISTER_RESOURCES(kMarkupTextResources);

}  // namespace

BEGIN_MESSAGE_MAP(CMarkupTextDlg, CDialog)
  ON_BN_CLICKED(CMarkupTextDlg::IDC_FONT, &CMarkupTextDlg::OnFont)
END_MESSAGE_MAP()

CMarkupTextDlg::CMarkupTextDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CMarkupTextDlg::OnInitDialog() {
  if (m_pState) {
    m_bArrow = m_pState->TextArrow;
    m_bFramed = m_pState->TextFramed;
    m_nFrameKind = m_pState->TextBubbleFrame ? 1 : 0;
    m_nFill = m_pState->TextFilled ? 1 : 0;
    m_Colour = m_pState->MarkupColor;
    m_Font = m_pState->TextFont;
    m_strFontName = FaceName(m_Font);
  }
  return CDialog::OnInitDialog();
}

void CMarkupTextDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_ARROW_POINTED, m_bArrow);
  DDX_Check(dx, IDC_FRAMED, m_bFramed);
  DDX_Text(dx, IDC_FONT_NAME, m_strFontName);
  DDX_Text(dx, IDC_TEXT, m_strText);
  DDX_Radio(dx, IDC_RECTANGLE_FRAME, m_nFrameKind);
  DDX_Radio(dx, IDC_OUTLINED, m_nFill);
}

// A cancelled font dialog keeps the font and its name.
void CMarkupTextDlg::OnFont() {
  if (!UpdateData(TRUE)) return;
  LOGFONT font = m_Font;
  if (ChooseMarkupFont(m_hWnd, &font, m_Colour)) {
    m_Font = font;
    m_strFontName = FaceName(m_Font);
  }
  UpdateData(FALSE);
}

void CMarkupTextDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
  if (!m_pState) return;
  m_pState->TextFont = m_Font;
  m_pState->TextArrow = m_bArrow;
  m_pState->TextFramed = m_bFramed;
  m_pState->TextBubbleFrame = m_nFrameKind;
  m_pState->TextFilled = m_nFill;
}

}  // namespace lumen::control
