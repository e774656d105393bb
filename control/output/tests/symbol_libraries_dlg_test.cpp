/*
 * Drives the symbol libraries dialog and its setup dialog through real windows and simulated
 * input, against library files in a temporary folder or a loopback symbol server. The control
 * state is shared by the view and both dialogs. Its SymbolLocation, SymbolFolder and SymbolUrl
 * choose the source, so a test sets them before it opens the dialog. The names are in the list
 * when Open() returns, while a worker is still adding the pictures to an image list. The tests
 * therefore check names and counts at once, but pictures only after WaitForWorker(). Colours
 * computed from library and index show whether a picture landed at the right item.
 */
#include "control/output/symbol_libraries_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/output/symbol_library_setup_dlg.h"
#include "control/output/symbol_source.h"
#include "control/output/tests/kvsl_writer.h"
#include "control/view/panorel_view.h"
#include "gdi/qt_device.h"
#include "net/testing/loopback_server.h"
#include "testing/test_support.h"
#include "ui/image_list.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::testing::LoopbackServer;
using lumen::testing::TempDir;
using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;
using Clock = std::chrono::steady_clock;

// A view that notes the commands it is sent.
class NotingView : public CPanorelView {
 public:
  // The low word of wParam is the command id; the high word carries a notification code and is
  // dropped. The base class still gets the message, so the view behaves as it would without the
  // noting.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CPanorelView::OnCommand(wParam, lParam);
  }
  std::vector<UINT> commands;
};

// The colour of symbol i of a test library: each picture tells which symbol it shows.
COLORREF ColourOf(int library, int i) { return RGB(i % 200 + 20, (i / 200) * 40 + 10, library * 100 + 50); }

KvslLibrary TestLibrary(int library, const std::string& name, int symbols) {
  KvslLibrary out{name};
  for (int i = 0; i < symbols; ++i) {
    // Symbol 205 of library 1 gets red 205 % 200 + 20 = 25, green 1 * 40 + 10 = 50 and blue 150.
    // The parts fit in a byte for libraries 0 to 2 and for up to 1400 symbols each.
    const COLORREF c = ColourOf(library, i);
    char key[32];
    // The zero padding makes name order equal index order: s00010 sorts after s00002, while an
    // unpadded s10 would come before s2. The tests rely on item i being symbol i.
    std::snprintf(key, sizeof key, "s%05d", i);  // in the order the storage lists them
    out.symbols.push_back(TestSymbol(key, GetRValue(c), GetGValue(c), GetBValue(c)));
  }
  return out;
}

class SymbolLibrariesDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "symbols test", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
    view_ = new NotingView();
    ASSERT_TRUE(view_->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &top_, 1, nullptr));
    view_->SetControlState(&state_);
    facade_ = new CMarkupFacade(nullptr, nullptr);
    state_.Facade = facade_;  // the state deletes it
    // Inserted symbols become elements of this document, and the insert test reads their name and
    // bounds back through the same facade.
    ASSERT_EQ(facade_->CreateMarkupDocument("plan.dwg"), S_OK);
    facade_->Context.ActiveManager()->AddUser("anna");
    // Location 0 reads libraries from SymbolFolder and location 1 asks the server at SymbolUrl.
    // The folder is the default here; the server tests override it before Open().
    state_.SymbolLocation = 0;
    state_.SymbolFolder = folder_.path();
  }
  void TearDown() override {
    // The dialog goes first because it was given pointers to the state, the view and the top
    // window. The view's window is a child of top_, so it is destroyed before its parent, and only
    // if it was created at all.
    dialog_.reset();
    if (view_ && view_->m_hWnd) view_->DestroyWindow();
    top_.DestroyWindow();
  }

  // The name serves as both file name and library name; the number only picks the colours, so two
  // libraries in one test need different numbers for their pictures to be told apart.
  void Write(int library, const std::string& name, int symbols) {
    ASSERT_TRUE(WriteKvsl(folder_ / (name + ".kvsl"), TestLibrary(library, name, symbols)));
  }
  // The dialog, modeless, as the user sees it after it opened.
  CSymbolLibrariesDlg* Open() {
    dialog_ = std::make_unique<CSymbolLibrariesDlg>(&state_, view_, &top_);
    // An EXPECT rather than an ASSERT, since a fatal assertion returns without a value and cannot
    // stand in a function that returns the dialog.
    EXPECT_TRUE(dialog_->Create(CSymbolLibrariesDlg::IDD, &top_));
    dialog_->ShowWindow(SW_SHOW);
    return dialog_.get();
  }
  // Also succeeds at once when no worker is running, so it can be used after a source that failed
  // to connect.
  bool WaitForWorker(int ms = 20000) {
    return driver_.WaitFor([&] { return !dialog_->WorkerRunning(); }, ms);
  }
  HWND Item(int id) const { return ::GetDlgItem(dialog_->m_hWnd, id); }
  std::vector<std::string> BoxTexts() {
    CComboBox box;
    // The box only borrows the control's handle. It is cleared again below, because an MFC window
    // object that still holds a handle destroys that window in its destructor.
    box.m_hWnd = Item(CSymbolLibrariesDlg::IDC_LIBRARIES);
    std::vector<std::string> out(box.GetCount());
    for (int i = 0; i < box.GetCount(); ++i) box.GetLBText(i, out[i]);
    box.m_hWnd = nullptr;
    return out;
  }
  // A click on the item in the symbol list, as the user selects it.
  bool ClickItem(HWND dialog, int index) {
    // Takes the dialog's window instead of using dialog_, which is null when the dialog runs
    // modally. The item's state is read back, so a click that reached the list without selecting
    // the item counts as a failure.
    HWND list = ::GetDlgItem(dialog, CSymbolLibrariesDlg::IDC_SYMBOLS);
    return driver_.ClickListViewItem(dialog, CSymbolLibrariesDlg::IDC_SYMBOLS, index) &&
           ::SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) == LVIS_SELECTED;
  }
  int ItemCount() { return static_cast<int>(::SendMessageA(Item(CSymbolLibrariesDlg::IDC_SYMBOLS), LVM_GETITEMCOUNT, 0, 0)); }
  // The centre pixel of picture i of the dialog's image list.
  COLORREF PictureCentre(int i) {
    QImage picture;
    // CLR_INVALID stands for both a missing picture and a transparent centre. It has bits set
    // above the three colour bytes, so it never equals a value from ColourOf.
    if (!lumen::ui::detail::ImageListPicture(dialog_->ImageList(), i, &picture)) return CLR_INVALID;
    const QRgb p = picture.pixel(24, 24);
    return qAlpha(p) == 0 ? CLR_INVALID : RGB(qRed(p), qGreen(p), qBlue(p));
  }

  TestDriver driver_;
  CControlState state_;
  CMarkupFacade* facade_ = nullptr;
  CWnd top_;
  NotingView* view_ = nullptr;
  TempDir folder_;
  std::unique_ptr<CSymbolLibrariesDlg> dialog_;
};

TEST_F(SymbolLibrariesDlgTest, NamesShowAtOnceAndEachItemGetsItsOwnPicture) {
  KvslLibrary pipes = TestLibrary(0, "Pipes", 12);
  pipes.symbols[3].preview = "not zlib";  // this one has no picture
  ASSERT_TRUE(WriteKvsl(folder_ / "pipes.kvsl", pipes));
  Open();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Pipes"});
  ASSERT_EQ(ItemCount(), 12);
  CListCtrl list;
  list.m_hWnd = Item(CSymbolLibrariesDlg::IDC_SYMBOLS);
  EXPECT_EQ(list.GetItemText(5, 0), "s00005");
  list.m_hWnd = nullptr;
  ASSERT_TRUE(WaitForWorker());
  // The count includes the unreadable picture. If the worker skipped it, item 4 would show symbol
  // 5's colour, and so on to the end.
  ASSERT_EQ(ImageList_GetImageCount(dialog_->ImageList()), 12);
  // The missing picture is a placeholder, and the pictures after it stay with their items.
  EXPECT_NE(PictureCentre(3), ColourOf(0, 3));
  for (int i : {0, 2, 4, 11}) EXPECT_EQ(PictureCentre(i), ColourOf(0, i)) << i;
  driver_.SavePng(dialog_->m_hWnd, lumen::testing::PictureFolder("control_output") + "/symbol_libraries.png");
}

