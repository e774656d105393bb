// Menus from resources: counts, ids and submenus, relabelling and removal, and popup menus whose
// choice the test driver makes.
#include <gtest/gtest.h>

#include "test_resources.h"
#include "ui/test_driver.h"
#include "ui/wnd.h"

namespace {

using namespace ui_test;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

// Each test gets its own freshly loaded menu, because SetUp and TearDown run around every test.
// Deleting or relabelling items in one test therefore cannot change the counts and texts another
// expects.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCE(kMainMenu));
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override { ::DestroyMenu(menu); }
  // The flags decide how item is read: MF_BYPOSITION takes it as a zero-based index, MF_BYCOMMAND
  // as an id that is also looked for in submenus.
  std::string Text(HMENU m, UINT item, UINT flags) {
    char buffer[64];
    ::GetMenuStringA(m, item, buffer, sizeof(buffer), flags);
    return buffer;
  }
  HMENU menu = nullptr;
};

TEST_F(MenuTest, ResourceMenusHaveTheirItemsIdsAndPopups) {
  ASSERT_EQ(::GetMenuItemCount(menu), 3);
  EXPECT_EQ(::GetMenuItemID(menu, 0), static_cast<UINT>(-1));  // popups have no id
  HMENU file = ::GetSubMenu(menu, 0);
  ASSERT_EQ(::GetMenuItemCount(file), 5);
  EXPECT_EQ(::GetMenuItemID(file, 0), kFileOpen);
  EXPECT_EQ(::GetMenuItemID(file, 2), 0u);  // the separator
  EXPECT_EQ(Text(file, 0, MF_BYPOSITION), "&Open...\tCtrl+O");
  HMENU recent = ::GetSubMenu(file, 4);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(::GetMenuItemID(recent, 1), 57617u);
  EXPECT_EQ(::GetMenuState(file, 4, MF_BYPOSITION) & MF_POPUP, MF_POPUP);
  // The low byte holds the flags and the next byte the count, so shifting by 8 drops MF_POPUP and
  // leaves the 2 recent entries.
  EXPECT_EQ(::GetMenuState(file, 4, MF_BYPOSITION) >> 8, 2u);  // a popup's state holds its item count
  EXPECT_EQ(::GetMenuState(::GetSubMenu(menu, 2), kLayers, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // A handle that is no menu gives -1, which keeps it distinct from an empty menu's 0.
  EXPECT_EQ(::GetMenuItemCount(reinterpret_cast<HMENU>(0x1234)), -1);
  EXPECT_EQ(::LoadMenuA(nullptr, MAKEINTRESOURCE(999)), nullptr);
}

TEST_F(MenuTest, ItemsAreRelabelledAndRemovedByCommandThroughSubmenus) {
  // By command, the search goes down into the popups.
  ASSERT_TRUE(::ModifyMenuA(menu, 57616, MF_BYCOMMAND | MF_STRING, 57616, "1 drawing.dgn"));
  EXPECT_EQ(Text(::GetSubMenu(::GetSubMenu(menu, 0), 4), 0, MF_BYPOSITION), "1 drawing.dgn");
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  // The mask names only type and text, so the item's submenu and id stay as they were.
  info.fMask = MIIM_TYPE;
  info.fType = MFT_STRING;
  info.dwTypeData = const_cast<char*>("&Vue");
  ASSERT_TRUE(::SetMenuItemInfoA(menu, 1, TRUE, &info));
  EXPECT_EQ(Text(menu, 1, MF_BYPOSITION), "&Vue");
  EXPECT_NE(::GetSubMenu(menu, 1), nullptr);  // relabelling keeps the popup
  char small[4];
  MENUITEMINFOA read{};
  read.cbSize = sizeof(read);
  read.fMask = MIIM_STRING;
  read.dwTypeData = small;
  // On input cch is the buffer size with the terminator, so 4 leaves room for three characters of
  // the caption.
  read.cch = sizeof(small);
  ASSERT_TRUE(::GetMenuItemInfoA(menu, kZoomOut, FALSE, &read));
  EXPECT_STREQ(small, "Zoo");  // cut to the buffer, NUL included
  EXPECT_TRUE(::DeleteMenu(menu, kZoomOut, MF_BYCOMMAND));
  EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(menu, 1)), 4);
  EXPECT_FALSE(::DeleteMenu(menu, kZoomOut, MF_BYCOMMAND));
  // The handle is fetched before the deletion, since afterwards position 2 no longer leads to it.
  HMENU tools = ::GetSubMenu(menu, 2);
  EXPECT_TRUE(::DeleteMenu(menu, 2, MF_BYPOSITION));  // a popup is destroyed with its item
  EXPECT_FALSE(::IsMenu(tools));
  EXPECT_EQ(::GetMenuItemCount(menu), 2);
  // EnableMenuItem returns the state before the call: graying reports enabled, and enabling again
  // reports grayed.
  EXPECT_EQ(::EnableMenuItem(menu, kZoomIn, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(::EnableMenuItem(menu, kZoomIn, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(::EnableMenuItem(menu, 12345, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MenuTest, PopupMenusReturnTheCommandTheUserChose) {
  TestDriver driver;
  // Records what reaches the owner: how often a popup was about to open, and the ids of the
  // commands, taken from the low word of wParam.
  struct OwnerWnd : CWnd {
    int inits = 0;
    std::vector<UINT> commands;
    void OnInitMenuPopup(CMenu*, UINT, BOOL) override { ++inits; }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
      commands.push_back(LOWORD(wParam));
      return TRUE;
    }
  } owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, nullptr, WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  CMenu context;
  ASSERT_TRUE(context.LoadMenu(kContextMenu));
  CMenu* popup = context.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  POINT at{0, 0};
  // The handler runs inside TrackPopupMenu, so the point it stores in the captured variable can be
  // checked once that call returns.
  driver.Expect(ModalKind::kPopupMenu, [&](const ModalRequest& r) {
    at = r.point;
    lumen::ui::ModalAnswer a;
    a.answered = true;
    a.result = kCopy;
    return a;
  });
  // With TPM_RETURNCMD the BOOL result carries the chosen id, not just success, hence the cast.
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 40, 50, &owner), static_cast<BOOL>(kCopy));
  EXPECT_EQ(CPoint(at), CPoint(40, 50));
  EXPECT_EQ(owner.inits, 1);  // the owner updates the menu before it is shown
  driver.AnswerPopupMenu(kLayers);  // grayed: it cannot be chosen
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0);
  driver.AnswerPopupMenu(0);  // dismissed
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0);
  // Without TPM_RETURNCMD the choice is posted to the owner.
  driver.AnswerPopupMenu(kZoomIn);
  EXPECT_TRUE(popup->TrackPopupMenu(0, 0, 0, &owner));
  // The command is still queued when TrackPopupMenu returns; it reaches OnCommand only once
  // ProcessEvents runs. The list also shows that the earlier TPM_RETURNCMD calls sent the owner
  // nothing.
  EXPECT_TRUE(owner.commands.empty());
  driver.ProcessEvents();
  EXPECT_EQ(owner.commands, std::vector<UINT>{kZoomIn});
  EXPECT_TRUE(driver.Unexpected().empty());
}

}  // namespace
