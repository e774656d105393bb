// The markup report: its template dialog worked by control ids, and both templates printed on the
// built-in PDF printer, read back with poppler-utils (pdfinfo for the sheets and their orientation,
// pdftotext -bbox for the numbers on the picture, the table rows and the headings).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/content/tests/vector_test_support.h"
#include "control/core/control_state.h"
#include "control/frame/markup_report_dlg.h"
#include "control/frame/markup_report_print.h"
#include "control/markup/markup_facade.h"
#include "print/testing/pdf_reading.h"
#include "print/winspool.h"
#include "testing/test_support.h"
#include "ui/test_driver.h"

namespace lumen::control {
namespace {

using lumen::ui::testing::ItemText;
using lumen::ui::testing::WindowText;

namespace cs = lumen::testing::content;
namespace fs = std::filesystem;
using lumen::print::testing::PdfLayoutText;
using lumen::print::testing::PdfPageSizes;
using lumen::print::testing::PdfWord;
using lumen::print::testing::PdfWords;
using lumen::testing::RunCommand;
using lumen::ui::ModalAnswer;
using lumen::ui::ModalKind;
using lumen::ui::ModalRequest;
using lumen::ui::testing::TestDriver;


TEST(MarkupReportDialog, TemplatesDescriptionsAndTheChoice) {
  TestDriver driver;
  CControlState state;
  state.Translation.LoadText(
      "102-0 \"Markup Report\"\n102-4 \"Print it\"\n102-6 \"Above\"\n102-7 \"Then\"\n102-10 \"First one\"\n"
      "102-11 \"Second one\"\n");
  for (int pick : {0, 1}) {
    CMarkupReportDlg dialog;
    dialog.State = &state;
    driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
      EXPECT_EQ(WindowText(r.window), "Markup Report");
      EXPECT_EQ(WindowText(::GetDlgItem(r.window, CMarkupReportDlg::IDC_PRINT)), "Print it");
      EXPECT_EQ(WindowText(::GetDlgItem(r.window, CMarkupReportDlg::IDC_DESCRIPTION)), "First one");
      EXPECT_EQ(dialog.m_ctrlTemplates.GetItemText(1, 0), "Then");
      if (pick == 1) {
        EXPECT_TRUE(driver.ClickListViewItem(r.window, CMarkupReportDlg::IDC_TEMPLATES, 1));
        EXPECT_EQ(WindowText(::GetDlgItem(r.window, CMarkupReportDlg::IDC_DESCRIPTION)), "Second one");
      }
      // The preview shows a sheet in the middle of its box.
      HWND preview = ::GetDlgItem(r.window, CMarkupReportDlg::IDC_PREVIEW);
      RECT box{};
      ::GetClientRect(preview, &box);
      EXPECT_EQ(driver.ClientPixel(preview, box.right / 2, box.bottom / 2 - 60), RGB(192, 192, 192));
      driver.ClickButton(r.window, CMarkupReportDlg::IDC_PRINT);
      return ModalAnswer{};
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nSelected, pick);
  }
}

// A page of the given size with a frame and a diagonal.
cs::Page DrawingPage(const std::string& name, int width, int height) {
  vector_test::List list;
  list.Attr(64, vector_test::kBlack)
      .Line(5, 5, width - 6, 5)
      .Line(5, height - 6, width - 6, height - 6)
      .Line(5, 5, 5, height - 6)
      .Line(width - 6, 5, width - 6, height - 6)
      .Line(5, 5, width - 6, height - 6);
  cs::Page page;
  page.name = name;
  page.page_rect = page.first_rect = {0, 0, width - 1, height - 1};
  page.records = {cs::VectorBlock({.name = "sheet"}), cs::Data(16, list.bytes())};
  return page;
}

// A two-page document: "Ground" (1000 x 800) with three listed elements and a deleted one, and
// "First" (800 x 1000) with sixty, more than one sheet's table holds.
class MarkupReportPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_);
    state_.Translation.LoadText(
        "74-60 \"Markup Report\"\n74-61 \"Markup List\"\n74-83 \"(continued)\"\n74-62 \"No.\"\n74-63 \"User\"\n"
        "74-64 \"Type\"\n74-65 \"Layer\"\n74-66 \"Date\"\n74-73 \"Time\"\n74-68 \"Report job\"\n");
    cs::Document document;
    document.layouts = {{"Plans", {DrawingPage("Ground", 1000, 800), DrawingPage("First", 800, 1000)}}};
    const std::string path = dir_ / "site.kvc";
    lumen::testing::WriteBytes(path, cs::WriteContentStream(document).bytes);
    document_.SetOwner(&state_);
    ASSERT_EQ(document_.OpenContentStream(nullptr, path, nullptr, "site"), 1);
    ASSERT_TRUE(document_.SetActiveLayout(0));
    ASSERT_EQ(document_.LoadPageAndWait(1), 0);  // the page the view shows
    state_.Facade = new CMarkupFacade(nullptr, nullptr);
    ASSERT_EQ(state_.Facade->CreateMarkupDocument("site"), S_OK);
    CMarkupManager* markups = state_.Facade->Context.ActiveManager();
    CMarkupUserSet* anna = markups->AddUser("anna");
    CMarkupUserSet* bob = markups->AddUser("bob");
    Add(anna, "Ground", 100, 100, 200, 200);
    Add(anna, "Ground", 300, 300, 320, 320)->IsDeleted = 1;
    Add(anna, "Ground", 900, 700, 800, 600);  // corners the other way round
    Add(bob, "Ground", 450, 350, 550, 450);
    for (int i = 0; i < 60; ++i) Add(bob, "First", 50 + i * 10, 50 + i * 15, 60 + i * 10, 60 + i * 15);
  }
  CMarkupEntity* Add(CMarkupUserSet* set, const char* page, double x1, double y1, double x2, double y2) {
    CMarkupEntity* element = set->AddElement(new CMarkupEntity(set, &state_.Facade->Context));
    element->Handle = ++handle_;
    element->Type = 2;
    element->View = page;
    element->Corner1 = {x1, y1, 0};
    element->Corner2 = {x2, y2, 0};
    element->Created = SYSTEMTIME{2024, 3, 0, 15, 9, 30, 0, 0};
    element->CreatedBy = "anna";
    return element;
  }
  std::string PrintedFile() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path().string());
    return files.size() == 1 ? files[0] : std::string();
  }

  TestDriver driver_;
  lumen::testing::TempDir dir_;
  const std::string folder_ = dir_ / "printed";
  lumen::testing::ScopedEnv pdf_folder_{"LUMEN_PDF_FOLDER", folder_.c_str()};
  CControlState state_;
  CDocumentFile document_;
  int32_t handle_ = 100;
};

