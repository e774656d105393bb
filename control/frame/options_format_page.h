// COptionsFormat, the page of the Options sheet for the active document's format: background
// colour, mono drawing, drawing colours, initial rotation and the measure unit with its precision,
// custom unit and scale (how many units one measure unit equals), kept in the format's settings.
#pragma once

#include <string>

#include "ui/colour_picker.h"
#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;
class CFormatSettings;

class COptionsFormat : public CPropertyPage {
  DECLARE_DYNCREATE(COptionsFormat)
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 1556;
  static constexpr int IDC_DISPLAY = 203, IDC_KEEP_COLORS = 716, IDC_MONO = 212, IDC_BACK_LABEL = 202;
  static constexpr int IDC_ROTATION_LABEL = 292, IDC_SETTINGS = 222, IDC_MEASURE = 293, IDC_UNIT_LABEL = 231;
  static constexpr int IDC_PRECISION_LABEL = 232, IDC_CUSTOM_LABEL = 1456, IDC_VALUE_UNIT = 1438;
  static constexpr int IDC_CALIBRATE = 255, IDC_USE_UPI = 453, IDC_EQUALS = 1520, IDC_UNIT = 718;
  static constexpr int IDC_ROTATION = 719, IDC_VALUE = 450, IDC_CUSTOM_NAME = 334, IDC_PRECISION = 296;
  static constexpr int IDC_BACK_COLOR = 306;

  COptionsFormat();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;

  CComboBox m_ctrlUnit, m_ctrlRotation;
  std::string m_strValue;
  int m_bUseUPI = 1;
  std::string m_strCustomUnit;
  double m_dMMPerCustomUnit = 1.0;
  int m_bKeepColors = 0, m_nPrecision = 4, m_nRotation = -1, m_nUnit = -1, m_bMono = 0;
  CControlState* State = nullptr;
  CFormatSettings* Settings = nullptr;
  bool Model = false;  // the page edits the background of the format's 3D models
  CColourPicker m_ctrlBackColor;
  COLORREF m_clrBack = 0xFFFFFF;
  double m_dUnitsPerMM = 1.0;

  // Handlers: "&Calibrate..." has no action here; the unit list, the value text and "Settings...".
  void OnCalibrate() {}
  void OnUnitChanged();
  void OnValueChanged();
  void OnSettings();
  // Enables and fills the controls that depend on the unit.
  void UpdateUnitControls();

 private:
  // Set while the page writes its controls: what it writes is no change of the user's.
  bool transferring_ = false;
};

}  // namespace lumen::control
