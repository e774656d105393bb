// Windows as their handlers see them: timers by id, mouse messages packed as Windows packs them,
// capture during a drag, the wheel, keys and the key state, geometry, painting through the back
// buffer, posted and sent messages, the pump, and the idle-update broadcast.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/test_driver.h"
#include "ui/wnd.h"

namespace {

using lumen::ui::testing::Button;
using lumen::ui::testing::TestDriver;

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Records every message and the handler calls the tests look at.
class Recorder : public CWnd {
 public:
  std::vector<Received> messages;
  std::vector<UINT_PTR> timers;
  std::vector<std::pair<UINT, CPoint>> downs, ups, moves, dblclks;
  std::vector<std::pair<short, CPoint>> wheels;
  std::vector<UINT> keys, chars;
  std::vector<SHORT> controlStateAtKey, shiftStateAtClick;
  std::vector<CSize> sizes;
  int captureChanges = 0;
  bool captureOnDown = false;
  RECT lastPaint{};
  int paints = 0;
  COLORREF fill = RGB(255, 0, 0);

  BOOL CreateChild(CWnd* parent, const RECT& r, DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateEx(0, nullptr, nullptr, style, r, parent, 1);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnTimer(UINT_PTR id) override { timers.push_back(id); }
  void OnLButtonDown(UINT flags, CPoint p) override {
    downs.push_back({flags, p});
    shiftStateAtClick.push_back(GetKeyState(VK_SHIFT));
    if (captureOnDown) SetCapture();
  }
  void OnLButtonUp(UINT flags, CPoint p) override {
    ups.push_back({flags, p});
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  void OnLButtonDblClk(UINT flags, CPoint p) override { dblclks.push_back({flags, p}); }
  void OnMouseMove(UINT flags, CPoint p) override { moves.push_back({flags, p}); }
  BOOL OnMouseWheel(UINT, short delta, CPoint p) override {
    wheels.push_back({delta, p});
    return TRUE;
  }
  void OnKeyDown(UINT vk, UINT, UINT) override {
    keys.push_back(vk);
    controlStateAtKey.push_back(GetKeyState(VK_CONTROL));
  }
  void OnChar(UINT ch, UINT, UINT) override { chars.push_back(ch); }
  void OnSize(UINT, int cx, int cy) override { sizes.push_back(CSize(cx, cy)); }
  void OnCaptureChanged(CWnd*) override { ++captureChanges; }
  void OnPaint() override {
    CPaintDC dc(this);
    lastPaint = dc.m_ps.rcPaint;
    ++paints;
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, fill);
  }
  bool Got(UINT message) const {
    for (const Received& r : messages) {
      if (r.message == message) return true;
    }
    return false;
  }
  const Received* Last(UINT message) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      if (it->message == message) return &*it;
    }
    return nullptr;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPED | WS_VISIBLE, 100, 50, 400, 300, nullptr, nullptr));
  }
  TestDriver driver;
  Recorder top;
};

TEST_F(WindowTest, TimersArriveByIdUntilKilled) {
  top.SetTimer(867, 10);
  top.SetTimer(101, 25);
  ASSERT_TRUE(driver.WaitFor([&] {
    return std::count(top.timers.begin(), top.timers.end(), 867) >= 3 &&
           std::count(top.timers.begin(), top.timers.end(), 101) >= 1;
  }));
  const Received* t = top.Last(WM_TIMER);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->lParam, 0);  // no callback: the window's handler gets it
  EXPECT_TRUE(top.KillTimer(867));
  EXPECT_FALSE(top.KillTimer(867));
  top.timers.clear();
  driver.ProcessEvents(60);
  EXPECT_EQ(std::count(top.timers.begin(), top.timers.end(), 867), 0);
  EXPECT_GE(std::count(top.timers.begin(), top.timers.end(), 101), 1);
  // A window that goes takes its timers with it.
  top.DestroyWindow();
  driver.ProcessEvents(40);
}

