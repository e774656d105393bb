// Printing as a host drives it: a printer chosen by the printer members, then PrintDocument, on the
// built-in PDF printer; the PDF files are read back by poppler-utils (pdfinfo for pages and sizes,
// pdftotext -bbox for the texts and their places, pdftoppm for the picture), the events by the host's
// sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "control/content/dib_canvas.h"
#include "control/content/tests/vector_test_support.h"
#include "control/core/control_events.h"
#include "control/core/tests/hosted_control.h"
#include "control/output/print_job.h"
#include "gdi/qt_device.h"
#include "print/testing/pdf_reading.h"
#include "print/testing/private_cupsd.h"
#include "print/winspool.h"

namespace lumen::control {
namespace {

namespace cs = lumen::testing::content;
namespace fs = std::filesystem;
using hosted::Automation;
using hosted::Double;
using hosted::Long;
using hosted::Shown;
using hosted::Text;
using lumen::Variant;
using lumen::testing::RunCommand;
using vector_test::List;
using vector_test::Rec;

using hosted::D;
using hosted::L;
using hosted::S;

// A text block record setting an Arial font of `height` drawing units (a LOGFONTA, 60 bytes).
Rec ArialRecord(int32_t height) {
  // The 60 bytes start as zeros, so every field not set below stays 0 and the face name is already
  // terminated after the five letters copied. The offsets are those of LOGFONTA: lfHeight at 0,
  // lfWeight at 16, lfFaceName at 28.
  std::vector<uint8_t> font(60, 0);
  std::memcpy(font.data(), &height, 4);
  const int32_t weight = 400;
  std::memcpy(font.data() + 16, &weight, 4);
  std::memcpy(font.data() + 28, "Arial", 5);
  return Rec(1).Bytes(font);
}

// A page of 1000 x 800 units: a frame a little inside its edges (a hairline on the very edge of the
// printed rectangle is a matter of rounding for a 96 dpi picture of the paper), a blue square, a
// diagonal and a line of text.
cs::Page DrawingPage(const std::string& words, int width = 1000, int height = 800) {
  List list;
  // For the default 1000 x 800 page the frame runs from 5,5 to 994,794, five units inside a page
  // whose last units are 999 and 799.
  const int l = 5, t = 5, r = width - 6, b = height - 6;
  list.Attr(64, vector_test::kBlack).Line(l, t, r, t).Line(l, b, r, b).Line(l, t, l, b).Line(r, t, r, b).Line(l, t, r, b);
  // Blue is set only after the lines are recorded, so the frame and the diagonal stay black while
  // the square is blue.
  list.Attr(65, vector_test::kBlue).Attr(64, vector_test::kBlue).Rect(16, 100, 100, 300, 300);
  cs::Page page;
  // The rectangle names the last unit, not the size: a width of 1000 gives a right edge of 999.
  page.page_rect = page.first_rect = {0, 0, width - 1, height - 1};
  // Each block record is followed at once by the data that belongs to it. The words go to a tenth
  // of the width and a quarter of the height plus 60: 100,260 on the default page, 20,560 on one
  // of 200 x 2000.
  page.records = {cs::VectorBlock({.name = "sheet"}), cs::Data(16, list.bytes()), cs::TextBlock(),
                  cs::Data(18, List().Add(ArialRecord(-60)).Add(Rec(21).I({width / 10, height / 4 + 60}).Text(words)).bytes())};
  return page;
}

cs::Document Pages(std::vector<cs::Page> pages) {
  cs::Document document;
  document.layouts = {{"Plans", std::move(pages)}};
  return document;
}

using Word = lumen::print::testing::PdfWord;
std::vector<Word> Words(const std::string& pdf, int page) { return lumen::print::testing::PdfWords(pdf, page); }

// Matches a whole word exactly and returns the first hit, or null. The pointer reaches into the
// vector passed in, so a result that is read later needs a vector that is kept; a temporary will
// do only for a comparison with null in the same expression.
const Word* Find(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

std::vector<std::string> PageSizes(const std::string& pdf) { return lumen::print::testing::PdfPageSizes(pdf); }

// Reads a binary PPM (P6) that pdftoppm wrote.
bool ReadPpm(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> *width >> *height >> maxval;
  // Exactly one whitespace byte separates the header from the pixels. It is taken as a raw byte,
  // because skipping whitespace here could swallow pixel values that look like blanks.
  in.get();
  // The bounds are checked before the resize, so a damaged header cannot ask for a huge buffer.
  // The largest picture accepted is 5000 x 5000.
  if (magic != "P6" || *width <= 0 || *height <= 0 || *width > 5000 || *height > 5000) return false;
  rgb->resize(size_t(*width) * *height * 3);
  // A file with too few pixels sets the stream's fail state, which turns the result below into
  // false.
  in.read(reinterpret_cast<char*>(rgb->data()), std::streamsize(rgb->size()));
  return bool(in);
}

// Fixture for the tests that print: it sends the PDF printer's output to a folder of its own,
// opens generated documents in the hosted control and records the page numbers of the print
// events. A test normally calls Open, then PdfHost, sets its options, calls PrintDocument and
// compares Printed with before_ and after_.
class PrintingTest : public hosted::HostedControlTest {
 protected:
  // The document as the frame shows it: its layout chosen, its page count known.
  CDocumentFile* Open(const cs::Document& document) {
    // The file name matters: the header test expects to find it on paper where the header text
    // says &f.
    const std::string path = dir_ / "members.kvc";
    lumen::testing::WriteBytes(path, cs::WriteContentStream(document).bytes);
    control_->State.LocalMode = 0;
    CDocumentFile* opened = control_->State.AddDocument();
    // Any failure to open ends in null, which the callers assert on before they print.
    if (!opened || opened->OpenContentStream(nullptr, path, nullptr, "k") != 1) return nullptr;
    opened->SetActiveLayout(0);
    // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(opened->LoadPageAndWait(0), 0);
    return opened;
  }
  void SetUp() override {
    HostedControlTest::SetUp();
    // before_ grows by one entry for each sheet announced, so it shows both count and order.
    // sheet_ is overwritten every time and holds the size reported last.
    sink_->On(kEventBeforePrint, [this](int32_t, int32_t, int32_t page, int32_t width, int32_t height) {
      before_.push_back(page);
      sheet_ = {width, height};
    });
    sink_->On(kEventAfterPrint, [this](int32_t, int32_t, int32_t page, int32_t, int32_t) { after_.push_back(page); });
    fs::create_directory(folder_);
  }
  // The PDF files the PDF printer wrote, in the order written.
  std::vector<std::string> Printed() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path().string());
    // Directory order is unspecified, so the names are sorted by length first. Plain text order
    // would put "x (2).pdf" before "x.pdf", and "x (10).pdf" before "x (2).pdf".
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;  // "x.pdf", "x (2).pdf", "x (3).pdf"
    });
    return files;
  }
  // Lets one test print several times: files and event lists start empty again, while sheet_ and
  // the control's print settings stay as they are.
  void ClearPrinted() {
    for (const std::string& f : Printed()) fs::remove(f);
    before_.clear();
    after_.clear();
  }
  // Prints on the PDF printer with no margins, the whole page fitted.
  Automation PdfHost() {
    Automation host = Host();
    EXPECT_EQ(Shown(host.Call("SelectPrinter", {S("PDF")})), Long(0));
    return host;
  }

  // Must be declared before pdf_folder_: members are initialised in order of declaration, and the
  // variable below takes its value from this string.
  const std::string folder_ = dir_ / "printed";
  lumen::testing::ScopedEnv pdf_folder_{"LUMEN_PDF_FOLDER", folder_.c_str()};
  std::vector<int32_t> before_, after_;
  std::pair<int32_t, int32_t> sheet_;
};

