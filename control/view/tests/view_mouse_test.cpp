// The view's mouse modes as a user works them with Qt input: zoom window, panning and its limits,
// the middle button's pan, the wheel on page documents, copies to the clipboard and links.
#include <QImage>

#include <map>
#include <string>
#include <vector>

#include "com/connection_point.h"
#include "control/core/control_events.h"
#include "control/view/tests/view_fixture.h"
#include "control/view/view_trackers.h"
#include "gdi/clipboard.h"
#include "gdi/metafile.h"
#include "oleauto/event_firing.h"
#include "ui/resources.h"

namespace view_test {
namespace {

using lumen::ComPtr;

TEST_F(ViewTest, AZoomWindowFillsTheViewWithTheDraggedRectangle) {
  Bind({3, "Test Filter", {SizedPage(1000, 800)}});
  // Zoom All: 0.2375, the page 237 x 190 pixels centred at (31, 5).
  ASSERT_DOUBLE_EQ(view_->ZoomFactor, 0.2375);
  view_->SetMouseActionType(1, 0, 0);
  ASSERT_EQ(view_->MouseMode, CPanorelView::kModeZoomWindow);

  Drag(41, 15, 45, 40);  // under 6 pixels wide: ignored
  EXPECT_DOUBLE_EQ(view_->ZoomFactor, 0.2375);

  Drag(41, 15, 101, 55);  // 60 x 40 pixels from (10, 10) of the page
  // 61 / 0.2375 = 256 and 41 / 0.2375 = 172 units; the window's 300 x 200 fit the height.
  EXPECT_DOUBLE_EQ(view_->ZoomFactor, 200.0 / 172);
  EXPECT_NEAR(view_->Left, 10 / 0.2375, 1e-9);
  EXPECT_NEAR(view_->Top, 10 / 0.2375, 1e-9);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeZoomWindow);  // the mode stays
  EXPECT_FALSE(view_->Captured);
}

TEST_F(ViewTest, PanningStopsAtTheDrawingsEdges) {
  Bind({3, "Test Filter", {SizedPage(1000, 800)}});
  view_->SetZoom(1.0);
  view_->SetMouseActionType(2, 0, 0);
  ASSERT_EQ(view_->MouseMode, CPanorelView::kModePan);
  CRect client;
  view_->GetClientRect(&client);

  Drag(100, 100, 60, 70);
  EXPECT_DOUBLE_EQ(view_->Left, 40);
  EXPECT_DOUBLE_EQ(view_->Top, 30);
  Drag(200, 150, -3000, -3000);  // far past the right and bottom edges
  EXPECT_DOUBLE_EQ(view_->Left, 1000 - client.Width());
  EXPECT_DOUBLE_EQ(view_->Top, 800 - client.Height());
  Drag(10, 10, 4000, 4000);  // and past the left and top ones
  EXPECT_DOUBLE_EQ(view_->Left, 0);
  EXPECT_DOUBLE_EQ(view_->Top, 0);
  // The grab cursor shows only while dragging.
  EXPECT_EQ(view_->ModeCursor, lumen::ui::LoadCursorResource(nullptr, MAKEINTRESOURCEA(CPanorelView::kCursorPan)));
  EXPECT_NE(view_->ModeCursor, nullptr);
}

TEST_F(ViewTest, TheMiddleButtonPansAndReturnsToTheModeAndItsCursor) {
  Bind({3, "Test Filter", {SizedPage(1000, 800)}});
  view_->SetZoom(1.0);
  view_->SendMessage(WM_COMMAND, CPanorelView::kCmdZoomWindow, 0);
  ASSERT_EQ(view_->MouseMode, CPanorelView::kModeZoomWindow);
  const HCURSOR zoom_cursor = view_->ModeCursor;
  ASSERT_NE(zoom_cursor, nullptr);

  driver_.MouseDown(view_->m_hWnd, 150, 100, Button::kMiddle);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeMiddlePan);
  driver_.MouseMove(view_->m_hWnd, 100, 60);
  EXPECT_DOUBLE_EQ(view_->Left, 50);
  EXPECT_DOUBLE_EQ(view_->Top, 40);
  driver_.MouseUp(view_->m_hWnd, 100, 60, Button::kMiddle);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeZoomWindow);
  EXPECT_EQ(view_->ModeCursor, zoom_cursor);
  EXPECT_FALSE(view_->Captured);

  // The mode's command given again ends the mode and its cursor.
  view_->SendMessage(WM_COMMAND, CPanorelView::kCmdZoomWindow, 0);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);
  EXPECT_EQ(view_->ModeCursor, nullptr);
}

