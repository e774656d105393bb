/*
 * Edits the print settings held in CControlState, with the page's own members as working copies.
 * OnInitDialog fills members and controls from State, so State must be set before the page is
 * created. After that a check box or font button writes to State at once, a margin when its edit
 * loses focus or the page is left, and the header and footer texts when OnApply runs. Without
 * State the page still opens, but it changes no settings.
 */
#include "control/output/print_advanced_page.h"

#include "control/core/control_state.h"
#include "control/core/dialog_texts.h"
#include "control/output/print_font_dialog.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
using A = CPrintAdvanced;

constexpr int kPrintAdvancedTexts = 17;
// The font boxes only show a face name, which changes through the button beside them, so typing is
// blocked.
constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;

// The ids of the captions and check boxes are listed again in the TranslateDialogTexts call of
// OnInitDialog, so renumbering one means changing both places.
const ResourceTable kAdvancedPageResources{
    .dialogs = {{A::IDD,
                 DialogTemplate(
                     "Options", 0, 0, 330, 204,
                     {GroupBox("Printing", 203, 7, 4, 150, 40),
                      AutoCheckBox("&Maintain aspect ratio", A::IDC_KEEP, 14, 16, 130, 10),
                      AutoCheckBox("&Collate copies", A::IDC_COLLATE, 14, 29, 130, 10),
                      GroupBox("Margins", A::IDC_MARGINS_GROUP, 165, 4, 158, 40),
                      LText("Left:", 292, 172, 16, 24, 8), EditText(A::IDC_LEFT, 198, 14, 36, 12),
                      LText("Top:", 293, 244, 16, 24, 8), EditText(A::IDC_TOP, 270, 14, 36, 12),
                      LText("Right:", 231, 172, 30, 24, 8), EditText(A::IDC_RIGHT, 198, 28, 36, 12),
                      LText("Bottom:", 232, 244, 30, 26, 8), EditText(A::IDC_BOTTOM, 270, 28, 36, 12),
                      GroupBox("Header", 1456, 7, 50, 316, 62),
                      AutoCheckBox("&Enable header", A::IDC_HEADER_ENABLE, 14, 62, 120, 10),
                      LText("Text:", A::IDC_HEADER_LABEL, 14, 78, 30, 8), EditText(A::IDC_HEADER_TEXT, 48, 76, 266, 12),
                      EditText(A::IDC_HEADER_FONT, 48, 93, 240, 12, kReadOnly),
                      PushButton("...", A::IDC_HEADER_FONT_BUTTON, 294, 92, 20, 13),
                      GroupBox("Footer", 1520, 7, 118, 316, 62),
                      AutoCheckBox("&Enable footer", A::IDC_FOOTER_ENABLE, 14, 130, 120, 10),
                      LText("Text:", A::IDC_FOOTER_LABEL, 14, 146, 30, 8), EditText(A::IDC_FOOTER_TEXT, 48, 144, 266, 12),
                      EditText(A::IDC_FOOTER_FONT, 48, 161, 240, 12, kReadOnly),
                      PushButton("...", A::IDC_FOOTER_FONT_BUTTON, 294, 160, 20, 13)},
                     kPropertyPageStyle)}},
};
LUMEN_REGISTER_RESOURCES(kAdvancedPageResources);

}  // namespace

// Margins are checked when an edit loses focus, not at each keystroke: with a minimum of 4, typing
// 12 would pass through 1 and be replaced before the 2 arrives.
BEGIN_MESSAGE_MAP(CPrintAdvanced, CPropertyPage)
  ON_BN_CLICKED(CPrintAdvanced::IDC_KEEP, &CPrintAdvanced::OnKeep)
  ON_BN_CLICKED(CPrintAdvanced::IDC_COLLATE, &CPrintAdvanced::OnCollate)
  ON_BN_CLICKED(CPrintAdvanced::IDC_HEADER_ENABLE, &CPrintAdvanced::OnHeaderEnable)
  ON_BN_CLICKED(CPrintAdvanced::IDC_FOOTER_ENABLE, &CPrintAdvanced::OnFooterEnable)
  ON_BN_CLICKED(CPrintAdvanced::IDC_HEADER_FONT_BUTTON, &CPrintAdvanced::OnHeaderFont)
  ON_BN_CLICKED(CPrintAdvanced::IDC_FOOTER_FONT_BUTTON, &CPrintAdvanced::OnFooterFont)
  ON_EN_KILLFOCUS(CPrintAdvanced::IDC_LEFT, &CPrintAdvanced::OnLeftKillFocus)
  ON_EN_KILLFOCUS(CPrintAdvanced::IDC_TOP, &CPrintAdvanced::OnTopKillFocus)
  ON_EN_KILLFOCUS(CPrintAdvanced::IDC_RIGHT, &CPrintAdvanced::OnRightKillFocus)
  ON_EN_KILLFOCUS(CPrintAdvanced::IDC_BOTTOM, &CPrintAdvanced::OnBottomKillFocus)
END_MESSAGE_MAP()

CPrintAdvanced::CPrintAdvanced() : CPropertyPage(IDD) {}

// Returns a pointer into State, so the caller must have tested State first. An id other than left,
// top or right gives the bottom margin.
double* CPrintAdvanced::MarginOf(int id) const {
  switch (id) {
    case IDC_LEFT: return &State->PrMargL;
    case IDC_TOP: return &State->PrMargT;
    case IDC_RIGHT: return &State->PrMargR;
    default: return &State->PrMargB;
  }
}