// Dispids are part of the control's contract, since a host that binds early stores the number and
// not the name. Changing one of these breaks such hosts even if the name still resolves.
TEST_F(PrintingTest, PrinterMembersAnswerToTheirFixedDispids) {
  const std::pair<const char*, DISPID> members[] = {
      {"InstalledPrinters", 0x5d}, {"PrinterName", 0xe5},     {"DefaultPrinterName", 0x66}, {"SelectPrinter", 0xad},
      {"PrintOrientation", 0x5e},  {"PrintPaperSize", 0x5f},  {"SetPaperSizeMM", 0xb1},     {"SetPaperSizeInch", 0xb2},
      {"PaperSizes", 0x84},        {"PaperWidth", 0x112},     {"PaperHeight", 0x113},       {"GetPaperName", 0x114},
      {"PaperBins", 0x62},         {"PaperBinName", 0xfc},    {"ActivePaperBin", 0x63},     {"PagesToPrint", 0x64},
  };
  ExpectDispids(members);
}

TEST_F(PrintingTest, WithoutASelectedPrinterThePaperMembersAnswerNothing) {
  Automation host = Host();
  EXPECT_GE(host.Get("InstalledPrinters").lVal, 1);
  EXPECT_EQ(Shown(host.Get("PrinterName", {L(0)})), Text("PDF"));
  EXPECT_EQ(Shown(host.Get("PrinterName", {L(99)})), Text(""));
  // The put reports success although there is no printer to apply it to; only reading the value
  // back, as -1, shows that nothing was set.
  ASSERT_EQ(host.Put("PrintPaperSize", {L(8)}), S_OK);
  EXPECT_EQ(Shown(host.Get("PrintPaperSize")), Long(-1));
  EXPECT_EQ(Shown(host.Call("SetPaperSizeMM", {D(297), D(210)})), Long(0));
  EXPECT_EQ(Shown(host.Get("PaperSizes")), Long(0));
  EXPECT_EQ(Shown(host.Get("PaperWidth", {L(0)})), Double(0));
  EXPECT_EQ(Shown(host.Get("GetPaperName", {L(0)})), Text(""));
  EXPECT_EQ(Shown(host.Get("PaperBins")), Long(0));
  EXPECT_EQ(Shown(host.Get("ActivePaperBin")), Text(""));
  // Cleared first, so that the flag seen after the put can only come from PagesToPrint. That
  // member keeps its value without a printer, unlike the paper members above.
  control_->SetModifiedFlag(FALSE);
  ASSERT_EQ(host.Put("PagesToPrint", {S("2-4")}), S_OK);
  EXPECT_TRUE(control_->IsModified());
  EXPECT_EQ(Shown(host.Get("PagesToPrint")), Text("2-4"));
}