TEST_F(WindowTest, ClicksArePackedAsWindowsPacksThem) {
  driver.Click(top.m_hWnd, 10, 20, Button::kLeft, MK_SHIFT);
  ASSERT_EQ(top.downs.size(), 1u);
  EXPECT_EQ(top.downs[0].first, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(top.downs[0].second, CPoint(10, 20));
  EXPECT_LT(top.shiftStateAtClick[0], 0);  // the key state matches the message
  ASSERT_EQ(top.ups.size(), 1u);
  EXPECT_EQ(top.ups[0].first, static_cast<UINT>(MK_SHIFT));  // the released button is not in the flags
  const Received* down = top.Last(WM_LBUTTONDOWN);
  EXPECT_EQ(down->lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(down->wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  // The system asks for the cursor and the activation before the click.
  EXPECT_TRUE(top.Got(WM_SETCURSOR));
  EXPECT_TRUE(top.Got(WM_MOUSEACTIVATE));

  driver.DoubleClick(top.m_hWnd, 30, 40);
  ASSERT_EQ(top.dblclks.size(), 1u);
  EXPECT_EQ(top.dblclks[0].second, CPoint(30, 40));
  EXPECT_EQ(top.downs.size(), 2u);  // down, up, double click, up
  EXPECT_EQ(top.ups.size(), 3u);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, DragWithCaptureReachesTheCapturingWindow) {
  Recorder a, b;
  ASSERT_TRUE(a.CreateChild(&top, CRect(10, 10, 110, 110)));
  ASSERT_TRUE(b.CreateChild(&top, CRect(200, 10, 300, 110)));
  a.captureOnDown = true;
  driver.MouseDown(a.m_hWnd, 50, 50);
  EXPECT_EQ(::GetCapture(), a.m_hWnd);
  // Over the other window and outside both: the moves still go to a, in a's coordinates.
  driver.MouseMove(b.m_hWnd, 5, 5);
  driver.MouseMove(b.m_hWnd, 5, 150);
  ASSERT_EQ(a.moves.size(), 2u);
  EXPECT_EQ(a.moves[0].second, CPoint(195, 5));
  EXPECT_EQ(a.moves[1].second, CPoint(195, 150));
  EXPECT_EQ(a.moves[0].first, MK_LBUTTON);
  driver.MouseMove(a.m_hWnd, -20, -30);
  const Received* m = a.Last(WM_MOUSEMOVE);
  EXPECT_EQ(GET_X_LPARAM(m->lParam), -20);  // negative coordinates survive the packing
  EXPECT_EQ(GET_Y_LPARAM(m->lParam), -30);
  driver.MouseUp(b.m_hWnd, 5, 5);
  ASSERT_EQ(a.ups.size(), 1u);
  EXPECT_EQ(a.ups[0].second, CPoint(195, 5));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(a.captureChanges, 1);
  EXPECT_TRUE(b.moves.empty());
  EXPECT_TRUE(b.ups.empty());
  // Without capture, input goes to the window under the mouse again.
  driver.MouseMove(b.m_hWnd, 7, 8);
  ASSERT_EQ(b.moves.size(), 1u);
  EXPECT_EQ(b.moves[0].second, CPoint(7, 8));
}

TEST_F(WindowTest, RightButtonUpAsksForTheContextMenuAtTheScreenPoint) {
  struct Menu : Recorder {
    std::vector<CPoint> asked;
    void OnContextMenu(CWnd*, CPoint p) override { asked.push_back(p); }
  } child;
  ASSERT_TRUE(child.CreateChild(&top, CRect(10, 10, 110, 110)));
  driver.Click(child.m_hWnd, 5, 6, Button::kRight);
  ASSERT_EQ(child.asked.size(), 1u);
  EXPECT_EQ(child.asked[0], CPoint(100 + 10 + 5, 50 + 10 + 6));
  // A child that does not want it passes it to its parent.
  Recorder plain;
  ASSERT_TRUE(plain.CreateChild(&child, CRect(50, 50, 90, 90)));
  driver.Click(plain.m_hWnd, 1, 1, Button::kRight);
  ASSERT_EQ(child.asked.size(), 2u);
  EXPECT_EQ(child.asked[1], CPoint(100 + 10 + 50 + 1, 50 + 10 + 50 + 1));
}

TEST_F(WindowTest, DestroyingAWindowTakesItsChildrenParentFirst) {
  std::vector<std::string> order;
  struct Tracked : CWnd {
    std::string name;
    std::vector<std::string>* order;
    bool deleteSelf = false;
    void OnDestroy() override { order->push_back(name + ":destroy"); }
    void PostNcDestroy() override { order->push_back(name + ":gone"); }
  };
  Tracked parent, a, b;
  parent.name = "p", a.name = "a", b.name = "b";
  parent.order = a.order = b.order = &order;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
  ASSERT_TRUE(a.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 2));
  ASSERT_TRUE(b.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 3));
  a.SetTimer(5, 10);
  HWND ha = a.m_hWnd;
  parent.DestroyWindow();
  EXPECT_EQ(order, (std::vector<std::string>{"p:destroy", "a:destroy", "a:gone", "b:destroy", "b:gone", "p:gone"}));
  EXPECT_FALSE(::IsWindow(ha));
  EXPECT_EQ(a.m_hWnd, nullptr);  // the objects let go of their windows
  EXPECT_EQ(CWnd::FromHandlePermanent(ha), nullptr);
  driver.ProcessEvents(30);  // the timer went with its window
}

TEST_F(WindowTest, WheelCarriesDeltaAndScreenPoint) {
  driver.Wheel(top.m_hWnd, 15, 25, 120);
  driver.Wheel(top.m_hWnd, 15, 25, -240, MK_CONTROL);
  ASSERT_EQ(top.wheels.size(), 2u);
  EXPECT_EQ(top.wheels[0].first, 120);
  EXPECT_EQ(top.wheels[0].second, CPoint(115, 75));  // screen coordinates
  EXPECT_EQ(top.wheels[1].first, -240);
  const Received* w = top.Last(WM_MOUSEWHEEL);
  EXPECT_EQ(static_cast<short>(HIWORD(w->wParam)), -240);
  EXPECT_EQ(LOWORD(w->wParam), MK_CONTROL);
}

TEST_F(WindowTest, KeysGiveVirtualKeysCharactersAndKeyState) {
  driver.PressKey(top.m_hWnd, VK_DELETE);
  driver.PressKey(top.m_hWnd, 'A', MK_SHIFT);
  driver.KeyDown(top.m_hWnd, 'Z', MK_CONTROL);
  ASSERT_EQ(top.keys, (std::vector<UINT>{VK_DELETE, 'A', 'Z'}));
  EXPECT_EQ(top.chars, (std::vector<UINT>{'A'}));
  EXPECT_GE(top.controlStateAtKey[0], 0);
  EXPECT_LT(top.controlStateAtKey[2], 0);
  EXPECT_LT(GetKeyState('Z'), 0);
  driver.KeyUp(top.m_hWnd, 'Z');
  EXPECT_GE(GetKeyState('Z'), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  const Received* up = top.Last(WM_KEYUP);
  EXPECT_EQ(static_cast<DWORD>(up->lParam) & 0xC0000000u, 0xC0000000u);  // previous state and transition
}

TEST_F(WindowTest, GeometryOfChildWindowsAndTheirClientAreas) {
  Recorder child;
  ASSERT_TRUE(child.CreateChild(&top, CRect(10, 20, 110, 100), WS_CHILD | WS_VISIBLE | WS_BORDER));
  CRect client, window;
  child.GetClientRect(&client);
  child.GetWindowRect(&window);
  EXPECT_EQ(client, CRect(0, 0, 98, 78));  // one pixel of border on each side
  EXPECT_EQ(window, CRect(110, 70, 210, 150));
  CPoint origin(0, 0);
  child.ClientToScreen(&origin);
  EXPECT_EQ(origin, CPoint(111, 71));
  ASSERT_FALSE(child.sizes.empty());
  EXPECT_EQ(child.sizes.back(), CSize(98, 78));
  child.MoveWindow(0, 0, 50, 40);
  EXPECT_EQ(child.sizes.back(), CSize(48, 38));
  EXPECT_TRUE(child.Got(WM_MOVE));
  POINT p{111, 71};
  ::ScreenToClient(child.m_hWnd, &p);
  EXPECT_EQ(CPoint(p), CPoint(10, 20));
  // SetWindowPos keeps what its flags keep.
  child.SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  child.GetWindowRect(&window);
  EXPECT_EQ(window, CRect(105, 56, 155, 96));
  child.ShowWindow(SW_HIDE);
  EXPECT_FALSE(child.IsWindowVisible());
}

TEST_F(WindowTest, TopLevelWindowsAreHeldToTheMaximumTrackSize) {
  const CSize most(GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK));
  EXPECT_EQ(most, CSize(GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12));
  Recorder huge, popup, child;
  ASSERT_TRUE(huge.CreateEx(0, nullptr, "huge", WS_OVERLAPPEDWINDOW, 0, 0, 60000, 60000, nullptr, nullptr));
  CRect r;
  huge.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), most);
  huge.MoveWindow(5, 6, 300, 60000);
  huge.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(5, 6, 305, 6 + most.cy));
  ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  popup.SetWindowPos(nullptr, 0, 0, 60000, 20, SWP_NOZORDER | SWP_NOMOVE);
  popup.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(most.cx, 20));
  // Child windows may be larger than the screen: their parent clips them.
  ASSERT_TRUE(child.CreateChild(&top, CRect(0, 0, 60000, 60000), WS_CHILD));
  child.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(60000, 60000));
}

