// The command-bar kit in a frame: tool bars and a menu bar from resources that send their commands
// and follow the update handlers, special controls, docked, left, floating and hidden bars, docking
// panes with their tabs, the tab control's notifications, and a window inside a status-bar pane.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRegularExpression>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <vector>

#include "test_resources.h"
#include "ui/app.h"
#include "ui/command_bars.h"
#include "ui/docking_panes.h"
#include "ui/tab_control.h"

namespace {

using namespace ui_test;

// Checks command bars, docking panes, the tab control and status-bar panes inside a real frame
// window, reading back rectangles, visibility, Qt widgets and the messages the frame received.
// Each test gets a fresh frame with the bars attached to it. The frame records command parameters,
// notification codes and pane ids in public fields, which the tests compare after each action.
// Layout passes through LayoutClientArea, where the panes take their share and the remainder is
// kept in rest.
class KitFrame : public CFrameWnd {
  DECLARE_MESSAGE_MAP()

 public:
  void OnZoomIn() { ++zoomed; }
  void OnPan() { pan = !pan; }
  // Runs on an idle update and when a menu opens; it is the only source of the check mark, which
  // follows pan.
  void OnUpdatePan(CCmdUI* cmd) { cmd->SetCheck(pan ? 1 : 0); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The whole parameter is stored before routing, so commands without a handler are seen too,
    // along with the notification code in the high word.
    commands.push_back(wParam);
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  // Answers every notification as handled without passing it to the base class; the tests need
  // only its code.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    notified.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    return TRUE;
  }
  LRESULT OnPaneNotify(WPARAM action, LPARAM pane) {
    auto* p = reinterpret_cast<CDockingPane*>(pane);
    shown.push_back(p->GetID());
    // The window is made the first time the pane is about to show; later notifications find a
    // child and only add to shown. Pane 1 gets control id 0x301. The frame keeps the pointer in
    // children because TearDown has to delete it.
    if (action == kPaneActionShowing && !p->GetChild()) {
      auto* child = new CWnd();
      child->Create(nullptr, "pane", WS_CHILD, RECT{0, 0, 0, 0}, this, 0x300 + p->GetID());
      children.push_back(child);
      p->Attach(child);
    }
    return 1;
  }
  void LayoutClientArea(RECT* area) override {
    // Layout shrinks the rectangle in place, so what remains afterwards is the room for the view.
    panes.Layout(area);
    rest = *area;
  }

  int zoomed = 0;
  bool pan = false;
  std::vector<WPARAM> commands;
  std::vector<UINT> notified;
  std::vector<UINT> shown;
  std::vector<CWnd*> children;
  CDockingPaneManager panes;
  RECT rest{};
};
BEGIN_MESSAGE_MAP(KitFrame, CFrameWnd)
  ON_COMMAND(kZoomIn, &KitFrame::OnZoomIn)
  ON_COMMAND(kPan, &KitFrame::OnPan)
  ON_UPDATE_COMMAND_UI(kPan, &KitFrame::OnUpdatePan)
  ON_MESSAGE(WM_DOCKINGPANE_NOTIFY, &KitFrame::OnPaneNotify)
END_MESSAGE_MAP()

class CommandBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new KitFrame();
    ASSERT_TRUE(frame_->Create(nullptr, "kit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    bars_.SetSite(frame_);
  }
  void TearDown() override {
    // The list belongs to the frame, and MFC frame windows delete themselves when destroyed, so it
    // is walked before DestroyWindow and frame_ is not used afterwards.
    for (CWnd* child : frame_->children) delete child;
    frame_->DestroyWindow();
  }
  // The application's idle loop would normally send this message; no loop runs here, so tests send
  // it by hand. The first TRUE asks for controls without a handler to be disabled.
  void IdleUpdate() { frame_->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE); }
  // Null when the control is missing or is another kind of widget, such as a combo box.
  QToolButton* Button(CCommandBar* bar, UINT id) { return dynamic_cast<QToolButton*>(bar->ControlWidget(id)); }
  // In screen coordinates, so tests compare two such rectangles or subtract the frame's top.
  static CRect WindowRect(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    return r;
  }

  CCommandBars bars_;
  KitFrame* frame_ = nullptr;
};

