// Opening, activating and closing documents through the control as a host drives it, against the
// test engine: the engine set-up, the host's FileOpen and FileClose answers, the document slots and
// file tabs, local archives made by Debian's zip, and the events in their order.
#include <QImage>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/activation.h"
#include "control/content/dib_canvas.h"
#include "control/content/document_file.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/view/panorel_view.h"
#include "control/view/view_services.h"
#include "control/frame/main_frame.h"
#include "control/frame/tabbed_view.h"
#include "control/frame/session_dialogs.h"
#include "control/frame/zip_archive_dlg.h"
#include "control/frame/overlay_compare_dlg.h"
#include "control/testing/test_engine_client.h"
#include "interfaces/engine.h"
#include "interfaces/engine_document.h"
#include "kernel/module.h"
#include "oleauto/event_firing.h"
#include "testing/test_support.h"
#include "ui/common_controls.h"
#include "ui/control_host.h"
#include "ui/test_driver.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/server_protocol.h"
#include "control/core/server_upload.h"
#include "control/testing/registered_module.h"
#include "net/testing/loopback_server.h"

namespace lumen::control {
namespace {

using lumen::ComPtr;
using lumen::testing::engine::Answer;
using lumen::ui::ControlHost;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::PropertyBag;
using lumen::ui::testing::TestDriver;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DocumentOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = lumen::testing::LoadRegisteredModule(LUMEN_MODULE_PATH);
    ASSERT_NE(module_, nullptr);
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    sink_ = lumen::MakeComObject<lumen::DispatchSink>(DIID__DLumenEvents);
    sink_->On(kEventFileOpen, [this](std::string path, int32_t* ok) {
      log_.push_back("FileOpen " + path);
      if (refuse_open_) *ok = 0;
    });
    sink_->On(kEventFileActivate, [this](std::string path) { log_.push_back("FileActivate " + path); });
    sink_->On(kEventFileClose, [this](std::string path, int32_t* ok) {
      log_.push_back("FileClose " + path);
      if (refuse_close_) *ok = 0;
    });
  }
  void TearDown() override {
    host_.Close();
    top_.DestroyWindow();
    FreeLibrary(module_);
  }

  // The control in local mode, its window made and its engine gate open.
  void Create(const std::vector<std::pair<const char*, lumen::Variant>>& properties = {}) {
    ComPtr<PropertyBag> bag = lumen::MakeComObject<PropertyBag>();
    for (const auto& [name, value] : properties) bag->Set(name, value);
    RECT place{10, 10, 410, 310};
    ASSERT_EQ(host_.Create(kLumenCtrlProgId, top_.m_hWnd, place, bag.get(), sink_.get()), S_OK);
    ASSERT_NE(Ctrl(), nullptr);
    ASSERT_EQ(Ctrl()->State.EngineGate, 1);
    log_.clear();
  }
  CLumenCtrl* Ctrl() { return dynamic_cast<CLumenCtrl*>(host_.Dispatch()); }
  CControlState& State() { return Ctrl()->State; }
  CMainFrame* Frame() { return Ctrl()->Frame(); }
  CTabbedView* Tabs() { return Frame()->TabbedView; }

  lumen::testing::TestEngine engine_;
  TestDriver driver_;
  HMODULE module_ = nullptr;
  CWnd top_;
  ControlHost host_;
  ComPtr<lumen::DispatchSink> sink_;
  std::vector<std::string> log_;
  bool refuse_open_ = false;
  bool refuse_close_ = false;
  lumen::testing::TempDir dir_;
};

TEST_F(DocumentOpenTest, LocalSourceSetsUpTheEngineAndOpensIntoSlotZeroWithATab) {
  Create();
  engine_.script().ClearCalls();
  Ctrl()->SetLocalSource("/data/plan.dwg");

  EXPECT_EQ(log_, (std::vector<std::string>{"FileOpen /data/plan.dwg", "FileActivate /data/plan.dwg"}));
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 1);
  EXPECT_EQ(Ctrl()->GetLoadedFileName(0), "/data/plan.dwg");
  EXPECT_EQ(Ctrl()->GetLoadedFileName(1), "");
  EXPECT_EQ(Ctrl()->GetSource(), "/data/plan.dwg");
  EXPECT_EQ(Ctrl()->GetActiveFile(), 0);
  EXPECT_EQ(Ctrl()->GetLocalMode(), 1);
  ASSERT_NE(Tabs(), nullptr);
  ASSERT_EQ(Tabs()->GetTabCount(), 1);
  EXPECT_EQ(Tabs()->GetCaption(0), "plan.dwg");
  EXPECT_EQ(Tabs()->GetView(0)->Document, State().DocumentSlots[0]);
  // LocalSource joins the recent files; the list always has eight entries.
  EXPECT_EQ(Ctrl()->GetRecentFiles(), 8);
  EXPECT_EQ(Ctrl()->GetRecentFileName(0), "/data/plan.dwg");
  EXPECT_NE(Ctrl()->GetDocumentPtr().get(), nullptr);

  // The seven components in their order, then the filter key, then the load settings.
  std::vector<std::string> setup;
  for (const auto& call : engine_.script().Calls()) {
    if (call.method == "created" || call.method == "SetFilterKey" || call.method == "SetLoadSettings") {
      setup.push_back(call.Text());
    }
  }
  ASSERT_GE(setup.size(), 9u);
  setup.resize(9);
  EXPECT_THAT(setup, ElementsAre("KvEngine.created()", "KvDisplay.created()", "KvDisplay3D.created()",
                                 "KvPrinter.created()", "KvPrinter3D.created()", "KvText.created()",
                                 "KvLoadSettings.created()",
                                 R"(KvEngine.SetFilterKey(0, "Software\Kelvanto\ZurerU\KvFilters"))",
                                 "KvEngine.SetLoadSettings(KvLoadSettings#1)"));
  // A second set-up creates nothing.
  const int engines = engine_.script().CreatedObjects("KvEngine");
  EXPECT_EQ(Frame()->SetupEngine(), 1);
  EXPECT_EQ(engine_.script().CreatedObjects("KvEngine"), engines);
}

// The control's view members act through the active view, which shows the sample drawing's red sheet.
TEST_F(DocumentOpenTest, TheViewMembersZoomTurnAndSetTheMouseModeOfTheActiveView) {
  const std::string sample = dir_ / "plan.kvc";
  ASSERT_EQ(lumen::testing::RunCommand({LUMEN_SAMPLE_DRAWING_PATH, sample}).status, 0);
  Create();
  Ctrl()->SetLocalSource(sample);
  ASSERT_EQ(Tabs()->GetTabCount(), 1);
  CPanorelView* view = Tabs()->GetView(0);
  CDocumentFile* document = State().DocumentSlots[0];

  EXPECT_EQ(Ctrl()->Zoom(1), 0);
  const double all = Ctrl()->GetZoomScale();
  EXPECT_EQ(all, view->ZoomFactor);
  driver_.ProcessEvents(50);
  const QImage shown = driver_.Grab(view->m_hWnd);
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(144, 153, 174));  // the surround

  Ctrl()->Zoom(4);
  EXPECT_DOUBLE_EQ(Ctrl()->GetZoomScale(), all * 1.5);
  Ctrl()->Zoom(6);
  Ctrl()->Zoom(-1);
  EXPECT_DOUBLE_EQ(Ctrl()->GetZoomScale(), all * 1.5);
  Ctrl()->SetZoomScale(0.05);
  EXPECT_DOUBLE_EQ(view->ZoomFactor, 0.05);

  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(Ctrl()->ZoomToCoordinates(100, 100, 0, 0), 1);
  EXPECT_DOUBLE_EQ(view->ZoomFactor, std::min(client.Width(), client.Height()) / 100.0);
  EXPECT_EQ(Ctrl()->ZoomToCoordinates(5, 5, 5, 5), 0);

  const int width = view->ExtentWidth, height = view->ExtentHeight;
  Ctrl()->SetRotation(1);
  EXPECT_EQ(Ctrl()->GetRotation(), 1);
  EXPECT_EQ(document->Rotation, 90);
  EXPECT_EQ(view->ExtentWidth, height);
  EXPECT_EQ(view->ExtentHeight, width);

  EXPECT_EQ(Ctrl()->SetMouseActionType(2, 0, 0), 0);
  EXPECT_EQ(view->MouseMode, CPanorelView::kModePan);
  Ctrl()->SetMouseActionType(42, 0, 0);
  EXPECT_EQ(view->MouseMode, CPanorelView::kModeNone);
  Ctrl()->SetActiveLayout(3);  // no such layout
  EXPECT_EQ(view->Layout, 0);
}

