// The spooler's calls on the built-in PDF printer and on a cups-pdf queue of a private scheduler; the
// PDF files are read back by poppler-utils (pdfinfo, pdftotext, pdffonts).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>

#include "print/printer_devices.h"
#include "print/testing/private_cupsd.h"
#include "print/winspool.h"
#include "testing/test_support.h"
#include "ui/window_system.h"

namespace lumen::print {
namespace {

using lumen::testing::RunCommand;

// Follows the two-call protocol: the first call has no buffer, so it must fail and report the
// bytes needed, and the second fills a buffer of exactly that size. Only levels 1 and 5 fit here,
// because any level other than 1 is read as PRINTER_INFO_5A records.
std::vector<std::string> Enumerate(DWORD level) {
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, nullptr, 0, &needed, &count));
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, buffer.data(), needed,
                            &needed, &count));
  // The names in the records point into the buffer, so they are copied into strings before it is
  // freed.
  std::vector<std::string> names;
  for (DWORD i = 0; i < count; ++i)
    names.push_back(level == 1 ? reinterpret_cast<PRINTER_INFO_1A*>(buffer.data())[i].pName
                               : reinterpret_cast<PRINTER_INFO_5A*>(buffer.data())[i].pPrinterName);
  return names;
}

// "W x H" in points of each page, from pdfinfo.
std::vector<std::string> PageSizes(const std::string& pdf) {
  std::string info = RunCommand({"pdfinfo", "-f", "1", "-l", "99", pdf}).out;
  std::vector<std::string> sizes;
  std::regex size(R"(Page +\d+ size: +([\d.]+) x ([\d.]+) pts)");
  // Sizes are rounded to whole points, so A4 at 595.276 x 841.89 compares equal to "595x842".
  for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator(); ++it)
    sizes.push_back(std::to_string(std::lround(std::stod((*it)[1]))) + "x" +
                    std::to_string(std::lround(std::stod((*it)[2]))));
  return sizes;
}

// Two pages: portrait A4 with a line and a text, then (ResetDC) landscape A4 with a text.
void PrintTwoSheets(HDC dc, const char* name) {
  // The ASSERT macros return from this helper alone. After a fatal failure here the calling test
  // still runs its next lines.
  DOCINFOA doc{sizeof(DOCINFOA), name, nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  MoveToEx(dc, 100, 100, nullptr);
  LineTo(dc, 2000, 100);
  // A negative height asks for the character height rather than the cell height; 100 units at 600
  // dpi are 12 points.
  HFONT font = CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  TextOutA(dc, 300, 300, "Portrait sheet", 14);
  EndPage(dc);
  DEVMODEA landscape{};
  landscape.dmSize = sizeof landscape;
  // dmFields names the members that count, so the zeroed paper size and resolution in this
  // structure leave the DC's own settings alone.
  landscape.dmFields = DM_ORIENTATION;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_EQ(ResetDCA(dc, &landscape), dc);
  // A wider than tall printable area shows that the new orientation already applies to the DC's
  // metrics before the next page starts.
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  ASSERT_GT(StartPage(dc), 0);
  TextOutA(dc, 300, 300, "Landscape sheet", 15);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  // The font must be out of the DC before it is deleted, so the previous one is selected back
  // first.
  SelectObject(dc, old);
  DeleteObject(font);
}

// Gives each test its own folder for the built-in printer's output, so file names left by one test
// cannot push another to a numbered name. dir_ must stay declared before folder_, whose
// initializer reads its path.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override { lumen::ui::detail::EnsureApplication(); }
  lumen::testing::TempDir dir_;
  lumen::testing::ScopedEnv folder_{"LUMEN_PDF_FOLDER", dir_.path().c_str()};
};

