// CAboutDlg, the About box: which version of the control runs and, with a server, which version the
// server reports; its Home Page button opens the maker's home page in the browser.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace lumen::control {

class CControlState;

class CAboutDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 1567;
  static constexpr int IDC_TITLE = 215;
  static constexpr int IDC_VERSION = 1000;
  static constexpr int IDC_RULE = 1332;
  static constexpr int IDC_HOME_PAGE = 1328;
  static constexpr UINT IDB_ABOUT = 304;
  // The most of the server's answer the box shows.
  static constexpr size_t kMaxServerVersion = 1024;

  explicit CAboutDlg(CWnd* parent = nullptr);
  ~CAboutDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Opens the state's home page: http and https addresses only, handed to the desktop's opener.
  void OnHomePage();

  std::string m_strVersion;  // control 1000
  std::string m_strTitle;    // control 215
  // Set by the caller before the dialog runs.
  CControlState* State = nullptr;

 private:
  HFONT title_font_ = nullptr;
  HFONT version_font_ = nullptr;
};

}  // namespace lumen::control
