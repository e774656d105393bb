/*
 * Draws into a small in-memory 24-bit bitmap and reads single pixels back, so each test pins which
 * pixels a routine paints and which it leaves alone. The canvas starts white, which makes an
 * untouched pixel recognisable. The last test needs no pixels: it compares how a memory DC and a
 * PDF DC are classified.
 */
#include "control/core/drawing_routines.h"

#include <gtest/gtest.h>

#include "gdi/qt_device.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

// A memory DC over a white 24-bit DIB section.
class Canvas {
 public:
  // The white fill gives the tests a known background; without it, the kWhite checks would depend
  // on whatever the new bitmap holds.
  Canvas(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
  // one goes back first.
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(DrawingRoutinesTest, FilledRectCoversTheGdiRectangleAndRestoresTheDc) {
  Canvas c(12, 12);
  HGDIOBJ pen = GetCurrentObject(c.dc(), OBJ_PEN);
  HGDIOBJ brush = GetCurrentObject(c.dc(), OBJ_BRUSH);
  DrawFilledRect(c.dc(), RGB(200, 10, 10), 2, 3, 5, 4);
  // Rectangle excludes its right and bottom edge: columns 2..6, rows 3..6.
  EXPECT_EQ(GetPixel(c.dc(), 2, 3), RGB(200, 10, 10));
  EXPECT_EQ(GetPixel(c.dc(), 6, 6), RGB(200, 10, 10));
  EXPECT_EQ(GetPixel(c.dc(), 7, 6), kWhite);
  EXPECT_EQ(GetPixel(c.dc(), 6, 7), kWhite);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), brush);
}

TEST(DrawingRoutinesTest, DottedRectIsAnUnfilledDottedOutline) {
  Canvas c(20, 12);
  DrawDottedRect(c.dc(), 1, 1, 16, 8);
  int black = 0;
  // The top edge spans columns 1 to 16, so a solid line would count 16 and a missing one 0.
  for (int x = 1; x < 17; ++x) black += GetPixel(c.dc(), x, 1) == kBlack;
  EXPECT_GT(black, 3);
  EXPECT_LT(black, 16);  // dotted, not solid
  EXPECT_EQ(GetPixel(c.dc(), 8, 5), kWhite);  // not filled
}

TEST(DrawingRoutinesTest, LineLeavesOutItsLastPixel) {
  Canvas c(10, 4);
  // From x 1 to x 6 the line paints columns 1 to 5.
  DrawLine(c.dc(), RGB(0, 0, 128), 1, 2, 6, 2);
  EXPECT_EQ(GetPixel(c.dc(), 1, 2), RGB(0, 0, 128));
  EXPECT_EQ(GetPixel(c.dc(), 5, 2), RGB(0, 0, 128));
  EXPECT_EQ(GetPixel(c.dc(), 6, 2), kWhite);
}

TEST(DrawingRoutinesTest, PrinterDcsAreRecognised) {
  Canvas c(2, 2);
  EXPECT_FALSE(IsPrinterDC(c.dc()));
  lumen::testing::TempDir dir;
  HDC pdf = lumen::gdi::CreatePdfDC(dir / "page.pdf", 50, 50, 72);
  ASSERT_NE(pdf, nullptr);
  EXPECT_TRUE(IsPrinterDC(pdf));
  DeleteDC(pdf);
}

}  // namespace
}  // namespace lumen::control