TEST_F(SymbolLibrariesDlgTest, ALibraryChangeStopsTheOldWorkerBeforeTheListEmpties) {
  // A thousand symbols make it likely that the worker is still busy when the library changes.
  // Alpha's colours have blue 50 and Beta's have 150, so a late Alpha picture would show in the
  // count or in the colours.
  Write(0, "Alpha", 1000);
  Write(1, "Beta", 5);
  Open();
  ASSERT_EQ(BoxTexts(), (std::vector<std::string>{"Alpha", "Beta"}));
  ASSERT_TRUE(driver_.SelectComboItem(dialog_->m_hWnd, CSymbolLibrariesDlg::IDC_LIBRARIES, 1));
  // Checked before waiting: the selection has already replaced the names by the time it returns,
  // whatever the worker is doing.
  EXPECT_EQ(ItemCount(), 5);
  ASSERT_TRUE(WaitForWorker());
  // Only Beta's pictures are in the new list.
  ASSERT_EQ(ImageList_GetImageCount(dialog_->ImageList()), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PictureCentre(i), ColourOf(1, i)) << i;
}

TEST_F(SymbolLibrariesDlgTest, ALibraryWithOneSymbolIsFetchedOnceAndOneWithoutNamesStillEnds) {
  LoopbackServer server;
  const std::string script = R"({"symbol_server": {"libraries": [
      {"name": "Solo", "symbols": [{"name": "only", "color": [1, 2, 3]}]},
      {"name": "Nameless", "numsymbols": 0, "symbols": []}]}})";
  LoopbackServer::Options options;
  options.program = LUMEN_SYMBOL_SERVER;
  ASSERT_TRUE(server.Start(script, options)) << server.error();
  state_.SymbolLocation = 1;
  state_.SymbolUrl = server.Url("/SymbolServer.dll");
  Open();
  ASSERT_TRUE(WaitForWorker());
  // Counts the preview requests over the server's whole life, not since the last call. That is why
  // the second check below still expects 1 after the library without names was chosen. Call it
  // only when the worker has ended, or the count may still grow.
  auto previews = [&] {
    const auto requests = server.Requests();
    return std::count_if(requests.begin(), requests.end(), [](const auto& r) {
      return r.body.find("Command=Symbolpreview") != std::string::npos;
    });
  };
  EXPECT_EQ(previews(), 1);
  EXPECT_EQ(ImageList_GetImageCount(dialog_->ImageList()), 1);
  ASSERT_TRUE(driver_.SelectComboItem(dialog_->m_hWnd, CSymbolLibrariesDlg::IDC_LIBRARIES, 1));
  ASSERT_TRUE(WaitForWorker());
  EXPECT_EQ(ItemCount(), 0);
  EXPECT_EQ(previews(), 1);  // symbol 0 of a library without names is tried without asking the server
}

