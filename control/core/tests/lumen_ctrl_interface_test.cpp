// The user interface, server and engine members of _DLumen as a host uses them: their DISPIDs, the
// frame's bars, panes and status bar, the host's own toolbars with their pictures and events, the
// busy query of the test document server, and the engine filter members against the test engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/core/tests/hosted_control.h"
#include "control/frame/main_frame.h"
#include "net/testing/loopback_server.h"
#include "oleauto/bstr.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::ComPtr;
using lumen::testing::engine::Answer;

// A 24-bit Windows bitmap file, bottom-up rows, of `width` x `height` pixels coloured by `color(x, y)`
// with y counted from the top.
void WriteBitmapFile(const std::string& path, int width, int height, COLORREF (*color)(int x, int y)) {
  const int stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> file(54 + static_cast<size_t>(stride) * height);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &file[54 + static_cast<size_t>(stride) * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const COLORREF c = color(x, y);
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  lumen::testing::WriteBytes(path, file);
}

class InterfaceMembersTest : public hosted::HostedControlTest {
 protected:
  void SetUp() override {
    hosted::HostedControlTest::SetUp();
    if (HasFatalFailure()) return;
    sink_->On(kEventCustomButtonPushed, [this](int32_t id) { pushed_.push_back(id); });
    ASSERT_NE(Frame(), nullptr);
  }
  CMainFrame* Frame() { return control_->Frame(); }
  // Whether the write marked the control modified; the flag is cleared for the next write.
  bool Modified() {
    const bool modified = control_->IsModified();
    control_->SetModifiedFlag(FALSE);
    return modified;
  }

  std::vector<int32_t> pushed_;
};

TEST_F(InterfaceMembersTest, MembersAnswerToTheirDispids) {
  const std::pair<const char*, DISPID> members[] = {
      {"ShowUploadMessage", 12}, {"OemMode", 13}, {"StatusBar", 15}, {"EnableContextMenu", 101},
      {"AllowUpload", 103}, {"UseLocalCopy", 109}, {"ServerBusy", 110}, {"FileTabs", 112},
      {"DeleteUpload", 119}, {"AlwaysFireUrlEvent", 120}, {"CollabSessions", 122}, {"Filters", 131},
      {"HideButton", 152}, {"IsButtonVisible", 153}, {"SetFilterStringValue", 179}, {"SetFilterLongValue", 180},
      {"FileInfoDialog", 181}, {"OverlayDialog", 188}, {"SaveAsDialog", 189}, {"FileOpenDialog", 190},
      {"FilterInfoDialog", 191}, {"OptionsDialog", 197}, {"AboutDialog", 199}, {"AddCustomToolbar", 200},
      {"AddCustomToolbarButton", 201}, {"SetupLocalEngine", 202}, {"ShowCommandBar", 253},
      {"SpecifiedServerBusy", 266}, {"ShowPane", 267}, {"FilterEnable", 268}, {"FilterExtension", 269},
      {"FilterPriority", 270}, {"FilterNameIx", 271}, {"FilterFormatIx", 272}, {"AboutBox", -552},
  };
  ExpectDispids(members);
}

TEST_F(InterfaceMembersTest, BarsPanesButtonsAndTheStatusBar) {
  control_->SetModifiedFlag(FALSE);
  EXPECT_EQ(control_->GetStatusBar(), 1);
  control_->SetStatusBar(0);
  EXPECT_EQ(control_->GetStatusBar(), 0);
  EXPECT_TRUE(Modified());
  control_->SetStatusBar(7);
  EXPECT_EQ(control_->GetStatusBar(), 1);

  // Writing 1 toggles the tool bar: hidden, then shown again. A position without a bar is ignored.
  CCommandBar* tool_bar = Frame()->CommandBars->GetAt(1);
  ASSERT_NE(tool_bar, nullptr);
  control_->SetShowCommandBar(1, 1);
  EXPECT_FALSE(tool_bar->Visible);
  EXPECT_TRUE(Modified());
  control_->SetShowCommandBar(1, 1);
  EXPECT_TRUE(tool_bar->Visible);
  control_->SetShowCommandBar(40, 0);
  EXPECT_EQ(control_->GetShowCommandBar(1), 0);

  // Only the value 0 closes a pane; the write is a modification either way.
  control_->SetShowPane(2, 1);
  EXPECT_EQ(Frame()->IsPaneOpen(ID_PANE_LAYER_LIST), 1);
  EXPECT_TRUE(Modified());
  control_->SetShowPane(2, 0);
  EXPECT_EQ(Frame()->IsPaneOpen(ID_PANE_LAYER_LIST), 0);
  EXPECT_EQ(Frame()->IsPaneOpen(ID_PANE_MARKUP_LIST), 1);
  control_->SetShowPane(9, 0);

  // A command that one bar holds twice loses only its first control there.
  tool_bar->Controls.push_back({ID_FILE_INFORMATION, {}});
  control_->SetShowCommandBar(1, 0);  // hidden bars count too
  EXPECT_EQ(control_->IsButtonVisible(ID_FILE_INFORMATION), 1);
  EXPECT_EQ(control_->HideButton(ID_FILE_INFORMATION), 0);
  EXPECT_EQ(control_->IsButtonVisible(ID_FILE_INFORMATION), 1);
  control_->HideButton(ID_FILE_INFORMATION);
  EXPECT_EQ(control_->IsButtonVisible(ID_FILE_INFORMATION), 0);
  // Open is on the menu bar and the tool bar: one call removes it from both.
  control_->HideButton(ID_FILE_OPEN);
  EXPECT_EQ(control_->IsButtonVisible(ID_FILE_OPEN), 0);

  control_->SetFileTabs(5);
  EXPECT_EQ(control_->GetFileTabs(), 1);
  control_->SetFileTabs(0);
  EXPECT_EQ(control_->GetFileTabs(), 0);
  control_->SetEnableContextMenu(5);
  EXPECT_EQ(control_->GetEnableContextMenu(), 5);
  Modified();
  control_->SetCollabSessions(3);
  control_->SetFilters(3);
  EXPECT_FALSE(Modified()) << "writes that are ignored do not modify the control";
}

TEST_F(InterfaceMembersTest, CustomToolbarsTakeNineAndTheirButtonsFireTheHostsIds) {
  const std::string picture = dir_ / "button.bmp";
  // 32 x 32: red in the top-left 16 x 15 pixels, blue elsewhere.
  WriteBitmapFile(picture, 32, 32, [](int x, int y) { return x < 16 && y < 15 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  const std::string second = dir_ / "second.bmp";
  WriteBitmapFile(second, 16, 15, [](int x, int) { return x < 8 ? RGB(0, 255, 0) : RGB(0, 0, 0); });

  for (int i = 0; i < 9; ++i) EXPECT_EQ(control_->AddCustomToolbar("Host " + std::to_string(i), i), 1000 + i);
  EXPECT_EQ(control_->AddCustomToolbar("Tenth", 1), 0);
  EXPECT_EQ(Frame()->CommandBars->GetAt(8)->Name, "Host 0");
  EXPECT_EQ(Frame()->CommandBars->GetAt(8)->Placement, 0);   // 0 stays 0
  EXPECT_EQ(Frame()->CommandBars->GetAt(13)->Placement, 5);  // 1 to 5 pass through
  EXPECT_EQ(Frame()->CommandBars->GetAt(14)->Placement, 0);  // 6 does not

  EXPECT_EQ(control_->AddCustomToolbarButton(1009, "none", picture, 1), static_cast<int32_t>(E_FAIL));
  EXPECT_EQ(control_->AddCustomToolbarButton(1003, "First", picture, 71), 0);
  EXPECT_EQ(control_->AddCustomToolbarButton(1000, "Second", second, 72), 0);
  // The button stays without its picture; the host hears S_FALSE and the user reads why.
  EXPECT_EQ(control_->AddCustomToolbarButton(1003, "Third", dir_ / "missing.bmp", 73), S_FALSE);
  EXPECT_EQ(Frame()->StatusBar.GetPaneText(0),
            "The button picture is no readable Windows bitmap: " + std::string(dir_ / "missing.bmp"));
  // The command numbers count over all custom toolbars.
  EXPECT_EQ(control_->IsButtonVisible(4000), 1);
  EXPECT_EQ(control_->IsButtonVisible(4002), 1);
  ASSERT_EQ(Frame()->CommandBars->GetAt(11)->Controls.size(), 2u);
  EXPECT_EQ(Frame()->CommandBars->GetAt(11)->Controls[1].Id, 4002u);
  EXPECT_EQ(Frame()->CommandBars->GetAt(11)->Controls[1].Tooltip, "Third");

  // The picture is the top-left 16 x 15 pixels of the file, unscaled.
  HBITMAP icon = Frame()->CommandBars->GetIcon(4000);
  ASSERT_NE(icon, nullptr);
  BITMAP size{};
  ASSERT_NE(GetObjectA(icon, sizeof size, &size), 0);
  EXPECT_EQ(size.bmWidth, 16);
  EXPECT_EQ(size.bmHeight, 15);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, icon);
  int red = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) red += GetPixel(dc, x, y) == RGB(255, 0, 0);
  EXPECT_EQ(red, 16 * 15);
  SelectObject(dc, Frame()->CommandBars->GetIcon(4001));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 15, 14), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);

  // Pushing a button tells the host its own identifier.
  ::SendMessage(Frame()->m_hWnd, WM_COMMAND, 4001, 0);
  ::SendMessage(Frame()->m_hWnd, WM_COMMAND, 4002, 0);
  ::SendMessage(Frame()->m_hWnd, WM_COMMAND, 4100, 0);  // no such button
  EXPECT_EQ(pushed_, (std::vector<int32_t>{72, 73}));

  // A toolbar holds 32 buttons.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(control_->AddCustomToolbarButton(1005, "b", second, i), 0) << i;
  EXPECT_EQ(control_->AddCustomToolbarButton(1005, "b", second, 99), static_cast<int32_t>(E_FAIL));
  EXPECT_EQ(Frame()->CommandBars->GetAt(13)->Controls.size(), 32u);
}

