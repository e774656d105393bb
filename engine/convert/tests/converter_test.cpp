// The converter's files read back by other tools: raster pages handed to a new engine document as
// packed DIBs of every depth, written as PNG, BMP, TIFF (Group 4 for 1-bit pages, several pages in
// one file) and JPEG and checked by pngcheck, tiffinfo, djpeg and Pillow; markups alone written as
// EMF (read by emf2svg-conv) and PDF; and what a file that cannot be made leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "com/activation.h"
#include "control/testing/registered_module.h"
#include "engine/export_sink/recording_export_sink.h"
#include "interfaces/converter.h"
#include "interfaces/engine_document.h"
#include "interfaces/export_sink.h"
#include "kernel/global_memory.h"
#include "oleauto/bstr.h"
#include "testing/test_support.h"

namespace {

using lumen::Bstr;
using lumen::ComPtr;
using lumen::testing::RunCommand;

// A packed DIB whose pixel (x, y), counted from the top, has the value `pixel(x, y)` (an index, or
// 0xRRGGBB for 24 bits); grey colour tables.
std::vector<uint8_t> MakeDib(int width, int height, int bits, uint32_t (*pixel)(int, int)) {
  // Rows are padded to 32 bits: 37 pixels at 4 bits are 148 bits, which gives 179 / 32 * 4 = 20
  // bytes; at 24 bits they take 112.
  const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  const int colors = bits == 24 ? 0 : 1 << bits;
  // Everything starts at zero. The indexed pixels below depend on that, and so do the header
  // fields left unset, such as the compression.
  std::vector<uint8_t> dib(40 + 4 * size_t(colors) + stride * size_t(height), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  dib[12] = 1;
  dib[14] = uint8_t(bits);
  put32(24, 11811);  // 300 dpi
  put32(28, 11811);
  put32(32, uint32_t(colors));
  for (int i = 0; i < colors; ++i) {
    // Spreads the greys evenly from 0 to 255: at 1 bit the entries are black and white, at 4 bits
    // they are 17 apart. A 24-bit page has no entries, so the division by colors - 1 is not
    // reached.
    const uint8_t grey = uint8_t(i * 255 / (colors - 1));
    dib[40 + 4 * size_t(i)] = dib[41 + 4 * size_t(i)] = dib[42 + 4 * size_t(i)] = grey;
  }
  uint8_t* rows = dib.data() + 40 + 4 * size_t(colors);
  for (int y = 0; y < height; ++y) {
    // Row 0 of the picture goes last, since a positive height means rows from the bottom up.
    uint8_t* row = rows + size_t(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      if (bits == 24) {
        // The low byte of 0xRRGGBB is blue, which a DIB stores first.
        row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16);
      } else {
        const int per = 8 / bits, shift = 8 - bits * (x % per + 1);
        // The value is merged with OR, so it must fit in the pixel's bits. At 1 bit, x = 10 lands
        // in byte 1 with shift 8 - 3 = 5.
        row[x / per] = uint8_t(row[x / per] | (v << shift));
      }
    }
  }
  return dib;
}

// Squares of 8 by 8 pixels with the values 0 and 1: (8, 0) gives 1, (8, 8) gives 0. Both are valid
// indexes at every depth; as 24-bit colours they are black and nearly black.
uint32_t Checker(int x, int y) { return ((x / 8) + (y / 8)) % 2; }

// Loads the modules for each test, creates the converter through its registered name and gives the
// test a temporary folder. Tests build a document, convert it into that folder and let outside
// programs judge the result.
class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modules are loaded before the converter is asked for, and each is remembered as soon as
    // it is loaded, so that TearDown frees those already there when a later one fails.
    for (const char* path : {LUMEN_KVDOCCOM_PATH, LUMEN_KVCONVERT_PATH, LUMEN_PANOREL_PATH}) {
      HMODULE module = lumen::testing::LoadRegisteredModule(path);
      ASSERT_NE(module, nullptr) << path;
      modules_.push_back(module);
    }
    ASSERT_EQ(lumen::CreateInstanceByProgID(kKvConverterProgId, CLSCTX_INPROC_SERVER, &converter_), S_OK);
  }
  void TearDown() override {
    // The converter must be released while its module is still loaded, as its release code lives
    // there. Documents are locals of the tests and are gone by now.
    converter_ = nullptr;
    for (HMODULE module : modules_) FreeLibrary(module);
  }
  // Builds a document with one raster page for each DIB, in order. Failures are recorded but do
  // not stop the helper, because ASSERT cannot be used in a function that returns a value.
  ComPtr<IKvEngineDocument> PagesDocument(const std::vector<std::vector<uint8_t>>& pages) {
    ComPtr<IKvEngineDocument> document;
    EXPECT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, &document), S_OK);
    for (size_t i = 0; i < pages.size(); ++i) {
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, pages[i].size());
      std::memcpy(GlobalLock(block), pages[i].data(), pages[i].size());
      GlobalUnlock(block);
      EXPECT_EQ(document->AddRasterPage(i == 0 ? 1 : 0, block), S_OK);
      // The block stays the test's to free. The conversion runs later, so it also shows that the
      // document does not need the block any more.
      GlobalFree(block);
    }
    return document;
  }
  HRESULT Raster(IKvEngineDocument* document, const std::string& path, const char* format) {
    Bstr out(path), name(format);
    return converter_->ConvertRaster(out.get(), document, name.get());
  }
  // Pillow's view of a file: size, mode, frame count and the sum of the first frame's pixel values.
  std::string Pillow(const std::string& path) {
    // Prints one line, such as "37 23 RGB 1 " followed by the sum. The tests compare only the part
    // before the sum, but computing it makes Pillow decode all the pixels.
    return RunCommand({"/usr/bin/python3", "-c",
                       "import sys\nfrom PIL import Image\ni = Image.open(sys.argv[1])\n"
                       "n = getattr(i, 'n_frames', 1)\nprint(i.size[0], i.size[1], i.mode, n, sum(i.convert('L').getdata()))",
                       path})
        .out;
  }

  std::vector<HMODULE> modules_;
  ComPtr<IKvConverter> converter_;
  lumen::testing::TempDir dir_;
};