TEST_F(CommandBarsTest, BarsSendTheirCommandsAndFollowTheUpdateHandlers) {
  CCommandBar* menu = bars_.Add("Menu Bar", kBarTop);
  ASSERT_TRUE(menu->LoadMenuBar(kMainMenu));
  CCommandBar* tools = bars_.Add("Tools", kBarTop);
  ASSERT_TRUE(tools->LoadToolBar(kToolbar));
  // A resource that does not exist makes the load fail, yet the bar itself has been added.
  EXPECT_FALSE(bars_.Add("None", kBarTop)->LoadToolBar(9999));
  ASSERT_EQ(tools->Controls.size(), 4u);
  EXPECT_TRUE(tools->Controls[1].BeginGroup);
  EXPECT_EQ(tools->Controls[1].Tooltip, "Zoom In") << "the menu's text, without its access key";
  EXPECT_EQ(bars_.CommandText(kFileOpen), "Open");

  // Enabled states come from this update, and click() does nothing on a disabled button, so it has
  // to come before the clicks.
  IdleUpdate();
  EXPECT_TRUE(Button(tools, kZoomIn)->isEnabled());
  EXPECT_FALSE(Button(tools, kZoomOut)->isEnabled()) << "no handler";
  Button(tools, kZoomIn)->click();
  EXPECT_EQ(frame_->zoomed, 1);

  // A menu updates as it opens: no handler disables, a handler checks.
  frame_->SendMessage(WM_COMMAND, kPan, 0);
  // The command just sent turned pan on, and no idle update has run since, so the check mark
  // expected below can only come from opening the menu.
  QMenu* view = menu->OpenMenuAt(1);
  ASSERT_NE(view, nullptr);
  std::vector<std::pair<std::string, bool>> items;
  for (QAction* a : view->actions()) items.emplace_back(a->text().toStdString(), a->isEnabled());
  EXPECT_EQ(items[0], (std::pair<std::string, bool>{"Zoom &In", true}));
  EXPECT_EQ(items[1], (std::pair<std::string, bool>{"Zoom &Out", false}));
  EXPECT_TRUE(view->actions()[3]->isChecked());
  // The menu entry reaches the same handler as the tool button, taking the count from 1 to 2.
  view->actions()[0]->trigger();
  EXPECT_EQ(frame_->zoomed, 2);
  QMenu* file = menu->OpenMenuAt(0);
  ASSERT_NE(file->actions().back()->menu(), nullptr) << "nested popups stay popups";
  EXPECT_EQ(file->actions().back()->menu()->actions().size(), 2);

  // Removing a control takes its widget away.
  EXPECT_TRUE(tools->RemoveControl(kZoomOut));
  EXPECT_EQ(tools->ControlWidget(kZoomOut), nullptr);
  EXPECT_FALSE(tools->HasControl(kZoomOut));
}

TEST_F(CommandBarsTest, BarsStackAlongTheirEdgesFloatAndHide) {
  CCommandBar* top = bars_.Add("Top", kBarTop);
  CCommandBar* bottom = bars_.Add("Bottom", kBarBottom);
  CCommandBar* left = bars_.Add("Left", kBarLeft);
  // One resource serves all three bars, so differences in shape come from their placement alone.
  for (CCommandBar* bar : {top, bottom, left}) ASSERT_TRUE(bar->LoadToolBar(kToolbar));
  frame_->RecalcLayout();
  CRect client;
  frame_->GetClientRect(&client);
  CRect frame_rect = WindowRect(frame_->m_hWnd);
  const CRect t = WindowRect(top->m_hWnd), b = WindowRect(bottom->m_hWnd), l = WindowRect(left->m_hWnd);
  EXPECT_GT(t.Height(), 10);
  EXPECT_EQ(t.Width(), client.Width());
  // The frame's top cancels out: the left bar ends where the bottom bar starts. With the left bar
  // ending at 350 and a bottom bar 28 high, the bottom edge is at 378.
  EXPECT_EQ(b.bottom - frame_rect.top, l.bottom - frame_rect.top + b.Height());
  EXPECT_EQ(l.top, t.bottom);
  EXPECT_GT(l.Height(), l.Width());
  // The view starts right of the left bar, which shows that bars take their room before
  // LayoutClientArea is called.
  EXPECT_EQ(frame_->rest.left, l.Width());

  // Floating moves the bar's widget to a top-level window of its own, while its window in the
  // frame is hidden. No layout is asked for here, so the change of placement itself must give the
  // room back.
  left->SetPlacement(kBarFloating);
  EXPECT_FALSE(::IsWindowVisible(left->m_hWnd));
  QWidget* window = left->BarWidget()->window();
  EXPECT_TRUE(window->isWindow());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "Left");
  EXPECT_EQ(frame_->rest.left, 0) << "a floating bar takes no room";
  left->SetPlacement(kBarTop);
  EXPECT_TRUE(::IsWindowVisible(left->m_hWnd));

  top->SetVisible(false);
  EXPECT_FALSE(::IsWindowVisible(top->m_hWnd));
  // With the top bar hidden, the left bar, now docked at the top, moves up to the offset the top
  // bar had, measured before the changes.
  EXPECT_EQ(WindowRect(left->m_hWnd).top - frame_rect.top, 0 + (t.top - frame_rect.top));
}

