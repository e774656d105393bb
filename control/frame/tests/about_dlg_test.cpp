// The About box: its texts in local and server mode (the server's version comes from the loopback
// document server of control/core/testing), its fonts, and the Home Page button, which hands only
// web addresses to the opener program.
#include "control/frame/about_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "control/core/control_state.h"
#include "control/frame/main_frame.h"
#include "net/testing/loopback_server.h"
#include "testing/test_support.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::testing::WindowText;

using lumen::testing::LoopbackServer;
using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

// A copy of what the box showed, taken while it was open, because its controls are gone by the
// time DoModal returns.
struct Shown {
  std::string caption, title, version;
  LOGFONT title_font{}, version_font{};
  bool picture = false;
};


// A control that uses the system font answers WM_GETFONT with null; the result then stays zeroed,
// and the height and weight checks fail on it. The font handle still belongs to the control and is
// not deleted here.
LOGFONT FontOf(HWND control) {
  LOGFONT font{};
  HFONT handle = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
  if (handle) GetObjectA(handle, sizeof(font), &font);
  return font;
}

// Runs the box and reads what it shows; `click` may work its buttons before it is closed.
Shown RunAbout(TestDriver& driver, CControlState& state, const std::function<void(HWND)>& click = {}) {
  Shown shown;
  // The answer must be registered before DoModal, which does not return until the box closes. The
  // handler runs in between, so it can safely fill the local result by reference.
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    shown.caption = WindowText(r.window);
    shown.title = WindowText(::GetDlgItem(r.window, CAboutDlg::IDC_TITLE));
    shown.version = WindowText(::GetDlgItem(r.window, CAboutDlg::IDC_VERSION));
    shown.title_font = FontOf(::GetDlgItem(r.window, CAboutDlg::IDC_TITLE));
    shown.version_font = FontOf(::GetDlgItem(r.window, CAboutDlg::IDC_VERSION));
    // STM_GETIMAGE returns the bitmap's handle, or zero when the static control has none.
    shown.picture = ::SendDlgItemMessageA(r.window, IDC_STATIC, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
    driver.SavePng(r.window, lumen::testing::PictureFolder("control_frame") + "/about_box.png");
    // Comes after the texts, fonts and picture are read, so whatever the click does cannot change
    // what was recorded.
    if (click) click(r.window);
    return ModalAnswer{true, IDOK};
  });
  CAboutDlg about;
  about.State = &state;
  EXPECT_EQ(about.DoModal(), IDOK);
  return shown;
}

// Starts with two line breaks, so it is appended directly to the last version line and leaves one
// blank line between them.
constexpr char kClosing[] = "\r\n\r\nCopyright (C) Kelvanto Software. All rights reserved.";