TEST_F(DocumentOpenTest, RefusalsFailuresAndTheSlotLimit) {
  Create();
  // The host answers FileOpen with cancel: nothing is opened, no engine document is made.
  refuse_open_ = true;
  const int made = engine_.script().CreatedObjects("KvEngineDocument");
  Ctrl()->SetSource("/data/a.dwg");
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_EQ(engine_.script().CreatedObjects("KvEngineDocument"), made);
  refuse_open_ = false;

  // The engine cannot open the file: its code 5 is kept as 1005 and the slot is released.
  engine_.script().Queue("KvEngineDocument.Open", Answer::Result(1));
  engine_.script().Queue("KvEngineDocument.GetErrorCode", Answer{5});
  driver_.AnswerMessageBox(IDOK);
  EXPECT_EQ(Frame()->OpenDocumentFile("/data/broken.dwg", 0, 0), 0);
  EXPECT_EQ(Ctrl()->GetLastError(), 1005);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_EQ(Tabs()->GetTabCount(), 0);
  EXPECT_THAT(Frame()->StatusText, ::testing::EndsWith("opened: /data/broken.dwg"));
  EXPECT_FALSE(Frame()->ProgressShown);
  // The user is told in a message box; an engine code with no words of its own gives the plain reason.
  ASSERT_EQ(driver_.Requests().size(), 1u);
  EXPECT_THAT(driver_.Requests()[0].text, ::testing::EndsWith("opened: /data/broken.dwg: it could not be opened"));

  // 99 documents fill the slots; the 100th is refused without a message.
  for (int i = 0; i < CControlState::kMaxDocuments; ++i) {
    ASSERT_EQ(Frame()->OpenDocumentFile("/data/d" + std::to_string(i) + ".dwg", 0, 0), 1) << i;
  }
  EXPECT_EQ(Frame()->OpenDocumentFile("/data/one-too-many.dwg", 0, 0), 0);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 99);
  EXPECT_EQ(Tabs()->GetTabCount(), 99);
  EXPECT_FALSE(Frame()->ProgressShown);
  EXPECT_EQ(driver_.Requests().size(), 1u);  // the broken file's message box alone
}

TEST_F(DocumentOpenTest, ASecondOpenOfTheSameNameActivatesItsTab) {
  Create();
  ASSERT_EQ(Frame()->OpenDocumentFile("/data/a.dwg?rev=2", 0, 0), 1);
  ASSERT_EQ(Frame()->OpenDocumentFile("/data/b.dwg", 0, 0), 1);
  EXPECT_EQ(State().ActiveDocument, 1);
  log_.clear();
  const int made = engine_.script().CreatedObjects("KvEngineDocument");
  // Found again by its name without the query.
  EXPECT_EQ(Frame()->OpenDocumentFile("/data/a.dwg", 0, 0), 1);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 2);
  EXPECT_EQ(engine_.script().CreatedObjects("KvEngineDocument"), made);
  EXPECT_EQ(Tabs()->GetActiveTab(), 0);
  EXPECT_EQ(State().ActiveDocument, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"FileOpen /data/a.dwg", "FileActivate /data/a.dwg?rev=2"}));
  // Another letter case is another document.
  EXPECT_EQ(Frame()->OpenDocumentFile("/data/A.dwg", 0, 0), 1);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 3);

  // Single-document mode closes every open document first, even the one asked for again.
  Ctrl()->SetSingleDocumentMode(1);
  EXPECT_EQ(Frame()->OpenDocumentFile("/data/b.dwg", 0, 0), 1);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 1);
  EXPECT_EQ(Tabs()->GetTabCount(), 1);
}

// Printing a file unattended opens it, prints it and closes it again; a file the user has open is
// printed from its tab and stays open, on the page it shows.
// A hole the view's Add Hole finished reaches the markup component as its element's hole command
// (22: handle, count, the points), through the handler the frame gives the views.
TEST_F(DocumentOpenTest, AFinishedHoleGoesToTheMarkupComponentAsTheElementsHole) {
  Create();
  engine_.script().Set("KvEngineDocument.IsPageLoaded", Answer{1});
  ASSERT_EQ(Frame()->OpenDocumentFile("/data/a.dwg", 0, 0), 1);
  CPanorelView* view = Frame()->GetActiveDocView();
  ASSERT_NE(view, nullptr);
  const auto& add_hole = lumen::control::GetViewServices().add_hole;
  ASSERT_TRUE(add_hole) << "the frame gives the views a hole handler";
  view->Document->DirectionY = 0;
  engine_.script().ClearCalls();
  add_hole(&State(), view, 7, {{10, 10}, {20, 10}, {20, 20}});
  std::vector<std::string> commands;
  for (const auto& call : engine_.script().Calls())
    if (call.method == "ExecuteCommand") commands.push_back(call.args);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_THAT(commands[0], HasSubstr("22;7;3;10;10;20;10;20;20;"));
}

TEST_F(DocumentOpenTest, PrintLocalDocumentClosesOnlyTheDocumentItOpened) {
  Create();
  engine_.script().Set("KvEngineDocument.IsPageLoaded", Answer{1});
  ASSERT_EQ(Frame()->OpenDocumentFile("/data/a.dwg", 0, 0), 1);
  ASSERT_EQ(Frame()->OpenDocumentFile("/data/b.dwg", 0, 0), 1);
  log_.clear();
  EXPECT_EQ(Ctrl()->PrintLocalDocument("/data/a.dwg"), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"FileOpen /data/a.dwg", "FileActivate /data/a.dwg"}));
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 2);
  EXPECT_EQ(Ctrl()->GetLoadedFileName(0), "/data/a.dwg");
  EXPECT_EQ(Tabs()->GetTabCount(), 2);
  EXPECT_EQ(State().ActiveDocument, 0);

  log_.clear();
  EXPECT_EQ(Ctrl()->PrintLocalDocument("/data/c.dwg"), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"FileOpen /data/c.dwg", "FileActivate /data/c.dwg", "FileClose /data/c.dwg"}));
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 2);
  EXPECT_EQ(Tabs()->GetTabCount(), 2);
  EXPECT_EQ(Ctrl()->GetLoadedFileName(1), "/data/b.dwg");
}

// In single-document mode, with the file tabs shown or not, the printed file opens beside the user's
// document and goes again; the user's document is shown and active afterwards.
TEST_F(DocumentOpenTest, PrintLocalDocumentInSingleDocumentModeLeavesTheUsersDocumentOpen) {
  for (int file_tabs : {1, 0}) {
    SCOPED_TRACE(file_tabs ? "with file tabs" : "without file tabs");
    Create();
    engine_.script().Set("KvEngineDocument.IsPageLoaded", Answer{1});
    Ctrl()->SetSingleDocumentMode(1);
    Ctrl()->SetFileTabs(file_tabs);
    ASSERT_EQ(Frame()->OpenDocumentFile("/data/a.dwg", 0, 0), 1);
    CPanorelView* users_view = Frame()->GetActiveDocView();
    ASSERT_NE(users_view, nullptr);
    CDocumentFile* users_document = users_view->Document;
    log_.clear();
    EXPECT_EQ(Ctrl()->PrintLocalDocument("/data/c.dwg"), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"FileOpen /data/c.dwg", "FileActivate /data/c.dwg",
                                              "FileClose /data/c.dwg"}));
    ASSERT_EQ(Ctrl()->GetLoadedFiles(), 1);
    EXPECT_EQ(Ctrl()->GetLoadedFileName(0), "/data/a.dwg");
    EXPECT_EQ(Frame()->GetActiveDocView(), users_view);
    EXPECT_EQ(Tabs()->GetActiveView(), users_view);
    EXPECT_TRUE(::IsWindowVisible(users_view->m_hWnd));
    EXPECT_EQ(State().GetActiveDocument(), users_document);
    EXPECT_EQ(Tabs()->GetTabCount(), file_tabs);
    // Single-document mode still replaces the document on the next open.
    ASSERT_EQ(Frame()->OpenDocumentFile("/data/b.dwg", 0, 0), 1);
    EXPECT_EQ(Ctrl()->GetLoadedFiles(), 1);
    EXPECT_EQ(Ctrl()->GetLoadedFileName(0), "/data/b.dwg");
    host_.Close();
  }
}

TEST_F(DocumentOpenTest, EngineCreationFailingIsToldOnceAndLaterCallsFail) {
  engine_.script().FailCreation("KvEngine", REGDB_E_CLASSNOTREG);
  driver_.AnswerMessageBox(IDOK);
  Create();
  // The idle update may already have tried; every later call fails silently.
  EXPECT_EQ(Frame()->SetupEngine(), 0);
  driver_.ProcessEvents(250);
  EXPECT_EQ(Frame()->SetupEngine(), 0);
  Ctrl()->SetLocalSource("/data/a.dwg");
  ASSERT_EQ(driver_.Requests().size(), 1u);
  EXPECT_EQ(driver_.Requests()[0].kind, ModalKind::kMessageBox);
  EXPECT_THAT(driver_.Requests()[0].text, ::testing::EndsWith(" (0x80040154)"));
  EXPECT_EQ(driver_.Requests()[0].caption, "PanorelServer");
  EXPECT_EQ(Ctrl()->GetLocalMode(), 0);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_EQ(engine_.script().CreatedObjects("KvDisplay"), 0);
  engine_.script().FailCreation("KvEngine", S_OK);
}

TEST_F(DocumentOpenTest, ClosingSlotZeroOfThreeShiftsTheSlotsAndFiresInOrder) {
  Create();
  for (const char* path : {"/data/a.dwg", "/data/b.dwg", "/data/c.dwg"}) ASSERT_EQ(Frame()->OpenDocumentFile(path, 0, 0), 1);
  CDocumentFile* b = State().DocumentSlots[1];
  CDocumentFile* c = State().DocumentSlots[2];
  Ctrl()->SetActiveFile(0);
  EXPECT_EQ(Tabs()->GetActiveTab(), 0);

  // Refused by the host: everything stays.
  refuse_close_ = true;
  log_.clear();
  Frame()->OnFileClose();
  EXPECT_EQ(log_, (std::vector<std::string>{"FileClose /data/a.dwg"}));
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 3);
  EXPECT_EQ(Tabs()->GetTabCount(), 3);
  refuse_close_ = false;

  // File Close of the active document, posted as the command.
  log_.clear();
  Ctrl()->FileCloseActive();
  ASSERT_TRUE(driver_.WaitFor([&] { return Ctrl()->GetLoadedFiles() == 2; }));
  EXPECT_EQ(log_, (std::vector<std::string>{"FileClose /data/a.dwg"}));
  EXPECT_EQ(State().DocumentSlots[0], b);
  EXPECT_EQ(State().DocumentSlots[1], c);
  EXPECT_EQ(Tabs()->GetTabCount(), 2);
  EXPECT_EQ(State().GetActiveDocument(), b);

  // Closing the last slot while it is active leaves ActiveDocument on a slot that exists.
  Ctrl()->SetActiveFile(1);
  EXPECT_EQ(State().ActiveDocument, 1);
  log_.clear();
  Ctrl()->FileClose("/DATA/C.DWG");
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 2) << "a local name in another case names another file";
  Ctrl()->FileClose("/data/c.dwg");
  EXPECT_TRUE(log_.empty()) << "a close the host asked for is not offered to it";
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 1);
  EXPECT_EQ(State().GetActiveDocument(), b);
  EXPECT_EQ(Ctrl()->GetSource(), "/data/b.dwg");
  Ctrl()->FileClose("b.dwg");
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 1) << "only the whole tab name closes";

  Ctrl()->FileCloseIndex(-1);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_EQ(Tabs()->GetTabCount(), 0);
  EXPECT_EQ(State().GetActiveDocument(), nullptr);
  EXPECT_EQ(Ctrl()->GetSource(), "");
}

// A content stream needs no filter: with the engine set up the control still reads the sample
// drawing itself, pages, layers and picture, and hands the engine nothing of it.
TEST_F(DocumentOpenTest, AContentStreamFileOpensInTheViewerWhateverEngineIsRegistered) {
  const std::string sample = dir_ / "plan.kvc";
  ASSERT_EQ(lumen::testing::RunCommand({LUMEN_SAMPLE_DRAWING_PATH, sample}).status, 0);
  Create();
  ASSERT_EQ(Frame()->SetupEngine(), 1);
  const int engine_documents = engine_.script().CreatedObjects("KvEngineDocument");
  engine_.script().ClearCalls();
  Ctrl()->SetLocalSource(sample);

  EXPECT_EQ(log_, (std::vector<std::string>{"FileOpen " + sample, "FileActivate " + sample}));
  EXPECT_EQ(Ctrl()->GetLocalMode(), 1);
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 1);
  EXPECT_EQ(engine_.script().CreatedObjects("KvEngineDocument"), engine_documents);
  CDocumentFile* document = State().DocumentSlots[0];
  EXPECT_EQ(document->EngineDocument, nullptr);
  EXPECT_EQ(document->FilterName, "Sample drawing");
  EXPECT_EQ(Tabs()->GetCaption(0), "plan.kvc");
  EXPECT_EQ(Ctrl()->GetLayoutPages(0), 2);
  EXPECT_EQ(Ctrl()->GetFileLayers(), 0);

  // Page 1 drawn at a tenth: the red sheet under its blue top edge, by the control's own renderers.
  CDibCanvas canvas(100, 80, 24);
  document->Draw(canvas.dc(), RGB(255, 255, 255), 0, 0, 0, 0, 100, 80, 0, 0, 0.1, 0.1);
  EXPECT_EQ(GetPixel(canvas.dc(), 50, 40), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(canvas.dc(), 50, 0), RGB(0, 0, 255));
  Ctrl()->SetActivePage(1);
  EXPECT_EQ(Ctrl()->GetActivePage(), 1);
  ASSERT_EQ(document->LoadPageAndWait(1), 0);
  document->Draw(canvas.dc(), RGB(255, 255, 255), 0, 0, 0, 0, 100, 80, 0, 0, 0.1, 0.1);
  EXPECT_EQ(GetPixel(canvas.dc(), 50, 40), RGB(0, 255, 0));
  for (const auto& call : engine_.script().Calls())
    EXPECT_EQ(call.Text().find("KvDisplay."), std::string::npos) << call.Text();
}

TEST_F(DocumentOpenTest, AHostClosingTheDocumentInsideAnEngineCallbackClosesItAfterTheCall) {
  Create();
  ASSERT_EQ(Frame()->OpenDocumentFile("/data/a.dwg", 0, 0), 1);
  CDocumentFile* document = State().DocumentSlots[0];
  sink_->On(kEventProgress, [this](int32_t, int32_t*) {
    log_.push_back("Progress");
    Ctrl()->FileClose("/data/a.dwg");
  });
  engine_.script().ClearCalls();
  engine_.script().Queue("KvEngineDocument.Open",
                         Answer{}.Fire(lumen::testing::engine::Event{kEngineEventProgress, {40}}));
  // The engine reads the file again and reports progress; the host closes the tab meanwhile.
  Frame()->BeginProgress();
  document->OpenEngineDocument("/data/a.dwg");
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_EQ(Tabs()->GetTabCount(), 0);
  std::vector<std::string> names = lumen::testing::engine::Names(engine_.script().Calls());
  EXPECT_NE(std::find(names.begin(), names.end(), "KvEngineDocument.Progress"), names.end());
  EXPECT_EQ(engine_.script().LiveObjects("KvEngineDocument"), 0);
}