TEST_F(CommandBarsTest, SplitButtonsCombosAndTheColourPopup) {
  // The test owns this menu. The split button uses a submenu of it, which lives only as long as
  // the whole, so it is destroyed at the very end.
  HMENU drop_downs = LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(kMainMenu));
  // Must be set before LoadToolBar, because it changes the type and contents of controls as the
  // bar creates them.
  bars_.OnCreateControl = [drop_downs](CCommandBar*, CommandBarControl& c) {
    if (c.Id == kFileOpen) {
      c.Type = CommandBarControlType::kSplitButton;
      c.Menu = GetSubMenu(drop_downs, 0);
    }
    if (c.Id == kZoomOut) {
      c.Type = CommandBarControlType::kComboBox;
      c.Items = {"one", "two"};
      c.Selected = 0;
      c.Width = 60;
    }
    if (c.Id == kBirdseye) c.Type = CommandBarControlType::kColourPopup;
  };
  CCommandBar* bar = bars_.Add("Special", kBarTop);
  ASSERT_TRUE(bar->LoadToolBar(kToolbar));

  QMenu* open = bar->OpenMenu(kFileOpen);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->actions().size(), 5);
  EXPECT_EQ(Button(bar, kFileOpen)->popupMode(), QToolButton::MenuButtonPopup);

  auto* combo = dynamic_cast<QComboBox*>(bar->ControlWidget(kZoomOut));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->width(), 60);
  // Emitted by hand to stand for a user's pick of the second entry: Selected goes from 0 to 1, and
  // the frame gets the id in the low word with CBN_SELCHANGE in the high word.
  emit combo->activated(1);
  EXPECT_EQ(bar->FindControl(kZoomOut)->Selected, 1);
  ASSERT_FALSE(frame_->commands.empty());
  EXPECT_EQ(frame_->commands.back(), MAKEWPARAM(kZoomOut, CBN_SELCHANGE));

  QMenu* colours = bar->OpenMenu(kBirdseye);
  ASSERT_NE(colours, nullptr);
  EXPECT_TRUE(colours->isTearOffEnabled());
  auto* red = colours->findChild<QToolButton*>("colour-16");
  ASSERT_NE(red, nullptr);
  // The anchored pattern counts the colour buttons alone, leaving out any other button in the
  // popup.
  EXPECT_EQ(colours->findChildren<QToolButton*>(QRegularExpression("^colour-")).size(), 40);
  red->click();
  EXPECT_EQ(bar->FindControl(kBirdseye)->Colour, RGB(255, 0, 0));
  // A colour pick arrives as a plain command, with zero in the high word, unlike the combo box's.
  EXPECT_EQ(frame_->commands.back(), static_cast<WPARAM>(kBirdseye));
  DestroyMenu(drop_downs);
}

