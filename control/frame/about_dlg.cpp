#include "control/frame/about_dlg.h"

#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "control/core/text_limits.h"
#include "control/core/web_launcher.h"
#include "control/frame/main_frame.h"
#include "ui/resources.h"

extern const unsigned char lumen_about_bmp[];
extern const size_t lumen_about_bmp_size;

namespace lumen::control {

namespace {

using namespace lumen::ui;

const ResourceTable kAboutResources{
    .dialogs = {{CAboutDlg::IDD,
                 DialogTemplate("About Lumen Control", 0, 0, 283, 190,
                                {Control("#304", IDC_STATIC, "STATIC", SS_BITMAP, 0, 0, 47, 194),
                                 LText("", CAboutDlg::IDC_TITLE, 52, 6, 211, 12),
                                 LText("", CAboutDlg::IDC_VERSION, 52, 24, 219, 43),
                                 Control("", CAboutDlg::IDC_RULE, "STATIC", SS_BLACKRECT, 52, 79, 219, 1),
                                 PushButton("Home Page", CAboutDlg::IDC_HOME_PAGE, 213, 149, 60, 16),
                                 DefPushButton("OK", IDOK, 213, 171, 60, 16)})}},
    .bitmaps = {{CAboutDlg::IDB_ABOUT, lumen_about_bmp, lumen_about_bmp_size}},
};
LUMEN_REGISTER_RESOURCES(kAboutResources);

HFONT BoldFont(int height) {
  return CreateFontA(height, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
}

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_BN_CLICKED(CAboutDlg::IDC_HOME_PAGE, &CAboutDlg::OnHomePage)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD, parent) {}

CAboutDlg::~CAboutDlg() {
  if (title_font_) DeleteObject(title_font_);
  if (version_font_) DeleteObject(version_font_);
}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_VERSION, m_strVersion);
  DDX_Text(dx, IDC_TITLE, m_strTitle);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!title_font_) title_font_ = BoldFont(-14);
  if (!version_font_) version_font_ = BoldFont(-12);
  SendDlgItemMessageA(m_hWnd, IDC_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(title_font_), TRUE);
  SendDlgItemMessageA(m_hWnd, IDC_VERSION, WM_SETFONT, reinterpret_cast<WPARAM>(version_font_), TRUE);

  const bool local = State && State->LocalMode;
  m_strTitle = local ? "Lumen Viewer Control" : "Lumen Viewer Control for PanorelServer";
  m_strVersion = "Client Version:  " + (State ? State->VersionText : std::string()) + "\r\n";
  if (local) {
    m_strVersion += "Running with PanorelCOM (local engine)";
  } else {
    m_strVersion += "Server Version: ";
    CMainFrame* frame = State ? State->Frame : nullptr;
    if (frame) {
      frame->OpenServerSession();
      std::string reply;
      frame->SendServerRequest(State->ServerSession, State->ServerPath + "?FormRequest", GetVersionBody(), &reply);
      // A server may answer anything; the box shows a line's worth of it.
      CutUtf8(&reply, kMaxServerVersion);
      m_strVersion += reply;
    }
  }
  m_strVersion += "\r\n\r\nCopyright (C) Kelvanto Software. All rights reserved.";
  UpdateData(FALSE);
  return TRUE;
}

void CAboutDlg::OnHomePage() {
  if (State) OpenWebAddress(State->HomePageUrl);
}

}  // namespace lumen::control
