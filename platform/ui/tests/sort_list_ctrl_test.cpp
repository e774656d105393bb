// The sortable report list as a user works it: header clicks sort and move the arrow, the header
// menu hides and shows columns, and rows keep their item data through every sort.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include "ui/sort_list_ctrl.h"
#include "ui/test_driver.h"
#include "ui/window_system.h"

namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

constexpr UINT kListId = 2001;

class SortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(top.CreateEx(0, nullptr, "lists", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 420, 300, nullptr, nullptr));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 400, 260), &top, kListId));
  }
  void TearDown() override {
    list.DestroyWindow();
    top.DestroyWindow();
  }

  // Three text columns of 2/10, 3/10 and 4/10 of a 400 pixel wide reference.
  void AddColumns(bool thirdVisible = true) {
    ASSERT_TRUE(list.SetColumnCount(3));
    CRect reference(0, 0, 400, 100);
    int shares[] = {2, 3, 4};
    const char* titles[] = {"Name", "Role", "Value"};
    for (int i = 0; i < 3; ++i) {
      CSortListColumn c;
      c.title = titles[i];
      c.widthNumerator = shares[i];
      c.widthDenominator = 10;
      c.sortType = kListSortText;
      c.subItem = i;
      c.visible = i < 2 || thirdVisible;
      ASSERT_TRUE(list.AddColumn(&c, &reference));
    }
  }

  void AddRow(const char* name, const char* role, DWORD_PTR data = 0) {
    int row = list.InsertItem(list.GetItemCount(), name);
    list.SetItemText(row, 1, role);
    if (data) list.SetItemData(row, data);
  }

  std::vector<std::string> Column(int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i) texts.push_back(list.GetItemText(i, column));
    return texts;
  }

  // A left click on a column's header, as the mouse gives it.
  void ClickHeader(int column) {
    auto* tree = qobject_cast<QTreeWidget*>(lumen::ui::detail::Find(list.m_hWnd)->widget);
    ASSERT_NE(tree, nullptr);
    QHeaderView* header = tree->header();
    QPointF at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2.0, header->height() / 2.0);
    QPointF global = header->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &press);
    QCoreApplication::sendEvent(header->viewport(), &release);
  }

  // A right click on the header: the context menu comes from a window other than the list.
  void RightClickHeader() { ::SendMessageA(list.m_hWnd, WM_CONTEXTMENU, 0, MAKELPARAM(60, 60)); }

  TestDriver driver;
  CWnd top;
  CSortListCtrl list;
};