TEST_F(ViewTest, TheWheelPagesThroughPageDocumentsAndZoomsDrawings) {
  // Short pages fit the window at their width: each turn is a page.
  Bind({0, "Test Filter", {SizedPage(100, 50, "a"), SizedPage(100, 50, "b"), SizedPage(100, 50, "c")}});
  const std::vector<std::pair<int, int>> turns = {{-120, 1}, {-120, 2}, {-120, 2}, {120, 1}, {120, 0}, {120, 0}};
  for (const auto& [delta, page] : turns) {
    driver_.Wheel(view_->m_hWnd, 150, 100, delta);
    EXPECT_EQ(view_->Page, page) << delta;
  }

  // Tall pages scroll first; past the bottom the next page shows from its top, and back up the
  // previous one from its bottom.
  Bind({0, "Test Filter", {SizedPage(100, 400, "a"), SizedPage(100, 400, "b")}});
  ASSERT_TRUE(view_->GetStyle() & WS_VSCROLL);
  int turned = 0;
  while (view_->Page == 0 && turned < 20) {
    driver_.Wheel(view_->m_hWnd, 150, 100, -120);
    ++turned;
  }
  EXPECT_EQ(view_->Page, 1);
  EXPECT_GT(turned, 1);
  EXPECT_DOUBLE_EQ(view_->Top, 0);
  driver_.Wheel(view_->m_hWnd, 150, 100, 120);
  CRect client;
  view_->GetClientRect(&client);
  EXPECT_EQ(view_->Page, 0);
  EXPECT_DOUBLE_EQ(view_->Top, 400 - client.Height() / view_->ZoomFactor);

  // A drawing zooms in at the point and out about the centre.
  Bind({3, "Test Filter", {SizedPage(1000, 800)}});
  const double zoom = view_->ZoomFactor;
  driver_.Wheel(view_->m_hWnd, 150, 100, 120);
  EXPECT_DOUBLE_EQ(view_->ZoomFactor, zoom * 1.5);
  driver_.Wheel(view_->m_hWnd, 150, 100, -120);
  EXPECT_DOUBLE_EQ(view_->ZoomFactor, zoom);
}

TEST_F(ViewTest, CopiesPutAMetafileOrABitmapOnTheClipboard) {
  CDocumentFile* document = Bind({});
  document->FormatSettings->BackColor = RGB(0, 128, 255);
  view_->ApplyOptions();
  view_->SetZoom(1.0);
  Paint();

  view_->SetMouseActionType(4, 0, 0);
  ASSERT_EQ(view_->MouseMode, CPanorelView::kModeCopyMetafile);
  Drag(110, 70, 150, 100);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);  // one copy, then back to no mode
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  auto picture = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(picture, nullptr);
  char description[32] = {};
  GetEnhMetaFileDescriptionA(picture, sizeof(description), description);
  EXPECT_STREQ(description, "Lumener");
  // Played back, the region shows the page's colour.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT frame{0, 0, 40, 30};
  PlayEnhMetaFile(memory, picture, &frame);
  EXPECT_EQ(GetPixel(memory, 20, 15), RGB(0, 128, 255));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  CloseClipboard();

  // The bitmap copies what the window shows: the page's corner with the border and the surround.
  view_->SetMouseActionType(5, 0, 0);
  Drag(90, 50, 130, 80);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  auto copied = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(copied, nullptr);
  BITMAP info{};
  GetObject(copied, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmHeight, 30);
  old = SelectObject(memory, copied);
  EXPECT_EQ(GetPixel(memory, 0, 0), RGB(144, 153, 174));
  EXPECT_EQ(GetPixel(memory, 9, 9), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(memory, 20, 20), RGB(0, 128, 255));
  SelectObject(memory, old);
  DeleteDC(memory);
  CloseClipboard();
}

// The rubber band and the snap marker draw over the window and take themselves away again.
TEST_F(ViewTest, TheRubberBandAndTheSnapMarkerLeaveTheWindowAsTheyFoundIt) {
  Bind({});
  view_->SetZoom(1.0);
  const QImage before = driver_.Grab(view_->m_hWnd);
  CClientDC dc(view_);
  view_->DrawRubberBand(&dc, CPoint(180, 120), CPoint(80, 40));  // corners in any order
  EXPECT_NE(Pixel(80, 40), RGB(144, 153, 174));
  view_->DrawRubberBand(&dc, CPoint(180, 120), CPoint(80, 40));
  EXPECT_EQ(driver_.Grab(view_->m_hWnd), before);

  for (int kind : {1, 2, 4, 8, 16, 256}) {
    view_->DrawSnapMarker(&dc, true, kind, RGB(0, 0, 128), 150, 100);
    EXPECT_TRUE(view_->SnapMarkerDrawn) << kind;
    EXPECT_NE(driver_.Grab(view_->m_hWnd), before) << kind;
    view_->DrawSnapMarker(&dc, false, 0, 0, 0, 0);
    EXPECT_FALSE(view_->SnapMarkerDrawn) << kind;
    EXPECT_EQ(driver_.Grab(view_->m_hWnd), before) << kind;
  }
  view_->DrawSnapMarker(&dc, true, 3, RGB(0, 0, 128), 150, 100);  // no such figure
  EXPECT_FALSE(view_->SnapMarkerDrawn);
}