TEST_F(PrintingTest, PaperSizesInMillimetresOrInchesPickTheMatchingPaperAndOrientation) {
  ASSERT_NE(Open(Pages({DrawingPage("North wing")})), nullptr);
  Automation host = PdfHost();
  const int32_t papers = host.Get("PaperSizes").lVal;
  ASSERT_GT(papers, 3);
  std::map<std::string, std::pair<double, double>> sizes;
  for (int32_t i = 0; i < papers; ++i)
    sizes[host.Get("GetPaperName", {L(i)}).Utf8()] = {host.Get("PaperWidth", {L(i)}).dblVal,
                                                       host.Get("PaperHeight", {L(i)}).dblVal};
  EXPECT_EQ(sizes["A4"], std::make_pair(210.0, 297.0));
  EXPECT_EQ(sizes["Letter"], std::make_pair(215.9, 279.4));
  // Valid indexes run from 0 to papers - 1. One past the end and -1 both give an empty answer, not
  // an error.
  EXPECT_EQ(Shown(host.Get("PaperWidth", {L(papers)})), Double(0));
  EXPECT_EQ(Shown(host.Get("GetPaperName", {L(-1)})), Text(""));

  // 8.5 x 11 inches are 215.9 x 279.4 mm, the Letter entry of the list, whose Windows paper number
  // is 1.
  EXPECT_EQ(Shown(host.Call("SetPaperSizeInch", {D(8.5), D(11)})), Long(1));
  EXPECT_EQ(Shown(host.Get("PrintPaperSize")), Long(1));
  // No paper measures 100 x 100 mm, so the call answers 0 and the Letter choice made before must
  // survive.
  EXPECT_EQ(Shown(host.Call("SetPaperSizeMM", {D(100), D(100)})), Long(0));
  EXPECT_EQ(Shown(host.Get("PrintPaperSize")), Long(1));
  // 297 x 210 is A4 with its sides swapped. The match therefore sets two things: paper number 9
  // (A4) and orientation 2 (landscape).
  EXPECT_EQ(Shown(host.Call("SetPaperSizeMM", {D(297), D(210)})), Long(1));
  EXPECT_EQ(Shown(host.Get("PrintPaperSize")), Long(9));
  EXPECT_EQ(Shown(host.Get("PrintOrientation")), Long(2));
  // 3 is no orientation. The put still returns S_OK and the old value stays; the unknown tray name
  // below is treated the same way.
  ASSERT_EQ(host.Put("PrintOrientation", {L(3)}), S_OK);
  EXPECT_EQ(Shown(host.Get("PrintOrientation")), Long(2));

  EXPECT_EQ(Shown(host.Get("PaperBins")), Long(1));
  EXPECT_EQ(Shown(host.Get("PaperBinName", {L(0)})), Text("Automatically Select"));
  EXPECT_EQ(Shown(host.Get("ActivePaperBin")), Text("Automatically Select"));
  ASSERT_EQ(host.Put("ActivePaperBin", {S("Tray 9")}), S_OK);
  EXPECT_EQ(Shown(host.Get("ActivePaperBin")), Text("Automatically Select"));

  host.Call("PrintDocument");
  ASSERT_EQ(Printed().size(), 1u);
  EXPECT_EQ(PageSizes(Printed()[0]), std::vector<std::string>{"842x595"});  // A4 landscape
  // Back to portrait for the other tests of this process: the PDF printer keeps its settings.
  ASSERT_EQ(host.Put("PrintOrientation", {L(1)}), S_OK);
}

