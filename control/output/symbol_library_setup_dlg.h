// CSymbolLibrarySetupDlg, the "Symbol Libraries Setup" dialog: where the symbol libraries come
// from (a local folder, a symbol server URL, or the viewer's own server). The caller sets the three
// values, runs the dialog and takes them back after OK.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CSymbolLibrarySetupDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 464;
  static constexpr int IDC_GROUP = 203;
  static constexpr int IDC_LOCAL = 1546;
  static constexpr int IDC_FOLDER_LABEL = 202;
  static constexpr int IDC_FOLDER = 334;
  static constexpr int IDC_BROWSE = 1552;
  static constexpr int IDC_INTERNET = 1547;
  static constexpr int IDC_URL_LABEL = 292;
  static constexpr int IDC_URL = 335;
  static constexpr int IDC_VIEWER_SERVER = 234;
  static constexpr int kTranslationSection = 86;

  explicit CSymbolLibrarySetupDlg(CControlState* state, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnBrowse();
  void OnLocation();
  // Enables the folder, URL and viewer-server controls for the location.
  void SetEnabledState();

  std::string m_strURL;
  std::string m_strFolder;
  int m_nLocation = -1;
  CControlState* State = nullptr;
};

}  // namespace lumen::control