TEST_F(InterfaceMembersTest, FilterMembersPassThroughOnceTheEngineExists) {
  ASSERT_EQ(control_->State.Engine.get(), nullptr);
  control_->SetModifiedFlag(FALSE);
  EXPECT_EQ(control_->GetFilters(), 0);
  EXPECT_EQ(control_->GetFilterEnable("DWG"), 0);
  EXPECT_EQ(control_->GetFilterNameIx(0), "");
  EXPECT_EQ(control_->SetFilterLongValue(5, 1), 0);
  control_->SetFilterEnable("DWG", 1);
  control_->SetFilterPriority("DWG", 3);
  EXPECT_FALSE(Modified()) << "puts without the engine change nothing";

  ASSERT_EQ(control_->SetupLocalEngine(), 1);
  EXPECT_TRUE(engine_.CallsOf("KvLoadSettings.SetLongValue").empty()) << "the early value is not applied later";

  engine_.script().Queue("KvEngine.GetFilterCount", Answer{7});
  EXPECT_EQ(control_->GetFilters(), 7);
  engine_.script().Queue("KvEngine.GetFilterInfo", Answer{"AutoCAD DWG", "Kv.Dwg", "Drawing", "*.dwg", "2.0", 1});
  EXPECT_EQ(control_->GetFilterNameIx(-3), "AutoCAD DWG");
  engine_.script().Queue("KvEngine.GetFilterInfo", Answer{"AutoCAD DWG", "Kv.Dwg", "Drawing", "*.dwg", "2.0", 1});
  EXPECT_EQ(control_->GetFilterFormatIx(2), "Drawing");
  engine_.script().Queue("KvEngine.GetFilterEnable", Answer{1});
  EXPECT_EQ(control_->GetFilterEnable("AutoCAD DWG"), 1);
  engine_.script().Queue("KvEngine.GetFilterExtension", Answer{"*.dwg;*.dxf"});
  EXPECT_EQ(control_->GetFilterExtension("AutoCAD DWG"), "*.dwg;*.dxf");
  EXPECT_EQ(control_->GetFilterPriority("AutoCAD DWG"), 0);

  engine_.script().ClearCalls();
  control_->SetFilterEnable("AutoCAD DWG", 5);
  control_->SetFilterEnable("AutoCAD DWG", 0);
  control_->SetFilterExtension("AutoCAD DWG", "*.dwg");
  control_->SetFilterPriority("AutoCAD DWG", 4);
  EXPECT_TRUE(Modified());
  engine_.script().Queue("KvLoadSettings.SetLongValue", Answer::Result(E_INVALIDARG));
  EXPECT_EQ(control_->SetFilterLongValue(72, 1), static_cast<int32_t>(E_INVALIDARG));
  EXPECT_EQ(control_->SetFilterStringValue(101, "C:\\fonts"), 0);
  EXPECT_EQ(engine_.Calls(), (std::vector<std::string>{
                                 R"(KvEngine.SetFilterEnable("AutoCAD DWG", -1))",
                                 R"(KvEngine.SetFilterEnable("AutoCAD DWG", 0))",
                                 R"(KvEngine.SetFilterExtension("AutoCAD DWG", "*.dwg"))",
                                 R"(KvEngine.SetFilterPriority("AutoCAD DWG", 4))",
                                 "KvLoadSettings.SetLongValue(72, 1)",
                                 R"(KvLoadSettings.SetStringValue(101, "C:\fonts"))",
                             }));

  // The filter settings dialog is posted to the frame and shown by the engine when it is dispatched.
  EXPECT_EQ(control_->FilterInfoDialog(), 0);
  EXPECT_TRUE(engine_.CallsOf("KvEngine.ShowFilterSetup").empty());
  ASSERT_TRUE(driver_.WaitFor([&] { return !engine_.CallsOf("KvEngine.ShowFilterSetup").empty(); }));
}

