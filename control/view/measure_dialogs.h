// The dialogs of measuring: "Measurement Statistics" lists the points of the measurement with their
// angles and segment lengths, the area and the accumulated values, and copies them as text;
// "Select Measure Unit" chooses the unit system and the custom unit's name.
#pragma once

#include <string>

#include "ui/common_controls.h"
#include "ui/dialog.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;

// The statistics as the Copy button puts them on the clipboard: tab-separated fields, CR LF lines,
// no line end after the last.
std::string MeasureStatsText(CPanorelView& view, CDocumentFile& document, const CControlState& state);

class CMeasureStatsDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 339;
  static constexpr int IDC_POINTS = 426, IDC_CLEAR = 424, IDC_COPY = 425, IDC_DISTANCE = 241, IDC_AREA = 242,
                       IDC_DISTANCE_UNIT = 243, IDC_AREA_UNIT = 244, IDC_ACCUMULATED_DISTANCE = 246,
                       IDC_ACCUMULATED_AREA = 247;
  static constexpr int kTextSection = 4;

  CMeasureStatsDlg(CPanorelView* view, CDocumentFile* document, CControlState* state);

  BOOL OnInitDialog() override;
  void OnClearAccumulated();
  void OnCopy();

 private:
  void ShowAccumulated();
  std::string Entry(int number) const;

  CPanorelView* view_;
  CDocumentFile* document_;
  CControlState* state_;
  CListCtrl list_;
};

class CMeasureUnitDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 281;
  static constexpr int IDC_SYSTEMS = 237, IDC_CUSTOM_NAME = 238, IDC_SET_DEFAULT = 239;

  explicit CMeasureUnitDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnSelectionChange();

  std::string m_CustomUnitName;
  int m_SetAsDefault = 1;
  int m_Selection = -1;

 private:
  void EnableCustomName();
};

}  // namespace lumen::control
