// The overview, the magnifier and the tooltip bubble as a user meets them: windows on Qt's offscreen
// platform over a real document view, worked with the mouse and read back from their pixels.
#include <gtest/gtest.h>

#include <cmath>

#include <QToolButton>

#include "control/content/dib_canvas.h"
#include "control/frame/tool_windows.h"
#include "view_fixture.h"

namespace {

using lumen::control::CBirdseye;
using lumen::control::CBubble;
using lumen::control::CDibCanvas;
using lumen::control::CMagnifierWnd;
using view_test::Button;
using view_test::DocumentSpec;
using view_test::SizedPage;
using view_test::TestDriver;

constexpr DWORD kToolStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

class ToolWindowsTest : public view_test::ViewTest {
 protected:
  void TearDown() override {
    overview_.DestroyWindow();
    magnifier_.DestroyWindow();
    ViewTest::TearDown();
  }

  // An overview of width x height over a view showing a page of pageWidth x pageHeight units.
  void OpenOverview(int width, int height, int pageWidth, int pageHeight) {
    DocumentSpec spec;
    spec.pages = {SizedPage(pageWidth, pageHeight)};
    document_ = Bind(spec);
    ASSERT_TRUE(overview_.CreateEx(WS_EX_TOOLWINDOW, nullptr, "bev", kToolStyle, 400, 0, width, height, top_.m_hWnd,
                                   nullptr));
    overview_.Init(&state_);
    overview_.ShowWindow(SW_SHOWNOACTIVATE);
    overview_.SetDocument(document_, view_);
  }
  void ViewWindow(double* left, double* top, double* width, double* height) {
    view_->GetViewWindow(left, top, width, height);
  }

  CDocumentFile* document_ = nullptr;
  CBirdseye overview_;
  CMagnifierWnd magnifier_;
};

TEST_F(ToolWindowsTest, OverviewKeepsThePageAspectAndFramesTheView) {
  // A landscape page in a tall window: the window shrinks to the page's aspect plus a caption.
  OpenOverview(200, 300, 1000, 500);
  CRect window, client;
  overview_.GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 200);
  EXPECT_EQ(window.Height(), 100 + GetSystemMetrics(SM_CYCAPTION));
  overview_.GetClientRect(&client);
  EXPECT_DOUBLE_EQ(overview_.Scale(), client.Width() / 1000.0);

  // The red frame around the view's visible part, at the view's origin.
  view_->SetZoom(1.0);
  view_->SetViewWindow(0, 0);
  overview_.Invalidate(FALSE);
  overview_.UpdateWindow();
  double left, top, width, height;
  ViewWindow(&left, &top, &width, &height);
  const int right = static_cast<int>(width * overview_.Scale());
  auto redAround = [&](int x, int y) {
    for (int dx = -2; dx <= 1; ++dx) {
      if (driver_.ClientPixel(overview_.m_hWnd, x + dx, y) == RGB(255, 0, 0)) return true;
    }
    return false;
  };
  EXPECT_TRUE(redAround(right, 10));
  EXPECT_FALSE(redAround(right + 8, 10));
  EXPECT_FALSE(redAround(right / 2, 10));
}

TEST_F(ToolWindowsTest, OverviewClickAndDragMoveTheView) {
  OpenOverview(200, 200, 1000, 1000);
  view_->SetZoom(1.0);
  const double scale = overview_.Scale();
  double left, top, width, height;
  // Near the top-left corner the frame stops at the page's corner, not before it.
  driver_.Click(overview_.m_hWnd, 3, 3);
  ViewWindow(&left, &top, &width, &height);
  EXPECT_DOUBLE_EQ(left, 0);
  EXPECT_DOUBLE_EQ(top, 0);
  // A click centres the frame on the point.
  driver_.Click(overview_.m_hWnd, 100, 120);
  ViewWindow(&left, &top, &width, &height);
  EXPECT_NEAR(left, 100 / scale - width / 2, 1.0);
  EXPECT_NEAR(top, 120 / scale - height / 2, 1.0);
  // A drag moves the view by the mouse's way over the overview.
  const double before_left = left, before_top = top;
  driver_.MouseDown(overview_.m_hWnd, 100, 120);
  driver_.MouseMove(overview_.m_hWnd, 110, 125, MK_LBUTTON);
  driver_.MouseMove(overview_.m_hWnd, 120, 130, MK_LBUTTON);
  driver_.MouseUp(overview_.m_hWnd, 120, 130);
  ViewWindow(&left, &top, &width, &height);
  EXPECT_NEAR(left - before_left, 20 / scale, 1.0);
  EXPECT_NEAR(top - before_top, 10 / scale, 1.0);
  EXPECT_FALSE(overview_.IsDragging());
}