TEST_F(WindowTest, PaintingGoesThroughTheBackBuffer) {
  top.fill = RGB(200, 30, 40);
  top.Invalidate();
  top.UpdateWindow();
  EXPECT_GE(top.paints, 1);
  EXPECT_EQ(driver.ClientPixel(top.m_hWnd, 5, 5), RGB(200, 30, 40));
  // Only what was invalidated is repainted.
  top.fill = RGB(0, 0, 255);
  CRect part(10, 10, 20, 30);
  top.InvalidateRect(&part, FALSE);
  top.UpdateWindow();
  EXPECT_EQ(CRect(top.lastPaint), part);
  EXPECT_EQ(driver.ClientPixel(top.m_hWnd, 12, 12), RGB(0, 0, 255));
  EXPECT_EQ(driver.ClientPixel(top.m_hWnd, 40, 40), RGB(200, 30, 40));
  // A child window shows its own buffer inside its parent.
  Recorder child;
  child.fill = RGB(1, 2, 3);
  ASSERT_TRUE(child.CreateChild(&top, CRect(100, 100, 150, 150), WS_CHILD | WS_VISIBLE | WS_BORDER));
  EXPECT_EQ(driver.ClientPixel(child.m_hWnd, 5, 5), RGB(1, 2, 3));
  EXPECT_EQ(driver.ClientPixel(top.m_hWnd, 110, 110), RGB(1, 2, 3));
  child.DestroyWindow();
  // A window DC draws into the same buffer.
  CClientDC dc(&top);
  dc.FillSolidRect(50, 50, 10, 10, RGB(0, 255, 0));
  EXPECT_EQ(driver.ClientPixel(top.m_hWnd, 55, 55), RGB(0, 255, 0));
}

