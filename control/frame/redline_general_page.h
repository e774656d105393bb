// CRedPrefGen, the General page of the Markup Preferences sheet: the markup user's signature, the
// colour, layer and fonts of new markups and the unit mode, and whether colour, layer and fonts go to
// every markup the user already drew as well.
#pragma once

#include <string>

#include "ui/colour_picker.h"
#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CRedPrefGen : public CPropertyPage {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 263;
  static constexpr int IDC_SIGNATURE = 206, IDC_COLOUR = 306, IDC_LAYER = 304, IDC_TEXT_FACE = 299;
  static constexpr int IDC_TEXT_FONT = 317, IDC_MEASURE_FACE = 294, IDC_MEASURE_FONT = 314, IDC_APPLY_ALL = 328;
  static constexpr int IDC_ABSOLUTE = 352, IDC_DISPLAY = 353;

  CRedPrefGen();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;
  void OnOK() override;

  CControlState* State = nullptr;
  int m_nLayer = 0, m_bApplyAll = 0, m_nUnitMode = 1;
  std::string m_strSignature, m_strMeasureFace, m_strTextFace;
  COLORREF m_Colour = 0;

 private:
  void OnTextFont() { ChooseFont(&text_font_, &text_changed_, &m_strTextFace); }
  void OnMeasureFont() { ChooseFont(&measure_font_, &measure_changed_, &m_strMeasureFace); }
  void ChooseFont(LOGFONT* font, bool* changed, std::string* face);
  // Colour, layer, the changed fonts and the unit mode to the control state and the markup engine.
  void ApplyChanges();
  void PassFont(const LOGFONT& font, int16_t apply_mode);

  CComboBox layers_;
  CColourPicker colour_;
  LOGFONT text_font_{}, measure_font_{};
  bool text_changed_ = false, measure_changed_ = false;
};

}  // namespace lumen::control
