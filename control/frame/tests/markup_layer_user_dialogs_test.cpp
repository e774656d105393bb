// The markup layer and markup user dialogs driven as a user works them: rows selected in their lists,
// buttons clicked, the facade's layers and users read back, and the layer rows looked at.
#include <gtest/gtest.h>

#include <QImage>

#include "control/core/control_state.h"
#include "control/frame/markup_layer_dlg.h"
#include "control/frame/markup_user_dlg.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_manager.h"
#include "ui/commctrl.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

// Selects exactly the rows given, as a user's control-clicks would leave the list.
void SelectRows(HWND dialog, int list, std::initializer_list<int> rows) {
  // Writes the selected bit of each row in turn, so the earlier selection never matters: with
  // three rows and {1, 2}, row 0 is switched off explicitly. An empty set clears the whole list.
  HWND control = ::GetDlgItem(dialog, list);
  const int count = static_cast<int>(::SendMessageA(control, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    LVITEMA state{};
    // The mask names the one bit the message may change. It is needed for clearing as well as
    // setting, and it leaves other state such as the focus alone.
    state.stateMask = LVIS_SELECTED;
    state.state = std::find(rows.begin(), rows.end(), i) != rows.end() ? LVIS_SELECTED : 0;
    ::SendMessageA(control, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
  }
}

// Reads a cell as the list itself reports it. The row travels in the message's first parameter and
// the column in the structure. The buffer starts zeroed, so a cell that writes nothing reads as an
// empty string, and text past 127 characters is cut.
std::string ItemText(HWND dialog, int list, int row, int column) {
  char text[128] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(::GetDlgItem(dialog, list), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Three named layers over a facade held by value. Members are destroyed in reverse order, facade_
// before state_, so TearDown has to detach the pointer while both still exist.
class LayerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.Facade = &facade_;
    state_.MarkupLayerCount = 3;
    const char* names[] = {"Walls", "Doors", "Notes"};
    // The colour test counts pixels of exactly these three values, so a change here must be made
    // there too.
    const COLORREF colours[] = {RGB(0, 200, 0), RGB(200, 0, 0), RGB(0, 0, 200)};
    for (int i = 0; i < 3; ++i) {
      state_.LayerInfo[static_cast<size_t>(i)].Name = names[i];
      state_.LayerInfo[static_cast<size_t>(i)].Color = colours[i];
    }
    // A mixed start of {1, 0, 1} lets a toggle be told apart from switching all layers on or all
    // off.
    facade_.SetLayerVisible(0, 1);
    facade_.SetLayerVisible(1, 0);
    facade_.SetLayerVisible(2, 1);
  }
  // Asks the facade rather than the dialog, so it shows what has really been applied, even while
  // the dialog is still open.
  std::array<int, 3> Visible() {
    std::array<int, 3> shown{};
    for (int i = 0; i < 3; ++i) facade_.GetLayerVisible(static_cast<int16_t>(i), &shown[static_cast<size_t>(i)]);
    return shown;
  }

  // The state would delete the facade it holds; these facades belong to the test.
  void TearDown() override { state_.Facade = nullptr; }

  TestDriver driver_;
  CControlState state_;
  CMarkupFacade facade_{nullptr, nullptr};
};

// Drives two dialogs one after the other over the same facade. The second starts from what Cancel
// restored, so its expected result depends on the first half having passed.
TEST_F(LayerDialogTest, ButtonsSwitchTheSelectedLayersAndCancelRestoresWhatItFound) {
  std::array<int, 3> after_toggle{}, after_off{}, after_nothing{};
  int rows = 0;
  // The handler is registered first because DoModal does not return until the dialog ends. It
  // works the open dialog and leaves its findings in the captured locals, which are checked
  // afterwards.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    rows = static_cast<int>(::SendMessageA(::GetDlgItem(r.window, CMarkupLayerDlg::IDC_LAYERS), LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(ItemText(r.window, CMarkupLayerDlg::IDC_LAYERS, 1, 0), "Doors");
    // Toggling with an empty selection comes first, while the layers are still {1, 0, 1}, so any
    // change would show at once.
    SelectRows(r.window, CMarkupLayerDlg::IDC_LAYERS, {});
    driver_.ClickButton(r.window, CMarkupLayerDlg::IDC_TOGGLE);
    after_nothing = Visible();
    // Layers 0 and 1 start in opposite states, so {1, 0, 1} becomes {0, 1, 1}. A button that gave
    // both rows the same state would fail here.
    SelectRows(r.window, CMarkupLayerDlg::IDC_LAYERS, {0, 1});
    driver_.ClickButton(r.window, CMarkupLayerDlg::IDC_TOGGLE);
    after_toggle = Visible();
    // Layer 1 was just turned on and layer 2 was on from the start, so Off takes {0, 1, 1} to {0,
    // 0, 0}.
    SelectRows(r.window, CMarkupLayerDlg::IDC_LAYERS, {1, 2});
    driver_.ClickButton(r.window, CMarkupLayerDlg::IDC_OFF);
    after_off = Visible();
    // The buttons have already changed the facade by now, so Cancel must actively put {1, 0, 1}
    // back; closing the window would not be enough.
    driver_.ClickButton(r.window, IDCANCEL);
    // The default answer carries no result of its own: the clicked button ends the dialog, which
    // is why the same answer goes with IDCANCEL here and IDOK below.
    return ModalAnswer{};
  });
  CMarkupLayerDlg dialog;
  dialog.State = &state_;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(after_nothing, (std::array<int, 3>{1, 0, 1})) << "nothing selected changes nothing";
  EXPECT_EQ(after_toggle, (std::array<int, 3>{0, 1, 1})) << "each selected layer turns to the opposite of its own";
  EXPECT_EQ(after_off, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Visible(), (std::array<int, 3>{1, 0, 1})) << "Cancel puts back what the dialog opened with";

  // Starts from the restored {1, 0, 1}; switching layer 2 off gives {1, 0, 0}, which has to
  // survive OK.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    SelectRows(r.window, CMarkupLayerDlg::IDC_LAYERS, {2});
    driver_.ClickButton(r.window, CMarkupLayerDlg::IDC_OFF);
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  CMarkupLayerDlg kept;
  kept.State = &state_;
  EXPECT_EQ(kept.DoModal(), IDOK);
  EXPECT_EQ(Visible(), (std::array<int, 3>{1, 0, 0})) << "OK keeps the change";
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// Each row shows its layer's colour in a black frame; a selected row is dark blue.
TEST_F(LayerDialogTest, RowsShowTheLayerColourAndTheSelection) {
  QImage picture;
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    SelectRows(r.window, CMarkupLayerDlg::IDC_LAYERS, {1});
    // The selection has to be painted before the grab, otherwise the picture could still show the
    // row unselected.
    driver_.ProcessEvents(50);
    picture = driver_.Grab(::GetDlgItem(r.window, CMarkupLayerDlg::IDC_LAYERS));
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  CMarkupLayerDlg dialog;
  dialog.State = &state_;
  dialog.DoModal();
  // A null image has no pixels, so without this stop the counts below would all fail at zero and
  // hide the real cause.
  ASSERT_FALSE(picture.isNull());
  int green = 0, red = 0, blue = 0, navy = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      // Colours are compared exactly, so blended edge pixels do not count. The selection's (0, 0,
      // 128) also stays distinct from the Notes layer's (0, 0, 200).
      const QRgb p = picture.pixel(x, y);
      if (p == qRgb(0, 200, 0)) ++green;
      if (p == qRgb(200, 0, 0)) ++red;
      if (p == qRgb(0, 0, 200)) ++blue;
      if (p == qRgb(0, 0, 128)) ++navy;
    }
  EXPECT_GT(green, 100);
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 100);
  EXPECT_GT(navy, 1000) << "the selected row's background";
}