// An archive of two entries of the same file name in different folders, and a folder entry.
class ArchiveOpenTest : public DocumentOpenTest {
 protected:
  std::string MakeArchive() {
    std::filesystem::create_directories(dir_ / "src/one");
    std::filesystem::create_directories(dir_ / "src/two");
    std::ofstream(dir_ / "src/one/x.dwg") << "first";
    std::ofstream(dir_ / "src/two/x.dwg") << "second";
    const std::string archive = dir_ / "set.zip";
    const std::string command = "cd '" + (dir_ / "src") + "' && zip -q -r '" + archive + "' one two";
    if (std::system(command.c_str()) != 0) return {};
    return archive;
  }
  // Answers the archive dialog by choosing `rows` and pressing "View Selected".
  void ChooseRows(std::vector<int> rows, std::vector<std::string>* listed) {
    driver_.Expect(ModalKind::kDialog, [this, rows, listed](const ModalRequest& request) {
      CListCtrl list;
      list.m_hWnd = ::GetDlgItem(request.window, CZipArchiveDlg::IDC_ENTRIES);
      for (int i = 0; i < list.GetItemCount(); ++i) listed->push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 2));
      for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      list.m_hWnd = nullptr;
      driver_.ClickButton(request.window, IDOK);
      return lumen::ui::ModalAnswer{false, 0};
    });
  }
};

TEST_F(ArchiveOpenTest, ChosenEntriesOpenFromAPrivateFolderThatGoesWithThem) {
  const std::string archive = MakeArchive();
  ASSERT_FALSE(archive.empty()) << "zip failed";
  Create();
  State().UnzipLibraryPath = LUMEN_UNZIP_PATH;
  std::vector<std::string> listed;
  // zip lists one/, one/x.dwg, two/, two/x.dwg; a folder entry shows an empty file-name part.
  ChooseRows({1, 3}, &listed);
  ASSERT_EQ(Frame()->OpenDocumentFile(archive, 1, 1), 1);
  EXPECT_THAT(listed, ElementsAre("|0", "x.dwg|5", "|0", "x.dwg|6"));
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 2);
  CDocumentFile* first = State().DocumentSlots[0];
  CDocumentFile* second = State().DocumentSlots[1];
  EXPECT_NE(first->Path, second->Path);
  EXPECT_EQ(first->TabName, "x.dwg");
  std::string text;
  std::getline(std::ifstream(first->Path), text);
  EXPECT_EQ(text, "first");
  std::getline(std::ifstream(second->Path), text);
  EXPECT_EQ(text, "second");
  const ArchiveFolder* folder = Frame()->DocumentArchiveFolder(first);
  ASSERT_NE(folder, nullptr);
  const std::string folder_path = folder->path();
  EXPECT_EQ(Ctrl()->GetRecentFileName(0), "") << "archives do not join the recent files";

  Ctrl()->FileCloseIndex(0);
  EXPECT_TRUE(std::filesystem::exists(folder_path)) << "the other entry still uses it";
  Ctrl()->FileCloseIndex(0);
  EXPECT_FALSE(std::filesystem::exists(folder_path));
}

TEST_F(ArchiveOpenTest, CancellingOrChoosingOnlyFoldersOpensNothing) {
  const std::string archive = MakeArchive();
  ASSERT_FALSE(archive.empty()) << "zip failed";
  Create();
  State().UnzipLibraryPath = LUMEN_UNZIP_PATH;
  driver_.AnswerDialog(IDCANCEL);
  EXPECT_EQ(Frame()->OpenDocumentFile(archive, 0, 0), 0);
  std::vector<std::string> listed;
  ChooseRows({0, 2}, &listed);
  EXPECT_EQ(Frame()->OpenDocumentFile(archive, 0, 0), 0);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_FALSE(Frame()->ProgressShown);
  EXPECT_TRUE(driver_.Unexpected().empty());

  // A file named like an archive that the library cannot read goes to the engine unchanged.
  const std::string fake = dir_ / "fake.zip";
  std::ofstream(fake) << "PK\x03\x04 not really";
  EXPECT_EQ(Frame()->OpenDocumentFile(fake, 0, 0), 1);
  EXPECT_EQ(State().DocumentSlots[0]->Path, fake);
}

// The XML start-up configuration of the container opens its document at window creation, then the
// overlays, each after the one before has its first page, and asks the frame for the overlay.
TEST_F(DocumentOpenTest, TheStartConfigurationOpensItsDocumentAndOverlays) {
  const std::string config = dir_ / "start.xml";
  std::ofstream(config) << "<Start><LOAD_INFO><IMAGE_INFO><COMPARE>yes</COMPARE><URL>/data/a.dwg</URL>"
                           "<URL>/data/b.dwg</URL><URL>/data/c.dwg</URL></IMAGE_INFO>"
                           "<MARKUP_INFO><MARKUP_URL>/data/a.xcm</MARKUP_URL></MARKUP_INFO></LOAD_INFO></Start>";
  Create({{"XmlUrl", lumen::Variant(config.c_str())}});
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 4);
  EXPECT_EQ(Ctrl()->GetLoadedFileName(0), "/data/a.dwg");
  EXPECT_EQ(Ctrl()->GetLoadedFileName(2), "/data/c.dwg");
  EXPECT_EQ(State().XmlConfigActive, 1);
  // The overlay window joins them in a slot and a tab of its own: the first document under the two
  // others, which are compared with it.
  ASSERT_EQ(State().DocumentCount, 4);
  CDocumentFile* window = State().DocumentSlots[3];
  ASSERT_TRUE(window->OverlayWindow);
  ASSERT_EQ(window->OverlayCount, 3);
  EXPECT_EQ(window->OverlayEntries[0].Slot, 0);
  EXPECT_EQ(window->OverlayEntries[0].Base, 1);
  EXPECT_EQ(window->OverlayEntries[2].Slot, 2);
  EXPECT_EQ(window->OverlayEntries[2].Drawing, 1);
  EXPECT_EQ(Tabs()->GetCaption(3), window->Path);
}

// A server that takes the request and never answers holds the open only until the person presses
// Escape: the status bar shows the wait's progress bar, the key reaches the wait (real key events
// through the window layer), the request ends there and not at its time-outs (30 s to connect,
// 120 s to receive), no document opens and the bar goes away.
TEST_F(DocumentOpenTest, EscapeCancelsAServerRequestThatIsNeverAnswered) {
  lumen::testing::LoopbackServer server;
  ASSERT_TRUE(server.Start(R"({"routes": [{"path": "*", "hang_ms": 60000}]})")) << server.error();
  Create();
  Ctrl()->SetIsapiUrl(server.Url("/scripts/ext.dll"));
  bool progress_shown = false;
  int presses = 0;
  QTimer escape;
  QObject::connect(&escape, &QTimer::timeout, [&] {
    progress_shown = progress_shown || Frame()->ProgressShown;
    ++presses;
    driver_.PressKey(Frame()->m_hWnd, VK_ESCAPE);
  });
  escape.start(50);
  const auto start = std::chrono::steady_clock::now();
  Ctrl()->SetSource("Plans/plan.dwg");
  const auto waited = std::chrono::steady_clock::now() - start;
  escape.stop();
  EXPECT_LT(waited, std::chrono::seconds(5)) << "the wait ran on to a time-out";
  EXPECT_EQ(presses, 1) << "one Escape ends the whole open";
  EXPECT_TRUE(progress_shown) << "the status bar shows the wait";
  EXPECT_FALSE(Frame()->ProgressShown);
  EXPECT_EQ(State().DocumentCount, 0);
  EXPECT_EQ(Frame()->StatusText, "The wait was cancelled: " + server.Url("/scripts/ext.dll?FormRequest"));
}

// Server mode: the document server of control/core/testing answers "FileStream" with a content stream
// written by the test tree's writer; the view loads the page on its timer and the frame fires
// LoadComplete after FileActivate.
TEST_F(DocumentOpenTest, ASourceOnTheServerStreamsItsFirstPageAndCompletesTheLoad) {
  namespace cs = lumen::testing::content;
  cs::Document document;
  document.format_name = "Server drawing";
  cs::Layout layout;
  layout.name = "Sheet";
  cs::Page first, second;
  first.name = "first";
  second.name = "second";
  layout.pages = {first, second};
  document.layouts = {layout};
  const std::string stream = dir_ / "plan.kvc";
  lumen::testing::WriteBytes(stream, cs::WriteContentStream(document).bytes);

  lumen::testing::LoopbackServer server;
  lumen::testing::LoopbackServer::Options options;
  options.program = LUMEN_DOCUMENT_SERVER;
  ASSERT_TRUE(server.Start(R"({"routes": [], "document_server": {"files": {"Plans/plan.dwg": ")" + stream + R"("}}})",
                           options))
      << server.error();
  sink_->On(kEventLoadComplete, [this](std::string path, int32_t page) {
    log_.push_back("LoadComplete " + path + " " + std::to_string(page));
  });
  Create();
  Ctrl()->SetIsapiUrl(server.Url("/scripts/ext.dll"));
  Ctrl()->SetSource("Plans/plan.dwg");

  ASSERT_TRUE(driver_.WaitFor([&] { return log_.size() >= 3; }));
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[0], "FileOpen Plans/plan.dwg");
  EXPECT_EQ(log_[1], "FileActivate Plans/plan.dwg");
  // Both carry the name the document was opened under, not the server's request object.
  EXPECT_EQ(log_[2], "LoadComplete Plans/plan.dwg 0");
  EXPECT_EQ(Ctrl()->GetLocalMode(), 0);
  ASSERT_EQ(State().DocumentCount, 1);
  CDocumentFile* opened = State().DocumentSlots[0];
  EXPECT_EQ(opened->FormatName, "Server drawing");
  EXPECT_EQ(opened->PageName, "first");
  EXPECT_EQ(opened->ServerFileName, "Plans/plan.dwg");
  EXPECT_EQ(engine_.script().CreatedObjects("KvEngine"), 0);  // no engine in server mode
  bool streamed = false;
  for (const auto& request : server.Requests())
    streamed |= request.body.find("&Command=FileStream&FileName=Plans/plan.dwg") != std::string::npos;
  EXPECT_TRUE(streamed);
}

// Local documents opened while the control works with the document server of control/core/testing:
// the upload before the stream, the drawing's references, and archives the server unpacks.
class ServerOpenTest : public ArchiveOpenTest {
 protected:
  // A content stream with one page, which the server sends for every document of these tests.
  std::string Stream() {
    namespace cs = lumen::testing::content;
    cs::Document document;
    cs::Layout layout;
    layout.name = "Sheet";
    layout.pages = {cs::Page{}};
    document.layouts = {layout};
    const std::string path = dir_ / "served.kvc";
    lumen::testing::WriteBytes(path, cs::WriteContentStream(document).bytes);
    return path;
  }
  // The control in server mode against the test server with these fixtures (the text of its
  // "document_server" object without the braces).
  void StartServer(const std::string& fixtures) {
    LoopbackServer::Options options;
    options.program = LUMEN_DOCUMENT_SERVER;
    ASSERT_TRUE(server_.Start(R"({"routes": [], "document_server": {)" + fixtures + "}}", options)) << server_.error();
    Create();
    Ctrl()->SetIsapiUrl(server_.Url("/scripts/ext.dll"));
  }
  // The rows of the participants pane: "name|role".
  std::vector<std::string> Participants() {
    std::vector<std::string> rows;
    const CSortListCtrl& list = Frame()->ParticipantsPane.List;
    for (int i = 0; list.m_hWnd && i < list.GetItemCount(); ++i)
      rows.push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1));
    return rows;
  }
  // One session poll of the view, and its answers taken as the window's timer would take them.
  bool Poll(CPanorelView* view, const std::function<bool()>& done) {
    view->SendMessage(WM_TIMER, CPanorelView::kSessionPollTimer, 0);
    return driver_.WaitFor([&] {
      view->SendMessage(WM_TIMER, CPanorelView::kSessionAnswerTimer, 0);
      return done();
    }, 15000);
  }
  // The join dialog's next run: the rows it lists ("ID|Name|Document") into `rows`, that row chosen, Join.
  void JoinRow(int row, std::vector<std::string>* rows = nullptr) {
    driver_.Expect(ModalKind::kDialog, [this, row, rows](const ModalRequest& request) {
      CListCtrl list;
      list.m_hWnd = ::GetDlgItem(request.window, CJoinSessionDlg::IDC_SESSIONS);
      for (int i = 0; rows && i < list.GetItemCount(); ++i)
        rows->push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1) + "|" + list.GetItemText(i, 2));
      list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      list.m_hWnd = nullptr;
      driver_.ClickButton(request.window, IDOK);
      return lumen::ui::ModalAnswer{false, 0};
    });
  }
  static std::string Identity(const std::string& path) {
    std::string name;
    EXPECT_EQ(MakeUploadName(path, &name), 1);
    return name;
  }
  // Requests of one command, by their FileName or UploadFileName field as the server decoded it.
  std::vector<std::string> Sent(const std::string& command) {
    std::vector<std::string> names;
    for (const auto& request : server_.Requests()) {
      if (request.body.find("&Command=" + command + "&") == std::string::npos) continue;
      std::string field = command == "AddUploadData" ? "UploadFileName=" : "FileName=";
      const size_t at = request.body.find("&" + field);
      std::string value = request.body.substr(at + field.size() + 1);
      value.resize(std::min(value.find('&'), value.size()));
      std::string decoded;
      UrlDecode(value, &decoded);
      names.push_back(decoded);
    }
    return names;
  }
  std::string Uploaded(const std::string& server_name) {
    std::string file = server_name;
    std::replace(file.begin(), file.end(), '/', '_');
    return lumen::testing::ReadText(server_.folder() + "/uploads/" + file);
  }

  using LoopbackServer = lumen::testing::LoopbackServer;
  LoopbackServer server_;
};