class MessageTarget : public Recorder {
  DECLARE_MESSAGE_MAP()
 public:
  std::vector<WPARAM> user;
  LRESULT OnUser(WPARAM wParam, LPARAM lParam) {
    user.push_back(wParam);
    return lParam * 2;
  }
};
BEGIN_MESSAGE_MAP(MessageTarget, Recorder)
  ON_MESSAGE(WM_USER + 1004, &MessageTarget::OnUser)
END_MESSAGE_MAP()

TEST_F(WindowTest, SentMessagesAreSynchronousPostedOnesQueued) {
  MessageTarget t;
  ASSERT_TRUE(t.CreateChild(&top, CRect(0, 0, 10, 10)));
  EXPECT_EQ(t.SendMessage(WM_USER + 1004, 7, 21), 42);
  ASSERT_EQ(t.user, std::vector<WPARAM>{7});
  EXPECT_TRUE(t.PostMessage(WM_USER + 1004, 8, 0));
  EXPECT_TRUE(t.PostMessage(WM_USER + 1004, 9, 0));
  EXPECT_EQ(t.user.size(), 1u);
  driver.ProcessEvents();
  EXPECT_EQ(t.user, (std::vector<WPARAM>{7, 8, 9}));
  EXPECT_FALSE(::PostMessageA(reinterpret_cast<HWND>(0x12345678), WM_USER, 0, 0));
}

TEST_F(WindowTest, PumpTakesMessagesInOrder) {
  MessageTarget t;
  ASSERT_TRUE(t.CreateChild(&top, CRect(0, 0, 10, 10)));
  for (WPARAM i = 1; i <= 3; ++i) t.PostMessage(WM_USER + 1004, i, 0);
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_USER + 1004, WM_USER + 1004, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  std::vector<WPARAM> seen;
  while (::PeekMessageA(&msg, nullptr, WM_USER + 1004, WM_USER + 1004, PM_REMOVE)) {
    seen.push_back(msg.wParam);
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3}));
  EXPECT_EQ(t.user, (std::vector<WPARAM>{1, 2, 3}));
  ::PostQuitMessage(3);
  ASSERT_FALSE(::GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WindowTest, IdleUpdateReachesEveryDescendantDepthFirst) {
  std::vector<std::string> order;
  struct Counter : CWnd {
    std::string name;
    std::vector<std::string>* order;
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) override {
      if (wParam == 1) order->push_back(name);
      return 0;
    }
  };
  Counter frame, view, bar;
  frame.name = "frame", view.name = "view", bar.name = "bar";
  frame.order = view.order = bar.order = &order;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
  ASSERT_TRUE(view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &frame, 2));
  ASSERT_TRUE(bar.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 3));
  // A window of no object of ours gets it as well.
  static int rawCount = 0;
  WNDCLASSA wc{};
  wc.lpszClassName = "RawIdleCounter";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_IDLEUPDATECMDUI) ++rawCount;
    return ::DefWindowProcA(h, m, w, l);
  };
  ::RegisterClassA(&wc);
  HWND raw = ::CreateWindowExA(0, "RawIdleCounter", nullptr, WS_CHILD, 0, 0, 5, 5, view.m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_NE(raw, nullptr);
  top.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, FALSE);
  EXPECT_EQ(order, (std::vector<std::string>{"frame", "view", "bar"}));
  EXPECT_EQ(rawCount, 1);
  order.clear();
  top.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_EQ(rawCount, 1);  // only windows of objects
  EXPECT_EQ(order.size(), 3u);
}

}  // namespace
