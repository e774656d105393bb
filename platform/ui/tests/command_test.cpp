// Commands: routing from the view through the document and the frame to the frame's owner, ranges,
// disabled commands that do not run, and update handlers that enable, check and relabel menu items
// and toolbar buttons.
#include <gtest/gtest.h>

#include <QToolButton>

#include <string>
#include <vector>

#include "test_resources.h"
#include "ui/control_bars.h"
#include "ui/frame.h"
#include "ui/test_driver.h"

namespace {

using namespace ui_test;
using lumen::ui::testing::TestDriver;

std::vector<std::string> g_log;

class TestDoc : public CDocument {
  DECLARE_DYNCREATE(TestDoc)
  DECLARE_MESSAGE_MAP()
 public:
  void OnClose() { g_log.push_back("doc:close"); }
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
  ON_COMMAND(kFileClose, &TestDoc::OnClose)
END_MESSAGE_MAP()

class TestView : public CView {
  DECLARE_DYNCREATE(TestView)
  DECLARE_MESSAGE_MAP()
 public:
  static inline bool zoomEnabled = true;
  static inline bool birdseye = false;
  void OnDraw(CDC* dc) override {
    CRect rc;
    GetClientRect(&rc);
    dc->FillSolidRect(&rc, RGB(255, 255, 255));
  }
  void OnZoomIn() { g_log.push_back("view:zoomin"); }
  void OnUpdateZoomIn(CCmdUI* ui) { ui->Enable(zoomEnabled); }
  void OnUpdateBirdseye(CCmdUI* ui) { ui->SetCheck(birdseye ? 1 : 0); }
  void OnUpdatePan(CCmdUI* ui) { ui->SetRadio(TRUE); }
  void OnUpdateRotate(CCmdUI* ui) { ui->SetText("&Rotate 90"); }
  void OnRange(UINT id) { g_log.push_back("view:range " + std::to_string(id)); }
  void OnUpdateRange(CCmdUI* ui) { ui->Enable(ui->m_nID != 4500); }
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
  ON_COMMAND(kZoomIn, &TestView::OnZoomIn)
  ON_UPDATE_COMMAND_UI(kZoomIn, &TestView::OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(kBirdseye, &TestView::OnUpdateBirdseye)
  ON_UPDATE_COMMAND_UI(kPan, &TestView::OnUpdatePan)
  ON_UPDATE_COMMAND_UI(kRotate, &TestView::OnUpdateRotate)
  ON_COMMAND_RANGE(4000, 5000, &TestView::OnRange)
  ON_UPDATE_COMMAND_UI_RANGE(4000, 5000, &TestView::OnUpdateRange)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(TestFrame)
  DECLARE_MESSAGE_MAP()
 public:
  CToolBar toolbar;
  CStatusBar status;
  int OnCreate(LPCREATESTRUCT cs) override {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!toolbar.Create(this) || !toolbar.LoadToolBar(kToolbar)) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, 61445, 202};
    if (!status.Create(this) || !status.SetIndicators(indicators, 3)) return -1;
    RecalcLayout();
    return 0;
  }
  void OnBirdseye() { g_log.push_back("frame:birdseye"); }
  void OnPrint() { g_log.push_back("frame:print"); }
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
  ON_COMMAND(kBirdseye, &TestFrame::OnBirdseye)
  ON_COMMAND(kFilePrint, &TestFrame::OnPrint)
END_MESSAGE_MAP()

// The window the frame lives in, as the control holds its frame.
class Owner : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  void OnOpen() { g_log.push_back("owner:open"); }
  void OnOptions() { g_log.push_back("owner:options"); }
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
  ON_COMMAND(kFileOpen, &Owner::OnOpen)
END_MESSAGE_MAP()

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    TestView::zoomEnabled = true;
    TestView::birdseye = false;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    tmpl = std::make_unique<CSingleDocTemplate>(kMainMenu, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                                RUNTIME_CLASS(TestView));
    tmpl->m_pParentWnd = &owner;
    doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    frame = doc->GetViews().front()->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(0, 0, 640, 480);
  }
  void TearDown() override {
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    tmpl.reset();
  }
  void Post(UINT id) {
    frame->PostMessage(WM_COMMAND, id, 0);
    driver.ProcessEvents();
  }
  TestDriver driver;
  Owner owner;
  std::unique_ptr<CSingleDocTemplate> tmpl;
  CDocument* doc = nullptr;
  CFrameWnd* frame = nullptr;
};

TEST_F(CommandTest, TemplateMakesDocumentFrameAndViewInsideTheOwner) {
  EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(TestDoc)));
  EXPECT_EQ(::GetParent(frame->m_hWnd), owner.m_hWnd);
  EXPECT_EQ(frame->GetStyle() & 0x56000000u, 0x56000000u);  // child, visible, clipping siblings and children
  EXPECT_EQ(frame->GetActiveDocument(), doc);
  EXPECT_EQ(CRuntimeClass::FromName("TestView"), RUNTIME_CLASS(TestView));
  // The view fills what the bars leave.
  CRect frameRect, viewRect;
  frame->GetClientRect(&frameRect);
  frame->GetActiveView()->GetWindowRect(&viewRect);
  frame->ScreenToClient(&viewRect);
  EXPECT_EQ(viewRect.left, 0);
  EXPECT_GT(viewRect.top, 0);
  EXPECT_LT(viewRect.bottom, frameRect.bottom);
  EXPECT_EQ(viewRect.right, frameRect.right);
  EXPECT_FALSE(doc->IsModified());
  doc->SetModifiedFlag();
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(CommandTest, CommandsRouteFromViewToDocumentToFrameToOwner) {
  Post(kZoomIn);
  Post(kFileClose);
  Post(kBirdseye);
  Post(kFileOpen);
  Post(kOptions);  // nobody handles it
  EXPECT_EQ(g_log, (std::vector<std::string>{"view:zoomin", "doc:close", "frame:birdseye", "owner:open"}));
}