TEST_F(SymbolLibrariesDlgTest, InsertAddsA200UnitSymbolAndSelectsTheEditTool) {
  Write(0, "Pipes", 3);
  Open();
  ASSERT_TRUE(WaitForWorker());
  // Without a selection nothing happens.
  ASSERT_TRUE(driver_.ClickButton(dialog_->m_hWnd, CSymbolLibrariesDlg::IDC_INSERT));
  // Nothing was recorded, and no command went to the view either: the single command expected
  // further down belongs to the insert that follows.
  EXPECT_TRUE(dialog_->Inserted.empty());
  ASSERT_TRUE(ClickItem(dialog_->m_hWnd, 2));
  ASSERT_TRUE(driver_.ClickButton(dialog_->m_hWnd, CSymbolLibrariesDlg::IDC_INSERT));
  ASSERT_EQ(dialog_->Inserted.size(), 1u);
  const InsertedSymbol& symbol = dialog_->Inserted[0];
  EXPECT_EQ(symbol.Name, "s00002");
  EXPECT_EQ(symbol.Library, "Pipes");
  std::string name;
  ASSERT_EQ(facade_->GetElementSymbolName(symbol.Handle, &name), S_OK);
  EXPECT_EQ(name, "s00002");
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(facade_->GetElementBounds(symbol.Handle, &x1, &y1, &x2, &y2), S_OK);
  // Only the longer side is pinned to 200, so the check does not depend on the picture being
  // square.
  EXPECT_DOUBLE_EQ(std::max(x2 - x1, y2 - y1), 200.0);
  EXPECT_DOUBLE_EQ(std::min(x1, x2), 100.0);  // the view's centre (200, 150) less 100
  EXPECT_EQ(view_->commands, std::vector<UINT>{CSymbolLibrariesDlg::kSelectToolCommand});
  // With the edit tool in force the view is not told again; the source's symbol is kept.
  state_.MarkupTool = CSymbolLibrariesDlg::kEditTool;
  int before = -1, after = -1;
  dialog_->Source()->GetSymbolIndex(&before);
  // Symbol 0 is inserted by index, without touching the selection, which is still on item 2. The
  // source's current symbol is read on both sides to show that the insert leaves it where it was.
  EXPECT_TRUE(dialog_->InsertSymbol(0));
  dialog_->Source()->GetSymbolIndex(&after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(view_->commands.size(), 1u);
  // The library has symbols 0 to 2. An index outside them returns false and adds no entry, so the
  // count stays at the two successful inserts.
  EXPECT_FALSE(dialog_->InsertSymbol(7));  // no such symbol
  EXPECT_EQ(dialog_->Inserted.size(), 2u);
}

TEST_F(SymbolLibrariesDlgTest, TheWorkerDrawsAThousandPicturesWhileClicksAreAnswered) {
  LoopbackServer server;
  const std::string drawing = folder_ / "drawing.emf";
  lumen::testing::WriteText(drawing, TestDrawingEmf());
  std::string symbols;
  for (int i = 0; i < 1000; ++i) {
    // The comma goes before each entry except the first, as JSON allows none after the last. All
    // entries name the same drawing file, which has to exist before the server is asked for it.
    symbols += (i ? ", " : "") + std::string("{\"name\": \"n") + std::to_string(i) + "\", \"color\": [" +
               std::to_string(i % 256) + ", 0, 0], \"drawing_file\": \"" + drawing + "\"}";
  }
  LoopbackServer::Options options;
  options.program = LUMEN_SYMBOL_SERVER;
  ASSERT_TRUE(server.Start(R"({"symbol_server": {"libraries": [{"name": "Many", "symbols": [)" + symbols + "]}]}}",
                           options))
      << server.error();
  state_.SymbolLocation = 1;
  state_.SymbolUrl = server.Url("/SymbolServer.dll");
  Open();
  ASSERT_EQ(ItemCount(), 1000);
  // Clicks on the list and on Insert while the pictures arrive; each is timed from the click to
  // its answer (Insert waits for the worker's request in flight).
  std::vector<double> select_ms, insert_ms;
  // The highest index is 19 * 37 = 703, inside the 1000 items, and no item is clicked twice. The
  // loop ends early once the worker is done, since later clicks would measure nothing.
  for (int round = 0; round < 20 && dialog_->WorkerRunning(); ++round) {
    auto start = Clock::now();
    ASSERT_TRUE(ClickItem(dialog_->m_hWnd, round * 37));
    select_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    start = Clock::now();
    ASSERT_TRUE(driver_.ClickButton(dialog_->m_hWnd, CSymbolLibrariesDlg::IDC_INSERT));
    insert_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    driver_.ProcessEvents(20);
  }
  // Longer than the default wait, as a thousand pictures have to be requested and drawn.
  ASSERT_TRUE(WaitForWorker(120000));
  EXPECT_EQ(ImageList_GetImageCount(dialog_->ImageList()), 1000);
  // Each round selects one item and inserts it once, so the number of timings is also the number
  // of symbols expected.
  EXPECT_EQ(dialog_->Inserted.size(), select_ms.size());
  // Must come before the maxima below: max_element on an empty vector returns end(), which may not
  // be dereferenced.
  ASSERT_FALSE(select_ms.empty()) << "the worker ended before the first click";
  const double slowest_select = *std::max_element(select_ms.begin(), select_ms.end());
  const double slowest_insert = *std::max_element(insert_ms.begin(), insert_ms.end());
  std::printf("clicks while the worker ran: %zu; slowest selection %.1f ms, slowest insert %.1f ms\n",
              select_ms.size(), slowest_select, slowest_insert);
  // Generous bounds, far above what is measured, so that a loaded machine does not fail the test.
  EXPECT_LT(slowest_select, 2000.0);
  EXPECT_LT(slowest_insert, 2000.0);
}

TEST_F(SymbolLibrariesDlgTest, ClosingMidwayStopsTheWorkerAtOnce) {
  LoopbackServer server;
  std::string symbols;
  for (int i = 0; i < 1000; ++i) symbols += (i ? ", " : "") + std::string("{\"name\": \"n") + std::to_string(i) + "\"}";
  LoopbackServer::Options options;
  options.program = LUMEN_SYMBOL_SERVER;
  // At 20 ms a preview, the thousand pictures take at least 20 seconds, so a close after the fifth
  // is certain to come midway.
  ASSERT_TRUE(server.Start(R"({"symbol_server": {"preview_delay_ms": 20, "libraries": [{"name": "Slow", "symbols": [)" +
                               symbols + "]}]}}",
                           options))
      << server.error();
  state_.SymbolLocation = 1;
  state_.SymbolUrl = server.Url("/SymbolServer.dll");
  Open();
  ASSERT_TRUE(driver_.WaitFor([&] { return dialog_->PicturesDone() >= 5; }, 20000));
  const auto start = Clock::now();
  ASSERT_TRUE(driver_.ClickButton(dialog_->m_hWnd, IDOK));
  const double close_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // No wait comes before this check: the click on OK may return only after the worker has stopped.
  // dialog_ still owns the object, so it can be questioned after its window has closed.
  EXPECT_FALSE(dialog_->WorkerRunning());
  const int done = dialog_->PicturesDone();
  EXPECT_LT(done, 1000);
  // A worker still running could deliver about ten more pictures in these 200 ms, which the
  // comparison would reveal.
  driver_.ProcessEvents(200);
  EXPECT_EQ(dialog_->PicturesDone(), done);
  std::printf("closed after %d pictures in %.1f ms\n", done, close_ms);
  EXPECT_LT(close_ms, 2000.0);  // one request in flight at most
}

TEST_F(SymbolLibrariesDlgTest, SetupWithAnotherLocationListsOnlyTheNewLibraries) {
  Write(0, "Local one", 2);
  Write(1, "Local two", 2);
  LoopbackServer server;
  LoopbackServer::Options options;
  options.program = LUMEN_SYMBOL_SERVER;
  ASSERT_TRUE(server.Start(R"({"symbol_server": {"libraries": [{"name": "Remote", "symbols": [{"name": "r"}]}]}})",
                           options))
      << server.error();
  Open();
  ASSERT_EQ(BoxTexts().size(), 2u);
  const std::string url = server.Url("/SymbolServer.dll");
  // Registered before the click on Setup, because that click runs the modal dialog and returns
  // only after it has closed. The handler works inside the dialog and ends it with OK itself.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    driver_.ClickButton(r.window, CSymbolLibrarySetupDlg::IDC_INTERNET);
    driver_.TypeText(r.window, CSymbolLibrarySetupDlg::IDC_URL, url);
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{false, 0};
  });
  ASSERT_TRUE(driver_.ClickButton(dialog_->m_hWnd, CSymbolLibrariesDlg::IDC_SETUP));
  EXPECT_EQ(state_.SymbolLocation, 1);
  EXPECT_EQ(state_.SymbolUrl, url);
  // The old names must be gone, not merely followed by the new one.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Remote"});
  EXPECT_EQ(ItemCount(), 1);
  // The server is local to the test and is destroyed before TearDown closes the dialog, so the
  // worker has to finish its requests first.
  ASSERT_TRUE(WaitForWorker());
}

