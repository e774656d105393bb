// The pages of the Markup Preferences sheet besides the General page: CRedPrefFile, how markup files
// are named and where they are kept, and CMarkupvanced, six preferences of how measurements and
// bubbles are drawn. Both edit the control state's preferences and store them on Apply or OK.
#pragma once

#include <string>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CRedPrefFile : public CPropertyPage {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 269;
  static constexpr int IDC_FILE_TYPE = 216, IDC_EXTENSION = 219, IDC_FOLDER_TYPE = 222, IDC_FOLDER = 224;
  static constexpr int IDC_BROWSE = 323;

  CRedPrefFile();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  CControlState* State = nullptr;
  std::string m_strExtension, m_strFolder;
  int m_nFileType = 0, m_nFolderType = 0;

 private:
  void OnBrowse();

  CComboBox file_types_, folder_types_;
};

class CMarkupvanced : public CPropertyPage {
 public:
  static constexpr UINT IDD = 1569;
  static constexpr int IDC_HIDE_TEXT = 225, IDC_REVCLOUD = 224, IDC_PERIMETER = 1580, IDC_ROTATE = 1575;
  static constexpr int IDC_TRANSPARENT = 1581, IDC_ON_LINE = 233, IDC_ABOVE = 1569, IDC_BELOW = 1570;

  CMarkupvanced();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;

  int m_bHideMeasureText = 0, m_bRevCloudStyle = 0, m_bIncludePerimeter = 0, m_bRotateText = 0;
  int m_bTransparentText = 0, m_nTextPlacement = -1;
  CControlState* State = nullptr;
};

// A markup file extension as the markup engine can use it: without leading points, one plain name
// (no separator, drive colon or ".."); empty when the text cannot be one.
std::string BareMarkupExtension(std::string_view text);
// A markup folder as typed, without surrounding blanks, doubled separators or trailing separators.
std::string NormalisedMarkupFolder(std::string_view text);

}  // namespace lumen::control
