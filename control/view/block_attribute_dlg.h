// CBlockAttributeDlg, "Search for Block Attributes": the attributes of the named blocks of a vector
// drawing whose block and attribute names match the patterns typed ("*" and "?" wildcards, or a name
// compared without regard to case), listed as block, attribute and value.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/sort_list_ctrl.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

class CBlockAttributeDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 1546;
  static constexpr int IDC_ATTRIBUTE = 1429, IDC_ATTRIBUTE_LABEL = 1428, IDC_BLOCK = 1425, IDC_BLOCK_LABEL = 1424,
                       IDC_FIND = 1432, IDC_RESULTS = 1412, IDC_RESULTS_LABEL = 1433;
  // A block name longer than this many bytes is cut, as the document hands names over.
  static constexpr size_t kBlockNameBytes = 99;

  explicit CBlockAttributeDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnFind();
  // Whether a name matches a pattern the way the search compares them.
  static bool NameMatches(const std::string& pattern, const std::string& name);

  CControlState* State = nullptr;
  CDocumentFile* Document = nullptr;
  std::string AttributePattern;
  std::string BlockPattern = "*";
  int RowCount = 0;
  // Sorted by a click on a column's header.
  CSortListCtrl Results;
};

}  // namespace lumen::control