TEST_F(SymbolLibrariesDlgTest, ASourceThatCannotConnectLeavesTheDialogEmpty) {
  state_.SymbolFolder = folder_ / "missing";
  Open();
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(ItemCount(), 0);
  ASSERT_TRUE(WaitForWorker());
}

TEST_F(SymbolLibrariesDlgTest, TheEntryRunsTheDialogModally) {
  Write(0, "Pipes", 2);
  // The dialog belongs to RunSymbolLibrariesDialog and dialog_ stays null, so the handler may use
  // only the window it is handed, not the helpers that go through dialog_. Its clicks are not
  // asserted here; the returned list proves them.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    ClickItem(r.window, 1);
    driver_.ClickButton(r.window, CSymbolLibrariesDlg::IDC_INSERT);
    driver_.ClickButton(r.window, IDOK);
    return ModalAnswer{false, 0};
  });
  std::vector<InsertedSymbol> inserted;
  EXPECT_EQ(RunSymbolLibrariesDialog(&state_, view_, &top_, &inserted), IDOK);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].Name, "s00001");
}

// --- The setup dialog ---

class SymbolLibrarySetupDlgTest : public ::testing::Test {
 protected:
  // Opens the dialog with the location, runs `work` in it and answers with OK.
  void Run(int location, const std::function<void(HWND)>& work) {
    // The work runs while DoModal below is in its message loop, so the expectation has to be in
    // place first. Both fields are set anew for each run because dialog_ is reused, and a value
    // from an earlier run would otherwise remain.
    driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      work(r.window);
      driver_.ClickButton(r.window, IDOK);
      return ModalAnswer{false, 0};
    });
    dialog_.m_nLocation = location;
    dialog_.m_strFolder = "/old";
    ASSERT_EQ(dialog_.DoModal(), IDOK);
  }
  static bool On(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != 0; }

  TestDriver driver_;
  CControlState state_;
  CSymbolLibrarySetupDlg dialog_{&state_};
};