TEST_F(PrintingTest, ThreeCopiesOfTwoPagesAreThreeDocumentsWithEventsForEverySheet) {
  ASSERT_NE(Open(Pages({DrawingPage("North wing"), DrawingPage("South wing")})), nullptr);
  Automation host = PdfHost();
  ASSERT_EQ(host.Put("PrintPortion", {L(0)}), S_OK);
  ASSERT_EQ(host.Put("PrintCopies", {L(3)}), S_OK);
  host.Call("PrintDocument");
  const std::vector<std::string> files = Printed();
  ASSERT_EQ(files.size(), 3u);
  for (const std::string& file : files) {
    EXPECT_EQ(PageSizes(file), (std::vector<std::string>{"595x842", "595x842"})) << file;
    // The drawing's texts stay texts, each on its own sheet.
    EXPECT_NE(Find(Words(file, 1), "North"), nullptr) << file;
    EXPECT_NE(Find(Words(file, 2), "South"), nullptr) << file;
  }
  // Copies form the outer loop and pages the inner one: both pages of a copy are finished before
  // the next copy begins.
  EXPECT_EQ(before_, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(after_, before_);
  // 210 mm at 600 dpi are 4960.6 dots and 297 mm are 7015.7; the reported size drops the
  // fractions.
  EXPECT_EQ(sheet_, std::make_pair(4960, 7015));  // A4 at 600 dpi
  // Printing walks through all the pages, yet the page shown on screen must be the same
  // afterwards.
  EXPECT_EQ(control_->State.GetActiveDocument()->CurrentPage, 0);
}

TEST_F(PrintingTest, PageListsPrintTheirPagesOnly) {
  std::vector<cs::Page> five;
  for (int i = 1; i <= 5; ++i) five.push_back(DrawingPage("Page " + std::to_string(i)));
  CDocumentFile* document = Open(Pages(five));
  ASSERT_NE(document, nullptr);
  Automation host = PdfHost();
  ASSERT_EQ(host.Put("PrintPortion", {L(1)}), S_OK);
  // The lists are 1-based and the expected pages 0-based. Ranges are cut at the last page ("3-100"
  // gives pages 3 to 5), and numbers beyond it are dropped. A range that runs backwards or has no
  // end gives just its first page. Blanks are ignored, and the order written is the order printed,
  // so "4 - 5, 1" ends with page 1.
  const struct {
    const char* list;
    std::vector<int32_t> pages;  // 0-based, as BeforePrint reports them
  } cases[] = {
      {"0", {0}}, {"3-100", {2, 3, 4}}, {"9", {}}, {"1,3,5-7", {0, 2, 4}}, {"5-3", {4}}, {"2-", {1}},
      {"4 - 5, 1", {3, 4, 0}},
  };
  for (const auto& c : cases) {
    ClearPrinted();
    ASSERT_EQ(host.Put("PagesToPrint", {S(c.list)}), S_OK);
    host.Call("PrintDocument");
    EXPECT_EQ(before_, c.pages) << c.list;
    const std::vector<std::string> files = Printed();
    ASSERT_EQ(files.size(), c.pages.empty() ? 0u : 1u) << c.list;  // a document without sheets leaves no file
    if (files.empty()) continue;
    EXPECT_EQ(PageSizes(files[0]).size(), c.pages.size()) << c.list;
    // Each page carries its own number as a word, so this proves that the first sheet shows the
    // first page of the list and not merely that the count is right.
    EXPECT_NE(Find(Words(files[0], 1), std::to_string(c.pages[0] + 1)), nullptr) << c.list;
  }
  EXPECT_EQ(document->CurrentPage, 0);
}

// Two A4 sheets each way make 1190 x 1684 points. The height limits the scale to 1684 / 2000 =
// 0.842, which makes the image about 168 points wide, well inside one column of 595. The two
// right-hand sheets would carry nothing of the page and are left out.
TEST_F(PrintingTest, APosterWhoseImageFitsTheLeftColumnPrintsOnlyItsTwoSheets) {
  // A tall, narrow page fitted into 2 x 2 sheets: the height fills both rows, the width not one column.
  ASSERT_NE(Open(Pages({DrawingPage("Tower", 200, 2000)})), nullptr);
  Automation host = PdfHost();
  control_->State.Poster = 1;
  control_->State.HPosters = control_->State.VPosters = 2;
  ASSERT_EQ(host.Put("PrintPortion", {L(2)}), S_OK);
  // Centring has to be off. A centred image would lie at about 511 to 679 points across, astride
  // the seam at 595, and would need both columns.
  ASSERT_EQ(host.Put("PrintCenter", {L(0)}), S_OK);
  ASSERT_EQ(host.Put("HeaderEnable", {L(1)}), S_OK);
  ASSERT_EQ(host.Put("HeaderText", {S("Poster")}), S_OK);
  host.Call("PrintDocument");
  ASSERT_EQ(Printed().size(), 1u);
  EXPECT_EQ(PageSizes(Printed()[0]).size(), 2u);
  EXPECT_EQ(before_.size(), 2u);
  // Header and footer are on every sheet of the poster; the text of the page is on the upper one.
  EXPECT_NE(Find(Words(Printed()[0], 2), "Poster"), nullptr) << RunCommand({"pdftotext", "-bbox", Printed()[0], "-"}).out;
  // The text stands at 560 of 2000 units, about 471 points down, which is above the row boundary
  // at 842.
  EXPECT_NE(Find(Words(Printed()[0], 1), "Tower"), nullptr);
}

TEST_F(PrintingTest, HeaderFooterAndWatermarkStandWhereTheirPlacesSay) {
  ASSERT_NE(Open(Pages({DrawingPage("North wing"), DrawingPage("South wing")})), nullptr);
  Automation host = PdfHost();
  ASSERT_EQ(host.Put("PrintPortion", {L(2)}), S_OK);
  ASSERT_EQ(host.Put("HeaderEnable", {L(1)}), S_OK);
  // &b moves on to the next of three places: left, centre, right. This text puts the file name at
  // the left, page and page count in the centre and the date at the right. The footer starts with
  // &b, so its left place is empty and the word is centred.
  ASSERT_EQ(host.Put("HeaderText", {S("&f&b&p/&P&b&d")}), S_OK);
  ASSERT_EQ(host.Put("FooterEnable", {L(1)}), S_OK);
  ASSERT_EQ(host.Put("FooterText", {S("&bIssued")}), S_OK);
  ASSERT_EQ(host.Put("WatermarkEnable", {L(1)}), S_OK);
  // A watermark has one place only: what follows &b is not drawn, as the last check of this test
  // confirms.
  ASSERT_EQ(host.Put("WatermarkText", {S("DRAFT&bunseen")}), S_OK);
  ASSERT_EQ(host.Put("WatermarkVerticalPosition", {L(1)}), S_OK);
  ASSERT_EQ(host.Put("WatermarkOnTop", {L(1)}), S_OK);
  host.Call("PrintDocument");
  ASSERT_EQ(Printed().size(), 1u);
  const std::vector<Word> words = Words(Printed()[0], 1);
  // A4 is 595 x 842 points; the PDF printer prints to the paper's edges.
  const Word* file = Find(words, "members.kvc");
  const Word* pages = Find(words, "1/2");
  const Word* issued = Find(words, "Issued");
  const Word* draft = Find(words, "DRAFT");
  // Fatal, because the lines below read through all four pointers. The word list is printed on
  // failure to show what the page did contain.
  ASSERT_TRUE(file && pages && issued && draft) << RunCommand({"pdftotext", "-bbox", Printed()[0], "-"}).out;
  EXPECT_NEAR(file->x_min, 0, 1);
  EXPECT_LT(file->y_max, 12);
  EXPECT_NEAR((pages->x_min + pages->x_max) / 2, 595.0 / 2, 2);
  EXPECT_LT(pages->y_max, 12);
  // The date changes from day to day, so it is found by its shape, three numbers with two slashes,
  // and only its place is checked.
  const Word& date = words[size_t(std::find_if(words.begin(), words.end(), [](const Word& w) {
                                   return std::regex_match(w.text, std::regex(R"(\d+/\d+/\d+)")) && w.text != "1/2";
                                 }) - words.begin())];
  EXPECT_NEAR(date.x_max, 595, 2);
  EXPECT_NEAR((issued->x_min + issued->x_max) / 2, 595.0 / 2, 2);
  EXPECT_NEAR(issued->y_max, 842, 3);
  EXPECT_NEAR((draft->y_min + draft->y_max) / 2, 842.0 / 2, 3);
  EXPECT_EQ(Find(words, "unseen"), nullptr);
}

TEST_F(PrintingTest, AWatermarkBehindIsCoveredByThePageAndOneOnTopIsNot) {
  // A page filled blue, a big red watermark across the middle of the sheet.
  List list;
  // The rectangle covers the whole page, so a watermark drawn before it has no gap to show
  // through.
  list.Attr(65, vector_test::kBlue).Attr(64, vector_test::kBlue).Rect(16, 0, 0, 999, 999);
  cs::Page page;
  page.page_rect = page.first_rect = {0, 0, 999, 999};
  page.records = {cs::VectorBlock({.name = "blue"}), cs::Data(16, list.bytes())};
  ASSERT_NE(Open(Pages({page})), nullptr);
  Automation host = PdfHost();
  ASSERT_EQ(host.Put("WatermarkEnable", {L(1)}), S_OK);
  ASSERT_EQ(host.Put("WatermarkText", {S("XXXX")}), S_OK);
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and not blue.
  ASSERT_EQ(host.Put("WatermarkColor", {L(0x0000FF)}), S_OK);
  ASSERT_EQ(host.Put("WatermarkVerticalPosition", {L(1)}), S_OK);
  control_->State.WaterMarkFont.lfHeight = -150;
  // Both orders are printed with everything else equal, so the position in the drawing order alone
  // decides whether red is seen.
  for (int32_t on_top : {0, 1}) {
    ClearPrinted();
    ASSERT_EQ(host.Put("WatermarkOnTop", {L(on_top)}), S_OK);
    host.Call("PrintDocument");
    ASSERT_EQ(Printed().size(), 1u);
    const std::string stem = dir_ / "watermark";
    // -singlefile keeps the page number out of the name, so the picture is exactly the stem plus
    // ".ppm".
    ASSERT_EQ(RunCommand({"pdftoppm", "-r", "50", "-singlefile", Printed()[0], stem}).status, 0);
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPpm(stem + ".ppm", &width, &height, &rgb));
    int red = 0, blue = 0;
    // Each test asks for one strong and one weak channel, so white paper, strong in all three,
    // counts as neither red nor blue.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      red += rgb[i] > 150 && rgb[i + 2] < 100;
      blue += rgb[i + 2] > 150 && rgb[i] < 100;
    }
    // The square page fitted to the width of A4 covers 210 / 297, about 70 percent of the sheet,
    // so a third leaves room for the letters on top.
    EXPECT_GT(blue, width * height / 3) << on_top;
    EXPECT_EQ(red > 20, on_top == 1) << on_top << ": " << red << " red pixels";
  }
}

