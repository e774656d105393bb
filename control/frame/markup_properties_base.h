// What the two markup properties dialogs share: the element's kind, layer, style and hatch lists,
// width, hyperlink with its browse button and entity name, read from the markup facade (which answers
// for the selected element) when the dialog opens and written back on OK.
#pragma once

#include <cstdint>
#include <string>

#include "control/frame/hatch_style_combo.h"
#include "control/frame/markup_element_kinds.h"
#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;
class CMarkupFacade;

class CMarkupPropertiesBase : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr int IDC_STYLE = 287, IDC_HATCH = 288, IDC_LAYER = 304, IDC_WIDTH = 235, IDC_HYPERLINK = 334,
                       IDC_BROWSE = 323, IDC_NAME = 296, IDC_FONT_LABEL = 1360, IDC_ROTATION_LABEL = 1364,
                       IDC_LAYER_LABEL = 1362, IDC_WIDTH_LABEL = 1363, IDC_STYLE_LABEL = 1365,
                       IDC_HATCH_LABEL = 1366, IDC_HYPERLINK_LABEL = 1456, IDC_NAME_LABEL = 1519,
                       IDC_PROPERTIES_GROUP = 1533;

  CMarkupPropertiesBase(UINT templateId, CControlState* state, CWnd* parent);

  void DoDataExchange(CDataExchange* dx) override;

  CControlState* State;
  int16_t m_nType = 0, m_nSubType = 0, m_nAlternative = 0;
  int m_bHasStyle = 0;
  CHatchStyleCombo m_cbHatch;
  CComboBox m_cbStyle, m_cbLayer;
  int m_nStyle = -1;
  std::string m_strHyperlink;
  int m_nLayer = -1;
  int m_nWidth = 0;
  std::string m_strName;

 protected:
  CMarkupFacade* Facade() const;
  // The texts 78-0 to 78-7.
  void RelabelControls();
  void FillLayers();
  // The style list and index of `kind`, which the dialog keeps for OK.
  void ShowKind(const markup_kinds::ElementKind& kind);
  // Text 78-8, the kind's caption part and 78-19; then 1456, 1519 and 1533 from 78-40, 44 and 45.
  void ComposeCaption();
  // With a style list of fill styles: the hatch styles with the element's selected (text command 21),
  // enabled only for a hatched element.
  void ShowHatch();
  void ReadHyperlinkAndName();
  void DisableLayersWithoutRight();
  // The hyperlink and the name go to the element when they were changed, an emptied field clearing
  // the value; the hatch style when the element is hatched (text command 20).
  void WriteHyperlinkAndName();
  void WriteHatch(int16_t alternative);

  markup_kinds::ElementKind kind_;
  int32_t handle_ = 0;
  std::string read_hyperlink_, read_name_;

 private:
  void OnStyleChange();
  void OnBrowse();
  void EnableHatch(int16_t alternative);
};

}  // namespace lumen::control
