#include "control/frame/redline_general_page.h"

#include <algorithm>

#include "control/core/control_state.h"
#include "control/core/markup_font.h"
#include "control/core/text_limits.h"
#include "control/markup/markup_facade.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;

constexpr int kRedlineGeneralTexts = 84;
// ApplyToAll modes: colour, layer, the font of text elements, the font of the others.
constexpr int16_t kApplyColour = 2, kApplyLayer = 3, kApplyTextFont = 5, kApplyMeasureFont = 6;
constexpr size_t kSignatureBytes = CControlState::kUserNameBytes - 1;

const ResourceTable kGeneralPageResources{
    .dialogs = {{CRedPrefGen::IDD,
                 DialogTemplate("General", 0, 0, 250, 200,
                                {GroupBox("User Information", 235, 7, 7, 236, 30),
                                 LText("Signature:", 203, 14, 20, 60, 8),
                                 EditText(CRedPrefGen::IDC_SIGNATURE, 80, 18, 156, 12),
                                 GroupBox("Entity Settings", 236, 7, 42, 236, 102),
                                 LText("Redline Color:", 202, 14, 56, 60, 8),
                                 Control("", CRedPrefGen::IDC_COLOUR, WC_BUTTONA, BS_PUSHBUTTON | WS_TABSTOP, 80, 54, 40, 14),
                                 LText("Redline Layer:", 292, 14, 74, 60, 8),
                                 ComboBox(CRedPrefGen::IDC_LAYER, 80, 72, 156, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
                                 LText("Text Font:", 293, 14, 92, 60, 8),
                                 EditText(CRedPrefGen::IDC_TEXT_FACE, 80, 90, 110, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER),
                                 PushButton("&New...", CRedPrefGen::IDC_TEXT_FONT, 194, 89, 42, 14),
                                 LText("Measurement Font:", 231, 14, 110, 64, 8),
                                 EditText(CRedPrefGen::IDC_MEASURE_FACE, 80, 108, 110, 12,
                                          ES_AUTOHSCROLL | ES_READONLY | WS_BORDER),
                                 PushButton("N&ew...", CRedPrefGen::IDC_MEASURE_FONT, 194, 107, 42, 14),
                                 AutoCheckBox("&Apply all above changes to all current markups", CRedPrefGen::IDC_APPLY_ALL,
                                              14, 127, 222, 10),
                                 GroupBox("Units", 232, 7, 149, 236, 44),
                                 AutoRadioButton("&Absolute document units", CRedPrefGen::IDC_ABSOLUTE, 14, 161, 200, 10,
                                                 WS_GROUP),
                                 AutoRadioButton("&Current display units", CRedPrefGen::IDC_DISPLAY, 14, 175, 200, 10)})}},
};
LUMEN_REGISTER_RESOURCES(kGeneralPageResources);

}  // namespace

BEGIN_MESSAGE_MAP(CRedPrefGen, CPropertyPage)
  ON_BN_CLICKED(CRedPrefGen::IDC_TEXT_FONT, &CRedPrefGen::OnTextFont)
  ON_BN_CLICKED(CRedPrefGen::IDC_MEASURE_FONT, &CRedPrefGen::OnMeasureFont)
END_MESSAGE_MAP()

CRedPrefGen::CRedPrefGen() : CPropertyPage(IDD) {}

void CRedPrefGen::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_LAYER, layers_);
  DDX_CBIndex(dx, IDC_LAYER, m_nLayer);
  DDX_Text(dx, IDC_SIGNATURE, m_strSignature);
  DDX_Check(dx, IDC_APPLY_ALL, m_bApplyAll);
  DDX_Text(dx, IDC_MEASURE_FACE, m_strMeasureFace);
  DDX_Text(dx, IDC_TEXT_FACE, m_strTextFace);
  DDX_Control(dx, IDC_COLOUR, colour_);
  DDX_ColourPicker(dx, IDC_COLOUR, m_Colour);
  DDX_Radio(dx, IDC_ABSOLUTE, m_nUnitMode);
}

