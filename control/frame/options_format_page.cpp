#include "control/frame/options_format_page.h"

#include <cmath>

#include "control/core/control_state.h"
#include "control/core/format_settings.h"
#include "interfaces/engine.h"
#include "oleauto/bstr.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using namespace lumen::ui;
using Page = COptionsFormat;

const ResourceTable kOptionsFormatResources{
    .dialogs = {{Page::IDD,
                 DialogTemplate("Format", 0, 0, 260, 200,
                                {GroupBox("Display", Page::IDC_DISPLAY, 7, 4, 246, 72),
                                 AutoCheckBox("&Keep Drawing Colors", Page::IDC_KEEP_COLORS, 15, 16, 110, 10),
                                 AutoCheckBox("&Mono Drawing", Page::IDC_MONO, 15, 30, 110, 10),
                                 LText("Background Color:", Page::IDC_BACK_LABEL, 130, 16, 66, 10),
                                 PushButton("", Page::IDC_BACK_COLOR, 198, 14, 48, 14),
                                 LText("Initial Rotation:", Page::IDC_ROTATION_LABEL, 130, 34, 66, 10),
                                 ComboBox(Page::IDC_ROTATION, 198, 32, 48, 80),
                                 PushButton("Settings...", Page::IDC_SETTINGS, 15, 54, 70, 14),
                                 GroupBox("Measure", Page::IDC_MEASURE, 7, 80, 246, 112),
                                 LText("Unit:", Page::IDC_UNIT_LABEL, 15, 94, 60, 10),
                                 ComboBox(Page::IDC_UNIT, 80, 92, 90, 80),
                                 LText("Precision:", Page::IDC_PRECISION_LABEL, 15, 112, 60, 10),
                                 EditText(Page::IDC_PRECISION, 80, 110, 30, 12),
                                 LText("Custom Unit Name:", Page::IDC_CUSTOM_LABEL, 15, 130, 64, 10),
                                 EditText(Page::IDC_CUSTOM_NAME, 80, 128, 90, 12),
                                 LText("One pixel equals:", Page::IDC_EQUALS, 15, 148, 64, 10),
                                 EditText(Page::IDC_VALUE, 80, 146, 60, 12),
                                 LText("Unit", Page::IDC_VALUE_UNIT, 144, 148, 40, 10),
                                 AutoCheckBox("Measure by the file's resolution", Page::IDC_USE_UPI, 15, 166, 150, 10),
                                 PushButton("&Calibrate...", Page::IDC_CALIBRATE, 180, 92, 66, 14)},
                                WS_CHILD | DS_SETFONT)}},
};
LUMEN_REGISTER_RESOURCES(kOptionsFormatResources);

// Section 14 numbers 0 to 13 and the controls they label (0: none on this page).
constexpr int kTranslatedControls[14] = {
    Page::IDC_DISPLAY,    Page::IDC_KEEP_COLORS,   Page::IDC_MONO,        Page::IDC_BACK_LABEL,
    Page::IDC_ROTATION_LABEL, Page::IDC_SETTINGS,  Page::IDC_MEASURE,     Page::IDC_UNIT_LABEL,
    Page::IDC_PRECISION_LABEL, Page::IDC_CUSTOM_LABEL, 0,                  Page::IDC_VALUE_UNIT,
    Page::IDC_CALIBRATE,  Page::IDC_USE_UPI};

const char* const kUnitWords[] = {"pixel", "mm", "inch"};
const char* const kUnitNames[] = {"Pixel", "Millimeter", "Inch", "Custom"};
const char* const kRotations[] = {"0", "90", "180", "270"};

}  // namespace

IMPLEMENT_DYNCREATE(COptionsFormat, CPropertyPage)

BEGIN_MESSAGE_MAP(COptionsFormat, CPropertyPage)
  ON_BN_CLICKED(COptionsFormat::IDC_CALIBRATE, &COptionsFormat::OnCalibrate)
  ON_CBN_SELCHANGE(COptionsFormat::IDC_UNIT, &COptionsFormat::OnUnitChanged)
  ON_EN_CHANGE(COptionsFormat::IDC_VALUE, &COptionsFormat::OnValueChanged)
  ON_BN_CLICKED(COptionsFormat::IDC_SETTINGS, &COptionsFormat::OnSettings)
END_MESSAGE_MAP()

COptionsFormat::COptionsFormat() : CPropertyPage(IDD) {}

void COptionsFormat::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_UNIT, m_ctrlUnit);
  DDX_Control(dx, IDC_ROTATION, m_ctrlRotation);
  DDX_Text(dx, IDC_VALUE, m_strValue);
  DDX_Check(dx, IDC_USE_UPI, m_bUseUPI);
  DDX_Text(dx, IDC_CUSTOM_NAME, m_strCustomUnit);
  DDX_Check(dx, IDC_KEEP_COLORS, m_bKeepColors);
  DDX_Text(dx, IDC_PRECISION, m_nPrecision);
  DDX_CBIndex(dx, IDC_ROTATION, m_nRotation);
  DDX_CBIndex(dx, IDC_UNIT, m_nUnit);
  DDX_Check(dx, IDC_MONO, m_bMono);
  DDX_Control(dx, IDC_BACK_COLOR, m_ctrlBackColor);
  DDX_ColourPicker(dx, IDC_BACK_COLOR, m_clrBack);
}