// Checks the listing and the capability calls of the built-in printer, including the answers for
// an unsupported level and an unknown printer.
TEST_F(SpoolerTest, ThePdfPrinterIsListedWithItsPapersAndOneBin) {
  for (DWORD level : {1u, 5u}) EXPECT_EQ(Enumerate(level).front(), "PDF") << level;
  DWORD needed = 0;
  // Level 2 is not among the supported levels, so the call must fail; it also passes no pointer
  // for the count.
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, nullptr));

  // Without an output buffer the call just returns the number of entries, which then sizes the
  // three arrays. Codes, sizes and names are parallel: one index means the same paper in all of
  // them.
  const int papers = DeviceCapabilitiesA("PDF", nullptr, DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(papers, 2);
  std::vector<WORD> codes(papers);
  std::vector<POINT> sizes(papers);
  std::vector<char> names(size_t(papers) * kPaperNameChars);
  EXPECT_EQ(DeviceCapabilitiesA("PDF", nullptr, DC_PAPERS, reinterpret_cast<LPSTR>(codes.data()), nullptr), papers);
  EXPECT_EQ(DeviceCapabilitiesA("PDF", nullptr, DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes.data()), nullptr), papers);
  EXPECT_EQ(DeviceCapabilitiesA("PDF", nullptr, DC_PAPERNAMES, names.data(), nullptr), papers);
  // When A4 is missing the index equals `papers`, so the assertion below has to come before any
  // use of it.
  auto a4 = std::find(codes.begin(), codes.end(), WORD(DMPAPER_A4)) - codes.begin();
  ASSERT_LT(a4, papers);
  // Sizes are in tenths of a millimetre: 2100 x 2970 is 210 x 297 mm.
  EXPECT_EQ(sizes[a4].x, 2100);
  EXPECT_EQ(sizes[a4].y, 2970);
  // Names lie in fixed slots of 64 characters, so the name at index 3 would start at character
  // 192.
  EXPECT_STREQ(names.data() + a4 * kPaperNameChars, "A4");
  char bins[kBinNameChars]{};
  EXPECT_EQ(DeviceCapabilitiesA("PDF", nullptr, DC_BINNAMES, bins, nullptr), 1);
  EXPECT_EQ(DeviceCapabilitiesA("no such printer", nullptr, DC_PAPERS, nullptr, nullptr), -1);
}

// Settings merged through DocumentPropertiesA belong to the printer for the whole process, not to
// the handle. The test proves it by creating a DC without a mode of its own and reading the paper
// from its metrics.
TEST_F(SpoolerTest, DocumentPropertiesKeepTheMergedSettingsForLaterDCs) {
  HPRINTER printer = nullptr;
  EXPECT_FALSE(OpenPrinterA("no such printer", &printer, nullptr));
  ASSERT_TRUE(OpenPrinterA("PDF", &printer, nullptr));
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, "PDF", nullptr, nullptr, 0), LONG(sizeof(DEVMODEA)));
  DEVMODEA mode{};
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, "PDF", &mode, nullptr, DM_OUT_BUFFER), IDOK_PRINTER);
  EXPECT_EQ(mode.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(mode.dmOrientation, DMORIENT_PORTRAIT);
  mode.dmPaperSize = DMPAPER_A3;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  // The same structure is input and output: its fields are merged first, then the resulting
  // settings are written back into it.
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, "PDF", &mode, &mode, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK_PRINTER);
  HDC dc = CreatePrinterDC("PDF", nullptr);
  ASSERT_NE(dc, nullptr);
  // A3 landscape at 600 dpi: 420 x 297 mm.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 9921);
  // 297 mm at 600 dpi is 7015.7 dots and 420 mm is 9921.3; the expected values drop the fraction.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 7015);
  DeleteDC(dc);
  // Puts A4 portrait back, since later tests in this process would otherwise inherit A3 landscape.
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  DocumentPropertiesA(nullptr, printer, "PDF", nullptr, &mode, DM_IN_BUFFER);
  ClosePrinter(printer);
  EXPECT_EQ(CreatePrinterDC("no such printer", nullptr), nullptr);
}