// A facade that counts the purges it is asked for.
class PurgeCountingFacade : public CMarkupFacade {
 public:
  PurgeCountingFacade() : CMarkupFacade(nullptr, nullptr) {}
  // Counts and then forwards to the real purge, so a test can check both the number of calls and
  // the users that are left.
  HRESULT PurgeDeletedUsers() override {
    ++purges;
    return CMarkupFacade::PurgeDeletedUsers();
  }
  int purges = 0;
};

// Three users in a fresh markup document, with the counting facade held by value and detached in
// TearDown.
class UserDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.Facade = &facade_;
    // The users are added to the active manager, so a document has to exist first. A failure here
    // ends SetUp and the test body is skipped.
    ASSERT_EQ(facade_.CreateMarkupDocument("/d/plan.dwg"), S_OK);
    CMarkupManager* document = facade_.Context.ActiveManager();
    for (const char* name : {"anna", "bob", "carl"}) document->AddUser(name);
    document->ActiveUser = 0;
    // Hides bob, so the users start as {1, 0, 1}, the pattern both tests work from.
    facade_.SetUserVisible(1, 0);
  }
  // Reads a fixed three users, so it is called while all three still exist; after a confirmed
  // deletion the test asks Users() instead.
  std::array<int, 3> Visible() {
    std::array<int, 3> shown{};
    for (int i = 0; i < 3; ++i) facade_.GetUserVisible(static_cast<int16_t>(i), &shown[static_cast<size_t>(i)]);
    return shown;
  }
  int16_t Users() {
    int16_t count = 0;
    facade_.GetUserCount(&count);
    return count;
  }

  // The state would delete the facade it holds; these facades belong to the test.
  void TearDown() override { state_.Facade = nullptr; }

  TestDriver driver_;
  CControlState state_;
  PurgeCountingFacade facade_;
};