TEST_F(MarkupReportPrintTest, DrawingAboveTableNumbersThePictureAsTheTableListsAndRepeatsTheHeader) {
  HDC dc = lumen::print::CreatePrinterDC(lumen::print::kPdfPrinterName, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(PrintReportDrawingAboveTable(state_, document_, dc));
  const std::string pdf = PrintedFile();
  ASSERT_FALSE(pdf.empty());
  const std::vector<std::string> sizes = PdfPageSizes(pdf);
  ASSERT_GE(sizes.size(), 3u) << "the second page's sixty rows take more than one sheet";
  for (const std::string& size : sizes) EXPECT_EQ(size, "595x842");

  // Sheet 1: the heading, the numbers on the picture where their elements' centres lie, and rows.
  const std::vector<PdfWord> words = PdfWords(pdf, 1);
  const std::string text = PdfLayoutText(pdf, 1);
  EXPECT_NE(text.find("site.kvc Markup Report"), std::string::npos);
  EXPECT_NE(text.find("Markup List"), std::string::npos);
  // A4 at 600 dpi: the picture area is 3760 x 2525 dots from one inch down, the scale 2.525 / 800.
  const double scale = 2525.0 / 800.0, x0 = (4960 - static_cast<int>(1000 * scale)) / 2, y0 = 600;
  const double picture_bottom = (y0 + 2525) * 72.0 / 600;
  const std::map<std::string, std::pair<double, double>> centres = {
      {"1", {150, 150}}, {"2", {850, 650}}, {"3", {500, 400}}};
  std::map<std::string, int> on_picture;
  std::map<std::string, const PdfWord*> in_table;
  for (const PdfWord& w : words) {
    if (!centres.count(w.text) && w.text != "4") continue;
    if (w.y() < picture_bottom) {
      ++on_picture[w.text];
      const auto [cx, cy] = centres.at(w.text);
      EXPECT_NEAR(w.x(), (cx * scale + x0) * 72 / 600, 4.0) << w.text;
      EXPECT_NEAR(w.y(), (cy * scale + y0) * 72 / 600, 4.0) << w.text;
    } else if (w.x() < 110) {  // the number column, not a layer's name
      in_table[w.text] = &w;
    }
  }
  EXPECT_EQ(on_picture, (std::map<std::string, int>{{"1", 1}, {"2", 1}, {"3", 1}})) << "the deleted element has no number";
  ASSERT_EQ(in_table.size(), 3u);
  EXPECT_EQ(in_table.count("4"), 0u);
  // Each row's user stands on its number's line.
  auto user_on_line = [&](const PdfWord* number) {
    for (const PdfWord& w : words)
      if ((w.text == "anna" || w.text == "bob") && std::abs(w.y() - number->y()) < 2 && w.x() < 250) return w.text;
    return std::string();
  };
  EXPECT_EQ(user_on_line(in_table["1"]), "anna");
  EXPECT_EQ(user_on_line(in_table["2"]), "anna");
  EXPECT_EQ(user_on_line(in_table["3"]), "bob");
  EXPECT_NE(text.find("No."), std::string::npos);

  // Sheet 2 starts the second page's table; sheet 3 continues it with the header row again.
  const std::string second = PdfLayoutText(pdf, 2), third = PdfLayoutText(pdf, 3);
  EXPECT_EQ(second.find("(continued)"), std::string::npos);
  EXPECT_NE(third.find("site.kvc Markup List (continued)"), std::string::npos);
  EXPECT_NE(third.find("No."), std::string::npos);
  EXPECT_NE(third.find("Time"), std::string::npos);
  // Numbers restart on every document page and run on across its sheets.
  const std::regex first_row(R"(\n\s*1\s+bob)");
  EXPECT_TRUE(std::regex_search(second, first_row));
  EXPECT_NE(PdfLayoutText(pdf, static_cast<int>(sizes.size())).find("60"), std::string::npos);
  EXPECT_EQ(document_.CurrentPage, 1) << "the page shown before is loaded again";
  RunCommand({"pdftoppm", "-r", "40", "-f", "1", "-l", "3", "-png", pdf,
              lumen::testing::PictureFolder("markup_report") + "/above_table"});
}

TEST_F(MarkupReportPrintTest, DrawingThenTableTurnsLandscapeForAWidePageAndPortraitForTables) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_ORIENTATION;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  HDC dc = lumen::print::CreatePrinterDC(lumen::print::kPdfPrinterName, &mode);
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(PrintReportDrawingThenTable(state_, document_, dc, &mode));
  const std::string pdf = PrintedFile();
  ASSERT_FALSE(pdf.empty());
  const std::vector<std::string> sizes = PdfPageSizes(pdf);
  // Ground: a landscape drawing sheet, a portrait table; First (taller than wide) stays portrait.
  ASSERT_GE(sizes.size(), 5u);
  EXPECT_EQ(sizes[0], "842x595");
  for (size_t i = 1; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], "595x842") << i;
  // The drawing sheet carries the numbers only; the table sheet the caption and the rows.
  const std::string drawing = PdfLayoutText(pdf, 1), table = PdfLayoutText(pdf, 2);
  EXPECT_NE(drawing.find("site.kvc Markup Report"), std::string::npos);
  EXPECT_EQ(drawing.find("anna"), std::string::npos);
  EXPECT_NE(table.find("Markup List"), std::string::npos);
  EXPECT_NE(table.find("anna"), std::string::npos);
  EXPECT_NE(table.find("bob"), std::string::npos);
  int numbers = 0;
  for (const PdfWord& w : PdfWords(pdf, 1)) numbers += w.text == "1" || w.text == "2" || w.text == "3";
  EXPECT_EQ(numbers, 3);
  bool continued = false;
  for (size_t page = 4; page <= sizes.size(); ++page)
    continued = continued || PdfLayoutText(pdf, static_cast<int>(page)).find("Markup Report (continued)") != std::string::npos;
  EXPECT_TRUE(continued);
  RunCommand({"pdftoppm", "-r", "30", "-f", "1", "-l", "2", "-png", pdf,
              lumen::testing::PictureFolder("markup_report") + "/then_table"});
}

TEST_F(MarkupReportPrintTest, APrinterThatRefusesTheJobIsReported) {
  // A memory DC is no printer: it starts no document.
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_FALSE(PrintReportDrawingAboveTable(state_, document_, dc));
  EXPECT_TRUE(PrintedFile().empty());
}

}  // namespace
}  // namespace lumen::control