// A right click with a markup tool chosen and nothing being drawn ends the tool; the point-mark
// tool first tells how many clicks it counted. Esc ends a measurement and F8 switches the
// orthogonal mode whatever the mode.
TEST_F(ViewTest, TheRightButtonEndsAMarkupToolAndKeysEndMeasuring) {
  Bind({});
  state_.MarkupTool = 12;
  for (int i = 0; i < 3; ++i) driver_.Click(view_->m_hWnd, 150, 100);
  driver_.AnswerMessageBox(IDOK);
  driver_.Click(view_->m_hWnd, 150, 100, Button::kRight);
  ASSERT_EQ(driver_.Requests().size(), 1u);
  EXPECT_NE(driver_.Requests()[0].text.find("Total number of elements: 3"), std::string::npos);
  EXPECT_EQ(state_.MarkupTool, 0);
  EXPECT_EQ(view_->MarkupCursor, nullptr);

  view_->SendMessage(WM_COMMAND, CPanorelView::kCmdMeasure, 0);
  ASSERT_EQ(view_->MouseMode, CPanorelView::kModeMeasure);
  const int ortho = state_.EnableOrtho;
  driver_.PressKey(view_->m_hWnd, VK_F8);
  EXPECT_NE(state_.EnableOrtho, ortho);
  driver_.PressKey(view_->m_hWnd, VK_ESCAPE);
  EXPECT_EQ(view_->MouseMode, CPanorelView::kModeNone);
  driver_.PressKey(view_->m_hWnd, VK_F8);
  EXPECT_EQ(state_.EnableOrtho, ortho);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// The pointer's place shows in drawing units in the status panes 3 and 4, the unit's name in 5.
TEST_F(ViewTest, ThePointersPlaceShowsInTheStatusBar) {
  std::map<int, std::string> panes;
  lumen::control::ViewServices services;
  services.set_status_pane = [&](CControlState*, int pane, const std::string& text) { panes[pane] = text; };
  lumen::control::SetViewServices(services);
  CDocumentFile* document = Bind({});
  view_->SetZoom(1.0);
  Paint();
  driver_.MouseMove(view_->m_hWnd, 130, 100);
  ASSERT_EQ(panes.count(3), 1u);
  double x = 130, y = 100, z = 0;
  document->ScreenToWorldExact(&x, &y, &z);
  int16_t precision = 0;
  std::string unit;
  document->WorldToUnits(&x, &y, &z, &precision, &unit);
  EXPECT_EQ(panes[3], state_.FormatNumber(x, precision));
  EXPECT_EQ(panes[4], state_.FormatNumber(y, precision));
  EXPECT_EQ(panes[5], unit);
  const std::string first = panes[3];
  driver_.MouseMove(view_->m_hWnd, 160, 100);
  EXPECT_NE(panes[3], first);
}

// The scroll bars move the view's position and render the page there.
TEST_F(ViewTest, ScrollingRecomputesThePositionAndRendersAgain) {
  Bind({3, "Test Filter", {SizedPage(1000, 800)}});
  view_->SetZoom(2.0);
  Paint();
  const int rendered = view_->RenderCount;
  ASSERT_TRUE(driver_.Scroll(view_->m_hWnd, SB_HORZ, SB_PAGEDOWN));
  ASSERT_TRUE(driver_.Scroll(view_->m_hWnd, SB_VERT, SB_LINEDOWN));
  EXPECT_DOUBLE_EQ(view_->Left, view_->GetScrollPos(SB_HORZ) / 2.0);
  EXPECT_DOUBLE_EQ(view_->Top, view_->GetScrollPos(SB_VERT) / 2.0);
  EXPECT_GT(view_->Left, 0);
  EXPECT_GT(view_->Top, 0);
  Paint();
  EXPECT_EQ(view_->RenderCount, rendered + 1);
}

// A link opens a document only when the user agrees; everything else goes to the host as OpenUrl,
// and hovering only shows the target.
TEST_F(ViewTest, LinksAreOpenedOnlyAfterTheUserAgreesAndOtherwiseGoToTheHost) {
  auto source = lumen::MakeComObject<EventSource>();
  lumen::control::ControlEvents events(source->point());
  state_.Control = &events;
  auto sink = lumen::MakeComObject<lumen::DispatchSink>(lumen::control::DIID__DLumenEvents);
  std::vector<std::string> urls;
  sink->On(lumen::control::kEventOpenUrl, [&](std::string url) { urls.push_back(url); });
  DWORD cookie = 0;
  ASSERT_EQ(source->point()->Advise(sink.get(), &cookie), S_OK);
  std::vector<std::string> opened, status;
  lumen::control::ViewServices services;
  services.open_document = [&](CControlState*, const std::string& address) {
    opened.push_back(address);
    return 1;
  };
  services.set_status_pane = [&](CControlState*, int pane, const std::string& text) {
    if (pane == 0) status.push_back(text);
  };
  lumen::control::SetViewServices(services);

  cs::Page page = SizedPage(100, 80);
  page.links = {{.kind = 0, .target = "http://host/docs/plan.dwg", .hot_area = {0, 0, 20, 20}},
                {.kind = 0, .target = "http://host/search", .hot_area = {40, 0, 60, 20}}};
  Bind({3, "Test Filter", {page}});
  view_->SetZoom(1.0);
  Paint();
  auto at = [&](int x, int y) {
    int px = x, py = y, pz = 0;
    documents_.back()->WorldToScreen(&px, &py, &pz);
    return CPoint(px, py);
  };
  const CPoint file = at(10, 10), search = at(50, 10), off = at(80, 60);

  driver_.MouseMove(view_->m_hWnd, file.x, file.y);
  EXPECT_TRUE(view_->OverLink);
  EXPECT_EQ(view_->ModeCursor, lumen::ui::LoadCursorResource(nullptr, MAKEINTRESOURCEA(CPanorelView::kCursorLink)));
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), "http://host/docs/plan.dwg");

  driver_.AnswerMessageBox(IDNO);
  driver_.Click(view_->m_hWnd, file.x, file.y);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(urls, std::vector<std::string>{"http://host/docs/plan.dwg"});

  driver_.AnswerMessageBox(IDYES);
  driver_.Click(view_->m_hWnd, file.x, file.y);
  EXPECT_EQ(opened, std::vector<std::string>{"http://host/docs/plan.dwg"});
  EXPECT_EQ(urls.size(), 1u);

  // No file name after the last '/': straight to the host, without a question.
  driver_.MouseMove(view_->m_hWnd, search.x, search.y);
  driver_.Click(view_->m_hWnd, search.x, search.y);
  EXPECT_EQ(urls.back(), "http://host/search");
  // The host may ask for every address.
  state_.AlwaysFireUrlEvent = 1;
  driver_.MouseMove(view_->m_hWnd, file.x, file.y);
  driver_.Click(view_->m_hWnd, file.x, file.y);
  EXPECT_EQ(urls.back(), "http://host/docs/plan.dwg");
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(driver_.Unexpected().empty());
  EXPECT_EQ(driver_.PendingAnswers(), 0u);

  // Leaving the link clears the status text and the link cursor.
  driver_.MouseMove(view_->m_hWnd, off.x, off.y);
  EXPECT_FALSE(view_->OverLink);
  EXPECT_EQ(status.back(), "");
  EXPECT_EQ(view_->ModeCursor, nullptr);
  source->point()->Unadvise(cookie);
  state_.Control = nullptr;
}

}  // namespace
}  // namespace view_test

