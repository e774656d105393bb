// The print settings, pen table and preview image members of _DLumen as a host calls them, against a
// content stream of the test writer. Preview files are checked by pngcheck and read back by Pillow
// (python3-pil), and compared with the page the document renders directly.
#include <gtest/gtest.h>

#include <dirent.h>

#include <optional>
#include <string>
#include <vector>

#include "control/content/document_file.h"
#include "control/content/tests/dib_test_util.h"
#include "control/content/tests/vector_test_support.h"
#include "control/core/tests/hosted_control.h"
#include "gdi/qt_device.h"
#include "kernel/global_memory.h"
#include "kernel/system_colors.h"
#include "ui/common_dialogs.h"

namespace lumen::control {
namespace {

namespace cs = lumen::testing::content;
using hosted::Automation;
using hosted::Double;
using hosted::Long;
using hosted::Shown;
using hosted::Text;
using lumen::Variant;

using hosted::D;
using hosted::L;

// Files named like previews in the folder.
int PreviewFiles(const std::string& folder) {
  int count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      count += name.rfind("kvc", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".png";
    }
    closedir(dir);
  }
  return count;
}

class PrintMembersTest : public hosted::HostedControlTest {
 protected:
  // One page of 1000 x 800 drawing units, filled red, with three pens.
  static cs::Document RedPage() {
    vector_test::List list;
    list.Attr(65, vector_test::kRed).Attr(64, vector_test::kRed).Rect(16, 0, 0, 999, 799);
    cs::Page page;
    page.page_rect = page.first_rect = {0, 0, 999, 799};
    page.pens = {{1, 0x0000FF, 0, 1.0}, {2, 0x00FF00, 3, 0.5}, {7, 0xFF0000, 1, 2.0}};
    page.records = {cs::VectorBlock({.name = "sheet"}), cs::Data(16, list.bytes())};
    cs::Document document;
    document.layouts = {{"Model", {page}}};
    return document;
  }
  // Previews go to a folder of this test only.
  lumen::testing::ScopedEnv temp_{"TMPDIR", dir_.path().c_str()};
};

TEST_F(PrintMembersTest, MembersAnswerToTheirFixedDispids) {
  const std::pair<const char*, DISPID> members[] = {
      {"PrintMonochrome", 57}, {"PrintCopies", 58}, {"PrintMonochromeColor", 59}, {"PrintTopMargin", 60},
      {"PrintBottomMargin", 61}, {"PrintLeftMargin", 62}, {"PrintRightMargin", 63}, {"WatermarkText", 64},
      {"WatermarkEnable", 65}, {"WatermarkOnTop", 66}, {"WatermarkOrientation", 67}, {"WatermarkColor", 68},
      {"WatermarkVerticalPosition", 69}, {"PenTablePens", 70}, {"PenTableScaled", 71}, {"PenTableEnable", 72},
      {"PrintCenter", 96}, {"HeaderEnable", 115}, {"HeaderText", 116}, {"FooterEnable", 117},
      {"FooterText", 118}, {"PrintPortion", 123}, {"PrintScaleType", 124}, {"PrintScaleTo", 125},
      {"PrintScaleFrom", 126}, {"PenTableUnit", 128}, {"SetPenInfo", 162}, {"PenTableRestore", 163},
      {"PrintDocument", 172}, {"PrintLocalDocument", 204}, {"PenWidth", 217}, {"PenStyle", 218},
      {"PenColor", 219}, {"PenNumber", 220}, {"SavePreviewPNG", 273},
  };
  ExpectDispids(members);
}

TEST_F(PrintMembersTest, PrintSettingsAreStoredAsTheyAreRead) {
  Automation host = Host();
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const Variant system_colour = L(static_cast<int32_t>(0x80000000u | COLOR_WINDOW));
  struct Case {
    const char* member;
    Variant written;
    std::string read;
  } cases[] = {
      {"PrintMonochrome", L(1), Long(1)},
      {"PrintCopies", L(3), Long(3)},
      {"PrintMonochromeColor", system_colour, Long(int32_t(window))},
      {"PrintTopMargin", D(12.5), Double(12.5)},
      {"PrintBottomMargin", D(1.25), Double(1.25)},
      {"PrintLeftMargin", D(3), Double(3)},
      {"PrintRightMargin", D(4), Double(4)},
      {"PrintPortion", L(3), Long(3)},
      {"PrintScaleType", L(1), Long(1)},
      {"PrintScaleTo", D(2), Double(2)},
      {"PrintScaleFrom", D(50), Double(50)},
      {"PrintCenter", L(0), Long(0)},
      {"HeaderEnable", L(5), Long(1)},
      {"HeaderText", Variant("Sheet &p"), Text("Sheet &p")},
      {"FooterEnable", L(-2), Long(1)},
      {"FooterText", Variant("Issued"), Text("Issued")},
      {"WatermarkText", Variant("DRAFT"), Text("DRAFT")},
      {"WatermarkEnable", L(9), Long(1)},
      {"WatermarkOnTop", L(3), Long(1)},
      {"WatermarkOrientation", L(45), Long(45)},
      {"WatermarkColor", system_colour, Long(int32_t(window))},
      {"WatermarkVerticalPosition", L(2), Long(2)},
  };
  for (const Case& c : cases) {
    control_->SetModifiedFlag(FALSE);
    ASSERT_EQ(host.Put(c.member, {c.written}), S_OK) << c.member;
    EXPECT_TRUE(control_->IsModified()) << c.member;
    EXPECT_EQ(Shown(host.Get(c.member)), c.read) << c.member;
  }
  EXPECT_EQ(control_->State.WaterMarkType, 1);
  EXPECT_EQ(control_->State.EnableHeader, 1);

  // A portion outside 0 to 3 is ignored and leaves the control unmodified.
  control_->SetModifiedFlag(FALSE);
  for (int32_t portion : {4, -1}) {
    ASSERT_EQ(host.Put("PrintPortion", {L(portion)}), S_OK);
    EXPECT_EQ(Shown(host.Get("PrintPortion")), Long(3));
  }
  EXPECT_FALSE(control_->IsModified());
  // A value that is no colour is refused.
  EXPECT_NE(host.Put("WatermarkColor", {L(static_cast<int32_t>(0x7F000000))}), S_OK);
}

TEST_F(PrintMembersTest, PenMembersWithoutADocument) {
  Automation host = Host();
  EXPECT_EQ(Shown(host.Get("PenTablePens")), Long(0));
  EXPECT_EQ(Shown(host.Get("PenWidth", {L(0)})), Double(0));
  EXPECT_EQ(Shown(host.Get("PenNumber", {L(0)})), Long(0));
  EXPECT_EQ(Shown(host.Get("PenTableScaled")), Long(0));
  // The scaled flag needs a document to mark the control modified; the other writes do not.
  control_->SetModifiedFlag(FALSE);
  ASSERT_EQ(host.Put("PenTableScaled", {L(1)}), S_OK);
  EXPECT_FALSE(control_->IsModified());
  ASSERT_EQ(host.Put("PenTableEnable", {L(1)}), S_OK);
  EXPECT_TRUE(control_->IsModified());
  control_->SetModifiedFlag(FALSE);
  ASSERT_EQ(host.Put("PenWidth", {L(0), D(1.0)}), S_OK);
  EXPECT_TRUE(control_->IsModified());
  EXPECT_EQ(Shown(host.Call("SetPenInfo", {L(0), L(1), D(1.0), L(0)})), Long(0));
  EXPECT_EQ(Shown(host.Call("PenTableRestore")), Long(0));
  EXPECT_EQ(Shown(host.Call("PrintDocument")), Long(0));
}

TEST_F(PrintMembersTest, PenWidthsCrossInMillimetresWhenTheTableKeepsInches) {
  CDocumentFile* document = OpenStream(RedPage());
  ASSERT_NE(document, nullptr);
  Automation host = Host();
  EXPECT_EQ(Shown(host.Get("PenTablePens")), Long(3));
  EXPECT_EQ(Shown(host.Get("PenNumber", {L(2)})), Long(7));
  EXPECT_EQ(Shown(host.Get("PenStyle", {L(1)})), Long(3));
  EXPECT_EQ(Shown(host.Get("PenColor", {L(2)})), Long(0xFF0000));

  // Unit flag 0: a stored 1.0 reads 25.4, and 25.4 written stores 1.0.
  ASSERT_EQ(host.Put("PenTableUnit", {L(0)}), S_OK);
  EXPECT_EQ(Shown(host.Get("PenWidth", {L(0)})), Double(25.4));
  ASSERT_EQ(host.Put("PenWidth", {L(1), D(25.4)}), S_OK);
  int number = 0, style = 0;
  double width = 0;
  COLORREF color = 0;
  ASSERT_TRUE(document->GetPenInfo(1, &number, &style, &width, &color));
  EXPECT_DOUBLE_EQ(width, 1.0);
  EXPECT_EQ(style, 3);  // the rest of the pen stays
  EXPECT_EQ(color, 0x00FF00u);
  // Unit flag 1: widths as stored.
  ASSERT_EQ(host.Put("PenTableUnit", {L(1)}), S_OK);
  EXPECT_EQ(Shown(host.Get("PenWidth", {L(2)})), Double(2.0));

  // Style and colour writes keep the other fields; SetPenInfo sets all and leaves the control unmodified.
  ASSERT_EQ(host.Put("PenStyle", {L(2), L(4)}), S_OK);
  ASSERT_EQ(host.Put("PenColor", {L(2), L(static_cast<int32_t>(0x80000000u | COLOR_WINDOW))}), S_OK);
  ASSERT_TRUE(document->GetPenInfo(2, &number, &style, &width, &color));
  EXPECT_EQ(style, 4);
  EXPECT_EQ(color, GetSysColor(COLOR_WINDOW));
  EXPECT_DOUBLE_EQ(width, 2.0);
  control_->SetModifiedFlag(FALSE);
  ASSERT_EQ(host.Put("PenTableUnit", {L(0)}), S_OK);
  control_->SetModifiedFlag(FALSE);
  EXPECT_EQ(Shown(host.Call("SetPenInfo", {L(0), L(5), D(12.7), L(0x123456)})), Long(0));
  EXPECT_FALSE(control_->IsModified());
  ASSERT_TRUE(document->GetPenInfo(0, &number, &style, &width, &color));
  EXPECT_EQ(number, 1);
  EXPECT_EQ(style, 5);
  EXPECT_DOUBLE_EQ(width, 0.5);
  EXPECT_EQ(color, 0x123456u);
  // An index without a pen changes nothing.
  ASSERT_EQ(host.Put("PenWidth", {L(3), D(1.0)}), S_OK);
  EXPECT_EQ(Shown(host.Get("PenWidth", {L(3)})), Double(0));

  // The flags become 0 or 1; the restore brings back the stream's pens.
  ASSERT_EQ(host.Put("PenTableScaled", {L(0)}), S_OK);
  EXPECT_EQ(document->PenTableScaled, 0);
  ASSERT_EQ(host.Put("PenTableEnable", {L(8)}), S_OK);
  EXPECT_EQ(document->PenTableEnabled, 1);
  EXPECT_EQ(Shown(host.Call("PenTableRestore")), Long(0));
  ASSERT_TRUE(document->GetPenInfo(0, &number, &style, &width, &color));
  EXPECT_EQ(style, 0);
  EXPECT_DOUBLE_EQ(width, 1.0);
}

TEST_F(PrintMembersTest, PreviewWithoutADocumentIsEmptyAndWritesNothing) {
  Automation host = Host();
  EXPECT_EQ(Shown(host.Get("SavePreviewPNG", {L(100), L(100)})), Text(""));
  EXPECT_EQ(PreviewFiles(dir_.path()), 0);
}

TEST_F(PrintMembersTest, PreviewIsThePageOnThePrintersSheet) {
  if (!test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  CDocumentFile* document = OpenStream(RedPage());
  ASSERT_NE(document, nullptr);
  // A letter sheet at 100 dpi whose outer quarter inch cannot be printed.
  HDC printer = lumen::gdi::CreatePrinterInfoDC(100, 100, 850, 1100, 25, 25);
  ASSERT_NE(printer, nullptr);
  control_->State.PrinterDC = printer;
  control_->State.Metric = 1;
  control_->State.PrMargL = 0;
  control_->State.PrMargT = 10;
  Automation host = Host();

  // Width 0 stands for 210 x 297.
  const std::string path = host.Get("SavePreviewPNG", {L(0), L(500)}).Utf8();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.rfind(dir_.path() + "/kvc", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".png");
  // The margins were raised to what the printer prints: 0.25 inch is 6.35 mm.
  EXPECT_DOUBLE_EQ(control_->State.PrMargL, 6.35);
  EXPECT_DOUBLE_EQ(control_->State.PrMargT, 10.0);
  EXPECT_EQ(control_->State.PrintPageWidth, 800);
  EXPECT_EQ(control_->State.PrinterOffsetX, 25);

  const lumen::testing::CommandResult check = lumen::testing::RunCommand({"pngcheck", path});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const std::string shown = test::Pillow(
      "im = Image.open(sys.argv[1])\n"
      "print(im.mode, im.size[0], im.size[1], im.getpixel((105, 148)), im.getpixel((1, 1)))\n"
      "print(im.tobytes().hex())\n",
      {path});
  // The middle of the sheet shows the red page; the corner is the white paper.
  EXPECT_EQ(shown.substr(0, shown.find('\n')), "RGB 210 297 (255, 0, 0) (255, 255, 255)");

  // Pixel for pixel the page the document renders with the same layout.
  HGLOBAL picture = nullptr;
  document->RenderPreview(210, 297, &picture);
  ASSERT_NE(picture, nullptr);
  const auto* dib = static_cast<const uint8_t*>(GlobalLock(picture));
  std::string expected;
  static const char* digits = "0123456789abcdef";
  const size_t stride = (210 * 3 + 3) / 4 * 4;
  for (int y = 0; y < 297; ++y) {
    const uint8_t* row = dib + 40 + size_t(296 - y) * stride;
    for (int x = 0; x < 210; ++x)
      for (int channel : {2, 1, 0}) {
        expected += digits[row[3 * x + channel] >> 4];
        expected += digits[row[3 * x + channel] & 15];
      }
  }
  GlobalUnlock(picture);
  GlobalFree(picture);
  EXPECT_EQ(shown.substr(shown.find('\n') + 1), expected + "\n");

  // Each preview is a file of its own.
  const std::string second = host.Get("SavePreviewPNG", {L(50), L(60)}).Utf8();
  EXPECT_NE(second, path);
  EXPECT_EQ(PreviewFiles(dir_.path()), 2);
  control_->State.PrinterDC = nullptr;
  DeleteDC(printer);
}

TEST_F(PrintMembersTest, PreviewFailuresLeaveNoFile) {
  CDocumentFile* document = OpenStream(RedPage());
  ASSERT_NE(document, nullptr);
  Automation host = Host();
  HDC printer = lumen::gdi::CreatePrinterInfoDC(100, 100, 850, 1100, 0, 0);
  control_->State.PrinterDC = printer;
  // Sizes the renderer refuses, and a scale without a divisor.
  EXPECT_EQ(Shown(host.Get("SavePreviewPNG", {L(-5), L(100)})), Text(""));
  EXPECT_EQ(Shown(host.Get("SavePreviewPNG", {L(100000), L(100)})), Text(""));
  control_->State.ScaleType = 1;
  control_->State.ScaleFrom = 0;
  EXPECT_EQ(Shown(host.Get("SavePreviewPNG", {L(100), L(100)})), Text(""));
  control_->State.ScaleFrom = 1;
  // A preview folder that cannot be written to.
  {
    lumen::testing::ScopedEnv missing("TMPDIR", (dir_ / "missing").c_str());
    EXPECT_EQ(Shown(host.Get("SavePreviewPNG", {L(100), L(100)})), Text(""));
  }
  EXPECT_EQ(PreviewFiles(dir_.path()), 0);
  control_->State.PrinterDC = nullptr;
  DeleteDC(printer);
}

TEST_F(PrintMembersTest, PreviewTakesTheDefaultPrinterOnce) {
  lumen::ui::PrinterDescription described;
  described.name = "Plotter 7";
  described.paperWidth = 2159;   // letter
  described.paperLength = 2794;
  described.resolution = 200;
  int asked = 0;
  lumen::ui::SetDefaultPrinterSource([&]() -> std::optional<lumen::ui::PrinterDescription> {
    ++asked;
    return described;
  });
  ASSERT_NE(OpenStream(RedPage()), nullptr);
  Automation host = Host();
  EXPECT_NE(Shown(host.Get("SavePreviewPNG", {L(40), L(50)})), Text(""));
  EXPECT_NE(Shown(host.Get("SavePreviewPNG", {L(40), L(50)})), Text(""));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(control_->State.PrinterDeviceName, "Plotter 7");
  EXPECT_EQ(control_->State.PrinterDpiX, 200);
  EXPECT_EQ(control_->State.PrintPageWidth, 2159 * 200 / 254);
  EXPECT_EQ(control_->State.PrintPageHeight, 2794 * 200 / 254);
  // A sheet the spooler does not know is turned from its kept settings: the next preview lies down.
  ASSERT_EQ(host.Put("PrintOrientation", {L(2)}), S_OK);
  EXPECT_EQ(host.Get("PrintOrientation").lVal, 2);
  EXPECT_NE(Shown(host.Get("SavePreviewPNG", {L(40), L(50)})), Text(""));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(control_->State.PrintPageWidth, 2794 * 200 / 254);
  EXPECT_EQ(control_->State.PrintPageHeight, 2159 * 200 / 254);

  // Without any printer there is no sheet to lay the page out on.
  lumen::ui::SetDefaultPrinterSource([] { return std::optional<lumen::ui::PrinterDescription>(); });
  CControlState& state = control_->State;
  DeleteDC(state.PrintDialogDC);
  GlobalFree(state.PrintDevMode);
  GlobalFree(state.PrintDevNames);
  state.PrintDialogDC = nullptr;
  state.PrintDevMode = state.PrintDevNames = nullptr;
  EXPECT_EQ(Shown(host.Get("SavePreviewPNG", {L(40), L(50)})), Text(""));
  lumen::ui::SetDefaultPrinterSource(nullptr);
}

}  // namespace
}  // namespace lumen::control