TEST_F(SortListTest, HeaderClicksSortAndMoveTheArrow) {
  AddColumns();
  AddRow("beta", "Listener");
  AddRow("Alpha", "leader");
  AddRow("gamma", "Leader");
  HBITMAP up = list.GetHeaderArrow(0);
  EXPECT_EQ(up, nullptr);

  // A fresh list counts column 0 as sorted ascending: the first click turns it round.
  ClickHeader(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
  EXPECT_FALSE(list.IsSortAscending());
  HBITMAP down = list.GetHeaderArrow(0);
  ASSERT_NE(down, nullptr);
  EXPECT_FALSE(list.GetColumnSettings(0)->ascending);

  ClickHeader(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  ASSERT_NE(list.GetHeaderArrow(0), nullptr);
  EXPECT_NE(list.GetHeaderArrow(0), down);

  // Another column sorts ascending first and takes the arrow; equal texts keep their order.
  ClickHeader(1);
  EXPECT_EQ(list.GetSortColumn(), 1);
  EXPECT_TRUE(list.IsSortAscending());
  EXPECT_EQ(Column(1), (std::vector<std::string>{"leader", "Leader", "Listener"}));
  EXPECT_EQ(list.GetHeaderArrow(0), nullptr);
  EXPECT_NE(list.GetHeaderArrow(1), nullptr);
  EXPECT_TRUE(list.GetColumnSettings(1)->ascending);
}

TEST_F(SortListTest, ItemDataStayWithTheirRows) {
  AddColumns();
  struct Element { const char* name; int handle; } elements[] = {{"line", 7}, {"Arc", 3}, {"circle", 11}, {"box", 5}};
  for (auto& e : elements) AddRow(e.name, "", reinterpret_cast<DWORD_PTR>(&e));
  for (int clicks = 0; clicks < 3; ++clicks) {
    ClickHeader(0);
    for (int i = 0; i < list.GetItemCount(); ++i) {
      auto* e = reinterpret_cast<const Element*>(list.GetItemData(i));
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(list.GetItemText(i, 0), e->name);
    }
  }
  EXPECT_EQ(Column(0), (std::vector<std::string>{"line", "circle", "box", "Arc"}));
}

TEST_F(SortListTest, ColumnWidthsAreSharesOfTheReference) {
  AddColumns(false);
  EXPECT_EQ(list.GetColumnWidth(0), 80);
  EXPECT_EQ(list.GetColumnWidth(1), 120);
  // Added hidden: inserted at its width, which it keeps to come back at.
  EXPECT_EQ(list.GetColumnWidth(2), 0);
  EXPECT_EQ(list.GetColumnSettings(2)->savedWidth, 160);
  EXPECT_FALSE(list.GetColumnSettings(2)->visible);
  // No room beyond the count asked for, and nothing without a description or reference.
  CSortListColumn extra;
  CRect reference(0, 0, 400, 10);
  EXPECT_FALSE(list.AddColumn(&extra, &reference));
  EXPECT_FALSE(list.AddColumn(nullptr, &reference));
  EXPECT_FALSE(list.SetColumnCount(0));
}

TEST_F(SortListTest, HeaderMenuHidesAndShowsColumns) {
  AddColumns(false);
  std::vector<UINT> checked;
  auto chooseAndNote = [&](UINT command) {
    driver.Expect(ModalKind::kPopupMenu, [&checked, command](const ModalRequest& r) {
      checked.clear();
      for (UINT id = CSortListCtrl::kColumnMenuFirst; id < CSortListCtrl::kColumnMenuFirst + 3; ++id) {
        if (::GetMenuState(r.menu, id, MF_BYCOMMAND) & MF_CHECKED) checked.push_back(id - CSortListCtrl::kColumnMenuFirst);
      }
      ModalAnswer a;
      a.answered = true;
      a.result = command;
      return a;
    });
  };

  // The hidden column comes back at the width it was added with.
  chooseAndNote(CSortListCtrl::kColumnMenuFirst + 2);
  RightClickHeader();
  EXPECT_EQ(checked, (std::vector<UINT>{0, 1}));
  EXPECT_EQ(list.GetColumnWidth(2), 160);
  EXPECT_TRUE(list.GetColumnSettings(2)->visible);

  // Hidden through the menu, it keeps the width it had then.
  list.SetColumnWidth(1, 90);
  chooseAndNote(CSortListCtrl::kColumnMenuFirst + 1);
  RightClickHeader();
  EXPECT_EQ(list.GetColumnWidth(1), 0);
  list.SetColumnWidth(0, 0);  // the user drags column 0 closed
  chooseAndNote(CSortListCtrl::kColumnMenuFirst + 1);
  RightClickHeader();
  EXPECT_EQ(checked, (std::vector<UINT>{2}));
  EXPECT_EQ(list.GetColumnWidth(1), 90);
  chooseAndNote(CSortListCtrl::kColumnMenuFirst + 0);
  RightClickHeader();
  EXPECT_EQ(list.GetColumnWidth(0), 80);

  // No choice, or one outside the columns, changes nothing.
  for (UINT none : {0u, CSortListCtrl::kColumnMenuFirst + 3}) {
    chooseAndNote(none);
    RightClickHeader();
  }
  EXPECT_EQ(list.GetColumnWidth(0), 80);
  EXPECT_EQ(list.GetColumnWidth(1), 90);
  EXPECT_EQ(list.GetColumnWidth(2), 160);
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST_F(SortListTest, WithoutColumnsOrOnTheRowsThereIsNoColumnMenu) {
  RightClickHeader();
  AddColumns();
  ::SendMessageA(list.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.m_hWnd), MAKELPARAM(60, 90));
  EXPECT_TRUE(driver.Requests().empty());
}

// A list of one column of the given sort type, filled, sorted and read back.
std::vector<std::string> SortedBy(int sortType, bool ascending, std::vector<std::string> texts) {
  CWnd top;
  CSortListCtrl list;
  top.CreateEx(0, nullptr, "sort", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr);
  list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 200), &top, kListId);
  list.InsertColumn(0, "Text", LVCFMT_LEFT, 100);
  for (const std::string& t : texts) list.InsertItem(list.GetItemCount(), t.c_str());
  {
    CListSortHelper sorter(&list, 0);
    sorter.Sort(ascending, sortType);
  }
  std::vector<std::string> sorted;
  for (int i = 0; i < list.GetItemCount(); ++i) sorted.push_back(list.GetItemText(i, 0));
  list.DestroyWindow();
  top.DestroyWindow();
  return sorted;
}

