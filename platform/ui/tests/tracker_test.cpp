// The rectangle tracker: moving, sizing and marking out with the mouse, limited by AdjustRect and
// followed through OnChangedRect; Escape cancels. Cursors from resources keep their hot spots.
#include <gtest/gtest.h>

#include <QCursor>
#include <QWidget>

#include "test_resources.h"
#include "ui/rect_tracker.h"
#include "ui/test_driver.h"

namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;

class SquareTracker : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  int changes = 0;
  void AdjustRect(int, LPRECT r) override {
    // Keeps the rectangle square, as a tracker of a 3D view does.
    int side = std::max(r->right - r->left, r->bottom - r->top);
    r->right = r->left + side;
    r->bottom = r->top + side;
  }
  void OnChangedRect(const CRect&) override { ++changes; }
};

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "t", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  TestDriver driver;
  CWnd wnd;
};

TEST_F(TrackerTest, HandlesMoveAndSizeTheRectangle) {
  CRectTracker t(CRect(50, 50, 150, 150), CRectTracker::solidLine | CRectTracker::resizeInside);
  EXPECT_EQ(t.HitTest(CPoint(100, 100)), CRectTracker::hitMiddle);
  EXPECT_EQ(t.HitTest(CPoint(147, 147)), CRectTracker::hitBottomRight);
  EXPECT_EQ(t.HitTest(CPoint(10, 10)), CRectTracker::hitNothing);
  driver.Expect(ModalKind::kTracker, [&](const ModalRequest& r) {
    EXPECT_EQ(r.window, wnd.m_hWnd);
    EXPECT_EQ(::GetCapture(), wnd.m_hWnd);
    driver.MouseMove(wnd.m_hWnd, 110, 120);
    driver.MouseMove(wnd.m_hWnd, 130, 90);
    driver.MouseUp(wnd.m_hWnd, 130, 90);
    return ModalAnswer{};
  });
  EXPECT_TRUE(t.Track(&wnd, CPoint(100, 100)));
  EXPECT_EQ(t.m_rect, CRect(80, 40, 180, 140));
  EXPECT_EQ(::GetCapture(), nullptr);
  driver.Expect(ModalKind::kTracker, [&](const ModalRequest&) {
    driver.MouseMove(wnd.m_hWnd, 200, 150);
    driver.MouseUp(wnd.m_hWnd, 200, 150);
    return ModalAnswer{};
  });
  EXPECT_TRUE(t.Track(&wnd, CPoint(177, 137)));  // the bottom right handle
  EXPECT_EQ(t.m_rect, CRect(80, 40, 203, 153));
}

TEST_F(TrackerTest, RubberBandFollowsTheVirtualsAndEscapeCancels) {
  SquareTracker t;
  driver.Expect(ModalKind::kTracker, [&](const ModalRequest&) {
    driver.MouseMove(wnd.m_hWnd, 60, 40);
    driver.MouseMove(wnd.m_hWnd, 90, 50);
    driver.MouseUp(wnd.m_hWnd, 90, 50);
    return ModalAnswer{};
  });
  EXPECT_TRUE(t.TrackRubberBand(&wnd, CPoint(20, 20)));
  EXPECT_EQ(t.m_rect, CRect(20, 20, 90, 90));
  EXPECT_EQ(t.changes, 2);
  CRect before = t.m_rect;
  driver.Expect(ModalKind::kTracker, [&](const ModalRequest&) {
    driver.MouseMove(wnd.m_hWnd, 150, 150);
    driver.PressKey(wnd.m_hWnd, VK_ESCAPE);
    return ModalAnswer{};
  });
  EXPECT_FALSE(t.Track(&wnd, CPoint(50, 50)));
  EXPECT_EQ(t.m_rect, before);
  // A script that leaves the tracker running cancels it.
  driver.Expect(ModalKind::kTracker, [](const ModalRequest&) { return ModalAnswer{}; });
  EXPECT_FALSE(t.TrackRubberBand(&wnd, CPoint(5, 5)));
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TrackerTest, CursorsOfResourcesKeepTheirHotSpots) {
  HCURSOR cross = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCE(ui_test::kCrossCursor));
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCE(ui_test::kCrossCursor)), cross);  // shared
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(cross, &info));
  EXPECT_EQ(info.xHotspot, 7u);
  EXPECT_EQ(info.yHotspot, 7u);
  EXPECT_EQ(::LoadCursorA(nullptr, MAKEINTRESOURCE(9999)), nullptr);
  struct CursorWnd : CWnd {
    HCURSOR cursor = nullptr;
    BOOL OnSetCursor(CWnd*, UINT hit, UINT) override {
      if (hit != HTCLIENT) return FALSE;
      ::SetCursor(cursor);
      return TRUE;
    }
  } w;
  w.cursor = cross;
  ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &wnd, 1));
  driver.MouseMove(w.m_hWnd, 10, 10);
  EXPECT_EQ(::GetCursor(), cross);
  lumen::ui::detail::Window* win = lumen::ui::detail::Find(w.m_hWnd);
  EXPECT_EQ(win->widget->cursor().hotSpot(), QPoint(7, 7));
  // Without a handler of its own a window shows its class cursor (the arrow).
  driver.MouseMove(wnd.m_hWnd, 200, 200);
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace
