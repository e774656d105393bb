// The status stamps page in its sheet, worked by clicks: which options become which stamp flags, the
// custom text's edit, and the picture it places, which another reader (emf2svg-conv) sees the same as
// the stamp builder's own.
#include "control/frame/status_stamps_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/markup/status_stamp.h"
#include "testing/test_support.h"
#include "ui/commctrl.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

std::vector<uint8_t> Bits(HENHMETAFILE metafile) {
  std::vector<uint8_t> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bits.size()), bits.data());
  return bits;
}

// Keeps the stamps placed through it.
class StampRecordingFacade : public CMarkupFacade {
 public:
  StampRecordingFacade() : CMarkupFacade(nullptr, nullptr) {}
  struct Placed {
    int32_t x, y, size;
    std::vector<uint8_t> picture;
    std::string text;
  };
  HRESULT AddStampElement(int32_t x, int32_t y, int32_t size, HENHMETAFILE metafile, std::string_view text,
                          int32_t* handle) override {
    placed.push_back({x, y, size, Bits(metafile), std::string(text)});
    if (handle) *handle = static_cast<int32_t>(placed.size());
    return S_OK;
  }
  std::vector<Placed> placed;
};

class StatusStampsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.Facade = &facade_;
    state_.UserName = "anna";
    state_.StampUser = state_.StampDate = state_.StampBackground = 0;
  }
  // Runs the sheet with `work` on the page; the sheet ends with `button`.
  void Run(const std::function<void(HWND page)>& work, int button) {
    driver_.Expect(ModalKind::kPropertySheet, [&](const ModalRequest& r) {
      HWND page = ::GetWindow(r.window, GW_CHILD);
      while (page && !::GetDlgItem(page, CStatusStamps::IDC_STAMPS)) page = ::GetWindow(page, GW_HWNDNEXT);
      EXPECT_NE(page, nullptr);
      // The lists lay their rows out once the sheet's events have been served, as before any click.
      driver_.ProcessEvents(20);
      if (page) work(page);
      driver_.ClickButton(r.window, button);
      return ModalAnswer{};
    });
    RunStatusStampsSheet(&state_, nullptr, "Custom Stamp");
  }

  // The state would delete the facade it holds; these facades belong to the test.
  void TearDown() override { state_.Facade = nullptr; }

  TestDriver driver_;
  CControlState state_;
  StampRecordingFacade facade_;
};

TEST_F(StatusStampsPageTest, EachOptionIsItsStampFlagAndOnlyTheCustomRowTakesText) {
  struct Case {
    int box;
    int flag;
  } cases[] = {{CStatusStamps::IDC_USER, 1}, {CStatusStamps::IDC_DATE, 2}, {CStatusStamps::IDC_TIME, 4},
               {CStatusStamps::IDC_UPPER, 8}, {CStatusStamps::IDC_BACKGROUND, 16}};
  for (const Case& c : cases) {
    state_.StampUser = state_.StampDate = state_.StampTime = state_.StampCase = state_.StampBackground = 0;
    CStatusStamps* shown = nullptr;
    int flags = -1;
    Run(
        [&](HWND page) {
          shown = dynamic_cast<CStatusStamps*>(CWnd::FromHandle(page));
          driver_.ClickButton(page, c.box);
          driver_.ClickListViewItem(page, CStatusStamps::IDC_STAMPS, 0);
          driver_.ClickButton(page, CStatusStamps::IDC_INSERT);
          if (shown) flags = shown->StampFlags();
        },
        IDCANCEL);
    EXPECT_EQ(flags, c.flag) << c.box;
  }
  bool custom_enabled_on_row_0 = true, custom_enabled_on_row_6 = false;
  size_t placed_without_selection = 99;
  Run(
      [&](HWND page) {
        HWND list = ::GetDlgItem(page, CStatusStamps::IDC_STAMPS);
        LVITEMA none{};
        none.stateMask = LVIS_SELECTED;
        for (int i = 0; i < 7; ++i) ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&none));
        const size_t before = facade_.placed.size();
        driver_.ClickButton(page, CStatusStamps::IDC_INSERT);
        placed_without_selection = facade_.placed.size() - before;
        driver_.ClickListViewItem(page, CStatusStamps::IDC_STAMPS, 0);
        custom_enabled_on_row_0 = ::IsWindowEnabled(::GetDlgItem(page, CStatusStamps::IDC_CUSTOM));
        driver_.ClickListViewItem(page, CStatusStamps::IDC_STAMPS, CStatusStamps::kCustomRow);
        custom_enabled_on_row_6 = ::IsWindowEnabled(::GetDlgItem(page, CStatusStamps::IDC_CUSTOM));
      },
      IDCANCEL);
  EXPECT_EQ(placed_without_selection, 0u);
  EXPECT_FALSE(custom_enabled_on_row_0);
  EXPECT_TRUE(custom_enabled_on_row_6);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// Two custom stamps placed while the sheet is open, each a 200-unit square about the view's centre
