// Header, footer and watermark texts: the variables, the parts, the font conversion and the places,
// on a bitmap standing for a 600 dpi printer's printable area.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>

#include "control/output/print_text.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

PrintTextValues Values() {
  PrintTextValues v;
  v.path = "C:\\plans\\site/north:wing.dgn";
  v.layout = "Model";
  v.page_name = "Ground floor";
  v.page = 0;
  v.page_count = 2;
  v.user = "anna";
  return v;
}

LOGFONT Arial(LONG height, bool italic = false) {
  LOGFONT f{};
  f.lfHeight = height;
  f.lfWeight = FW_NORMAL;
  f.lfItalic = italic;
  std::strcpy(f.lfFaceName, "Arial");
  return f;
}

TEST(ExpandPrintText, VariablesAndPartsAsTheTableGivesThem) {
  struct Case {
    const char* text;
    std::array<std::string, 3> parts;
  } cases[] = {
      {"&f&b&p/&P", {"wing.dgn", "1/2", ""}},
      {"&F", {"C:\\plans\\site/north:wing.dgn", "", ""}},
      {"&L &l &v by &U", {"Model Model Ground floor by anna", "", ""}},
      {"a&&b &x&", {"a&b x&", "", ""}},
      {"l&bc&br&bR", {"l", "c", "R"}},  // a fourth part starts the right one again
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPrintText(c.text, Values()), c.parts) << c.text;
  std::string long_text(400, 'x');
  EXPECT_EQ(ExpandPrintText(long_text, Values())[0].size(), 259u);
}

TEST(ExpandPrintText, TimesAreTheLocalClocks) {
  // Five hours east of UTC: a time taken from the UTC clock would be five hours behind.
  lumen::testing::ScopedEnv zone("TZ", "XYZ-5");
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string time = ExpandPrintText("&T", Values())[0];
  std::smatch m;
  ASSERT_TRUE(std::regex_search(time, m, std::regex(R"((\d\d?):(\d\d))"))) << time;
  EXPECT_EQ(std::stoi(m[1]), local.tm_hour) << time;
  EXPECT_EQ(time.find_first_of("APap"), std::string::npos) << "a 24-hour time has no AM or PM: " << time;
  char year[12];
  std::snprintf(year, sizeof year, "%02d", local.tm_year % 100);
  EXPECT_NE(ExpandPrintText("&d", Values())[0].find(year), std::string::npos);
}

class PrintTextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    SelectObject(dc_, bitmap_);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // The box of the non-white pixels.
  RECT Ink() const {
    RECT box{kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
          box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x), box.bottom = std::max<LONG>(box.bottom, y);
        }
    return box;
  }
  static constexpr int kWidth = 700, kHeight = 500;
  const PrintTextArea area_{kWidth, kHeight, 600, 96};
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

TEST_F(PrintTextDrawing, ScreenFontsBecomeHalfTheirPrinterSizeAndItalicBoxesWiden) {
  // -14 x 600 / (2 x 96) = -43.75: the font is made -43 high.
  const LOGFONT arial43 = Arial(-43);
  HFONT font43 = CreateFontIndirectA(&arial43);
  HGDIOBJ old = SelectObject(dc_, font43);
  SIZE expected{};
  GetTextExtentPoint32A(dc_, "Sheet", 5, &expected);
  SelectObject(dc_, old);
  DeleteObject(font43);
  RECT box{};
  DrawPrintText(false, dc_, 0, 0, 0, 0, "Sheet", Arial(-14), area_, &box);
  EXPECT_EQ(box.right, expected.cx);
  EXPECT_EQ(box.bottom, expected.cy);
  RECT italic{};
  DrawPrintText(false, dc_, 0, 0, 0, 0, "Sheet", Arial(-14, true), area_, &italic);
  EXPECT_EQ(italic.left, -43);
  EXPECT_GE(italic.right, expected.cx + 43 - 2);
}

TEST_F(PrintTextDrawing, TextsAreAlignedInTheAreaAndTurnedClockwise) {
  PlacePrintText(dc_, "Issued", Arial(-14), RGB(0, 0, 0), 2, 2, 0, area_);
  RECT right = Ink();
  EXPECT_GE(right.right, kWidth - 8);
  EXPECT_GE(right.bottom, kHeight - 16);  // the descent's room stays below the letters
  EXPECT_GT(right.left, kWidth / 2);

  SetUp();
  PlacePrintText(dc_, "DRAFT", Arial(-30), RGB(255, 0, 0), 1, 0, 90, area_);
  RECT turned = Ink();
  // Turned a quarter clockwise about its unturned place: the word runs down from the top, leftwards
  // of where it starts.
  EXPECT_GT(turned.bottom - turned.top, 2 * (turned.right - turned.left));
  EXPECT_LT(turned.top, 10);
  EXPECT_LT(turned.right, kWidth / 2 + 5);
  PlacePrintText(dc_, "", Arial(-30), RGB(255, 0, 0), 0, 0, 0, area_);  // draws nothing, fails nothing
}

}  // namespace
}  // namespace lumen::control