TEST_F(ToolWindowsTest, OverviewRightDragZoomsEitherWay) {
  OpenOverview(200, 200, 1000, 1000);
  auto zoomAfterDrag = [&](CPoint from, CPoint to) {
    view_->SetZoom(1.0);
    driver_.MouseDown(overview_.m_hWnd, from.x, from.y, Button::kRight);
    driver_.MouseMove(overview_.m_hWnd, to.x, to.y, MK_RBUTTON);
    EXPECT_TRUE(overview_.IsSelecting());
    driver_.MouseUp(overview_.m_hWnd, to.x, to.y, Button::kRight);
    EXPECT_FALSE(overview_.IsSelecting());
    return view_->ZoomFactor;
  };
  const double down = zoomAfterDrag({20, 30}, {80, 70});
  const double up = zoomAfterDrag({80, 70}, {20, 30});
  EXPECT_DOUBLE_EQ(down, up);
  CRect view_client;
  view_->GetClientRect(&view_client);
  EXPECT_NEAR(down, view_client.Width() / (60 / overview_.Scale()), 1e-9);
  // A click without a drag has no rectangle to zoom to: the zoom stays.
  EXPECT_DOUBLE_EQ(zoomAfterDrag({50, 50}, {50, 50}), 1.0);
}

TEST_F(ToolWindowsTest, OverviewCloseHidesIt) {
  OpenOverview(200, 200, 100, 100);
  state_.BirdseyeEnable = 1;
  overview_.SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(overview_.m_hWnd));
  EXPECT_FALSE(overview_.IsWindowVisible());
  EXPECT_EQ(state_.BirdseyeEnable, 0);
}

