// The markup list pane over a markup facade of its own: one row per element that is not deleted,
// texts cut after 32 characters (on character boundaries), the hyperlink of an element without
// text, layer names, dates, rows found by handle after a sort, and selection by handle.
#include <gtest/gtest.h>

#include <string>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/frame/markup_list_pane.h"
#include "control/markup/markup_facade.h"
#include "kernel/locale_info.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

// Here the facade is created with new and left to the state to delete, so TearDown deals with
// windows only.
class MarkupListPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.Facade = new CMarkupFacade(nullptr, nullptr);
    // Fill is given the document and not the state; this is the link from the one to the other
    // that the fixture sets up.
    document_.Owner = &state_;
    ASSERT_EQ(state_.Facade->CreateMarkupDocument("plan.dwg"), S_OK);
    manager_ = state_.Facade->Context.ActiveManager();
    // The pane is a child window and needs an existing parent, so the order of these two lines
    // matters.
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 700, 300, nullptr, nullptr));
    ASSERT_TRUE(pane_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 680, 280}, &parent_, 0));
  }
  void TearDown() override {
    // The child goes first: destroying the parent would take the pane's window with it.
    pane_.DestroyWindow();
    parent_.DestroyWindow();
  }
  // Adds an element under the named user, creating that user on first use, so users stand in the
  // order tests first name them. The pane is not told; a test must call Fill, Refresh or
  // UpdateElement before looking.
  CMarkupEntity* Element(const char* user, int type, int subtype, const std::string& text = "") {
    CMarkupUserSet* set = nullptr;
    for (int i = 0; i < manager_->UserCount; ++i)
      if (manager_->Users[i]->Name == user) set = manager_->Users[i];
    if (!set) set = manager_->AddUser(user);
    CMarkupEntity* e = set->AddElement(new CMarkupEntity(set, &state_.Facade->Context));
    e->Type = static_cast<int16_t>(type);
    e->SubType = static_cast<int16_t>(subtype);
    e->Text = text;
    return e;
  }
  // Looks the row up anew on each call, so Cell keeps reading the right element after a sort has
  // moved it. An element without a row gives -1.
  int Row(const CMarkupEntity* e) { return pane_.FindElementRow(e->Handle); }
  std::string Cell(const CMarkupEntity* e, int column) { return pane_.List.GetItemText(Row(e), column); }

  lumen::ui::testing::TestDriver driver_;
  CControlState state_;
  CDocumentFile document_;
  CMarkupManager* manager_ = nullptr;
  CWnd parent_;
  CMarkupListPane pane_;
};

TEST_F(MarkupListPaneTest, OneRowPerElementWithItsTextCutAfterThirtyTwoCharacters) {
  state_.LayerInfo[3].Name = "Checks";
  // Twenty-six letters and seven digits make 33 characters, one over the limit; the first 32 make
  // the longest text shown whole.
  const std::string letters33 = "abcdefghijklmnopqrstuvwxyz0123456";
  CMarkupEntity* long_text = Element("Ann", 5, 0, letters33);
  CMarkupEntity* exact = Element("Ann", 5, 0, letters33.substr(0, 32));
  std::string accents;
  // 33 letters take 66 bytes. Cutting after 32 characters keeps 64 bytes, whereas a cut at 32
  // bytes would keep just 16 letters.
  for (int i = 0; i < 33; ++i) accents += "\xC3\xA9";  // e acute, two bytes each
  CMarkupEntity* wide = Element("Ann", 4, 1, accents);
  CMarkupEntity* line = Element("Bob", 2, 0);
  line->Hyperlink = "http://example.com/valve";
  line->Layer = 3;
  CMarkupEntity* gone = Element("Bob", 3, 0);
  gone->IsDeleted = 1;
  CMarkupEntity* rectangle = Element("Bob", 3, 0, "not shown: rectangles show no text");
  // The third field of SYSTEMTIME is the weekday, so this reads as 14 March 2026, 09:30.
  rectangle->Modified = {2026, 3, 0, 14, 9, 30, 0, 0};
  rectangle->ModifiedBy = "Bob";

  pane_.Fill(nullptr, &document_, 0);
  EXPECT_TRUE(pane_.ColumnsMade);
  // Six elements were made and one is marked deleted, which leaves five rows.
  ASSERT_EQ(pane_.List.GetItemCount(), 5) << "the deleted element has no row";
  EXPECT_EQ(Row(gone), -1);
  EXPECT_EQ(Cell(long_text, 5), letters33.substr(0, 32) + "...");
  EXPECT_EQ(Cell(exact, 5), letters33.substr(0, 32));
  EXPECT_EQ(Cell(wide, 5), accents.substr(0, 64) + "...");
  EXPECT_EQ(Cell(line, 5), "http://example.com/valve");
  EXPECT_EQ(Cell(rectangle, 5), "");
  EXPECT_EQ(Cell(line, 0), "Bob");
  EXPECT_EQ(Cell(long_text, 0), "Ann");
  EXPECT_EQ(Cell(line, 2), "Checks");
  // Rows follow users and elements in order.
  EXPECT_LT(Row(long_text), Row(exact));
  EXPECT_LT(Row(wide), Row(line));

  SYSTEMTIME stamp = rectangle->Modified;
  char date[200] = {}, time[200] = {};
  // The expected texts come from the same locale calls with the user's settings, because a fixed
  // string would hold for one locale only.
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &stamp, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &stamp, nullptr, time, sizeof time);
  EXPECT_EQ(Cell(rectangle, 3), date);
  EXPECT_EQ(Cell(rectangle, 4), time);
}