// Both sides shrink by the same whole factor, which keeps the proportions: 5000 x 4000 is halved
// and 10000 x 10000 is divided by 10, while 3000 x 3000 stays as it is. A size of 1 x 1 must not
// shrink to nothing.
TEST(PrintBitmapSize, ModelsOfManyDotsAreRenderedSmallerAndStretched) {
  const struct {
    int w, h, bitmap_w, bitmap_h;
  } cases[] = {{5000, 4000, 2500, 2000}, {3000, 3000, 3000, 3000}, {10000, 10000, 1000, 1000}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    const SIZE size = PrintBitmapSize(c.w, c.h);
    EXPECT_EQ(size.cx, c.bitmap_w) << c.w << "x" << c.h;
    EXPECT_EQ(size.cy, c.bitmap_h) << c.w << "x" << c.h;
  }
}

TEST_F(PrintingTest, ThePreviewImageShowsTheHeaderAndFooter) {
  CDocumentFile* document = Open(Pages({DrawingPage("North wing")}));
  ASSERT_NE(document, nullptr);
  Automation host = PdfHost();
  // The order counts: the layout is calculated from the metrics of the selected printer, so these
  // have to be read first.
  ASSERT_TRUE(control_->State.ReadPrinterMetrics(control_->State.PrinterDC));
  ASSERT_TRUE(control_->State.CalculatePrintLayout(document->PrintLayoutValues(0, 0)));
  // Dark pixels of the preview in rows from..to.
  auto ink = [&](int from, int to) {
    HGLOBAL picture = nullptr;
    // 420 x 594 has the proportions of A4, two pixels to the millimetre. The caller owns the
    // returned handle and frees it below.
    document->RenderPreview(420, 594, &picture);
    EXPECT_NE(picture, nullptr);
    if (!picture) return -1;
    const auto* dib = static_cast<const uint8_t*>(GlobalLock(picture));
    // DIB rows are padded to a multiple of four bytes; 420 pixels of three bytes are 1260, which
    // needs no padding.
    const size_t stride = (420 * 3 + 3) / 4 * 4;
    int dark = 0;
    // The pixels follow a 40-byte header and the bottom row comes first, so row 0 of the picture
    // is stored as row 593. Only the first byte of each pixel, blue, is tested: black counts as
    // dark, pure blue does not.
    for (int y = from; y <= to; ++y)
      for (int x = 0; x < 420; ++x) dark += dib[40 + size_t(593 - y) * stride + 3 * size_t(x)] < 128;
    GlobalUnlock(picture);
    GlobalFree(picture);
    return dark;
  };
  // Measured before header and footer are on, because the drawing itself may put ink in these
  // bands. Only the increase is judged below.
  const int plain_top = ink(0, 12), plain_bottom = ink(580, 593);
  // The header and footer settings change after the layout was calculated, and the next preview
  // must pick them up without a new calculation.
  control_->State.HeaderFont.lfHeight = control_->State.FooterFont.lfHeight = -60;
  ASSERT_EQ(host.Put("HeaderEnable", {L(1)}), S_OK);
  ASSERT_EQ(host.Put("HeaderText", {S("&f&b&p/&P")}), S_OK);
  ASSERT_EQ(host.Put("FooterEnable", {L(1)}), S_OK);
  ASSERT_EQ(host.Put("FooterText", {S("&b&bIssued")}), S_OK);
  EXPECT_GT(ink(0, 12), plain_top + 20);
  EXPECT_GT(ink(580, 593), plain_bottom + 10);
}