TEST_F(ServerOpenTest, ALocalFileGoesUpInPiecesAndOpensUnderTheServersName) {
  const std::string path = dir_ / "Plan.A.dat";
  std::string data(32768, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) >> 3);
  lumen::testing::WriteText(path, data);
  const std::string identity = Identity(path);
  ASSERT_EQ(identity.rfind("plan-8000-", 0), 0u) << identity;
  StartServer(R"("files": {"upload/)" + identity + R"(": ")" + Stream() + R"("})");
  std::vector<int> percents;
  sink_->On(kEventProgress, [&](int32_t percent, int32_t*) { percents.push_back(percent); });

  // The user is asked first; No ends the open before anything is sent.
  driver_.AnswerMessageBox(IDNO);
  EXPECT_EQ(Frame()->OpenDocumentFile(path, 1, 1), 0);
  EXPECT_TRUE(Sent("CreateUploadFile").empty());
  ASSERT_EQ(driver_.Requests().size(), 1u);
  EXPECT_EQ(driver_.Requests()[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(driver_.Requests()[0].caption, "");

  driver_.AnswerMessageBox(IDYES);
  ASSERT_EQ(Frame()->OpenDocumentFile(path, 1, 1), 1)
      << Frame()->StatusText << "; created " << Sent("CreateUploadFile").size() << ", pieces "
      << Sent("AddUploadData").size() << ", streamed " << Sent("FileStream").size();
  const std::string server_name = "upload/" + identity;
  // Two full pieces; the server decoded each (Base64, then zlib) back to the file.
  EXPECT_EQ(Sent("AddUploadData"), (std::vector<std::string>{server_name, server_name}));
  EXPECT_EQ(Uploaded(server_name), data);
  EXPECT_EQ(percents, (std::vector<int>{50, 100}));
  EXPECT_EQ(Sent("FileStream"), std::vector<std::string>{server_name});
  ASSERT_EQ(State().DocumentCount, 1);
  EXPECT_EQ(State().DocumentSlots[0]->ServerFileName, server_name);
  EXPECT_EQ(Tabs()->GetCaption(0), "Plan.A.dat");
  EXPECT_EQ(Ctrl()->GetRecentFileName(0), path);

  // With uploads switched off a local file does not open at all.
  Ctrl()->FileCloseIndex(-1);
  State().AllowUpload = 0;
  EXPECT_EQ(Frame()->OpenDocumentFile(path, 0, 1), 0);
  EXPECT_EQ(State().DocumentCount, 0);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST_F(ServerOpenTest, AnUploadTheHostAbortsFailsTheOpenAndIsNeverOfferedAsTheFile) {
  StartServer(R"("files": {})");
  const std::string path = dir_ / "big.dat";
  lumen::testing::WriteText(path, std::string(3 * 16384 + 100, 'x'));
  State().ShowUploadMessage = 0;
  sink_->On(kEventProgress, [](int32_t percent, int32_t* abort) {
    if (percent > 50) *abort = 1;
  });
  EXPECT_EQ(Frame()->OpenDocumentFile(path, 0, 1), 0);
  EXPECT_EQ(Sent("AddUploadData").size(), 2u);
  EXPECT_TRUE(Sent("FileStream").empty());
  EXPECT_EQ(State().DocumentCount, 0);
  EXPECT_FALSE(Frame()->ProgressShown);
  // The server was left a part of the file and does not hand it out as the file.
  std::string server_name;
  EXPECT_EQ(Frame()->CheckServerFile(Identity(path), &server_name), 0);
}

TEST_F(ServerOpenTest, ADrawingSendsTheReferencesFoundInItsOwnFoldersOnly) {
  std::filesystem::create_directories(dir_ / "job/sub");
  std::filesystem::create_directories(dir_ / "lib");
  const std::string drawing = dir_ / "job/site.dwg";
  lumen::testing::WriteText(drawing, "AC1015 drawing");
  lumen::testing::WriteText(dir_ / "job/grid.dwg", "AC1015 grid");
  lumen::testing::WriteText(dir_ / "job/sub/detail.dwg", "AC1015 detail");
  lumen::testing::WriteText(dir_ / "lib/title.dwg", "AC1015 title");
  lumen::testing::WriteText(dir_ / "secret.txt", "not for the server");
  lumen::testing::TempDir other;
  lumen::testing::WriteText(other / "elsewhere.dwg", "AC1015 elsewhere");
  const std::string identity = Identity(drawing);
  const std::string server_name = "upload/" + identity;
  const std::string refs = R"(["grid.dwg", "sub/detail.dwg", "title.dwg", "missing.dwg", "../secret.txt", ")" +
                           std::string(dir_ / "secret.txt") + R"(", ")" + std::string(other / "elsewhere.dwg") + R"("])";
  StartServer(R"("files": {")" + server_name + R"(": ")" + Stream() + R"("}, "xrefs": {")" + server_name + R"(": )" +
              refs + "}");
  State().XRefFolders = {"", std::string(dir_ / "lib"), "", "", ""};
  driver_.AnswerMessageBox(IDYES);  // question 91

  ASSERT_EQ(Frame()->OpenDocumentFile(drawing, 0, 1), 1)
      << Frame()->StatusText << "; listed " << Sent("FileListXrefs").size() << ", created "
      << Sent("CreateUploadFile").size() << ", streamed " << Sent("FileStream").size() << ", asked "
      << driver_.Requests().size();
  EXPECT_EQ(Sent("FileListXrefs"), std::vector<std::string>{server_name});
  // The drawing, then the references by their file-name parts; nothing outside the folders.
  EXPECT_EQ(Sent("CreateUploadFile"), (std::vector<std::string>{identity, "grid.dwg", "detail.dwg", "title.dwg"}));
  EXPECT_EQ(Uploaded("upload/detail.dwg"), "AC1015 detail");
  EXPECT_EQ(State().DocumentSlots[0]->ServerFileName, server_name);

  // Opened again the server has the drawing: no question, no references, nothing sent.
  Ctrl()->FileCloseIndex(-1);
  const size_t created = Sent("CreateUploadFile").size();
  ASSERT_EQ(Frame()->OpenDocumentFile(drawing, 0, 1), 1);
  EXPECT_EQ(Sent("CreateUploadFile").size(), created);
  EXPECT_EQ(Sent("FileListXrefs").size(), 1u);
  EXPECT_EQ(driver_.Requests().size(), 1u);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST_F(ServerOpenTest, AnUnreadableReferenceListAsksWhetherToGoOn) {
  const std::string drawing = dir_ / "site.dwg";
  lumen::testing::WriteText(drawing, "AC1015 drawing");
  StartServer(R"("files": {})");
  State().ShowUploadMessage = 0;
  // The test server answers "FileListXrefs" for a name it does not know with an error line.
  driver_.AnswerMessageBox(IDNO);
  EXPECT_EQ(Frame()->OpenDocumentFile(drawing, 0, 1), 0);
  ASSERT_EQ(driver_.Requests().size(), 1u);
  EXPECT_EQ(driver_.Requests()[0].text, Frame()->MessageText(92));
  EXPECT_EQ(State().DocumentCount, 0);
}

TEST_F(ServerOpenTest, ArchivesAreListedAndUnpackedByTheServer) {
  std::filesystem::create_directories(dir_ / "src/plans");
  lumen::testing::WriteText(dir_ / "src/plans/a.dwg", "a");
  lumen::testing::WriteText(dir_ / "src/b.dwg", "b");
  const std::string archive = dir_ / "Set.zip";
  ASSERT_EQ(std::system(("cd '" + (dir_ / "src") + "' && zip -q -r '" + archive + "' plans b.dwg").c_str()), 0);
  const std::string server_name = "upload/" + Identity(archive);
  const std::string stream = Stream();
  const std::string listing = R"({"entries": [["plans/", 0, 0], ["plans/a.dwg", 1, 1700000000], ["b.dwg", 1, 1700000000]],
      "members": {"plans/a.dwg": ")" + stream + R"(", "b.dwg": ")" + stream + R"("}})";
  StartServer(R"("archives": {")" + server_name + R"(": )" + listing + R"(, "drawings/Set.ZIP": )" + listing + "}");
  State().ShowUploadMessage = 0;

  std::vector<std::string> listed;
  ChooseRows({1, 2}, &listed);
  ASSERT_EQ(Frame()->OpenDocumentFile(archive, 0, 1), 1);
  EXPECT_EQ(Sent("FileListZIP"), std::vector<std::string>{server_name});
  EXPECT_EQ(Sent("FileExtractStream"), (std::vector<std::string>{"plans/a.dwg", "b.dwg"}));
  ASSERT_EQ(State().DocumentCount, 2);
  EXPECT_EQ(State().DocumentSlots[0]->TabName, "plans/a.dwg");
  EXPECT_EQ(Tabs()->GetCaption(0), "a.dwg");
  EXPECT_EQ(Tabs()->GetCaption(1), "b.dwg");
  EXPECT_EQ(Ctrl()->GetRecentFileName(0), archive);
  // The entries do not become the active document; no FileActivate reaches the host.
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& line) { return line.rfind("FileActivate", 0) == 0; }), 0);

  // A server file named like an archive is listed by its own name; choosing no entry opens nothing.
  Ctrl()->FileCloseIndex(-1);
  ChooseRows({}, &listed);
  EXPECT_EQ(Frame()->OpenDocumentFile("drawings/Set.ZIP", 0, 0), 0);
  EXPECT_EQ(Sent("FileListZIP").back(), "drawings/Set.ZIP");
  EXPECT_EQ(State().DocumentCount, 0);

  // A listing the server refuses is told with message 95.
  driver_.AnswerMessageBox(IDOK);
  EXPECT_EQ(Frame()->OpenDocumentFile("other/None.zip", 0, 0), 0);
  ASSERT_FALSE(driver_.Requests().empty());
  EXPECT_EQ(driver_.Requests().back().text, Frame()->MessageText(95));
  EXPECT_EQ(State().DocumentCount, 0);
  EXPECT_FALSE(Frame()->ProgressShown);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// Joining a listed session opens its document through the server and makes the view a listener;