TEST_F(CommandTest, DisabledCommandsDoNotRun) {
  TestView::zoomEnabled = false;
  Post(kZoomIn);
  Post(4500);
  Post(4001);
  EXPECT_EQ(g_log, (std::vector<std::string>{"view:range 4001"}));
}

TEST_F(CommandTest, UpdateHandlersSetTheMenuBeforeItOpens) {
  TestView::birdseye = true;
  TestView::zoomEnabled = false;
  std::vector<lumen::ui::testing::ShownMenuItem> view = driver.OpenMenu(frame->m_hWnd, 1);
  ASSERT_EQ(view.size(), 5u);
  EXPECT_FALSE(view[0].enabled);  // zoom in: its handler disables it
  EXPECT_FALSE(view[1].enabled);  // zoom out: no handler anywhere, so disabled
  EXPECT_TRUE(view[2].enabled);   // birdseye: the frame handles it
  EXPECT_TRUE(view[2].checked);
  EXPECT_TRUE(view[3].checked);  // pan: SetRadio
  EXPECT_EQ(view[4].text, "&Rotate 90");
  HMENU bar = ::GetMenu(frame->m_hWnd);
  HMENU viewMenu = ::GetSubMenu(bar, 1);
  EXPECT_EQ(::GetMenuState(viewMenu, kZoomIn, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(::GetMenuState(viewMenu, kBirdseye, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE;
  ASSERT_TRUE(::GetMenuItemInfoA(viewMenu, kPan, FALSE, &info));
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  // What the user picks in the menu arrives as the command.
  TestView::zoomEnabled = true;
  driver.OpenMenu(frame->m_hWnd, 1);
  EXPECT_TRUE(driver.ChooseMenu(frame->m_hWnd, 1, kZoomIn));
  driver.ProcessEvents();
  EXPECT_EQ(g_log, std::vector<std::string>{"view:zoomin"});
  EXPECT_FALSE(driver.ChooseMenu(frame->m_hWnd, 2, kLayers));  // grayed in the resource
}

TEST_F(CommandTest, IdleUpdateSetsToolbarButtonsAndStatusPanes) {
  auto* bar = dynamic_cast<CToolBar*>(frame->GetControlBar(AFX_IDW_TOOLBAR));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetCount(), 5);
  EXPECT_EQ(bar->GetItemID(1), ID_SEPARATOR);
  TestView::zoomEnabled = false;
  TestView::birdseye = true;
  owner.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  int zoomIn = bar->CommandToIndex(kZoomIn), zoomOut = bar->CommandToIndex(kZoomOut),
      birds = bar->CommandToIndex(kBirdseye), open = bar->CommandToIndex(kFileOpen);
  EXPECT_TRUE(bar->GetButtonStyle(zoomIn) & TBBS_DISABLED);
  EXPECT_TRUE(bar->GetButtonStyle(zoomOut) & TBBS_DISABLED);  // no handler
  EXPECT_FALSE(bar->GetButtonStyle(open) & TBBS_DISABLED);    // the owner handles it
  EXPECT_TRUE(bar->GetButtonStyle(birds) & TBBS_CHECKED);
  EXPECT_FALSE(bar->ButtonWidget(zoomIn)->isEnabled());
  EXPECT_TRUE(bar->ButtonWidget(birds)->isChecked());
  TestView::zoomEnabled = true;
  owner.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_TRUE(bar->ButtonWidget(zoomIn)->isEnabled());
  bar->ButtonWidget(zoomIn)->click();
  bar->ButtonWidget(open)->click();
  EXPECT_EQ(g_log, (std::vector<std::string>{"view:zoomin", "owner:open"}));
  // The status bar's panes are as wide as the blanks of their strings.
  auto* status = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
  ASSERT_NE(status, nullptr);
  UINT id, style;
  int wide, narrow;
  status->GetPaneInfo(1, id, style, wide);
  status->GetPaneInfo(2, id, style, narrow);
  EXPECT_EQ(id, 202u);
  EXPECT_GT(wide, narrow * 2);
  frame->SetMessageText("Ready");
  EXPECT_EQ(status->GetPaneText(0), "Ready");
}

TEST_F(CommandTest, ClosingTheFrameDeletesViewAndDocument) {
  bool deleted = false;
  struct Probe : CDocument {
    bool* flag;
    ~Probe() override { *flag = true; }
  };
  // A document of its own, with a view in a frame of its own.
  auto* probe = new Probe;
  probe->flag = &deleted;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(TestView);
  context.m_pCurrentDoc = probe;
  auto* f = new TestFrame;
  ASSERT_TRUE(f->Create(nullptr, "second", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &owner, nullptr, 0, &context));
  EXPECT_EQ(probe->GetViews().size(), 1u);
  f->DestroyWindow();
  EXPECT_TRUE(deleted);
}

}  // namespace
