// A frame with a menu, bars and a scroll view: scroll sizes, bars that come and go with the client
// size, the wheel and the bars scrolling the view's drawing; and a picture of the frame with a dialog.
#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>

#include "test_resources.h"
#include "ui/app.h"
#include "ui/common_controls.h"
#include "ui/control_bars.h"
#include "ui/dialog.h"
#include "ui/frame.h"
#include "ui/test_driver.h"
#include "testing/test_support.h"

namespace {

using namespace ui_test;
using lumen::ui::testing::TestDriver;

// A drawing of 1000 x 800 pixels in cells of 50 whose colour tells where they are.
COLORREF CellColour(int x, int y) {
  int cx = x / 50, cy = y / 50;
  return RGB(20 + cx * 11, 20 + cy * 13, (cx + cy) % 2 ? 230 : 120);
}

class GridDoc : public CDocument {
  DECLARE_DYNCREATE(GridDoc)
};
IMPLEMENT_DYNCREATE(GridDoc, CDocument)

class GridView : public CScrollView {
  DECLARE_DYNCREATE(GridView)
 public:
  void OnInitialUpdate() override {
    SetScrollSizes(MM_TEXT, CSize(1000, 800));
    CScrollView::OnInitialUpdate();
  }
  void OnDraw(CDC* dc) override {
    for (int y = 0; y < 800; y += 50) {
      for (int x = 0; x < 1000; x += 50) dc->FillSolidRect(x, y, 50, 50, CellColour(x, y));
    }
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
    HGDIOBJ old = dc->SelectObject(pen);
    dc->MoveTo(0, 0);
    dc->LineTo(1000, 800);
    dc->SelectObject(old);
    ::DeleteObject(pen);
  }
};
IMPLEMENT_DYNCREATE(GridView, CScrollView)

class GridFrame : public CFrameWnd {
  DECLARE_DYNCREATE(GridFrame)
 public:
  CToolBar toolbar;
  CStatusBar status;
  int OnCreate(LPCREATESTRUCT cs) override {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    toolbar.Create(this);
    toolbar.LoadToolBar(kToolbar);
    static const UINT indicators[] = {ID_SEPARATOR, 61445, 202};
    status.Create(this);
    status.SetIndicators(indicators, 3);
    status.SetPaneText(1, "Page 1 of 3");
    RecalcLayout();
    return 0;
  }
};
IMPLEMENT_DYNCREATE(GridFrame, CFrameWnd)

class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpl = std::make_unique<CSingleDocTemplate>(kMainMenu, RUNTIME_CLASS(GridDoc), RUNTIME_CLASS(GridFrame),
                                                RUNTIME_CLASS(GridView));
    ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
    frame = tmpl->GetOnlyDocument()->GetViews().front()->GetParentFrame();
    frame->MoveWindow(60, 40, 520, 420);
    view = dynamic_cast<GridView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    tmpl.reset();
  }
  COLORREF Shown(int x, int y) { return driver.ClientPixel(view->m_hWnd, x, y); }
  TestDriver driver;
  std::unique_ptr<CSingleDocTemplate> tmpl;
  CFrameWnd* frame = nullptr;
  GridView* view = nullptr;
};

TEST_F(ScrollViewTest, BarsComeWithAnAreaLargerThanTheClient) {
  EXPECT_EQ(AfxGetMainWnd(), frame);  // the first frame of a template becomes the main window
  EXPECT_NE(::GetMenu(frame->m_hWnd), nullptr);
  EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
  EXPECT_EQ(view->GetTotalSize(), CSize(1000, 800));
  SCROLLINFO info{};
  ASSERT_TRUE(view->GetScrollInfo(SB_VERT, &info));
  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(info.nMax, 799);
  EXPECT_EQ(static_cast<int>(info.nPage), client.Height());
  EXPECT_EQ(Shown(10, 10), CellColour(10, 10));
  // Large enough for the whole drawing: no bars, and the position goes back to the origin. A frame is
  // no larger than the screen (800 x 600 here), so the drawing is made smaller first.
  view->SetScrollSizes(MM_TEXT, CSize(600, 450));
  ASSERT_TRUE(view->GetStyle() & WS_VSCROLL);
  view->ScrollToPosition(CPoint(60, 100));
  ASSERT_EQ(view->GetScrollPosition(), CPoint(60, 100));
  frame->MoveWindow(0, 0, 800, 600);
  EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
  EXPECT_FALSE(view->GetStyle() & WS_HSCROLL);
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
}