// leaving with No keeps the document and sends SessionLeave once, with Yes it closes the document
// and the view's teardown leaves as well.
TEST_F(ServerOpenTest, AJoinedSessionOpensItsServerDocumentAndLeavingSaysSo) {
  StartServer(R"("files": {"Plans/plan.dwg": ")" + Stream() + R"("},
                 "replies": {"Collaboration/ListSessions": "OK,2,5,Plans%2Fplan.dwg,Review,2,*,6,x.dwg,Other,1,pw",
                             "Collaboration/SessionJoin": "OK,5,12,Plans%2Fplan.dwg",
                             "Collaboration/SessionLeave": "OK"})");
  std::vector<std::string> rows;
  JoinRow(0, &rows);
  Frame()->OnJoinASession();
  EXPECT_EQ(rows, (std::vector<std::string>{"5|Review|plan.dwg", "6|Other|x.dwg"}));
  ASSERT_EQ(State().DocumentCount, 1);
  EXPECT_EQ(State().SessionJoined, 1);
  EXPECT_EQ(State().SessionID, 5) << "from the dialog, not the reply";
  EXPECT_EQ(State().SessionUserID, 12);
  EXPECT_EQ(State().DocumentSlots[0]->SessionDocument, 1);
  ASSERT_NE(Frame()->GetActiveDocView(), nullptr);
  EXPECT_EQ(Frame()->GetActiveDocView()->SessionActive, 1);
  EXPECT_EQ(Frame()->GetActiveDocView()->SessionLeader, 0);
  bool joined_as_user = false;
  for (const auto& r : server_.Requests())
    joined_as_user |= r.body.find("&CommandType=SessionJoin&Name=" + State().UserName + "&SessionID=5") != std::string::npos;
  EXPECT_TRUE(joined_as_user);
  // The participants pane shows who takes part: this participant until the first poll answers.
  CDockingPane* pane = Frame()->PaneManager.FindPane(ID_PANE_COLLABORATION);
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_TRUE(::IsWindowVisible(Frame()->ParticipantsPane.m_hWnd));
  EXPECT_EQ(Participants(), std::vector<std::string>{State().UserName + "|Listener"});

  auto leaves = [&] {
    int count = 0;
    for (const auto& r : server_.Requests()) count += r.body.find("&CommandType=SessionLeave") != std::string::npos;
    return count;
  };
  driver_.AnswerMessageBox(IDNO);
  Frame()->OnLeaveActiveSession();
  EXPECT_EQ(leaves(), 1);
  EXPECT_EQ(State().SessionJoined, 0);
  EXPECT_TRUE(pane->IsClosed()) << "the pane goes with the session";
  EXPECT_TRUE(Participants().empty());
  EXPECT_EQ(State().DocumentCount, 1) << "No keeps the document";
  EXPECT_EQ(Frame()->GetActiveDocView()->SessionActive, 0);

  JoinRow(0);
  Frame()->OnJoinASession();
  ASSERT_EQ(State().SessionJoined, 1);
  driver_.AnswerMessageBox(IDYES);
  Frame()->OnLeaveActiveSession();
  EXPECT_EQ(leaves(), 3) << "the closed view's teardown and the command both leave";
  EXPECT_EQ(State().DocumentCount, 0);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// The leader's markup reaches the session's document while another tab is shown; the scripted markup
// calls that follow still act on the shown tab's document.
TEST_F(ServerOpenTest, AListenersPollOnAHiddenTabLeavesMarkupCallsOnTheShownTab) {
  StartServer(R"("files": {"Plans/plan.dwg": ")" + Stream() + R"(", "Other/x.dwg": ")" + Stream() + R"("},
                 "replies": {"Collaboration/ListSessions": "OK,1,5,Plans%2Fplan.dwg,Review,2,*",
                             "Collaboration/SessionJoin": "OK,5,12,Plans%2Fplan.dwg",
                             "Collaboration/GetSessionState": "OK:1:anna:x:0:0:0:0:1",
                             "Collaboration/GetSessionMarkup": "OK00000001%3CKelvantoMarkup%3E%3CUsers%3E%3CUser+name%3D%27anna%27%3E%3CEntities%3E%3CEntity%3E%3CType%3E3%3C%2FType%3E%3C%2FEntity%3E%3C%2FEntities%3E%3C%2FUser%3E%3C%2FUsers%3E%3C%2FKelvantoMarkup%3E",
                             "Collaboration/SessionLeave": "OK"})");
  JoinRow(0);
  Frame()->OnJoinASession();
  ASSERT_EQ(State().SessionJoined, 1);
  CDocumentFile* session_document = State().DocumentSlots[0];
  CPanorelView* session_view = Frame()->FindDocumentView(session_document);
  ASSERT_NE(session_view, nullptr);
  ASSERT_EQ(Frame()->OpenDocumentFile("Other/x.dwg", 0, 0), 1);
  ASSERT_EQ(State().DocumentCount, 2);
  ASSERT_NE(Frame()->GetActiveDocView(), session_view);

  ASSERT_TRUE(Poll(session_view, [&] { return session_view->MarkupStamp == 1u; }));
  EXPECT_EQ(Participants(), std::vector<std::string>{"anna|Listener"});
  // The markup document the markup component had selected when the leader's markup came, and now.
  auto selected = [this](std::string* at_markup) {
    std::string last;
    for (const auto& call : engine_.script().Calls()) {
      if (call.method == "SelectMarkupDocumentByName") last = call.Text();
      if (call.method == "SetMarkupXml" && at_markup) *at_markup = last;
    }
    return last;
  };
  std::string at_markup;
  EXPECT_THAT(selected(&at_markup), HasSubstr("Other/x.dwg")) << "markup calls act on the shown tab";
  EXPECT_THAT(at_markup, HasSubstr("Plans/plan.dwg"));
  // The user's click on the first tab.
  ASSERT_TRUE(Tabs()->SelectTab(0));
  NMHDR changed{Tabs()->m_hWnd, CTabbedView::kTabControlId, TCN_SELCHANGE};
  Tabs()->SendMessage(WM_NOTIFY, CTabbedView::kTabControlId, reinterpret_cast<LPARAM>(&changed));
  ASSERT_EQ(Frame()->GetActiveDocView(), session_view);
  EXPECT_THAT(selected(nullptr), HasSubstr("Plans/plan.dwg"));
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// The leader of a new session sees the participants pane with its own row as the leader's, and the
// server's list of users after the first poll.
TEST_F(ServerOpenTest, ALeaderSeesWhoTakesPartInItsSession) {
  StartServer(R"("files": {"Plans/plan.dwg": ")" + Stream() + R"("},
                 "replies": {"Collaboration/CreateSession": "OK:1:5:12",
                             "Collaboration/ListSessionUsers": "OK:3:lena:anna:bert",
                             "Collaboration/SessionLeave": "OK"})");
  State().UserName = "lena";
  ASSERT_EQ(Frame()->OpenDocumentFile("Plans/plan.dwg", 0, 0), 1);
  CPanorelView* view = Frame()->GetActiveDocView();
  ASSERT_NE(view, nullptr);
  driver_.Expect(ModalKind::kDialog, [this](const ModalRequest& request) {
    ::SetDlgItemTextA(request.window, CCreateSessionDlg::IDC_NAME, "Review");
    driver_.ClickButton(request.window, IDOK);
    return lumen::ui::ModalAnswer{false, 0};
  });
  view->SendMessage(WM_COMMAND, CPanorelView::kCmdCreateSession, 0);
  ASSERT_EQ(State().SessionJoined, 1);
  ASSERT_EQ(view->SessionLeader, 1);
  EXPECT_TRUE(Frame()->PaneManager.FindPane(ID_PANE_COLLABORATION)->IsShown());
  EXPECT_EQ(Participants(), std::vector<std::string>{"lena|Leader"});
  ASSERT_TRUE(Poll(view, [&] { return Participants().size() == 3; }));
  EXPECT_EQ(Participants(), (std::vector<std::string>{"lena|Leader", "anna|Listener", "bert|Listener"}));
  view->EnableSessionPolling(false);
  Frame()->LeaveSession();
  EXPECT_TRUE(Frame()->PaneManager.FindPane(ID_PANE_COLLABORATION)->IsClosed());
  EXPECT_TRUE(driver_.Unexpected().empty());
}

// A join reply whose document is a file URL (or any local path) opens nothing and joins nothing.
TEST_F(ServerOpenTest, AJoinReplyNamingALocalFileOpensNothing) {
  StartServer(R"("replies": {"Collaboration/ListSessions": "OK,1,5,a.dwg,Review,2,*",
                             "Collaboration/SessionJoin": "OK,5,12,file%3A%2F%2F%2Fetc%2Fpasswd"})");
  JoinRow(0);
  Frame()->OnJoinASession();
  EXPECT_EQ(State().DocumentCount, 0);
  EXPECT_EQ(State().SessionJoined, 0);
  EXPECT_TRUE(driver_.Unexpected().empty());
}


// --- Overlay and compare through the control ---

using lumen::ui::ModalAnswer;

struct RecordingUpdate : CCmdUI {
  int enabled = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

// A content stream of one page of width x height (doc type 2 raster, 3 drawing) at `path`.
std::string WritePage(const lumen::testing::TempDir& dir, const std::string& name, int width, int height,
                      int doc_type) {
  namespace cs = lumen::testing::content;
  cs::Document document;
  document.doc_type = doc_type;
  cs::Page page;
  page.first_rect = page.page_rect = {0, 0, width - 1, height - 1};
  document.layouts = {{"", {page}}};
  const std::string path = dir / name;
  lumen::testing::WriteBytes(path, cs::WriteContentStream(document).bytes);
  return path;
}

TEST_F(DocumentOpenTest, CreateOverlayLaysTheFirstDocumentUnderAtMostNineOthers) {
  Create();
  for (int i = 0; i < 12; ++i) Ctrl()->SetLocalSource("/data/d" + std::to_string(i) + ".dwg");
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 12);
  State().CompareCounter = 7;
  EXPECT_EQ(Ctrl()->CreateOverlay(1), 0);
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 13);
  CDocumentFile* window = State().DocumentSlots[12];
  ASSERT_TRUE(window->OverlayWindow);
  EXPECT_EQ(window->Path, "Compare 7");
  EXPECT_EQ(State().OverlayCount, 11);
  ASSERT_EQ(window->OverlayCount, 10) << "the background and nine overlays";
  EXPECT_EQ(window->OverlayEntries[0].Base, 1);
  for (int i = 1; i < 10; ++i) {
    EXPECT_EQ(window->OverlayEntries[i].Slot, i);
    EXPECT_EQ(window->OverlayEntries[i].Drawing, 1);
  }
  EXPECT_EQ(Tabs()->GetActiveView()->Document, window);
}