// Covers file naming as well as content: the slash in the document name becomes an underscore, and
// a name already taken gets " (2)" instead of overwriting the first file.
TEST_F(SpoolerTest, ThePdfPrinterWritesEachDocumentAsVectorsAndText) {
  HDC dc = CreatePrinterDC("PDF", nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  PrintTwoSheets(dc, "plan/sheet");
  PrintTwoSheets(dc, "plan/sheet");  // a second document on the same DC: a file of its own
  DeleteDC(dc);
  const std::string first = dir_ / "plan_sheet.pdf", second = dir_ / "plan_sheet (2).pdf";
  EXPECT_EQ(PageSizes(first), (std::vector<std::string>{"595x842", "842x595"}));
  EXPECT_EQ(PageSizes(second).size(), 2u);
  const std::string text = RunCommand({"pdftotext", first, "-"}).out;
  EXPECT_NE(text.find("Portrait sheet"), std::string::npos) << text;
  EXPECT_NE(text.find("Landscape sheet"), std::string::npos) << text;
  // The glyphs come from an embedded subset of the face, not from filled outlines.
  EXPECT_NE(RunCommand({"pdffonts", first}).out.find("yes"), std::string::npos);
}

// Sends the two-sheet document through a real CUPS queue. The scheduler object comes first because
// its constructor points this process's CUPS calls at the private socket; where it cannot run, the
// test is skipped with the reason.
TEST_F(SpoolerTest, ACupsQueuePrintsTheDocumentAsOneJob) {
  testing::PrivateCupsd cupsd;
  if (!cupsd.ready()) GTEST_SKIP() << cupsd.why();
  ASSERT_TRUE(cupsd.AddPdfQueue("lumen-pdf", true)) << cupsd.why();
  EXPECT_EQ(DefaultPrinterName(), "lumen-pdf");
  std::vector<std::string> names = Enumerate(1);
  EXPECT_NE(std::find(names.begin(), names.end(), "lumen-pdf"), names.end());
  const int papers = DeviceCapabilitiesA("lumen-pdf", nullptr, DC_PAPERS, nullptr, nullptr);
  // An unknown printer gives -1, which would turn into a huge vector size without the clamp to 0.
  std::vector<WORD> codes(std::max(papers, 0));
  DeviceCapabilitiesA("lumen-pdf", nullptr, DC_PAPERS, reinterpret_cast<LPSTR>(codes.data()), nullptr);
  EXPECT_NE(std::find(codes.begin(), codes.end(), WORD(DMPAPER_A4)), codes.end());

  DEVMODEA a4{};
  a4.dmSize = sizeof a4;
  a4.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  a4.dmPaperSize = DMPAPER_A4;
  a4.dmOrientation = DMORIENT_PORTRAIT;
  HDC dc = CreatePrinterDC("lumen-pdf", &a4);
  ASSERT_NE(dc, nullptr);
  PrintTwoSheets(dc, "queued");
  DeleteDC(dc);
  EXPECT_GT(LastJobId(), 0);
  // EndDoc hands the job over, but the backend writes the file later, so the folder is read once
  // the queue has drained.
  ASSERT_TRUE(cupsd.WaitForJobs(60));
  std::vector<std::string> written = cupsd.WrittenFiles();
  // One file for two sheets shows that both went out as a single job.
  ASSERT_EQ(written.size(), 1u);
  // Sheets of two sizes in one job are laid on the queue's own paper, the landscape one turned.
  EXPECT_EQ(PageSizes(written[0]), (std::vector<std::string>{"595x842", "595x842"}));
  EXPECT_NE(RunCommand({"pdftotext", written[0], "-"}).out.find("Landscape sheet"), std::string::npos);
}

// Tells two queue states apart: a rejecting queue refuses the document, so EndDoc fails, while a
// stopped one takes the document and holds it. Each state must come back with the reason given to
// the CUPS command, and both messages must clear once the queue works again.
TEST_F(SpoolerTest, ARejectingOrStoppedQueueSaysWhyWithTheQueuesReason) {
  testing::PrivateCupsd cupsd;
  if (!cupsd.ready()) GTEST_SKIP() << cupsd.why();
  ASSERT_TRUE(cupsd.AddPdfQueue("lumen-shut", false)) << cupsd.why();
  ASSERT_EQ(RunCommand({"cupsreject", "-r", "Paper jam in tray 2", "lumen-shut"}, {.mergeErrors = true}).status, 0);
  HDC dc = CreatePrinterDC("lumen-shut", nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "refused", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOutA(dc, 300, 300, "Refused", 7);
  // The page itself succeeds; the refusal shows up at EndDoc.
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_LE(EndDoc(dc), 0);
  const std::string why = LastJobRefusal();
  EXPECT_NE(why.find("Paper jam in tray 2"), std::string::npos) << why;
  EXPECT_NE(why.find("not accepting"), std::string::npos) << why;

  // Taking jobs again but stopped, the queue holds the document and says why.
  ASSERT_EQ(RunCommand({"cupsaccept", "lumen-shut"}, {.mergeErrors = true}).status, 0);
  ASSERT_EQ(RunCommand({"cupsdisable", "-r", "Cover open", "lumen-shut"}, {.mergeErrors = true}).status, 0);
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  // The earlier refusal must be gone, since this document was accepted; the reason now belongs to
  // the hold.
  EXPECT_EQ(LastJobRefusal(), "");
  EXPECT_NE(LastJobHold().find("Cover open"), std::string::npos) << LastJobHold();
  EXPECT_NE(LastJobHold().find("stopped"), std::string::npos) << LastJobHold();
  // Started again, it prints what it held, and the next document is neither refused nor held.
  ASSERT_EQ(RunCommand({"cupsenable", "lumen-shut"}, {.mergeErrors = true}).status, 0);
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(LastJobRefusal(), "");
  EXPECT_EQ(LastJobHold(), "");
  DeleteDC(dc);
  // Both the formerly held job and the new one must leave the queue.
  EXPECT_TRUE(cupsd.WaitForJobs(60));
}

}  // namespace
}  // namespace lumen::print
