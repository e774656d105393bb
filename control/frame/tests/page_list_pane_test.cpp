// The page list pane as a user meets it: thumbnails of the current page's shape, placeholders for
// pages not read yet that give way to the page once it has arrived, clicks that go to the page, a
// layout whose page count is not known yet, and the pages in sight of a long document filled in from
// the message loop while the window keeps answering.
#include <gtest/gtest.h>

#include "control/frame/tests/document_panes_fixture.h"

namespace lumen::control {
namespace {

constexpr COLORREF kThumbColor = RGB(200, 230, 255);

class PageListPaneTest : public DocumentPanesTest {
 protected:
  CPageListPane& Pane() { return frame_->PageListPane; }
  // The colour of a pixel of the picture of page i, as a COLORREF.
  COLORREF Pixel(int page, int x, int y) {
    const QImage picture = Picture(Pane().Thumbnails, page);
    if (picture.isNull()) return 0xFFFFFFFF;
    const QRgb p = picture.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
  COLORREF Centre(int page) { return Pixel(page, Pane().ThumbWidth / 2, Pane().ThumbHeight / 2); }
};

TEST_F(PageListPaneTest, TheCurrentPageDecidesTheShapeOfEveryThumbnail) {
  struct Case {
    int width, height;
    int thumb_width, thumb_height;
  };
  for (const Case c : {Case{800, 800, 90, 120}, Case{1000, 800, 120, 90}, Case{600, 900, 90, 120}}) {
    CPanorelView* view = OpenOnTab(Pages(3, c.width, c.height), "shape" + std::to_string(c.width) + ".kvc");
    ASSERT_NE(view, nullptr);
    ShowPane(ID_PANE_PAGE_LIST);
    ASSERT_NE(Pane().m_hWnd, nullptr);
    Pane().SetDocument(view, view->Document, "", 1);
    EXPECT_EQ(Pane().ThumbWidth, c.thumb_width) << c.width << "x" << c.height;
    EXPECT_EQ(Pane().ThumbHeight, c.thumb_height) << c.width << "x" << c.height;
    EXPECT_EQ(Picture(Pane().Thumbnails, 2).size(), QSize(c.thumb_width, c.thumb_height));
    ASSERT_EQ(Pane().List.GetItemCount(), 3);
    // The name of a page not read yet is its number; a page read gives its own.
    EXPECT_EQ(Pane().List.GetItemText(0, 0), "Sheet 1");
    EXPECT_EQ(Pane().List.GetItemText(1, 0), "Page 2");
    EXPECT_EQ(Pane().List.GetItemData(2), 2u);
  }
}

TEST_F(PageListPaneTest, APlaceholderGivesWayToThePageOnceItHasArrivedAndAClickGoesThere) {
  control_->State.ThumbColor = kThumbColor;
  CPanorelView* view = OpenOnTab(Pages(6, 800, 1000), "placeholders.kvc");
  ASSERT_NE(view, nullptr);
  // The pane is shown when the document is open: its window is made and filled from the view.
  ShowPane(ID_PANE_PAGE_LIST);
  ASSERT_EQ(Pane().List.GetItemCount(), 6);
  EXPECT_TRUE(Pane().HasThumbnail(0));
  EXPECT_EQ(Centre(0), kThumbColor);
  EXPECT_EQ(Pane().List.GetItemState(0, LVIS_SELECTED), LVIS_SELECTED);
  // A page that is not read yet shows the white placeholder with its border.
  EXPECT_FALSE(Pane().HasThumbnail(5));
  EXPECT_EQ(Pixel(5, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(5, 5, 5), RGB(255, 255, 255));
  // The thumbnail has a border in the inverse of its background.
  EXPECT_EQ(Pixel(0, 0, 0), RGB(55, 25, 0));

  // Clicking the placeholder of page 5 goes to page 5; its picture becomes the page once it is in.
  ASSERT_TRUE(driver_.ClickListViewItem(Pane().m_hWnd, CPageListPane::kListId, 5));
  EXPECT_EQ(view->Page, 5);
  ASSERT_TRUE(driver_.WaitFor([&] { return view->Document->IsPageLoaded(5) == 1; }));
  EXPECT_TRUE(driver_.WaitFor([&] { return Pane().HasThumbnail(5) && Centre(5) == kThumbColor; }));
  EXPECT_EQ(Pane().List.GetItemState(5, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_EQ(Pane().List.GetItemState(0, LVIS_SELECTED), 0u);
  // Drawing other pages' thumbnails leaves the document on the view's page.
  EXPECT_EQ(view->Document->CurrentPage, 5);
}

TEST_F(PageListPaneTest, WithoutAThumbnailPreferenceEveryPageIsAnEmptyFramedRectangle) {
  control_->State.ThumbColor = kThumbColor;
  control_->State.PageBarThumbs = 0;
  CPanorelView* view = OpenOnTab(Pages(2, 800, 800), "plain.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_PAGE_LIST);
  const QImage picture = Picture(Pane().Thumbnails, 0);
  ASSERT_FALSE(picture.isNull());
  for (int y = 1; y < picture.height() - 1; y += 7)
    for (int x = 1; x < picture.width() - 1; x += 7) ASSERT_EQ(Pixel(0, x, y), kThumbColor) << x << "," << y;
  EXPECT_EQ(Pixel(0, picture.width() - 1, picture.height() - 1), RGB(55, 25, 0));
  EXPECT_FALSE(Pane().HasThumbnail(1));
}

TEST_F(PageListPaneTest, ALayoutOfUnknownPageCountGrowsWithThePagesTheViewReaches) {
  CPanorelView* view = OpenOnTab(Pages(3, 800, 600), "unknown.kvc");
  ASSERT_NE(view, nullptr);
  view->Document->LayoutPageCount = -1;
  ShowPane(ID_PANE_PAGE_LIST);
  Pane().SetDocument(view, view->Document, "", 1);
  ASSERT_EQ(Pane().List.GetItemCount(), 1);
  frame_->SetCurrentPage(1, -1);
  ASSERT_EQ(Pane().List.GetItemCount(), 2);
  EXPECT_EQ(Pane().List.GetItemData(1), 1u);
  EXPECT_EQ(Pane().List.GetItemState(1, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_EQ(Pane().Thumbnails.GetImageCount(), 2);
  // A page that is there already is not appended again.
  frame_->SetCurrentPage(0, -1);
  EXPECT_EQ(Pane().List.GetItemCount(), 2);
}

TEST_F(PageListPaneTest, TheSameDocumentKeepsItsListAndNoDocumentEmptiesIt) {
  CPanorelView* view = OpenOnTab(Pages(4, 800, 600), "same.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_PAGE_LIST);
  ASSERT_EQ(Pane().List.GetItemCount(), 4);
  Pane().List.DeleteItem(3);
  Pane().SetDocument(view, view->Document, "", 0);
  EXPECT_EQ(Pane().List.GetItemCount(), 3) << "not rebuilt";
  Pane().SetDocument(view, view->Document, "", 1);
  EXPECT_EQ(Pane().List.GetItemCount(), 4) << "rebuilt when forced";
  frame_->ActivateDocument(nullptr, nullptr);
  EXPECT_EQ(Pane().List.GetItemCount(), 0);
  EXPECT_EQ(Pane().Document, nullptr);
}

// Counts the messages it was posted.
class PostedMessages : public CWnd {
 public:
  static constexpr UINT kMessage = WM_USER + 77;
  int handled = 0;
  int pending_thumbnails_seen = -1;
  const CPageListPane* pane = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMessage) {
      ++handled;
      int pending = 0;
      for (int i = 0; i < 500; ++i) pending += pane->HasThumbnail(i) ? 0 : 1;
      pending_thumbnails_seen = pending;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(PageListPaneTest, ThePagesInSightOfALongDocumentFillInWhileTheWindowKeepsAnswering) {
  control_->State.ThumbColor = kThumbColor;
  CPanorelView* view = OpenOnTab(Pages(500, 800, 1000), "long.kvc");
  ASSERT_NE(view, nullptr);
  ShowPane(ID_PANE_PAGE_LIST);
  ASSERT_EQ(Pane().List.GetItemCount(), 500);
  PostedMessages window;
  window.pane = &Pane();
  ASSERT_TRUE(window.CreateEx(0, nullptr, "posted", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));

  // The user scrolls to the middle: the pages in sight fill in one by one from the message loop, and
  // a message posted meanwhile is answered while thumbnails are still to come.
  Pane().List.EnsureVisible(250, FALSE);
  window.PostMessage(PostedMessages::kMessage);
  ASSERT_TRUE(driver_.WaitFor([&] { return window.handled == 1; }));
  EXPECT_GT(window.pending_thumbnails_seen, 400);
  ASSERT_TRUE(driver_.WaitFor([&] { return Pane().HasThumbnail(250); }, 8000));
  EXPECT_EQ(Centre(250), kThumbColor);
  // Pages out of sight are left until the user gets there.
  EXPECT_FALSE(Pane().HasThumbnail(499));
  EXPECT_FALSE(Pane().HasThumbnail(100));
  EXPECT_EQ(view->Document->CurrentPage, 0);
  window.DestroyWindow();
}

}  // namespace
}  // namespace lumen::control
