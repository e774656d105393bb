// COptionsGeneral, the "General" page of the Options sheet: the control's display, measuring,
// snapping, raster and server preferences as an options tree, written back into the control state
// at Apply.
#pragma once

#include <array>
#include <map>
#include <string>

#include "ui/dialog.h"
#include "ui/tree_options_ctrl.h"

namespace lumen::control {

class CControlState;

class COptionsGeneral : public CPropertyPage {
  DECLARE_DYNCREATE(COptionsGeneral)
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 253;
  static constexpr int IDC_TREE = 209;
  static constexpr int IDC_HEADING = 223;

  COptionsGeneral();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;
  // Any change the user makes in the tree enables Apply.
  void OnTreeChanged() { SetModified(TRUE); }

  // The tree item labelled by text `number` of section 7 (null when it was not made).
  CTreeOptionsCtrl::HITEM Item(int number) const;

  CTreeOptionsCtrl m_ctrlTree;
  // The pictures of the tree's groups, by their image positions.
  CImageList GroupPictures;
  CControlState* State = nullptr;
  int m_nSnapTolerance = 10;
  COLORREF m_clrBackground = 0, m_clrSnap = 0;
  std::array<std::string, 5> m_strXRefFolders;
  std::array<CTreeOptionsCtrl::HITEM, 5> FolderItems{};

 private:
  void InsertItems();
  void MakeGroupPictures();
  std::map<int, CTreeOptionsCtrl::HITEM> items_;
};

}  // namespace lumen::control