TEST_F(PrintingTest, APrinterThatIsNotThereIsNoPrintDevice) {
  ASSERT_NE(Open(Pages({DrawingPage("North wing")})), nullptr);
  Automation host = Host();
  host.Call("SelectPrinter", {S("no such printer")});
  // The answer is prepared in advance because the message box comes up inside the PrintDocument
  // call.
  driver_.AnswerMessageBox(IDOK);
  host.Call("PrintDocument");
  ASSERT_EQ(driver_.Requests().size(), 1u);
  EXPECT_EQ(driver_.Requests()[0].text, "No Print Device");
  EXPECT_EQ(control_->State.Printing, 0);
  EXPECT_TRUE(before_.empty());
}

TEST_F(PrintingTest, AQueueThatRejectsOrHoldsTheJobTellsTheUserItsReasonOnce) {
  lumen::print::testing::PrivateCupsd cupsd;
  // Without a working print server of its own the test proves nothing, so it is skipped with the
  // reason and does not fail.
  if (!cupsd.ready()) GTEST_SKIP() << cupsd.why();
  ASSERT_TRUE(cupsd.AddPdfQueue("lumen-shut", false)) << cupsd.why();
  ASSERT_EQ(RunCommand({"cupsreject", "-r", "Toner empty, call 4711", "lumen-shut"}).status, 0);
  ASSERT_NE(Open(Pages({DrawingPage("North wing")})), nullptr);
  Automation host = Host();
  ASSERT_EQ(Shown(host.Call("SelectPrinter", {S("lumen-shut")})), Long(0));
  ASSERT_EQ(host.Put("PrintCopies", {L(3)}), S_OK);
  driver_.AnswerMessageBox(IDOK);
  host.Call("PrintDocument");
  ASSERT_EQ(driver_.Requests().size(), 1u) << "one refusal is said once, not for every copy";
  const std::string text = driver_.Requests()[0].text;
  EXPECT_NE(text.find("nothing was printed"), std::string::npos) << text;
  EXPECT_NE(text.find("Toner empty, call 4711"), std::string::npos) << text;
  // Only the first copy got as far as announcing its sheet; the refusal ends the run, so copies
  // two and three never start.
  EXPECT_EQ(before_.size(), 1u);
  EXPECT_EQ(control_->State.Printing, 0);
  EXPECT_EQ(RunCommand({"lpstat", "-o"}).out, "");

  // A stopped queue takes the copies and holds them: the user is told once, with its reason.
  ASSERT_EQ(RunCommand({"cupsaccept", "lumen-shut"}).status, 0);
  ASSERT_EQ(RunCommand({"cupsdisable", "-r", "Cover open", "lumen-shut"}).status, 0);
  ASSERT_EQ(host.Put("PrintCopies", {L(2)}), S_OK);
  driver_.AnswerMessageBox(IDOK);
  host.Call("PrintDocument");
  // The requests add up over the test, one from the refusal and one from here. before_ is not
  // cleared either, so two further copies bring it from 1 to 3.
  ASSERT_EQ(driver_.Requests().size(), 2u);
  EXPECT_NE(driver_.Requests()[1].text.find("Cover open"), std::string::npos) << driver_.Requests()[1].text;
  EXPECT_EQ(before_.size(), 3u) << "both copies printed into the queue";
  // Started again so that the held jobs can run out before the private server goes away.
  ASSERT_EQ(RunCommand({"cupsenable", "lumen-shut"}).status, 0);
  EXPECT_TRUE(cupsd.WaitForJobs(60));
}