TEST_F(DocumentOpenTest, CompareFilesComparesTheTwoFilesItOpened) {
  Create();
  // A document open before takes slot 0; the comparison is still of the two files named.
  Ctrl()->SetLocalSource("/data/other.dwg");
  const std::string first = WritePage(dir_, "first.kvc", 841, 594, 2);
  const std::string second = WritePage(dir_, "second.kvc", 420, 297, 2);
  const int counter = State().CompareCounter;
  EXPECT_EQ(Ctrl()->CompareFiles(first, second), 0);
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 4);
  CDocumentFile* window = State().DocumentSlots[3];
  ASSERT_TRUE(window->OverlayWindow);
  EXPECT_EQ(window->Path, "Compare " + std::to_string(counter));
  ASSERT_EQ(window->OverlayCount, 2);
  const CDocumentFile::OverlayEntry& background = window->OverlayEntries[0];
  const CDocumentFile::OverlayEntry& overlay = window->OverlayEntries[1];
  EXPECT_EQ(State().DocumentSlots[background.Slot]->Path, first);
  EXPECT_EQ(background.Base, 1);
  EXPECT_EQ(background.MonoColor, RGB(0, 0, 255));
  EXPECT_EQ(State().DocumentSlots[overlay.Slot]->Path, second);
  EXPECT_EQ(overlay.Drawing, 1);
  EXPECT_EQ(overlay.MonoColor, RGB(255, 0, 0));
  EXPECT_DOUBLE_EQ(window->PageWidth, 841);

  // Files the host does not let open compare nothing.
  refuse_open_ = true;
  EXPECT_EQ(Ctrl()->CompareFiles(first, second), 0);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 4);
  refuse_open_ = false;

  // Closing the background leaves a window that shows the overlay alone.
  Ctrl()->FileClose(first);
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 3);
  ASSERT_EQ(window->OverlayCount, 1);
  EXPECT_EQ(State().DocumentSlots[window->OverlayEntries[0].Slot]->Path, second);
  EXPECT_EQ(window->OverlayEntries[0].Base, 1);
  CPanorelView* view = Frame()->FindDocumentView(window);
  ASSERT_NE(view, nullptr);
  view->RedrawAll();
  view->UpdateWindow();
}

TEST_F(DocumentOpenTest, TheOverlayDialogSnapsAnOverlayAndCancelTakesANewWindowAway) {
  Create();
  const std::string large = WritePage(dir_, "large.kvc", 841, 594, 3);
  const std::string small = WritePage(dir_, "small.kvc", 420, 297, 3);
  Ctrl()->SetLocalSource(large);
  RecordingUpdate update;
  Frame()->OnUpdateOverlay(&update);
  EXPECT_EQ(update.enabled, 0) << "one document: nothing to lay over it";
  Ctrl()->SetLocalSource(small);
  Frame()->OnUpdateOverlay(&update);
  EXPECT_EQ(update.enabled, 1);

  // Cancel right after File > Overlay... made the window: it goes again.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    EXPECT_EQ(::IsDlgButtonChecked(r.window, COverlayCompareDlg::IDC_NOT_USED), 1u);
    return ModalAnswer{true, IDCANCEL};
  });
  Frame()->SendMessage(WM_COMMAND, ID_OVERLAY, 0);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 2);
  EXPECT_EQ(Tabs()->GetTabCount(), 2);

  // The first row becomes the background, the second an overlay snapped onto it; Cancel keeps an
  // existing window's changes.
  Ctrl()->CreateOverlay(0);
  ASSERT_EQ(Ctrl()->GetLoadedFiles(), 3);
  CDocumentFile* window = State().DocumentSlots[2];
  ASSERT_EQ(window->OverlayCount, 2);
  std::string scale;
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    EXPECT_TRUE(driver_.ClickListViewItem(r.window, COverlayCompareDlg::IDC_DOCUMENTS, 1));
    EXPECT_TRUE(driver_.ClickButton(r.window, COverlayCompareDlg::IDC_SNAP));
    char text[64] = {};
    ::GetDlgItemTextA(r.window, COverlayCompareDlg::IDC_SCALE, text, sizeof text);
    scale = text;
    EXPECT_TRUE(driver_.ClickButton(r.window, COverlayCompareDlg::IDC_NOT_USED));
    EXPECT_TRUE(driver_.ClickButton(r.window, COverlayCompareDlg::IDC_OVERLAY));
    driver_.ClickButton(r.window, IDCANCEL);
    return ModalAnswer{};
  });
  Frame()->SendMessage(WM_COMMAND, ID_OVERLAY, 0);
  EXPECT_EQ(scale, "2.0000");
  ASSERT_EQ(window->OverlayCount, 2) << "Not Used, then Overlay again";
  EXPECT_DOUBLE_EQ(window->OverlayEntries[1].Scale, 2.0);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 3);

  // Move ends the dialog and hands the entry to the view's placement.
  driver_.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    driver_.ClickListViewItem(r.window, COverlayCompareDlg::IDC_DOCUMENTS, 1);
    driver_.ClickButton(r.window, COverlayCompareDlg::IDC_MOVE_PLACE);
    return ModalAnswer{};
  });
  Frame()->SendMessage(WM_COMMAND, ID_OVERLAY, 0);
  EXPECT_EQ(Tabs()->GetActiveView()->MouseMode, CPanorelView::kModeOverlayMove);
  EXPECT_EQ(Tabs()->GetActiveView()->OverlayIndex, 1);
  EXPECT_TRUE(driver_.Unexpected().empty());
}

}  // namespace
}  // namespace lumen::control
