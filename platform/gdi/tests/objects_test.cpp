// Handles, selection, object descriptions, saved DC states, device capabilities and metrics.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_test_util.h"

namespace lumen::gdi::test {
namespace {

TEST(Objects, SelectObjectReturnsThePreviousObjectAndDeleteRefusesSelectedOnes) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, blue), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
  EXPECT_FALSE(DeleteObject(red));  // still selected
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), red);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(DeleteObject(red));  // gone: the handle is stale
  EXPECT_EQ(GetObjectType(red), 0u);
  EXPECT_EQ(SelectObject(dc, red), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(blue);
  // Handles survive being passed as 32-bit values.
  EXPECT_LT(reinterpret_cast<uintptr_t>(dc), uintptr_t(0x80000000u));
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(uintptr_t(0x12345678))), nullptr);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(uintptr_t(0xFFFFFFFFFFull))), 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST(Objects, ABitmapLivesInOneMemoryDCAtATime) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(a, 4, 4);
  HGDIOBJ first = SelectObject(a, bmp);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetObjectType(first), OBJ_BITMAP);  // the DC's initial 1 x 1 bitmap
  EXPECT_EQ(SelectObject(b, bmp), nullptr);
  EXPECT_FALSE(DeleteObject(bmp));
  SelectObject(a, first);
  EXPECT_NE(SelectObject(b, bmp), nullptr);
  DeleteDC(b);  // a deleted DC lets go of its bitmap
  EXPECT_TRUE(DeleteObject(bmp));
  DeleteDC(a);
}

TEST(Objects, GetObjectDescribesEachKind) {
  LOGPEN lp;
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  DeleteObject(pen);

  DWORD dashes[] = {5, 2, 1, 2};
  LOGBRUSH lb{BS_SOLID, RGB(9, 8, 7), 0};
  HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &lb, 4, dashes);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(GetObjectType(ext), OBJ_EXTPEN);
  int size = GetObject(ext, 0, nullptr);
  std::vector<uint8_t> buf(size);
  ASSERT_EQ(GetObject(ext, size, buf.data()), size);
  EXTLOGPEN elp;
  std::memcpy(&elp, buf.data(), offsetof(EXTLOGPEN, elpStyleEntry));
  EXPECT_EQ(elp.elpWidth, 6u);
  EXPECT_EQ(elp.elpNumEntries, 4u);
  EXPECT_EQ(elp.elpPenStyle, DWORD(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER));
  DeleteObject(ext);
  // Cosmetic pens must be one pixel wide and solid-brushed; user styles need their lengths.
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 2, &lb, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 2, &lb, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_ALTERNATE, 2, &lb, 0, nullptr), nullptr);
  EXPECT_EQ(CreatePen(9, 1, 0), nullptr);

  LOGBRUSH got;
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  ASSERT_EQ(GetObject(hatch, sizeof got, &got), int(sizeof got));
  EXPECT_EQ(got.lbStyle, BS_HATCHED);
  EXPECT_EQ(got.lbHatch, ULONG_PTR(HS_CROSS));
  DeleteObject(hatch);

  LOGFONTA lf{};
  lf.lfHeight = -13;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  LOGFONTA back;
  ASSERT_EQ(GetObjectA(font, sizeof back, &back), int(sizeof back));
  EXPECT_EQ(back.lfHeight, -13);
  EXPECT_STREQ(back.lfFaceName, "Arial");
  LOGFONTW wide;
  ASSERT_EQ(GetObjectW(font, sizeof wide, &wide), int(sizeof wide));
  EXPECT_EQ(wide.lfFaceName[0], u'A');
  DeleteObject(font);

  WORD entries = 0;
  EXPECT_EQ(GetObject(GetStockObject(DEFAULT_PALETTE), sizeof entries, &entries), 2);
  EXPECT_EQ(entries, 20);

  BITMAP bm;
  HBITMAP mono = CreateBitmap(10, 3, 1, 1, nullptr);
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidthBytes, 2);  // device bitmaps pad rows to 16 bits
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmBits, nullptr);
  EXPECT_EQ(GetObject(mono, 4, &bm), 0);  // too small
  DeleteObject(mono);
}

