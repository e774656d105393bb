// A printer DC writing PDF: the same drawing as on a bitmap, kept as vectors. Checked with poppler's
// tools: pdfinfo for the page, pdfimages for the absence of raster images, pdftoppm for the picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gdi/qt_device.h"
#include "gdi_test_util.h"
#include "testing/test_support.h"

namespace lumen::gdi::test {
namespace {

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

void Scene(HDC dc) {
  HPEN wide = CreatePen(PS_SOLID, 6, RGB(0, 0, 160));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
  HBRUSH green = CreateSolidBrush(RGB(0, 170, 0));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  Rectangle(dc, 20, 20, 180, 120);
  SelectObject(dc, green);
  Ellipse(dc, 200, 30, 380, 140);
  POINT star[] = {{100, 150}, {160, 290}, {40, 190}, {170, 190}, {50, 290}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  SelectObject(dc, wide);
  MoveToEx(dc, 200, 180, nullptr);
  LineTo(dc, 380, 280);
  SelectObject(dc, dashed);
  MoveToEx(dc, 200, 280, nullptr);
  LineTo(dc, 380, 170);
  SelectObject(dc, red);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Pie(dc, 260, 160, 340, 240, 340, 200, 300, 160);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {HGDIOBJ(wide), HGDIOBJ(dashed), HGDIOBJ(red), HGDIOBJ(green)}) DeleteObject(o);
}

// Reads a binary PPM (P6) as written by pdftoppm.
bool ReadPpm(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval;
  in >> magic >> *w >> *h >> maxval;
  if (magic != "P6" || maxval != 255 || *w <= 0 || *h <= 0) return false;
  in.get();
  rgb->resize(size_t(*w) * *h * 3);
  return bool(in.read(reinterpret_cast<char*>(rgb->data()), std::streamsize(rgb->size())));
}

TEST(Printing, PdfKeepsVectorsAndMatchesTheBitmap) {
  if (!HaveTool("pdftoppm") || !HaveTool("pdfinfo") || !HaveTool("pdfimages") || !HaveTool("pdftotext"))
    GTEST_SKIP() << "poppler-utils are not installed";
  const int dpi = 100, w = 400, h = 300;  // 4 x 3 inches
  const lumen::testing::TempDir dir;
  const std::string pdf = dir / "gdi_print.pdf";
  HDC printer = CreatePdfDC(pdf, 101.6, 76.2, dpi);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), dpi);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), w);
  EXPECT_EQ(GetDeviceCaps(printer, VERTRES), h);
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), w);
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), 0);
  EXPECT_EQ(GetPixel(printer, 1, 1), CLR_INVALID);
  DOCINFOA doc{sizeof(DOCINFOA), "scene", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(printer, &doc), 0);
  ASSERT_GT(StartPage(printer), 0);
  Scene(printer);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  ASSERT_TRUE(DeleteDC(printer));

  std::string info = Shell("pdfinfo '" + pdf + "' | tr -s ' '");
  EXPECT_NE(info.find("Pages: 1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size: 288 x 216 pts"), std::string::npos) << info;
  // No raster image anywhere: the figures stayed vectors.
  std::string images = Shell("pdfimages -list '" + pdf + "'");
  std::istringstream lines(images);
  int count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_EQ(count, 2) << images;  // the two heading lines only
  EXPECT_EQ(Shell("pdftotext '" + pdf + "' - | tr -d '[:space:]\\f'"), "");

  const std::string prefix = dir / "gdi_print_page";
  ASSERT_EQ(std::system(("pdftoppm -r 100 -aa no -aaVector no -singlefile '" + pdf + "' '" + prefix + "'").c_str()), 0);
  int pw, ph;
  std::vector<uint8_t> page;
  ASSERT_TRUE(ReadPpm(prefix + ".ppm", &pw, &ph, &page));
  ASSERT_EQ(pw, w);
  ASSERT_EQ(ph, h);

  Canvas bitmap(w, h);
  Scene(bitmap.dc());
  auto close = [](COLORREF a, int r, int g, int b) {
    return std::abs(GetRValue(a) - r) + std::abs(GetGValue(a) - g) + std::abs(GetBValue(a) - b) <= 40;
  };
  int equal = 0, unexplained = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &page[(size_t(y) * w + x) * 3];
      if (close(bitmap.At(x, y), p[0], p[1], p[2])) {
        ++equal;
        continue;
      }
      // Edges may land a pixel apart; anything else is a real difference.
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = close(bitmap.At(x + dx, y + dy), p[0], p[1], p[2]);
      unexplained += !near;
    }
  EXPECT_GT(equal, w * h * 97 / 100);
  EXPECT_LT(unexplained, w * h / 500);
}

TEST(Printing, PageCallsNeedAPrinter) {
  Canvas c(2, 2);
  DOCINFOA doc{sizeof(DOCINFOA), "x", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocA(c.dc(), &doc), SP_ERROR);
  EXPECT_EQ(StartPage(c.dc()), SP_ERROR);
  EXPECT_EQ(CreatePdfDC("", 100, 100, 300), nullptr);
  EXPECT_EQ(CreatePdfDC("/tmp/x.pdf", -1, 100, 300), nullptr);
  // A PDF that cannot be written fails when its first page opens.
  HDC dc = CreatePdfDC("/nonexistent-folder/x.pdf", 100, 100, 72);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(StartDocA(dc, &doc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  DeleteDC(dc);
}

}  // namespace
}  // namespace lumen::gdi::test