BOOL CPrintAdvanced::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  TranslateDialogTexts(State, m_hWnd, kPrintAdvancedTexts, {203, 527, 521, 202, 292, 293, 231, 232, 1456, 502, 1519, 1520, 295, 1438});
  if (!State) return TRUE;
  // The caption is read back after the translation, so the unit is added to the translated text,
  // as in Margins (mm).
  char group[256] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_MARGINS_GROUP, group, sizeof group);
  ::SetDlgItemTextA(m_hWnd, IDC_MARGINS_GROUP, (std::string(group) + (State->Metric ? " (mm)" : " (inch)")).c_str());

  Keep = State->Keep;
  Collate = State->Collate;
  HeaderEnable = State->EnableHeader;
  FooterEnable = State->EnableFooter;
  HeaderText = State->HeaderText;
  FooterText = State->FooterText;
  HeaderFace = State->HeaderFont.lfFaceName;
  FooterFace = State->FooterFont.lfFaceName;
  ::CheckDlgButton(m_hWnd, IDC_KEEP, Keep ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_COLLATE, Collate ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_HEADER_ENABLE, HeaderEnable ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_FOOTER_ENABLE, FooterEnable ? BST_CHECKED : BST_UNCHECKED);
  for (int id : {IDC_LEFT, IDC_TOP, IDC_RIGHT, IDC_BOTTOM})
    ::SetDlgItemTextA(m_hWnd, id, State->FormatNumber(*MarginOf(id), 2).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_HEADER_TEXT, HeaderText.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_FOOTER_TEXT, FooterText.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_HEADER_FONT, HeaderFace.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_FOOTER_FONT, FooterFace.c_str());
  // Works from HeaderEnable and FooterEnable, so it has to follow their loading above.
  EnableHeaderFooter();
  return TRUE;
}

// The two Enable check boxes are left out of the lists: a disabled one could not switch its group
// on again.
void CPrintAdvanced::EnableHeaderFooter() {
  for (int id : {IDC_HEADER_LABEL, IDC_HEADER_TEXT, IDC_HEADER_FONT, IDC_HEADER_FONT_BUTTON})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), HeaderEnable != 0);
  for (int id : {IDC_FOOTER_LABEL, IDC_FOOTER_TEXT, IDC_FOOTER_FONT, IDC_FOOTER_FONT_BUTTON})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), FooterEnable != 0);
}

// The setting changes at the click and does not wait for OnApply.
void CPrintAdvanced::OnKeep() {
  Keep = ::IsDlgButtonChecked(m_hWnd, IDC_KEEP) == BST_CHECKED;
  if (State) State->Keep = Keep;
}

void CPrintAdvanced::OnCollate() {
  Collate = ::IsDlgButtonChecked(m_hWnd, IDC_COLLATE) == BST_CHECKED;
  if (State) State->Collate = Collate;
}

void CPrintAdvanced::OnHeaderEnable() {
  HeaderEnable = ::IsDlgButtonChecked(m_hWnd, IDC_HEADER_ENABLE) == BST_CHECKED;
  if (State) State->EnableHeader = HeaderEnable;
  EnableHeaderFooter();
}

void CPrintAdvanced::OnFooterEnable() {
  FooterEnable = ::IsDlgButtonChecked(m_hWnd, IDC_FOOTER_ENABLE) == BST_CHECKED;
  if (State) State->EnableFooter = FooterEnable;
  EnableHeaderFooter();
}

void CPrintAdvanced::OnHeaderFont() {
  if (State) ChooseStoredFont(m_hWnd, &State->HeaderFont, &HeaderFace, IDC_HEADER_FONT);
}

void CPrintAdvanced::OnFooterFont() {
  if (State) ChooseStoredFont(m_hWnd, &State->FooterFont, &FooterFace, IDC_FOOTER_FONT);
}

void CPrintAdvanced::CheckMargin(int id) {
  if (!State || !m_hWnd) return;
  char text[128] = {};
  ::GetDlgItemTextA(m_hWnd, id, text, sizeof text);
  double value = 0;
  const bool number = State->ParseNumber(text, &value, 1) != 0;
  // Left and right are held against the horizontal minimum, top and bottom against the vertical
  // one.
  const double minimum = id == IDC_LEFT || id == IDC_RIGHT ? State->PrintMinMarginX : State->PrintMinMarginY;
  // With a minimum of 4.233, both abc and 2 store 4.233 and show 4.23. Checking that shown text
  // again parses 4.23, which is below the minimum, so the exact 4.233 is stored once more. A valid
  // number is stored as parsed and its text stays as typed.
  if (!number || value < minimum) {
    value = minimum;
    ::SetDlgItemTextA(m_hWnd, id, State->FormatNumber(value, 2).c_str());
  }
  *MarginOf(id) = value;
}

// Checks all four edits without relying on a focus change having come first. A bad margin is
// corrected here and does not hold the user on the page.
BOOL CPrintAdvanced::OnKillActive() {
  for (int id : {IDC_LEFT, IDC_TOP, IDC_BOTTOM, IDC_RIGHT}) CheckMargin(id);
  return CPropertyPage::OnKillActive();
}

// A page that was never opened has no window and its members still hold their defaults; the m_hWnd
// test keeps those from overwriting State. The buffer cuts each text to 1023 characters.
BOOL CPrintAdvanced::OnApply() {
  if (State && m_hWnd) {
    char text[1024] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_HEADER_TEXT, text, sizeof text);
    HeaderText = text;
    ::GetDlgItemTextA(m_hWnd, IDC_FOOTER_TEXT, text, sizeof text);
    FooterText = text;
    State->HeaderText = HeaderText;
    State->FooterText = FooterText;
    State->EnableHeader = HeaderEnable;
    State->EnableFooter = FooterEnable;
  }
  return CPropertyPage::OnApply();
}

}  // namespace lumen::control