TEST_F(UserDialogTest, DeleteIsOfferedOnlyWithTheRightAndToggleTurnsEachUser) {
  // Starts at the opposite of the expected value, so the check fails if the handler never runs.
  bool delete_shown = true;
  std::string bob_state;
  std::array<int, 3> toggled{};
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    delete_shown = ::IsWindowVisible(::GetDlgItem(r.window, CMarkupUserDlg::IDC_DELETE));
    // Row 1 is bob and column 1 holds the on or off text, which should reflect the visibility set
    // in SetUp.
    bob_state = ItemText(r.window, CMarkupUserDlg::IDC_USERS, 1, 1);
    // anna is on and bob is off, so the toggle takes {1, 0, 1} to {0, 1, 1} and carl, not
    // selected, stays on.
    SelectRows(r.window, CMarkupUserDlg::IDC_USERS, {0, 1});
    driver_.ClickButton(r.window, CMarkupUserDlg::IDC_TOGGLE);
    toggled = Visible();
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  CMarkupUserDlg dialog;
  dialog.State = &state_;
  dialog.DoModal();
  EXPECT_FALSE(delete_shown);
  EXPECT_EQ(bob_state, "Off");
  EXPECT_EQ(toggled, (std::array<int, 3>{0, 1, 1}));
  EXPECT_EQ(facade_.purges, 0) << "nothing deleted, nothing purged";
}

TEST_F(UserDialogTest, DeletedUsersComeBackOnCancelAndArePurgedOnceOnOk) {
  // Switches on the right to delete, which the test above leaves at its default and so finds the
  // button hidden.
  state_.MarkupUserDelete = 1;
  // Neither -1 nor "x" is an expected result, so both show whether the handler really read the
  // dialog.
  int rows_left = -1;
  std::string file_shown = "x";
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    SelectRows(r.window, CMarkupUserDlg::IDC_USERS, {1, 2});
    // The rows leave the list at once, three becoming one, but the deletion stays open until the
    // dialog ends: Cancel still brings the count back to 3.
    driver_.ClickButton(r.window, CMarkupUserDlg::IDC_DELETE);
    rows_left = static_cast<int>(::SendMessageA(::GetDlgItem(r.window, CMarkupUserDlg::IDC_USERS), LVM_GETITEMCOUNT, 0, 0));
    char text[64] = {};
    ::GetDlgItemTextA(r.window, CMarkupUserDlg::IDC_FILE, text, sizeof text);
    file_shown = text;
    driver_.ClickButton(r.window, IDCANCEL);
    return ModalAnswer{};
  });
  CMarkupUserDlg cancelled;
  cancelled.State = &state_;
  cancelled.DoModal();
  EXPECT_EQ(rows_left, 1);
  EXPECT_EQ(file_shown, "") << "no row selected after the deletion";
  EXPECT_EQ(Visible(), (std::array<int, 3>{1, 0, 1})) << "both come back as they were";
  EXPECT_EQ(Users(), 3);
  EXPECT_EQ(facade_.purges, 0);

  // The same deletion as before, now confirmed. Two users go in one dialog and the purge count
  // rises from 0 to 1, not to 2.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    SelectRows(r.window, CMarkupUserDlg::IDC_USERS, {1, 2});
    driver_.ClickButton(r.window, CMarkupUserDlg::IDC_DELETE);
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{};
  });
  CMarkupUserDlg confirmed;
  confirmed.State = &state_;
  confirmed.DoModal();
  EXPECT_EQ(facade_.purges, 1);
  EXPECT_EQ(Users(), 1) << "bob and carl are gone";
  EXPECT_TRUE(driver_.Unexpected().empty());
}

}  // namespace
}  // namespace lumen::control