TEST_F(PrintingTest, APrintedPageIsVectorAndLooksAsTheScreenShowsIt) {
  CDocumentFile* document = Open(Pages({DrawingPage("North wing")}));
  ASSERT_NE(document, nullptr);
  Automation host = PdfHost();
  ASSERT_EQ(host.Put("PrintPortion", {L(2)}), S_OK);
  host.Call("PrintDocument");
  ASSERT_EQ(Printed().size(), 1u);
  const std::string pdf = Printed()[0];
  // An embedded TrueType font shows that the words were written as text and not painted as a
  // picture.
  EXPECT_NE(RunCommand({"pdffonts", pdf}).out.find("TrueType"), std::string::npos);

  // The same page drawn by the screen's renderer at 96 dpi, laid out on the same sheet.
  HDC screen_sheet = lumen::gdi::CreatePrinterInfoDC(96, 96, 794, 1123, 0, 0);
  ASSERT_TRUE(control_->State.ReadPrinterMetrics(screen_sheet));
  ASSERT_TRUE(control_->State.CalculatePrintLayout(document->PrintLayoutValues(0, 0)));
  const CControlState& s = control_->State;
  CDibCanvas screen(794, 1123, 24);
  RECT all{0, 0, 794, 1123};
  // The bitmap must start white, since the comparison takes every pixel that is not white as ink.
  FillRect(screen.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  document->Draw(screen.dc(), 0xFFFFFF, 0, 0, s.PrintOriginX, s.PrintOriginY, int(s.SourceWidth * s.PrintScaleX),
                 int(s.SourceHeight * s.PrintScaleY), s.SourceOffsetX, s.SourceOffsetY, s.PrintScaleX, s.PrintScaleY);
  DeleteDC(screen_sheet);

  const std::string stem = dir_ / "paper";
  // Smoothing is off because it would give edges mixed colours that have no counterpart in the
  // other picture.
  ASSERT_EQ(RunCommand({"pdftoppm", "-r", "96", "-aa", "no", "-aaVector", "no", "-singlefile", pdf, stem}).status, 0);
  int width = 0, height = 0;
  std::vector<uint8_t> paper;
  ASSERT_TRUE(ReadPpm(stem + ".ppm", &width, &height, &paper));
  auto paper_at = [&](int x, int y) {
    const uint8_t* p = &paper[(size_t(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  };
  // The DIB is stored bottom row first with blue before red, the PPM top row first with red first.
  // The two readers hide this, so both take x, y from the top left and return a COLORREF.
  auto screen_at = [&](int x, int y) {
    const uint8_t* p = screen.bits() + size_t(1122 - y) * screen.bytesPerRow() + 3 * x;
    return RGB(p[2], p[1], p[0]);
  };
  auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 96 && std::abs(GetGValue(a) - GetGValue(b)) < 96 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 96;
  };
  // Every inked pixel of one picture has its colour within two pixels (half a millimetre) in the other:
  // edges rounded from 600 to 96 dpi may fall a pixel or two apart.
  const int w = std::min(width, 794) - 2, h = std::min(height, 1123) - 2;
  auto unmatched = [&](auto&& from, auto&& other) {
    int ink = 0, lost = 0;
    for (int y = 2; y < h; ++y)
      for (int x = 2; x < w; ++x) {
        const COLORREF c = from(x, y);
        if (c == RGB(255, 255, 255)) continue;
        ++ink;
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
          for (int dx = -2; dx <= 2 && !found; ++dx) found = near(c, other(x + dx, y + dy));
        lost += !found;
      }
    return std::make_pair(ink, lost);
  };
  // Compared both ways, since one direction sees only half: the first finds ink on paper that the
  // screen lacks, the second finds ink on the screen that is missing on paper. Each may lose up to
  // 2 percent.
  const auto [paper_ink, paper_lost] = unmatched(paper_at, screen_at);
  const auto [screen_ink, screen_lost] = unmatched(screen_at, paper_at);
  EXPECT_GT(screen_ink, 20000);  // the blue square alone is 60 x 60 pixels
  EXPECT_LT(paper_lost, paper_ink / 50) << paper_ink;
  EXPECT_LT(screen_lost, screen_ink / 50) << screen_ink;
}

TEST_F(PrintingTest, AMillionVectorPageIsSmallerThanItsSheetAsARaster) {
  // 1000 zigzags of 1000 points each.
  List list;
  list.Attr(64, vector_test::kBlack);
  // Rows are 8 units apart and each zigzag is 6 high, so they never touch. The last point is
  // 9990,7998, just inside the page rectangle.
  for (int row = 0; row < 1000; ++row) {
    std::vector<POINT> points;
    for (int i = 0; i < 1000; ++i) points.push_back({i * 10, row * 8 + (i % 2) * 6});
    list.Points(5, points);  // a polyline
  }
  cs::Page page;
  page.page_rect = page.first_rect = {0, 0, 9999, 7999};
  page.records = {cs::VectorBlock({.name = "dense"}), cs::Data(16, list.bytes())};
  ASSERT_NE(Open(Pages({page})), nullptr);
  Automation host = PdfHost();
  host.Call("PrintDocument");
  ASSERT_EQ(Printed().size(), 1u);
  // A4 at 600 dpi in 24 bits: 4960 x 7015 x 3 bytes.
  EXPECT_LT(fs::file_size(Printed()[0]), uintmax_t(4960) * 7015 * 3);
  // A small file would also result from losing the page, so the sheet itself is checked too.
  EXPECT_EQ(PageSizes(Printed()[0]).size(), 1u);
}

}  // namespace
}  // namespace lumen::control