BOOL COptionsFormat::OnInitDialog() {
  transferring_ = true;
  CPropertyPage::OnInitDialog();
  std::string text;
  for (int number = 0; number < 14; ++number) {
    if (kTranslatedControls[number] && State && State->GetTranslatedString(14, number, &text))
      SetDlgItemText(kTranslatedControls[number], text.c_str());
  }
  if (Settings) {
    m_bMono = Settings->MonoDrawing;
    m_bKeepColors = Settings->KeepDrawingColors;
    m_nPrecision = Settings->DecPrecision;
    m_nUnit = Settings->MeasureType;
    m_nRotation = Settings->InitialRotation;
    m_bUseUPI = Settings->UseUPI;
    m_clrBack = Settings->BackColorFor(Model);
    m_dUnitsPerMM = Settings->UnitsPerMM;
    m_dMMPerCustomUnit = Settings->MMPerCustomUnit;
    m_strCustomUnit = Settings->CustomUnitName;
  }
  m_ctrlBackColor.SetDefaultText(nullptr);
  m_ctrlUnit.ResetContent();
  for (int i = 0; i < 4; ++i) {
    text = kUnitNames[i];
    if (State) State->GetTranslatedString(14, 20 + i, &text);
    m_ctrlUnit.AddString(text.c_str());
  }
  m_ctrlRotation.ResetContent();
  for (const char* rotation : kRotations) m_ctrlRotation.AddString(rotation);
  const int doc_type = Settings ? Settings->DocType : -1;
  if (CWnd* keep = GetDlgItem(IDC_KEEP_COLORS)) keep->EnableWindow(doc_type != 0 && doc_type != 6);
  if (CWnd* settings = GetDlgItem(IDC_SETTINGS)) settings->EnableWindow(State && State->LocalMode);
  UpdateData(FALSE);
  transferring_ = false;
  UpdateUnitControls();
  return TRUE;
}

void COptionsFormat::UpdateUnitControls() {
  const int unit = m_nUnit;
  auto enable = [this](int id, bool on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  enable(IDC_CUSTOM_LABEL, unit == 3);
  enable(IDC_CUSTOM_NAME, unit == 3);
  for (int id : {IDC_EQUALS, IDC_VALUE, IDC_VALUE_UNIT, IDC_USE_UPI}) enable(id, unit != 0);
  std::string word = unit == 3 ? m_strCustomUnit : unit >= 0 && unit < 3 ? kUnitWords[unit] : "";
  SetDlgItemText(IDC_EQUALS, ("One " + word + " equals:").c_str());
  double value = 1.0;
  switch (unit) {
    case 1: value = m_dUnitsPerMM; break;
    case 2: value = m_dUnitsPerMM * 25.4; break;
    case 3: value = m_dUnitsPerMM * m_dMMPerCustomUnit; break;
    default: break;
  }
  m_strValue = value == 0.0 || !State ? std::string() : State->FormatNumber(value, m_nPrecision);
  enable(IDC_CALIBRATE, unit != 0 && State && State->DocumentCount > 0);
  transferring_ = true;
  UpdateData(FALSE);
  transferring_ = false;
}

void COptionsFormat::OnUnitChanged() {
  if (!UpdateData(TRUE)) return;
  UpdateUnitControls();
}

void COptionsFormat::OnValueChanged() {
  if (transferring_ || !State) return;
  if (!UpdateData(TRUE)) return;
  double value = 0.0;
  if (!State->ParseNumber(m_strValue, &value, 1)) return;
  switch (m_nUnit) {
    case 1: m_dUnitsPerMM = value; break;
    case 2: m_dUnitsPerMM = value / 25.4; break;
    case 3:
      // A custom unit of 0 mm has no scale: the figure in force stays.
      if (m_dMMPerCustomUnit != 0.0 && std::isfinite(value / m_dMMPerCustomUnit)) m_dUnitsPerMM = value / m_dMMPerCustomUnit;
      break;
    default: break;
  }
}

void COptionsFormat::OnSettings() {
  if (!State || !Settings || !State->Engine) return;
  std::string caption = "Filter Settings";
  State->GetTranslatedString(14, 24, &caption);
  State->ShowFilterSettingsDialog(m_hWnd, Settings->FormatName.c_str(), 200, 200, caption.c_str());
}

BOOL COptionsFormat::OnApply() {
  if (!UpdateData(TRUE)) return FALSE;
  if (Settings) {
    Settings->BackColorFor(Model) = m_clrBack;
    if (m_nRotation >= 0) Settings->InitialRotation = m_nRotation;
    Settings->UseUPI = m_bUseUPI;
    Settings->MonoDrawing = m_bMono;
    if (m_nUnit >= 0) Settings->MeasureType = m_nUnit;
    Settings->KeepDrawingColors = m_bKeepColors;
    Settings->DecPrecision = m_nPrecision;
    Settings->UnitsPerMM = m_dUnitsPerMM;
    Settings->MMPerCustomUnit = m_dMMPerCustomUnit;
    Settings->CustomUnitName = m_strCustomUnit;
  }
  return CPropertyPage::OnApply();
}

}  // namespace lumen::control