TEST_F(CommandBarsTest, DockingPanesDockAutoHideSlideOutAndClose) {
  ASSERT_TRUE(frame_->panes.InstallDockingPanes(frame_));
  EXPECT_TRUE(frame_->GetStyle() & WS_CLIPCHILDREN);
  CDockingPane* left = frame_->panes.CreatePane(1, RECT{0, 0, 150, 120}, kPaneDockLeft);
  CDockingPane* bottom = frame_->panes.CreatePane(2, RECT{0, 0, 150, 120}, kPaneDockBottom);
  ASSERT_TRUE(left && bottom);
  // Pane ids are unique: a second pane 1 is refused with null and the first one stays.
  EXPECT_EQ(frame_->panes.CreatePane(1, RECT{0, 0, 10, 10}, kPaneDockLeft), nullptr);
  left->SetTitle("Left");
  // Refreshes rest through LayoutClientArea. The left edge becomes 153: the 150 asked for and 3
  // pixels more.
  frame_->RecalcLayout();
  // Docked panes take their room from the view.
  EXPECT_EQ(frame_->rest.left, 153);
  // Showing the pane notifies the frame, whose handler attaches the child; until then the pane has
  // none.
  frame_->panes.ShowPane(1);
  EXPECT_EQ(frame_->shown, std::vector<UINT>{1});
  ASSERT_NE(left->GetChild(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(left->GetChild()));

  // Hiding here means folding the pane to its tab, not closing it: its window disappears but a
  // strip of 22 pixels remains.
  frame_->panes.HidePane(1);
  EXPECT_TRUE(left->IsHidden());
  EXPECT_FALSE(::IsWindowVisible(left->GetChild()));
  ASSERT_NE(left->Tab(), nullptr);
  EXPECT_TRUE(left->Tab()->isVisible());
  EXPECT_EQ(left->Tab()->text().toStdString(), "Left");
  EXPECT_EQ(frame_->rest.left, 22) << "only the tab strip stays";
  // The tab works as a toggle: this click slides the pane out, the next one sends it back, and
  // neither changes the room left to the view.
  left->Tab()->click();
  EXPECT_TRUE(left->IsShown());
  EXPECT_TRUE(::IsWindowVisible(left->GetChild()));
  EXPECT_EQ(frame_->rest.left, 22) << "a slid-out pane lies over the view";
  left->Tab()->click();
  EXPECT_FALSE(left->IsShown());

  // Closing takes the tab as well, so the strip's 22 pixels return to the view.
  frame_->panes.ClosePane(1);
  EXPECT_TRUE(frame_->panes.IsPaneClosed(1));
  EXPECT_FALSE(left->Tab()->isVisible());
  EXPECT_EQ(frame_->rest.left, 0);
  // The hidden state survived the closing, so the pane returns slid out rather than docked:
  // IsHidden and IsShown hold together.
  frame_->panes.ShowPane(1);
  EXPECT_TRUE(left->IsHidden()) << "a closed pane comes back as it was";
  EXPECT_TRUE(left->IsShown());
  frame_->panes.SetTheme(3);
  EXPECT_EQ(frame_->panes.GetTheme(), 3);
  // Theme 7 is not taken over, so the earlier value stays.
  frame_->panes.SetTheme(7);
  EXPECT_EQ(frame_->panes.GetTheme(), 3);
}

TEST_F(CommandBarsTest, TheTabControlShowsOneWindowAndTellsItsParent) {
  CTabControl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 300, 200), frame_, 1002));
  CWnd pages[3];
  for (int i = 0; i < 3; ++i) {
    // The pages start with empty rectangles, so any position or size found later was given by the
    // tab control.
    ASSERT_TRUE(pages[i].Create(nullptr, "page", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, &tabs, 10 + i));
    // Index -1 appends, so the answers run 0, 1, 2.
    EXPECT_EQ(tabs.InsertItem(-1, "tab " + std::to_string(i), pages[i].m_hWnd, i), i);
  }
  tabs.SetCurSel(2);
  EXPECT_TRUE(::IsWindowVisible(pages[2].m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(pages[0].m_hWnd));
  const RECT page = tabs.GetPageRect();
  CRect placed;
  pages[2].GetWindowRect(&placed);
  // The page's rectangle is in screen coordinates and GetPageRect answers in client ones, so it is
  // converted before comparing.
  tabs.ScreenToClient(&placed);
  EXPECT_EQ(placed.top, page.top);
  EXPECT_GT(page.top, 10);
  EXPECT_TRUE(frame_->notified.empty()) << "a selection the program makes is not told";

  // Changing the Qt tab bar directly stands for a user's click. Unlike SetCurSel, it must reach
  // the parent, and exactly once.
  tabs.TabBar()->setCurrentIndex(0);
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(::IsWindowVisible(pages[0].m_hWnd));
  EXPECT_EQ(frame_->notified, std::vector<UINT>{TCN_SELCHANGE});

  // Later tabs move down one place, so the former index 1 answers as 0.
  EXPECT_TRUE(tabs.DeleteItem(0));
  EXPECT_EQ(tabs.GetItemCount(), 2);
  EXPECT_EQ(tabs.GetItemCaption(0), "tab 1");
  EXPECT_FALSE(tabs.DeleteItem(5));
  tabs.SetAppearance(7);
  EXPECT_TRUE(tabs.TabBar()->documentMode());
  // Done while the pages are still in scope: destroying the control destroys its child windows,
  // whose CWnd objects must still exist.
  tabs.DestroyWindow();
}

TEST_F(CommandBarsTest, AStatusBarPaneHoldsAWindow) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame_));
  // One separator makes pane 0, which is why the pane added below gets index 1.
  const UINT ids[] = {ID_SEPARATOR};
  ASSERT_TRUE(status.SetIndicators(ids, 1));
  frame_->RecalcLayout();
  CWnd child;
  // Created hidden and empty, so SetPaneWindow has to both place and show it.
  ASSERT_TRUE(child.Create(nullptr, "progress", WS_CHILD, RECT{0, 0, 0, 0}, &status, 5));
  const int pane = status.AddPane(57602, SBPS_NOBORDERS, 150);
  EXPECT_EQ(pane, 1);
  status.SetPaneWindow(pane, child.m_hWnd);
  RECT item;
  status.GetItemRect(pane, &item);
  CRect placed;
  child.GetWindowRect(&placed);
  status.ScreenToClient(&placed);
  EXPECT_EQ(placed.left, item.left);
  // The window is 154 wide, 4 pixels more than the width given to AddPane.
  EXPECT_EQ(placed.Width(), 150 + 4);
  EXPECT_TRUE(::IsWindowVisible(child.m_hWnd));
  // Removing the pane hides the window it held and brings the count back to 1.
  EXPECT_TRUE(status.RemovePane(pane));
  EXPECT_EQ(status.GetCount(), 1);
  EXPECT_FALSE(::IsWindowVisible(child.m_hWnd));
}

}  // namespace