// (no view: an empty client area); OK keeps the options, Cancel would not.
TEST_F(StatusStampsPageTest, InsertedStampsAreTheBuildersPictureAndOkKeepsTheOptions) {
  Run(
      [&](HWND page) {
        driver_.ClickButton(page, CStatusStamps::IDC_USER);
        driver_.ClickButton(page, CStatusStamps::IDC_UPPER);
        driver_.ClickButton(page, CStatusStamps::IDC_BACKGROUND);
        EXPECT_TRUE(driver_.ClickListViewItem(page, CStatusStamps::IDC_STAMPS, CStatusStamps::kCustomRow));
        driver_.TypeText(page, CStatusStamps::IDC_CUSTOM, "Checked");
        driver_.ClickButton(page, CStatusStamps::IDC_INSERT);
        driver_.ClickButton(page, CStatusStamps::IDC_INSERT);
      },
      IDOK);
  ASSERT_EQ(facade_.placed.size(), 2u);
  EXPECT_EQ(facade_.placed[0].x, -100);
  EXPECT_EQ(facade_.placed[0].y, -100);
  EXPECT_EQ(facade_.placed[0].size, 200);
  EXPECT_EQ(facade_.placed[1].picture, facade_.placed[0].picture);
  EXPECT_EQ(state_.StampUser, 1);
  EXPECT_EQ(state_.StampCase, 1);
  EXPECT_EQ(state_.StampBackground, 1);
  EXPECT_EQ(state_.StampDate, 0);
  EXPECT_EQ(state_.StampCustom, "Checked");

  CStatusStamp builder;
  HENHMETAFILE own = nullptr;
  ASSERT_EQ(builder.Build(&own, "anna", 4096, 1 | 8 | 16, "Checked"), S_OK);
  EXPECT_EQ(facade_.placed[0].text, builder.GetText());
  const std::vector<uint8_t> expected = Bits(own);
  DeleteEnhMetaFile(own);
  if (lumen::testing::FindProgram("emf2svg-conv").empty()) GTEST_SKIP() << "emf2svg-conv is not installed";
  lumen::testing::TempDir dir;
  auto svg = [&](const std::string& name, const std::vector<uint8_t>& bits) {
    lumen::testing::WriteBytes(dir / (name + ".emf"), bits);
    const auto run = lumen::testing::RunCommand({"emf2svg-conv", "-i", dir / (name + ".emf"), "-o", dir / (name + ".svg")});
    EXPECT_EQ(run.status, 0) << run.err;
    return lumen::testing::ReadText(dir / (name + ".svg"));
  };
  const std::string placed = svg("placed", facade_.placed[0].picture);
  EXPECT_EQ(placed, svg("built", expected));
  EXPECT_NE(placed.find("CHECKED"), std::string::npos) << placed;
}

}  // namespace
}  // namespace lumen::control