TEST_F(ScrollViewTest, WheelAndBarsScrollTheDrawing) {
  // Lines are a tenth of a page, pages a tenth of the area; a notch of the wheel is three lines.
  driver.Wheel(view->m_hWnd, 20, 20, -WHEEL_DELTA);
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 24));
  EXPECT_EQ(Shown(10, 10), CellColour(10, 34));
  ASSERT_TRUE(driver.Scroll(view->m_hWnd, SB_VERT, SB_PAGEDOWN));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 104));
  ASSERT_TRUE(driver.Scroll(view->m_hWnd, SB_HORZ, SB_LINEDOWN));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(10, 104));
  EXPECT_EQ(Shown(45, 20), CellColour(55, 124));
  ASSERT_TRUE(driver.Scroll(view->m_hWnd, SB_VERT, SB_BOTTOM));
  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(view->GetScrollPosition().y, 800 - client.Height());
  driver.Wheel(view->m_hWnd, 20, 20, WHEEL_DELTA * 100);
  EXPECT_EQ(view->GetScrollPosition().y, 0);  // never past the ends
  EXPECT_EQ(Shown(client.Width() - 1, 10), CellColour(10 + client.Width() - 1, 10));
}

TEST_F(ScrollViewTest, PictureOfFrameWithMenuDialogAndScrollView) {
  view->ScrollToPosition(CPoint(120, 60));
  struct Notes : CDialog {
    Notes() : CDialog(kListDialog) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      CListCtrl list;
      list.SubclassDlgItem(kList, this);
      list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
      list.InsertColumn(0, "File", LVCFMT_LEFT, 140);
      list.InsertColumn(1, "Pages", LVCFMT_RIGHT, 60);
      for (const char* f : {"plan.dgn", "section.dgn", "detail.dgn"}) list.SetItemText(list.InsertItem(list.GetItemCount(), f), 1, "3");
      list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
      list.UnsubclassWindow();
      SetDlgItemText(kNote, "Markup layer 1");
      return TRUE;
    }
  } dlg;
  ASSERT_TRUE(dlg.Create(kListDialog, frame));
  dlg.SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOW);
  // The frame and the dialog over it, as they stand on the screen.
  QImage frameImage = driver.Grab(frame->m_hWnd), dialogImage = driver.Grab(dlg.m_hWnd);
  ASSERT_FALSE(frameImage.isNull());
  ASSERT_FALSE(dialogImage.isNull());
  CRect f, d;
  frame->GetWindowRect(&f);
  dlg.GetWindowRect(&d);
  CRect all;
  all.UnionRect(&f, &d);
  QImage screen(all.Width(), all.Height(), QImage::Format_RGB32);
  screen.fill(QColor(58, 110, 165));  // the desktop behind them
  QPainter p(&screen);
  p.drawImage(f.left - all.left, f.top - all.top, frameImage);
  p.drawImage(d.left - all.left, d.top - all.top, dialogImage);
  p.end();
  std::string path = lumen::testing::PictureFolder("platform_ui") + "/ui_frame_dialog_scrollview.png";
  ASSERT_TRUE(screen.save(QString::fromStdString(path), "PNG"));
  // The view's drawing shows scrolled in the picture, and the dialog is on top of it.
  CRect viewRect;
  view->GetWindowRect(&viewRect);
  QRgb inView = screen.pixel(viewRect.left - all.left + 5, viewRect.top - all.top + 5);
  COLORREF expected = CellColour(125, 65);
  EXPECT_EQ(RGB(qRed(inView), qGreen(inView), qBlue(inView)), expected);
  dlg.DestroyWindow();
}

}  // namespace