TEST_F(ToolWindowsTest, MagnifierFactorAndScale) {
  ASSERT_TRUE(magnifier_.CreateEx(WS_EX_TOOLWINDOW, nullptr, "mv", kToolStyle, 0, 0, 200, 200, top_.m_hWnd, nullptr));
  magnifier_.SetControlState(&state_);
  // The buttons of its toolbar, as the user presses them.
  QToolButton* out = magnifier_.ToolBar.ButtonWidget(1);
  ASSERT_NE(out, nullptr);
  state_.MagnifierScale = 1.2;
  out->click();
  EXPECT_DOUBLE_EQ(state_.MagnifierScale, 1.0);
  out->click();
  EXPECT_DOUBLE_EQ(state_.MagnifierScale, 1.0);
  magnifier_.ToolBar.ButtonWidget(0)->click();
  EXPECT_DOUBLE_EQ(state_.MagnifierScale, 1.5);
  // The frame's idle update keeps both commands enabled.
  out->setEnabled(false);
  magnifier_.UpdateControls();
  EXPECT_TRUE(out->isEnabled());

  state_.MagnifierScale = 3.0;
  magnifier_.SetPosition(100, 80, 0.5, nullptr);
  EXPECT_DOUBLE_EQ(magnifier_.Preview.DrawScale(), 1.5);
  double x, y;
  magnifier_.Preview.DrawOrigin(150, 120, &x, &y);
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(y, 40);
  // At the drawing's top-left corner the origin stops at 0.
  magnifier_.SetPosition(5, 5, 0.5, nullptr);
  magnifier_.Preview.DrawOrigin(150, 120, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
}

// "+" pressed on and on stops at the highest factor, and a factor saved beyond it is read bounded,
// so no repaint draws a page thousands of times its size.
TEST_F(ToolWindowsTest, TheMagnifierFactorHasAnUpperBound) {
  ASSERT_TRUE(magnifier_.CreateEx(WS_EX_TOOLWINDOW, nullptr, "mv", kToolStyle, 0, 0, 200, 200, top_.m_hWnd, nullptr));
  magnifier_.SetControlState(&state_);
  QToolButton* in = magnifier_.ToolBar.ButtonWidget(0);
  ASSERT_NE(in, nullptr);
  for (int i = 0; i < 30; ++i) in->click();
  EXPECT_DOUBLE_EQ(state_.MagnifierScale, lumen::control::CControlState::kMaxMagnifierScale);
  for (double saved : {1e12, -5.0, std::nan("")}) {
    state_.MagnifierScale = saved;
    state_.SerializePreferences(true);
    state_.MagnifierScale = 3.5;
    state_.SerializePreferences(false);
    EXPECT_GE(state_.MagnifierScale, 1.0) << saved;
    EXPECT_LE(state_.MagnifierScale, lumen::control::CControlState::kMaxMagnifierScale) << saved;
  }
}

TEST_F(ToolWindowsTest, MagnifierShowsTheDrawingAroundTheCursorWithACrossHair) {
  DocumentSpec spec;
  spec.pages = {SizedPage(400, 300)};
  CDocumentFile* document = Bind(spec);
  ASSERT_TRUE(magnifier_.CreateEx(WS_EX_TOOLWINDOW, nullptr, "mv", kToolStyle, 0, 0, 200, 200, top_.m_hWnd, nullptr));
  magnifier_.SetControlState(&state_);
  magnifier_.ShowWindow(SW_SHOWNOACTIVATE);
  magnifier_.SetDocument(document, view_);
  // Blank until the view reports the cursor.
  magnifier_.Preview.UpdateWindow();
  CRect client;
  magnifier_.Preview.GetClientRect(&client);
  const int cx = client.Width() / 2, cy = client.Height() / 2;
  EXPECT_EQ(driver_.ClientPixel(magnifier_.Preview.m_hWnd, cx, cy), RGB(255, 255, 255));
  magnifier_.SetPosition(200, 150, 1.0, document);
  magnifier_.Preview.UpdateWindow();
  EXPECT_EQ(driver_.ClientPixel(magnifier_.Preview.m_hWnd, cx + 2, cy), RGB(0, 0, 0));
  EXPECT_EQ(driver_.ClientPixel(magnifier_.Preview.m_hWnd, cx, cy - 2), RGB(0, 0, 0));
}

TEST(BubbleTest, LinesTimeoutAndSharedFont) {
  TestDriver driver;
  CBubble first, second;
  first.SetFontSize(8);
  ASSERT_TRUE(first.Create());
  const HFONT font = CBubble::SharedFont();
  ASSERT_NE(font, nullptr);
  // Another size later changes nothing: the font is the first bubble's.
  ASSERT_TRUE(second.SetFontSize(20)->Create());
  EXPECT_EQ(CBubble::SharedFont(), font);

  first.Show(100, 100, "Line\nRevision B\nok", 0);
  EXPECT_EQ(first.LineCount(), 3);
  CRect window;
  first.GetWindowRect(&window);
  CClientDC dc(&first);
  HGDIOBJ old = SelectObject(dc.m_hDC, font);
  SIZE blank{};
  GetTextExtentPoint32A(dc.m_hDC, " ", 1, &blank);
  SelectObject(dc.m_hDC, old);
  EXPECT_EQ(window.Height(), 3 * blank.cy + 6 * GetSystemMetrics(SM_CYBORDER));
  EXPECT_TRUE(first.IsWindowVisible());
  // The same place with a new text: it stays shown and only the text changes.
  first.Show(100, 100, "one line", 0);
  EXPECT_TRUE(first.IsWindowVisible());
  EXPECT_EQ(first.LineCount(), 1);
  // A timeout of 0 keeps it up; a positive one takes it down.
  driver.ProcessEvents(50);
  EXPECT_TRUE(first.IsWindowVisible());
  first.Show(150, 100, "soon gone", 30);
  EXPECT_TRUE(driver.WaitFor([&] { return !first.IsWindowVisible(); }));
  // A text past the limit is cut, never inside a character.
  std::string long_text(198, 'x');
  long_text += "\xC3\xA9\xC3\xA9";
  first.Show(200, 100, long_text, 0);
  EXPECT_EQ(first.Text().size(), 198u);
  first.DestroyWindow();
  EXPECT_FALSE(first.IsCreated());
  second.DestroyWindow();
}

TEST(BubbleTest, GradientBandsFollowTheFormula) {
  TestDriver driver;
  CDibCanvas canvas(10, 128, 24);
  const COLORREF bottom = RGB(228, 228, 240), white = RGB(255, 255, 255);
  lumen::control::FillGradient(canvas.dc(), RECT{0, 0, 10, 128}, bottom, white, true, 0, 0);
  // 64 bands of 2 rows from the bottom edge up; band i is (first x (64 - i) + second x i) / 64.
  for (int band : {0, 1, 31, 63}) {
    const int channel = (228 * (64 - band) + 255 * band) / 64, blue = (240 * (64 - band) + 255 * band) / 64;
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 127 - 2 * band), RGB(channel, channel, blue)) << "band " << band;
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 126 - 2 * band), RGB(channel, channel, blue)) << "band " << band;
  }
  // Equal colours fill plainly; solid end bands take their share first.
  lumen::control::FillGradient(canvas.dc(), RECT{0, 0, 10, 128}, white, white, true, 0, 0);
  EXPECT_EQ(GetPixel(canvas.dc(), 5, 64), white);
  lumen::control::FillGradient(canvas.dc(), RECT{0, 0, 10, 100}, bottom, white, false, 50, 50);
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 50), bottom);
  EXPECT_EQ(GetPixel(canvas.dc(), 7, 50), white);
}

}  // namespace
