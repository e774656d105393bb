// Save As and markup export of a document the server holds, as a user meets them: the save dialog
// the view opens (its filter and proposed name), the request the server gets and the file written
// from its reply, the messages for a server that fails, and the format list asked for once.
#include <gmock/gmock.h>

#include <filesystem>

#include "control/core/server_protocol.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_manager.h"
#include "gdi/clipboard.h"
#include "gdi/metafile.h"
#include "net/testing/loopback_server.h"
#include "view_fixture.h"

namespace view_test {
namespace {

using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;

class ServerSaveAsTest : public ViewTest {
 protected:
  void Start(const std::string& routes) {
    ASSERT_TRUE(server_.Start(R"({"routes": [)" + routes + "]}")) << server_.error();
    connection_.IsapiUrl = server_.Url("/scripts/ext.dll");
    ASSERT_EQ(lumen::control::OpenServerSession(connection_), 1);
    state_.ServerName = connection_.ServerName;
    state_.ServerPort = connection_.ServerPort;
    state_.ServerPath = connection_.ServerPath;
    state_.ServerSession = connection_.ServerSession;
    document_ = Bind({});
    document_->Path = "Plans/plan.dwg";
    document_->ServerFileName = "Plans/plan.dwg";
  }
  void TearDown() override {
    state_.ServerSession = nullptr;
    ViewTest::TearDown();
  }
  // The save dialog is answered with `path` and the filter `index`; its request is kept.
  void AnswerSave(const std::string& path, int index = 1) {
    driver_.Expect(ModalKind::kFileSave, [this, path, index](const ModalRequest& r) {
      asked_ = r;
      ModalAnswer a;
      a.answered = true;
      a.result = 1;
      a.files = {path};
      a.filterIndex = index;
      return a;
    });
  }
  int CountCommand(const std::string& command) {
    int n = 0;
    for (const auto& r : server_.Requests()) n += r.body.find("&Command=" + command + "&") != std::string::npos;
    return n;
  }

  lumen::testing::LoopbackServer server_;
  lumen::control::ServerConnection connection_;
  CDocumentFile* document_ = nullptr;
  ModalRequest asked_;
};

TEST_F(ServerSaveAsTest, TheChosenFormatIsConvertedByTheServerIntoTheChosenFile) {
  Start(R"({"command": "ListExportFormats", "body": "2|AutoCAD DXF|dxf|Adobe PDF|pdf"},
           {"command": "FileConvert", "body": "%PDF-1.4 converted"})");
  // The user picks the second type; the name typed under the first gets its extension.
  const std::string path = folder_ / "plan.pdf";
  AnswerSave(folder_ / "plan.dxf", 2);
  view_->OnSaveAs();
  EXPECT_EQ(asked_.caption, "Save to file");
  EXPECT_EQ(asked_.fileName, "plan.dxf");
  ASSERT_EQ(asked_.filters.size(), 2u);
  EXPECT_EQ(asked_.filters[0].description, "AutoCAD DXF (*.dxf)");
  EXPECT_EQ(asked_.filters[1].patterns, "*.pdf");
  EXPECT_EQ(lumen::testing::ReadText(path), "%PDF-1.4 converted");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "plan.dxf"));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body,
            "MfcISAPICommand=FormRequest&Command=FileConvert&Format=Adobe%20PDF&UPI=0&FileName=Plans/plan.dwg"
            "&MultiPage=1&Raster=0");
  EXPECT_TRUE(view_->LastSaveError.empty());
}