TEST_F(SymbolLibrarySetupDlgTest, EachLocationEnablesItsOwnControls) {
  using D = CSymbolLibrarySetupDlg;
  for (int location : {0, 1, 2}) {
    std::vector<bool> shown;
    Run(location, [&](HWND d) {
      for (int id : {D::IDC_FOLDER_LABEL, D::IDC_FOLDER, D::IDC_URL_LABEL, D::IDC_URL, D::IDC_VIEWER_SERVER, D::IDC_BROWSE}) {
        shown.push_back(On(d, id));
      }
    });
    // In the order of the ids above: location 1 gives false, false, true, true, false, true.
    // Browse is enabled for every location.
    const std::vector<bool> expected{location == 0, location == 0, location == 1, location == 1, location == 2, true};
    EXPECT_EQ(shown, expected) << location;
    EXPECT_EQ(dialog_.m_nLocation, location);
  }
}

TEST_F(SymbolLibrarySetupDlgTest, TheViewerServerCanBeKeptButNotChosenAgain) {
  using D = CSymbolLibrarySetupDlg;
  // Both start as true, so the test fails if the handler never runs.
  bool after_local = true, after_internet = true;
  Run(2, [&](HWND d) {
    driver_.ClickButton(d, D::IDC_LOCAL);
    after_local = On(d, D::IDC_VIEWER_SERVER);
    driver_.ClickButton(d, D::IDC_INTERNET);
    after_internet = On(d, D::IDC_VIEWER_SERVER);
  });
  EXPECT_FALSE(after_local);
  EXPECT_FALSE(after_internet);
  EXPECT_EQ(dialog_.m_nLocation, 1);
}

TEST_F(SymbolLibrarySetupDlgTest, BrowsingFillsTheFolderAndKeepsTheLocation) {
  using D = CSymbolLibrarySetupDlg;
  Run(1, [&](HWND d) {
    // Registered from inside the running dialog, just before the click on Browse that opens the
    // folder picker. The location is Internet here, so choosing a folder must not switch it to the
    // local one.
    driver_.Expect(ModalKind::kFolder, [](const ModalRequest&) {
      ModalAnswer answer{true, 1};
      answer.folder = "/srv/symbols";
      return answer;
    });
    driver_.ClickButton(d, D::IDC_BROWSE);
  });
  EXPECT_EQ(dialog_.m_strFolder, "/srv/symbols");
  EXPECT_EQ(dialog_.m_nLocation, 1);
}

TEST_F(SymbolLibrarySetupDlgTest, CancelKeepsTheValues) {
  // Run() is not used, as it answers with OK. Location 0 is set below so that the folder field is
  // enabled and takes the typed text, which Cancel then has to discard.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    driver_.TypeText(r.window, CSymbolLibrarySetupDlg::IDC_FOLDER, "/elsewhere");
    driver_.ClickButton(r.window, IDCANCEL);
    return ModalAnswer{false, 0};
  });
  dialog_.m_nLocation = 0;
  dialog_.m_strFolder = "/old";
  EXPECT_EQ(dialog_.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog_.m_strFolder, "/old");
}

}  // namespace
}  // namespace lumen::control