TEST_F(ConverterTest, RasterPagesOfEveryDepthAreFilesOtherToolsRead) {
  // Each case names the depth, the format as the caller spells it, and the mode Pillow must
  // report. Upper and lower case and the short names are mixed on purpose to go through the name
  // lookup. The 8-bit JPEG is RGB because its palette is expanded before coding.
  const struct {
    int bits;
    const char* format;
    const char* file;
    const char* pillow_mode;
    std::vector<std::string> check;  // the tool, its expected word
  } cases[] = {
      {1, "PNG", "a.png", "P", {"pngcheck", "OK"}},
      {4, "png", "b.png", "P", {"pngcheck", "OK"}},
      {8, "PNG", "c.png", "P", {"pngcheck", "OK"}},
      {24, "PNG", "d.png", "RGB", {"pngcheck", "OK"}},
      {8, "BMP", "e.bmp", "L", {}},  // a grey palette
      {24, "BMP", "f.bmp", "RGB", {}},
      {4, "TIFF", "g.tif", "P", {"tiffinfo", "LZW"}},
      {8, "tif", "h.tif", "P", {"tiffinfo", "LZW"}},
      {24, "TIFF", "i.tif", "RGB", {"tiffinfo", "LZW"}},
      {8, "JPEG", "j.jpg", "RGB", {"djpeg", ""}},
      {24, "jpg", "k.jpg", "RGB", {"djpeg", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // An odd width leaves padding at the end of the rows, so a stride mistake would show. The red
    // ramp reaches 36 * 6 = 216 and still fits in a byte. The plus sign turns the lambda into a
    // function pointer, which the conditional needs to match Checker.
    auto page = MakeDib(37, 23, c.bits, c.bits == 24 ? +[](int x, int) { return uint32_t(x * 6) << 16; } : Checker);
    ComPtr<IKvEngineDocument> document = PagesDocument({page});
    const std::string path = dir_ / c.file;
    ASSERT_EQ(Raster(document.get(), path, c.format), S_OK);
    const std::string pillow = Pillow(path);
    EXPECT_THAT(pillow, ::testing::StartsWith(std::string("37 23 ") + c.pillow_mode + " 1 "));
    if (c.check.empty()) continue;
    if (c.check[0] == "djpeg") {
      auto decoded = RunCommand({"djpeg", "-pnm", path});
      EXPECT_EQ(decoded.status, 0) << decoded.err;
      // P6 is the colour form of the output; a grey JPEG would give P5.
      EXPECT_THAT(decoded.out, ::testing::StartsWith("P6\n37 23\n255\n"));
      if (c.bits == 24) {
        // Red rising to the right, green and blue nil: no channels swapped on the way in.
        const std::string rgb = decoded.out.substr(std::string("P6\n37 23\n255\n").size());
        // Row 11, column 30 of a 37-pixel row. The ramp has red 30 * 6 = 180 there, and the
        // tolerance of 12 allows for JPEG's losses.
        const size_t right = (11 * 37 + 30) * 3;
        ASSERT_GT(rgb.size(), right + 2);
        EXPECT_NEAR(uint8_t(rgb[right]), 180, 12);
        EXPECT_LT(uint8_t(rgb[right + 1]), 24);
        EXPECT_LT(uint8_t(rgb[right + 2]), 24);
      }
    } else {
      auto checked = RunCommand({c.check[0], path});
      EXPECT_EQ(checked.status, 0) << checked.err;
      EXPECT_THAT(checked.out, ::testing::HasSubstr(c.check[1]));
    }
  }
}

TEST_F(ConverterTest, OneBitPagesAreGroupFourTiffsThatDecodeToTheSamePixels) {
  // The three pages differ so that a mixed-up order shows: squares, a diagonal line and one solid
  // colour. A row of 1000 pixels fills 125 bytes but is stored in 128, which tests the padding as
  // well.
  auto first = MakeDib(1000, 500, 1, Checker);
  auto second = MakeDib(1000, 500, 1, +[](int x, int y) { return uint32_t(x == y); });
  auto third = MakeDib(1000, 500, 1, +[](int, int) { return 1u; });
  ComPtr<IKvEngineDocument> document = PagesDocument({first, second, third});
  const std::string path = dir_ / "pages.tif";
  ASSERT_EQ(Raster(document.get(), path, "TIFF"), S_OK);

  auto info = RunCommand({"tiffinfo", path});
  ASSERT_EQ(info.status, 0) << info.err;
  size_t directories = 0;
  // Each directory names its compression once, so the matches count the pages. Moving on by one
  // after a match keeps the search from finding it again.
  for (size_t at = 0; (at = info.out.find("CCITT Group 4", at)) != std::string::npos; ++at) ++directories;
  EXPECT_EQ(directories, 3u) << info.out;
  EXPECT_THAT(info.out, ::testing::HasSubstr("Image Width: 1000 Image Length: 500"));
  // The header's 11811 pixels per metre must come back as a whole 300.
  EXPECT_THAT(info.out, ::testing::HasSubstr("Resolution: 300, 300 pixels/inch"));
  // tiffcp decompresses every page through libtiff; Pillow then reads the plain pixels.
  const std::string plain = dir_ / "plain.tif";
  auto copied = RunCommand({"tiffcp", "-c", "none", path, plain});
  ASSERT_EQ(copied.status, 0) << copied.err;
  // Counts the pixels of each page that differ from the pattern it was made with. Index 1 is white
  // in the grey table, so a 1 must read above 127; inverted black and white would make nearly
  // every pixel count. Three zeros mean three exact pages.
  auto pixels = RunCommand({"/usr/bin/python3", "-c",
                            "import sys\nfrom PIL import Image\ni = Image.open(sys.argv[1])\nfor f in range(3):\n"
                            " i.seek(f); d = i.convert('L').load()\n"
                            " print(sum(1 for y in range(500) for x in range(1000) if (d[x, y] > 127) != "
                            "([((x // 8) + (y // 8)) % 2, int(x == y), 1][f] == 1)))",
                            plain});
  EXPECT_EQ(pixels.out, "0\n0\n0\n") << pixels.err;
}

TEST_F(ConverterTest, AFileThatCannotBeWrittenFailsAndKeepsTheOldFile) {
  ComPtr<IKvEngineDocument> document = PagesDocument({MakeDib(10, 10, 24, Checker)});
  // A known format with a path that cannot be opened is a failure, while a format the converter
  // does not know is reported as not implemented.
  EXPECT_EQ(Raster(document.get(), dir_ / "no/such/folder/x.png", "PNG"), E_FAIL);
  EXPECT_EQ(Raster(document.get(), dir_ / "x.gif", "GIF"), E_NOTIMPL);
  // A page the writers refuse leaves the old file and nothing beside it.
  const std::string kept = dir_ / "kept.tif";
  lumen::testing::WriteText(kept, "old");
  auto wide = MakeDib(10, 10, 24, Checker);
  // Only the depth in the header changes. At 16 bits a row needs 20 bytes and the buffer was made
  // for 32, so the DIB is still large enough. The document accepts it and the refusal comes from
  // the writers.
  wide[14] = 16;  // a 16-bit page
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, wide.size());
  std::memcpy(GlobalLock(block), wide.data(), wide.size());
  GlobalUnlock(block);
  ComPtr<IKvEngineDocument> sixteen;
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, &sixteen), S_OK);
  ASSERT_EQ(sixteen->AddRasterPage(1, block), S_OK);
  GlobalFree(block);
  EXPECT_EQ(Raster(sixteen.get(), kept, "TIFF"), E_FAIL);
  EXPECT_EQ(lumen::testing::ReadText(kept), "old");
  // The folder holds kept.tif alone, so neither this attempt nor the two before it left anything
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "no partial file";
  // A page the writers do not take is refused when it is added.
  ComPtr<IKvEngineDocument> empty;
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, &empty), S_OK);
  // Thirty bytes are fewer than the 40 of the header, so there is no complete header to read.
  HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 30);
  EXPECT_EQ(empty->AddRasterPage(1, junk), E_INVALIDARG);
  GlobalFree(junk);
}

