// The layout and participants panes as the frame makes them (a plain child window, filled from the
// active view), worked through their lists with the mouse.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include "control/frame/layout_list_pane.h"
#include "control/frame/participants_pane.h"
#include "ui/window_system.h"
#include "view_fixture.h"

namespace {

using lumen::control::CLayoutListPane;
using lumen::control::CParticipantsPane;
using view_test::SizedPage;

void ClickHeader(CSortListCtrl& list, int column) {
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

std::vector<std::string> Texts(CSortListCtrl& list, int column) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetItemCount(); ++i) texts.push_back(list.GetItemText(i, column));
  return texts;
}

class PanesTest : public view_test::ViewTest {
 protected:
  void TearDown() override {
    layouts_.DestroyWindow();
    participants_.DestroyWindow();
    ViewTest::TearDown();
  }
  // A document of three layouts, "Model", "Sheet A" and "Sheet B", bound to the view.
  CDocumentFile* ThreeLayouts() {
    view_test::cs::Document d;
    d.doc_type = 3;
    d.filter_name = "Test Filter";
    for (const char* name : {"Model", "Sheet A", "Sheet B"}) d.layouts.push_back({name, {SizedPage(100, 80)}});
    const std::string path = folder_ / "layouts.kvc";
    lumen::testing::WriteBytes(path, view_test::cs::WriteContentStream(d).bytes);
    auto document = std::make_unique<CDocumentFile>();
    document->SetOwner(&state_);
    EXPECT_EQ(document->OpenContentStream(nullptr, path, nullptr, "key"), 1);
    EXPECT_EQ(document->SetActiveLayout(0), 1);
    document->LoadPage(0);
    view_->SetDocument(document.get());
    documents_.push_back(std::move(document));
    return documents_.back().get();
  }
  // As the frame makes a pane's window the first time the pane shows.
  template <class Pane>
  void MakeWindow(Pane& pane) {
    ASSERT_TRUE(pane.Create("STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            RECT{0, 0, 200, 240}, &top_, 0));
  }

  CLayoutListPane layouts_;
  CParticipantsPane participants_;
};

TEST_F(PanesTest, LayoutListSwitchesByTheRowsLayoutAfterSorting) {
  CDocumentFile* document = ThreeLayouts();
  MakeWindow(layouts_);
  layouts_.Fill(view_, document, 1);
  ASSERT_TRUE(layouts_.List.m_hWnd);
  EXPECT_EQ(layouts_.List.GetColumnWidth(0), 140);
  EXPECT_EQ(Texts(layouts_.List, 0), (std::vector<std::string>{"Model", "Sheet A", "Sheet B"}));
  EXPECT_EQ(layouts_.List.GetNextItem(-1, LVNI_SELECTED), 0);

  // Sorted descending by a header click, the row named like layout 0 still stands for layout 0.
  ClickHeader(layouts_.List, 0);
  EXPECT_EQ(Texts(layouts_.List, 0), (std::vector<std::string>{"Sheet B", "Sheet A", "Model"}));
  ASSERT_TRUE(driver_.ClickListViewItem(layouts_.m_hWnd, CLayoutListPane::kListId, 1, true));
  EXPECT_EQ(document->CurrentLayout, 1);
  ASSERT_TRUE(driver_.ClickListViewItem(layouts_.m_hWnd, CLayoutListPane::kListId, 2, true));
  EXPECT_EQ(document->CurrentLayout, 0);

  // The same document again without force keeps the list and its order; no document empties it.
  layouts_.Fill(view_, document, 0);
  EXPECT_EQ(Texts(layouts_.List, 0), (std::vector<std::string>{"Sheet B", "Sheet A", "Model"}));
  layouts_.Fill(view_, nullptr, 0);
  EXPECT_EQ(layouts_.List.GetItemCount(), 0);
}

TEST_F(PanesTest, ParticipantsAreListedInTheOrderAddedAndSortByText) {
  // Without a window nothing changes.
  participants_.AddParticipant("ann", true);
  EXPECT_EQ(participants_.RowCount(), 0);
  MakeWindow(participants_);
  ASSERT_TRUE(participants_.List.m_hWnd);
  participants_.ClearParticipants();
  participants_.AddParticipant("carl", true);
  participants_.AddParticipant("Bea", false);
  participants_.AddParticipant("adam", false);
  EXPECT_EQ(participants_.RowCount(), 3);
  EXPECT_EQ(Texts(participants_.List, 0), (std::vector<std::string>{"carl", "Bea", "adam"}));
  EXPECT_EQ(Texts(participants_.List, 1), (std::vector<std::string>{"Leader", "Listener", "Listener"}));
  EXPECT_EQ(participants_.List.GetColumnWidth(0), 140);
  EXPECT_EQ(participants_.List.GetColumnWidth(1), 60);
  ClickHeader(participants_.List, 0);  // column 0 counts as sorted ascending: this sorts descending
  EXPECT_EQ(Texts(participants_.List, 0), (std::vector<std::string>{"carl", "Bea", "adam"}));
  ClickHeader(participants_.List, 0);
  EXPECT_EQ(Texts(participants_.List, 0), (std::vector<std::string>{"adam", "Bea", "carl"}));
  participants_.ClearParticipants();
  EXPECT_EQ(participants_.RowCount(), 0);
  EXPECT_EQ(participants_.List.GetItemCount(), 0);
}

}  // namespace