namespace view_test {

// The 3D rotate tool's tracker turns each change of the dragged rectangle into a turn of the model
// by half of it, about the axes the modifier keys choose.
TEST_F(ViewTest, TheRotationTrackerTurnsTheModelByHalfTheMouseWay) {
  Bind(DocumentSpec{});
  lumen::control::CMarkupTracker tracker(view_);
  auto drag = [&](const CRect& from, const CRect& to) {
    tracker.m_rect = to;
    tracker.OnChangedRect(from);
  };
  drag(CRect(10, 10, 10, 10), CRect(10, 10, 30, 20));
  EXPECT_EQ(view_->SpinDeltaX, 10);  // about X from the height's change
  EXPECT_EQ(view_->SpinDeltaY, 20);  // about Y from the width's change
  // No change, no turn.
  view_->SpinDeltaX = view_->SpinDeltaY = -1;
  drag(CRect(10, 10, 30, 20), CRect(10, 10, 30, 20));
  EXPECT_EQ(view_->SpinDeltaX, -1);
  // Ctrl turns about X alone.
  driver_.KeyDown(view_->m_hWnd, VK_CONTROL);
  drag(CRect(10, 10, 30, 20), CRect(10, 10, 50, 26));
  driver_.KeyUp(view_->m_hWnd, VK_CONTROL);
  EXPECT_EQ(view_->SpinDeltaX, 6);
  EXPECT_EQ(view_->SpinDeltaY, 0);
}

}  // namespace view_test
