// Opening, activating and closing documents through the control as a host drives it, against the
// test engine: the engine set-up, the host's FileOpen and FileClose answers, the document slots and
// file tabs, local archives made by Debian's zip, and the events in their order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/activation.h"
#include "control/content/document_file.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_ctrl.h"
#include "control/view/panorel_view.h"
#include "control/frame/main_frame.h"
#include "control/frame/tabbed_view.h"
#include "control/frame/zip_archive_dlg.h"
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
  void Create() {
    ComPtr<PropertyBag> bag = lumen::MakeComObject<PropertyBag>();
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
  EXPECT_EQ(Frame()->OpenDocumentFile("/data/broken.dwg", 0, 0), 0);
  EXPECT_EQ(Ctrl()->GetLastError(), 1005);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 0);
  EXPECT_EQ(Tabs()->GetTabCount(), 0);
  EXPECT_THAT(Frame()->StatusText, ::testing::EndsWith(" : /data/broken.dwg"));
  EXPECT_FALSE(Frame()->ProgressShown);

  // 99 documents fill the slots; the 100th is refused without a message.
  for (int i = 0; i < CControlState::kMaxDocuments; ++i) {
    ASSERT_EQ(Frame()->OpenDocumentFile("/data/d" + std::to_string(i) + ".dwg", 0, 0), 1) << i;
  }
  EXPECT_EQ(Frame()->OpenDocumentFile("/data/one-too-many.dwg", 0, 0), 0);
  EXPECT_EQ(Ctrl()->GetLoadedFiles(), 99);
  EXPECT_EQ(Tabs()->GetTabCount(), 99);
  EXPECT_FALSE(Frame()->ProgressShown);
  EXPECT_TRUE(driver_.Requests().empty());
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

}  // namespace
}  // namespace lumen::control
