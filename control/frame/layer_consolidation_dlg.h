// The consolidation dialogs, which copy other users' markup elements into the current user's markup:
// CConsolidateLayersDlg lists every (user, layer) that holds elements of the other users and copies
// the elements of the chosen rows at once; CConsolidationOptionsDlg sets what the pick consolidation
// does with each element the user picks.
#pragma once

#include <utility>
#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CConsolidateLayersDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 474;
  static constexpr int IDC_LAYER = 721, IDC_ROWS = 226, IDC_HIDE = 307, IDC_KEEP_LAYER = 716, IDC_SELECT_GROUP = 203,
                       IDC_OPTIONS_GROUP = 202, IDC_LAYER_LABEL = 292;

  explicit CConsolidateLayersDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // "Consolidate".
  void OnOK() override;

  CComboBox m_cbLayer;
  CListCtrl m_lcRows;
  int m_bHide = 0;
  int m_bKeepLayer = 0;
  // One (user index, layer index) per list row; a row's item data is its place here.
  std::vector<std::pair<int, int>> m_Rows;
  CControlState* State = nullptr;  // set by the caller

 private:
  void OnKeepLayer();
  void OnHide() {}
  void FillRows();
  void CopyRow(int user, int layer, int target_layer);
};

class CConsolidationOptionsDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 475;
  static constexpr int IDC_LAYER = 721, IDC_HIDE = 307, IDC_KEEP_LAYER = 717, IDC_LAYER_LABEL = 292;

  explicit CConsolidationOptionsDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  CComboBox m_cbLayer;
  int m_bHide = 0;
  int m_bKeepLayer = 0;
  CControlState* State = nullptr;  // set by the caller

 private:
  void OnKeepLayer();
};

}  // namespace lumen::control