BOOL CRedPrefGen::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const int controls[] = {203, 202, 292, 293, IDC_TEXT_FONT, 231, IDC_MEASURE_FONT, IDC_APPLY_ALL, 232, IDC_ABSOLUTE, IDC_DISPLAY};
  std::string text;
  for (int i = 0; i < 11; ++i)
    if (State && State->GetTranslatedString(kRedlineGeneralTexts, i, &text)) ::SetDlgItemTextA(m_hWnd, controls[i], text.c_str());
  text_changed_ = measure_changed_ = false;
  if (State) {
    m_Colour = State->MarkupColor;
    m_strSignature = State->UserName;
    m_nLayer = State->MarkupLayer;
    text_font_ = State->TextFont;
    measure_font_ = State->MeasureFont;
    m_strTextFace = FaceName(text_font_);
    m_strMeasureFace = FaceName(measure_font_);
    m_nUnitMode = State->MarkupUnitDisplay ? 1 : 0;
  }
  m_bApplyAll = 0;
  layers_.SubclassDlgItem(IDC_LAYER, this);
  const int count = State ? std::clamp(State->MarkupLayerCount, 0, static_cast<int>(State->LayerInfo.size())) : 0;
  for (int i = 0; i < count; ++i) layers_.AddString(State->LayerInfo[static_cast<size_t>(i)].Name.c_str());
  UpdateData(FALSE);
  return TRUE;
}

void CRedPrefGen::ChooseFont(LOGFONT* font, bool* changed, std::string* face) {
  UpdateData(TRUE);
  LOGFONT chosen = *font;
  if (!ChooseMarkupFont(m_hWnd, &chosen, m_Colour)) return;
  *font = chosen;
  *changed = true;
  *face = FaceName(chosen);
  UpdateData(FALSE);
  if (m_bApplyAll) SetModified(TRUE);
}

void CRedPrefGen::PassFont(const LOGFONT& font, int16_t apply_mode) {
  CMarkupFacade* facade = State->Facade;
  if (!facade) return;
  facade->SetFontName(FaceName(font));
  facade->SetFontHeight(font.lfHeight);
  facade->SetFontWeight(font.lfWeight);
  facade->SetFontItalic(font.lfItalic);
  facade->SetFontUnderline(font.lfUnderline);
  facade->SetFontCharset(font.lfCharSet);
  if (m_bApplyAll) facade->ApplyToAll(apply_mode);
}

void CRedPrefGen::ApplyChanges() {
  if (!State) return;
  CMarkupFacade* facade = State->Facade;
  if (m_Colour != State->MarkupColor) {
    State->MarkupColor = m_Colour;
    if (facade) facade->SetColor(m_Colour);
    if (facade && m_bApplyAll) facade->ApplyToAll(kApplyColour);
  }
  if (m_nLayer >= 0 && m_nLayer != State->MarkupLayer) {
    State->MarkupLayer = m_nLayer;
    if (facade) facade->SetLayer(m_nLayer);
    if (facade && m_bApplyAll) facade->ApplyToAll(kApplyLayer);
  }
  if (text_changed_) {
    State->TextFont = text_font_;
    PassFont(text_font_, kApplyTextFont);
  }
  if (measure_changed_) {
    State->MeasureFont = measure_font_;
    PassFont(measure_font_, kApplyMeasureFont);
  }
  State->MarkupUnitDisplay = m_nUnitMode == 0 ? 0 : 1;
}

BOOL CRedPrefGen::OnApply() {
  UpdateData(TRUE);
  ApplyChanges();
  SetModified(FALSE);
  return CPropertyPage::OnApply();
}

// The signature is cut to its field on a character boundary, never inside a character.
void CRedPrefGen::OnOK() {
  UpdateData(TRUE);
  ApplyChanges();
  if (State) {
    std::string signature = m_strSignature;
    CutUtf8(&signature, kSignatureBytes);
    State->UserName = signature;
  }
  CPropertyPage::OnOK();
}

}  // namespace lumen::control