TEST_F(InterfaceMembersTest, ServerBusyAsksTheServerOfTheStateOrTheOneNamed) {
  lumen::testing::LoopbackServer busy, idle;
  lumen::testing::LoopbackServer::Options options;
  options.program = LUMEN_DOCUMENT_SERVER;
  ASSERT_TRUE(busy.Start(R"({"routes": [], "document_server": {"busy": "12",
                             "replies": {"Collaboration/ListSessions": "OK,3"}}})", options)) << busy.error();
  ASSERT_TRUE(idle.Start(R"({"routes": [], "document_server": {"busy": "0"}})", options)) << idle.error();
  EXPECT_EQ(control_->GetServerBusy(), 0) << "no server";
  control_->SetIsapiUrl(busy.Url("/scripts/ext.dll"));
  EXPECT_EQ(control_->GetServerBusy(), 1);
  EXPECT_EQ(control_->GetSpecifiedServerBusy(idle.Url("/scripts/ext.dll")), 0);
  EXPECT_EQ(control_->GetCollabSessions(), 3);
  control_->SetIsapiUrl(idle.Url("/scripts/ext.dll"));
  EXPECT_EQ(control_->GetCollabSessions(), 0) << "a reply without \"OK,\"";
}

}  // namespace
}  // namespace lumen::control