TEST(AboutBox, LocalModeNamesTheLocalEngineAndAsksNoServer) {
  TestDriver driver;
  LoopbackServer server;
  ASSERT_TRUE(server.Start(R"({"routes": [], "document_server": {"version": "Server 4.2"}})",
                           {false, LUMEN_DOCUMENT_SERVER}))
      << server.error();
  CControlState state;
  CMainFrame frame;
  frame.State = &state;
  state.Frame = &frame;
  state.LocalMode = 1;
  state.VersionText = "2.3.4.5";
  // The address is valid and the server is running, so a request made in local mode by mistake
  // would be recorded and would fail the check for an empty list below.
  state.IsapiUrl = server.Url("/scripts/ext.dll");

  Shown shown = RunAbout(driver, state);
  EXPECT_EQ(shown.caption, "About Lumen Control");
  EXPECT_EQ(shown.version, std::string("Client Version:  2.3.4.5\r\nRunning with PanorelCOM (local engine)") + kClosing);
  EXPECT_FALSE(shown.title.empty());
  EXPECT_TRUE(shown.picture) << "bitmap 304 along the left edge";
  // A negative height asks GDI for a character height rather than a cell height, so the sign
  // matters as much as the number.
  EXPECT_EQ(shown.title_font.lfHeight, -14);
  EXPECT_EQ(shown.title_font.lfWeight, 700);
  EXPECT_STREQ(shown.title_font.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(shown.version_font.lfHeight, -12);
  EXPECT_EQ(shown.version_font.lfWeight, 700);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(state.ServerSession, nullptr);
  // The frame is declared after the state and so is destroyed first; clearing the pointer keeps
  // the state from holding a dead frame during its own destruction.
  state.Frame = nullptr;
}

TEST(AboutBox, ServerModeShowsWhatTheServerReports) {
  TestDriver driver;
  LoopbackServer server;
  ASSERT_TRUE(server.Start(R"({"routes": [], "document_server": {"version": "Server 4.2"}})",
                           {false, LUMEN_DOCUMENT_SERVER}))
      << server.error();
  CControlState state;
  CMainFrame frame;
  frame.State = &state;
  state.Frame = &frame;
  state.VersionText = "1.0.0.0";
  state.IsapiUrl = server.Url("/scripts/ext.dll");

  Shown first = RunAbout(driver, state);
  EXPECT_EQ(first.version, std::string("Client Version:  1.0.0.0\r\nServer Version: Server 4.2") + kClosing);
  // Kept for comparison: the second run must find the same handle in the state, not open another
  // session.
  HINTERNET session = state.ServerSession;
  EXPECT_NE(session, nullptr);
  RunAbout(driver, state);
  EXPECT_EQ(state.ServerSession, session) << "one session for both";
  std::vector<lumen::testing::RecordedRequest> requests = server.Requests();
  // Two runs give two requests: the session is shared, but the version is asked for again each
  // time the box opens.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/scripts/ext.dll");
  EXPECT_EQ(requests[0].query, "FormRequest");
  EXPECT_EQ(requests[0].body, "MfcISAPICommand=FormRequest&Command=GetVersion");

  // Without a server address the line stays empty after its label.
  CControlState no_server;
  // A fresh state and frame, so neither the server address nor the session of the first pair can
  // supply a version.
  CMainFrame other;
  other.State = &no_server;
  no_server.Frame = &other;
  no_server.VersionText = "1.0.0.0";
  EXPECT_EQ(RunAbout(driver, no_server).version, std::string("Client Version:  1.0.0.0\r\nServer Version: ") + kClosing);
  no_server.Frame = nullptr;
  state.Frame = nullptr;
}

TEST(AboutBox, TheHomePageOpensOnlyWebAddresses) {
  TestDriver driver;
  lumen::testing::TempDir dir;
  const std::string opener = lumen::testing::WriteArgumentRecorder(dir);
  lumen::testing::ScopedEnv env("LUMEN_URL_OPENER", opener.c_str());

  CControlState state;
  state.LocalMode = 1;
  // The click itself is checked, because a missing button would otherwise look just like an
  // address that was refused.
  auto click_home = [&](HWND dialog) { EXPECT_TRUE(driver.ClickButton(dialog, CAboutDlg::IDC_HOME_PAGE)); };
  RunAbout(driver, state, click_home);
  // No address has been set yet, so the default one must reach the opener.
  EXPECT_EQ(lumen::testing::WaitForArgumentRecords(opener), std::string("1\n") + kDefaultHomePageUrl + "\n");

  // A changed setting that names anything but a web address starts nothing.
  std::remove((opener + ".out").c_str());
  // A local file address, a bare program path and a script address: none of them is a web address,
  // though two have a scheme.
  for (const char* setting : {"file:///usr/bin/xterm", "/usr/bin/xterm", "javascript:alert(1)"}) {
    state.HomePageUrl = setting;
    RunAbout(driver, state, click_home);
  }
  // A good address ends the series. The exact comparison has room for its record alone, and it
  // also shows that the button still works after the refusals.
  state.HomePageUrl = "https://example.com/a?b=1";
  RunAbout(driver, state, click_home);
  EXPECT_EQ(lumen::testing::WaitForArgumentRecords(opener), "1\nhttps://example.com/a?b=1\n");
  EXPECT_TRUE(driver.Unexpected().empty());
}

}  // namespace
}  // namespace lumen::control