TEST_F(MarkupListPaneTest, RowsAreFoundByHandleWhateverTheOrder) {
  CMarkupEntity* first = Element("Ann", 5, 0, "zebra");
  CMarkupEntity* second = Element("Ann", 5, 0, "apple");
  pane_.Fill(nullptr, &document_, 0);
  ASSERT_EQ(pane_.List.GetItemCount(), 2);
  // Sorting by the text puts "apple" above "zebra", so rows no longer follow the order of
  // creation.
  pane_.List.SortByColumn(5);
  EXPECT_EQ(Row(second), 0) << "apple first";
  // The handle is kept as the row's item data and moves with the row, which is what makes the
  // lookup independent of order.
  EXPECT_EQ(static_cast<int32_t>(pane_.List.GetItemData(0)), second->Handle);

  first->Text = "yak";
  first->Layer = 5;
  state_.LayerInfo[5].Name = "Fifth";
  // Changing the element alone does not touch the list. The update must find the moved row,
  // rewrite its text and layer cells and leave the other row as it was.
  pane_.UpdateElement(first->Handle);
  EXPECT_EQ(Cell(first, 5), "yak");
  EXPECT_EQ(Cell(first, 2), "Fifth");
  EXPECT_EQ(Cell(second, 5), "apple");
  // A text cleared is shown cleared.
  first->Text.clear();
  pane_.UpdateElement(first->Handle);
  EXPECT_EQ(Cell(first, 5), "");
  pane_.UpdateElement(123456789);
  EXPECT_EQ(pane_.List.GetItemCount(), 2) << "no row is added for an unknown handle";

  pane_.SelectElement(first->Handle);
  EXPECT_EQ(pane_.List.GetItemState(Row(first), LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_EQ(pane_.List.GetSelectedCount(), 1u);
  // An unknown handle still clears the earlier selection, so the count falls from 1 to 0.
  pane_.SelectElement(123456789);
  EXPECT_EQ(pane_.List.GetSelectedCount(), 0u);
}

TEST_F(MarkupListPaneTest, AFillWithoutElementsOrDocumentLeavesSevenColumnsAndNoRows) {
  pane_.Fill(nullptr, &document_, 0);
  EXPECT_EQ(pane_.List.GetItemCount(), 0);
  EXPECT_EQ(pane_.List.GetAddedColumnCount(), 7);
  EXPECT_EQ(pane_.List.GetColumnWidth(0), 54);
  EXPECT_EQ(pane_.List.GetColumnWidth(2), 109);
  Element("Ann", 5, 0, "x");
  // Refresh fills again from the document given to the last Fill, so the new element appears
  // without naming the document again.
  pane_.Refresh();
  EXPECT_EQ(pane_.List.GetItemCount(), 1);
  // Filling without a document empties the list and also makes the pane forget the former one, as
  // the refresh below shows.
  pane_.Fill(nullptr, nullptr, 0);
  EXPECT_EQ(pane_.List.GetItemCount(), 0);
  pane_.Refresh();
  EXPECT_EQ(pane_.List.GetItemCount(), 0) << "a refresh after the document went reaches nothing";
}

}  // namespace
}  // namespace lumen::control