// Draws through the document's export sink instead of adding raster pages, then converts the same
// document to both vector formats.
TEST_F(ConverterTest, MarkupsDrawnIntoANewDocumentAreEmfAndPdfFiles) {
  ComPtr<IKvEngineDocument> document;
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, &document), S_OK);
  ASSERT_EQ(document->SetPageInfo(1.0, 420, 297), S_OK);
  IUnknown* target = nullptr;
  ASSERT_EQ(document->GetMarkupTarget(&target), S_OK);
  IKvExportSink* sink = ExportSinkOfTarget(target);
  ASSERT_NE(sink, nullptr);
  sink->SetColor1(255, 0, 0);
  sink->SetColor2(0, 0, 255);
  sink->SetRasterOp(13);
  sink->SetLineWidth(2);
  // Five points for four corners: the last repeats the first and closes the outline.
  const int32_t square[] = {10, 10, 200, 10, 200, 150, 10, 150, 10, 10};
  sink->PutPolyline(5, square, -1);
  sink->PutLine(0, 0, 419, 296);
  sink->PutCircle(300, 200, 40, 0);

  const std::string emf = dir_ / "markups.emf", pdf = dir_ / "markups.pdf";
  Bstr emf_path(emf), pdf_path(pdf), emf_format("EMF"), pdf_format("PDF"), png_format("PNG");
  ASSERT_EQ(converter_->ConvertMarkup(emf_path.get(), document.get(), emf_format.get()), S_OK);
  ASSERT_EQ(converter_->ConvertMarkup(pdf_path.get(), document.get(), pdf_format.get()), S_OK);
  // PNG is a format for raster pages only, so asking for it here is refused although the path is
  // writable.
  EXPECT_EQ(converter_->ConvertMarkup(emf_path.get(), document.get(), png_format.get()), E_NOTIMPL);
  // This part runs only where the tool is installed; without it the EMF is checked by the
  // conversion's result alone.
  if (!lumen::testing::FindProgram("emf2svg-conv").empty()) {
    const std::string svg = dir_ / "markups.svg";
    auto converted = RunCommand({"emf2svg-conv", "-i", emf, "-o", svg});
    ASSERT_EQ(converted.status, 0) << converted.err;
    const std::string text = lumen::testing::ReadText(svg);
    EXPECT_THAT(text, ::testing::HasSubstr("<svg"));
    // The red given to SetColor1 must survive the way through EMF into SVG.
    EXPECT_THAT(text, ::testing::HasSubstr("#FF0000"));
  }
  auto info = RunCommand({"pdfinfo", pdf});
  ASSERT_EQ(info.status, 0) << info.err;
  // The PDF page is three quarters of the page's numbers: 420 gives 315 points, and 297 gives
  // 222.75, shown as 223.
  EXPECT_THAT(info.out, ::testing::ContainsRegex("Page size: +315 x 223 pts"));
}

}  // namespace