TEST_F(ServerSaveAsTest, AFailingServerIsReportedAndWritesNoFile) {
  Start(R"({"command": "ListExportFormats", "body": "1|AutoCAD DXF|dxf"},
           {"command": "FileConvert", "status": 500, "body": "broken"})");
  const std::string path = folder_ / "plan.dxf";
  AnswerSave(path);
  std::string shown;
  driver_.Expect(ModalKind::kMessageBox, [&](const ModalRequest& r) {
    shown = r.text;
    return ModalAnswer{true, IDOK};
  });
  view_->OnSaveAs();
  EXPECT_THAT(shown, ::testing::StartsWith("The file could not be saved"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(driver_.Unexpected().empty());
}

TEST_F(ServerSaveAsTest, UploadedFilesAndAnEmptyFormatListStopWithAMessage) {
  Start(R"({"command": "ListExportFormats", "body": ""})");
  std::vector<std::string> shown;
  auto record = [&](const ModalRequest& r) {
    shown.push_back(r.text);
    return ModalAnswer{true, IDOK};
  };
  document_->ServerFileName.clear();
  driver_.Expect(ModalKind::kMessageBox, record);
  view_->OnSaveAs();
  document_->ServerFileName = "Plans/plan.dwg";
  driver_.Expect(ModalKind::kMessageBox, record);
  view_->OnSaveAs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "This version cannot convert uploaded files.");
  EXPECT_EQ(shown[1], "The server has no formats to convert to.");
  EXPECT_EQ(CountCommand("FileConvert"), 0);
  EXPECT_TRUE(driver_.Unexpected().empty()) << "no save dialog without formats";
}

TEST_F(ServerSaveAsTest, MarkupExportProposesTheFirstFormatsNameAndAsksForTheListOnce) {
  Start(R"({"command": "ListExportFormats", "body": "3|AutoCAD DXF|dxf|Adobe PDF|pdf"},
           {"command": "ExportMarkup", "body": "0\nSECTION\n"})");
  state_.XmlConfigActive = 1;
  state_.MarkupFileUrl = "http://server/markups/plan.xcm";
  const std::string path = folder_ / "plan.dxf";
  AnswerSave(path);
  view_->OnExport();
  EXPECT_EQ(asked_.fileName, "plan.dxf");
  EXPECT_EQ(asked_.caption, "Convert and save redlines to vector file format");
  ASSERT_EQ(asked_.filters.size(), 3u);
  EXPECT_EQ(asked_.filters[2].description, " (*.)");
  EXPECT_EQ(lumen::testing::ReadText(path), "0\nSECTION\n");
  document_->Path = "Plans/notes";
  AnswerSave(path);
  view_->OnExport();
  EXPECT_EQ(asked_.fileName, "notes.dxf");
  EXPECT_EQ(CountCommand("ListExportFormats"), 1);
  EXPECT_EQ(CountCommand("ExportMarkup"), 2);
  std::string name;
  view_->GetMarkupExportFormatName(1, &name);
  EXPECT_EQ(name, "Adobe PDF");
  EXPECT_EQ(server_.Requests().back().body,
            "MfcISAPICommand=FormRequest&Command=ExportMarkup&ExportFormat=AutoCAD%20DXF&UPI=0&FileName=Plans/notes"
            "&MarkupFile=http://server/markups/plan.xcm");
}

TEST_F(ServerSaveAsTest, ChangedMarkupsAreOfferedForSavingBeforeTheExport) {
  Start(R"({"command": "ListExportFormats", "body": "1|AutoCAD DXF|dxf"},
           {"command": "ExportMarkup", "body": "exported"})");
  state_.XmlConfigActive = 1;
  state_.MarkupFileUrl = "http://server/markups/plan.xcm";
  lumen::control::CMarkupFacade facade(nullptr, nullptr);
  ASSERT_EQ(facade.CreateMarkupDocument("plan"), S_OK);
  facade.Context.ActiveManager()->Changed = 1;
  state_.Facade = &facade;
  int saves = 0;
  state_.Services.save_markups = [&](CControlState*) { ++saves; };
  for (int answer : {IDYES, IDNO}) {
    std::string asked;
    driver_.Expect(ModalKind::kMessageBox, [&, answer](const ModalRequest& r) {
      asked = r.text;
      return ModalAnswer{true, answer};
    });
    AnswerSave(folder_ / "plan.dxf");
    view_->OnExport();
    EXPECT_EQ(asked, "The markups have changed. Save them before the export?");
  }
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(CountCommand("ExportMarkup"), 2) << "the export goes on after either answer";
  EXPECT_TRUE(driver_.Unexpected().empty());
  state_.Facade = nullptr;
}

TEST_F(ViewTest, CopyWholeDrawingPutsThePageOnTheClipboardAsAMetafileOf4999By3535) {
  CDocumentFile* document = Bind({.pages = {SizedPage(420, 297)}});
  document->FormatSettings->BackColor = RGB(0, 128, 255);
  view_->ApplyOptions();
  view_->SendMessage(WM_COMMAND, CPanorelView::kCmdCopyWholeDrawing, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto picture = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(picture, nullptr);
  char description[32] = {};
  GetEnhMetaFileDescriptionA(picture, sizeof(description), description);
  EXPECT_STREQ(description, "Lumener");
  ENHMETAHEADER header{};
  ASSERT_EQ(GetEnhMetaFileHeader(picture, sizeof header, &header), sizeof header);
  EXPECT_EQ(header.rclBounds.right - header.rclBounds.left + 1, 4999);
  EXPECT_EQ(header.rclBounds.bottom - header.rclBounds.top + 1, 3535);
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
  GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
  CloseClipboard();
  if (lumen::testing::FindProgram("emf2svg-conv").empty()) GTEST_SKIP() << "emf2svg-conv is not installed";
  const std::string emf = folder_ / "whole.emf", svg = folder_ / "whole.svg";
  lumen::testing::WriteBytes(emf, bytes);
  auto converted = lumen::testing::RunCommand({"emf2svg-conv", "-i", emf, "-o", svg});
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_THAT(lumen::testing::ReadText(svg), ::testing::HasSubstr("#0080FF"));
}

}  // namespace
}  // namespace view_test