TEST(Objects, SaveAndRestoreDC) {
  Canvas c(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  int first = SaveDC(c.dc());
  EXPECT_EQ(first, 1);
  SelectObject(c.dc(), pen);
  SetROP2(c.dc(), R2_XORPEN);
  SetTextColor(c.dc(), RGB(1, 1, 1));
  SetMapMode(c.dc(), MM_LOMETRIC);
  EXPECT_EQ(SaveDC(c.dc()), 2);
  SetBkColor(c.dc(), RGB(2, 2, 2));
  EXPECT_TRUE(RestoreDC(c.dc(), -1));
  EXPECT_EQ(GetBkColor(c.dc()), RGB(255, 255, 255));
  EXPECT_EQ(GetROP2(c.dc()), R2_XORPEN);
  EXPECT_FALSE(DeleteObject(pen));  // the saved state and the DC still hold it
  EXPECT_TRUE(RestoreDC(c.dc(), first));
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetROP2(c.dc()), R2_COPYPEN);
  EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetMapMode(c.dc()), MM_TEXT);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BITMAP), c.bitmap());
  EXPECT_FALSE(RestoreDC(c.dc(), 1));  // nothing saved any more
  EXPECT_FALSE(RestoreDC(c.dc(), -1));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(Objects, SettersCheckTheirValues) {
  Canvas c(2, 2);
  EXPECT_EQ(SetROP2(c.dc(), 0), 0);
  EXPECT_EQ(SetROP2(c.dc(), 17), 0);
  EXPECT_EQ(SetBkMode(c.dc(), 3), 0);
  EXPECT_EQ(SetPolyFillMode(c.dc(), 0), 0);
  EXPECT_EQ(SetStretchBltMode(c.dc(), HALFTONE), BLACKONWHITE);
  EXPECT_EQ(SetMapMode(c.dc(), 9), 0);
  EXPECT_EQ(SetArcDirection(c.dc(), 3), 0);
  EXPECT_EQ(SetBkColor(nullptr, 0), CLR_INVALID);
}

TEST(Devices, CapabilitiesAndSystemMetrics) {
  Canvas c(100, 50);
  EXPECT_EQ(GetDeviceCaps(c.dc(), HORZRES), 100);
  EXPECT_EQ(GetDeviceCaps(c.dc(), VERTRES), 50);
  EXPECT_EQ(GetDeviceCaps(c.dc(), BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(c.dc(), PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(c.dc(), TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(c.dc(), PHYSICALOFFSETX), 0);
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_NE(display, nullptr);
  DeleteDC(display);
  EXPECT_EQ(CreateDCA("WINSPOOL", "Some Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSystemMetrics(9999), 0);
}

TEST(Objects, NonClientMetricsAnswerOnlyTheirOwnSize) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  EXPECT_EQ(sizeof metrics, 340u);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_EQ(metrics.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_STREQ(metrics.lfMessageFont.lfFaceName, "Tahoma");
  EXPECT_EQ(metrics.lfMessageFont.lfHeight, -11);
  EXPECT_EQ(metrics.lfCaptionFont.lfWeight, FW_BOLD);
  // A caller that passes another size (the Vista structure, or none) gets nothing written.
  NONCLIENTMETRICSA other{};
  other.cbSize = sizeof other + 4;
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, other.cbSize, &other, 0));
  EXPECT_EQ(other.iScrollWidth, 0);
  other.cbSize = sizeof other;
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &other, 0));
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof other, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(0x0030, sizeof other, &other, 0));  // another action
}

TEST(Objects, SystemColourBrushesFillWithTheSystemColours) {
  Canvas c(4, 2);
  RECT left{0, 0, 2, 2};
  RECT right{2, 0, 4, 2};
  // The (HBRUSH)(COLOR_x + 1) form and GetSysColorBrush name the same colour.
  EXPECT_EQ(FillRect(c.dc(), &left, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_HIGHLIGHT + 1))), 1);
  EXPECT_EQ(FillRect(c.dc(), &right, GetSysColorBrush(COLOR_3DDKSHADOW)), 1);
  EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(c.At(1, 1), RGB(10, 36, 106));
  EXPECT_EQ(c.At(3, 0), RGB(64, 64, 64));
  EXPECT_EQ(GetSysColorBrush(COLOR_MENUBAR + 1), nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), GetSysColorBrush(COLOR_WINDOW));
}

}  // namespace
}  // namespace lumen::gdi::test