TEST(ListSortHelperTest, SortTypes) {
  TestDriver driver;
  using V = std::vector<std::string>;
  struct Case { int type; bool ascending; V in, out; } cases[] = {
      {kListSortText, true, {"b", "A", "c"}, {"A", "b", "c"}},
      {kListSortInteger, true, {"10", "9", "-3", "100"}, {"-3", "9", "10", "100"}},
      {kListSortInteger, false, {"10", "9", "x", "100"}, {"100", "10", "9", "x"}},
      {kListSortIntegerDifference, true, {"9223372036854775807", "-9223372036854775807", "0"},
       {"-9223372036854775807", "0", "9223372036854775807"}},
      {kListSortReal, true, {"2.5", "-1e3", "2.25"}, {"-1e3", "2.25", "2.5"}},
      {kListSortDateTime, true, {"2024-03-01", "1999-12-31", "2010-06-15"}, {"1999-12-31", "2010-06-15", "2024-03-01"}},
      // A text that is no date ranks equal to every row, so it keeps its place.
      {kListSortDateTime, true, {"2024-03-01", "pending", "2010-06-15"}, {"2024-03-01", "pending", "2010-06-15"}},
      {0, true, {"b", "a"}, {"b", "a"}},
      {6, false, {"a", "b"}, {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SortedBy(c.type, c.ascending, c.in), c.out) << "type " << c.type;
}

TEST(ListSortHelperTest, RowsWithoutItemDataRankBelowTheRest) {
  TestDriver driver;
  CWnd top;
  CSortListCtrl list;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "sort", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 200), &top, kListId));
  list.InsertColumn(0, "Text", LVCFMT_LEFT, 100);
  static int pinned = 1, plain = 0;
  const char* names[] = {"d", "c", "b", "a"};
  int* data[] = {&plain, nullptr, &pinned, &plain};
  for (int i = 0; i < 4; ++i) list.SetItemData(list.InsertItem(i, names[i]), reinterpret_cast<DWORD_PTR>(data[i]));
  auto leading = [](DWORD_PTR d) { return *reinterpret_cast<const int*>(d) == 1; };
  for (bool ascending : {true, false}) {
    {
      CListSortHelper sorter(&list, 0, leading);
      sorter.Sort(ascending, kListSortText);
    }
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) order.push_back(list.GetItemText(i, 0));
    // The row without data ranks below the rest in either direction; the marked row ranks above the
    // other rows with data whatever their texts, so it leads ascending and trails descending.
    EXPECT_EQ(order, ascending ? (std::vector<std::string>{"c", "b", "a", "d"})
                               : (std::vector<std::string>{"c", "d", "a", "b"}));
    EXPECT_EQ(list.GetItemData(0), 0u);
    EXPECT_EQ(list.GetItemData(ascending ? 1 : 3), reinterpret_cast<DWORD_PTR>(&pinned));
  }
  list.DestroyWindow();
  top.DestroyWindow();
}

}  // namespace
