// The markup drawing primitives on a 24-bit DIB, checked pixel by pixel against values worked out by
// hand: fill styles, the highlighter and XOR raster operations, the hatch, plain text heights,
// icons kept at their size, the DC left as it was found, and the revision-cloud builders.
#include "control/markup/markup_primitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control/content/dib_canvas.h"
#include "control/markup/bidi_order.h"
#include "gdi/handle_table.h"

namespace lumen::control {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kGrey = 0x808080;

class PrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(dc(), nullptr); }
  HDC dc() const { return canvas_.dc(); }
  void Fill(COLORREF color, RECT r = {0, 0, 64, 64}) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc(), &r, brush);
    DeleteObject(brush);
  }
  std::vector<uint8_t> Snapshot() const {
    return std::vector<uint8_t>(canvas_.bits(), canvas_.bits() + canvas_.bytesPerRow() * canvas_.height());
  }
  COLORREF At(int x, int y) const { return GetPixel(dc(), x, y); }

  CMarkupContext context_{nullptr, nullptr};
  CMarkupPrimitives draw_{&context_, R2_MASKPEN};
  CDibCanvas canvas_{64, 64, 24};
};

std::vector<MarkupPoint> Square(double x1, double y1, double x2, double y2) {
  return {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
}

TEST_F(PrimitivesTest, FillStyleSixDrawsNothingAndSolidFillsTakeTheirColours) {
  Fill(kWhite);
  const std::vector<MarkupPoint> square = Square(10, 10, 30, 30);
  const std::vector<uint8_t> before = Snapshot();
  draw_.DrawPolygon(dc(), kFillNone, 0, 0x0000FF, 0x00FF00, 3, HS_BDIAGONAL, 0, square.data(), 4);
  EXPECT_EQ(Snapshot(), before);

  struct Case {
    int fill;
    COLORREF edge, inside;
  } cases[] = {
      {kFillSolid, 0x0000FF, 0x0000FF},
      {kFillOutlined, 0x0000FF, 0x00FF00},
      {kFillSecondColor, 0x00FF00, 0x00FF00},
      {kFillRing, 0x0000FF, kWhite},
      {7, 0x0000FF, kWhite},
  };
  for (const Case& c : cases) {
    Fill(kWhite);
    draw_.DrawPolygon(dc(), c.fill, 0, 0x0000FF, 0x00FF00, 1, HS_BDIAGONAL, 0, square.data(), 4);
    EXPECT_EQ(At(20, 10), c.edge) << c.fill;
    EXPECT_EQ(At(10, 20), c.edge) << c.fill << ": the closing side";
    EXPECT_EQ(At(20, 20), c.inside) << c.fill;
  }
  Fill(kWhite);
  draw_.DrawPolygon(dc(), kFillOpenLine, 0, 0x0000FF, 0, 1, 0, 0, square.data(), 4);
  EXPECT_EQ(At(20, 10), 0x0000FFu);
  EXPECT_EQ(At(10, 20), kWhite) << "an open line is not closed";
}

TEST_F(PrimitivesTest, TheHighlighterMasksTheColoursBelowExceptForTheSecondColourFill) {
  // Stripes of white, grey and cyan under a yellow highlighter: each pixel becomes pen AND page.
  const COLORREF yellow = 0x00FFFF, cyan = 0xFFFF00;
  Fill(kWhite, {0, 0, 20, 64});
  Fill(kGrey, {20, 0, 40, 64});
  Fill(cyan, {40, 0, 64, 64});
  const std::vector<MarkupPoint> band = Square(2, 10, 60, 30);
  draw_.DrawPolygon(dc(), kFillSolid, 1, yellow, 0, 1, 0, 0, band.data(), 4);
  EXPECT_EQ(At(10, 20), 0x00FFFFu);  // white & yellow
  EXPECT_EQ(At(30, 20), 0x008080u);  // 0x808080 & 0x00FFFF
  EXPECT_EQ(At(50, 20), 0x00FF00u);  // cyan & yellow: green
  EXPECT_EQ(At(30, 40), kGrey) << "outside the band";
  EXPECT_EQ(GetROP2(dc()), R2_COPYPEN);

  draw_.DrawPolygon(dc(), kFillSecondColor, 1, yellow, 0x0000FF, 1, 0, 0, band.data(), 4);
  EXPECT_EQ(At(30, 20), 0x0000FFu) << "fill style 5 copies whatever the highlighter flag says";

  CMarkupPrimitives on_black(&context_, R2_MERGEPEN);
  Fill(0x000080, {0, 40, 64, 64});
  on_black.DrawLine(dc(), 1, 0x008000, 1, {0, 50, 0}, {63, 50, 0});
  EXPECT_EQ(At(30, 50), 0x008080u) << "the merge pen ORs";
}

TEST_F(PrimitivesTest, TheDottedXorLineDrawnTwiceGivesThePictureBack) {
  Fill(kWhite);
  Fill(0x3060C0, {0, 0, 32, 64});
  const std::vector<uint8_t> before = Snapshot();
  draw_.DrawXorDotLine(dc(), {5, 5, 0}, {60, 40, 0});
  EXPECT_NE(Snapshot(), before);
  draw_.DrawXorDotLine(dc(), {5, 5, 0}, {60, 40, 0});
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(GetROP2(dc()), R2_COPYPEN);
}

TEST_F(PrimitivesTest, HatchedFillsDrawTheDiagonalInTheColourAndLeaveTheGapsAlone) {
  Fill(kGrey);
  SetBkColor(dc(), kWhite);
  const std::vector<MarkupPoint> square = Square(8, 8, 40, 40);
  draw_.DrawPolygon(dc(), kFillHatched, 0, 0x0000FF, 0, 1, HS_BDIAGONAL, 0, square.data(), 4);
  // Inside, each row of an 8 x 8 cell has one red pixel, one to the left of the row above's: "/".
  int first = -1;
  for (int y = 16; y < 24; ++y) {
    std::vector<int> red;
    for (int x = 16; x < 24; ++x) {
      const COLORREF c = At(x, y);
      if (c == 0x0000FF) red.push_back(x);
      else EXPECT_EQ(c, kGrey) << x << "," << y << ": a gap keeps the page";
    }
    ASSERT_EQ(red.size(), 1u) << "row " << y;
    if (first < 0) first = red[0];
    EXPECT_EQ(red[0], 16 + ((first - 16) - (y - 16) + 8) % 8) << "row " << y;
  }
  EXPECT_EQ(GetBkMode(dc()), OPAQUE) << "the background mode is put back";
}

TEST_F(PrimitivesTest, NegativePlainTextHeightsAreCharacterHeights) {
  LOGFONT font = DefaultMarkupFont();
  RECT cell{}, character{};
  font.lfHeight = 16;
  draw_.DrawPlainText(dc(), 0, 0, 0, {0, 0, 0}, "Hg", font, &cell);
  font.lfHeight = -16;
  draw_.DrawPlainText(dc(), 0, 0, 0, {0, 0, 0}, "Hg", font, &character);
  EXPECT_EQ(cell.bottom - cell.top, 16) << "a positive height is the cell height";
  EXPECT_GT(character.bottom - character.top, 16) << "a character of 16 pixels sits in a taller cell";
  EXPECT_LT(character.bottom - character.top, 24);

  font.lfHeight = -16;
  Fill(kWhite);
  RECT drawn{};
  draw_.DrawPlainText(dc(), 1, 0, 0x000000, {4.7, 3.2, 0}, "H", font, &drawn);
  EXPECT_EQ(drawn.left, 4);
  EXPECT_EQ(drawn.top, 3);
  int dark_rows = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 30; ++x)
      if (At(x, y) != kWhite) {
        ++dark_rows;
        break;
      }
  EXPECT_GE(dark_rows, 8) << "the letter is drawn at its size, not a pixel high";
}

// A 32 x 32 bitmap, red with a blue last column and a green last row.
HBITMAP MarkedBitmap() {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, 32, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* rows = static_cast<uint8_t*>(bits);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = rows + (31 - y) * 96 + x * 3;  // bottom-up, blue green red
      const uint8_t bgr[3] = {uint8_t(x == 31 && y < 31 ? 255 : 0), uint8_t(y == 31 ? 255 : 0),
                              uint8_t(x < 31 && y < 31 ? 255 : 0)};
      std::memcpy(p, bgr, 3);
    }
  return bitmap;
}

TEST_F(PrimitivesTest, AStretchedIconWithinTwoPixelsOfItsSizeKeepsItsSize) {
  HBITMAP icon = MarkedBitmap();
  ASSERT_NE(icon, nullptr);
  Fill(kWhite);
  RECT box{};
  draw_.DrawStretchedIcon(dc(), 1, icon, {10, 10, 0}, {43, 41, 0}, &box);
  EXPECT_EQ(box.right - box.left, 33);
  EXPECT_EQ(box.bottom - box.top, 31);
  EXPECT_EQ(At(10, 10), 0x0000FFu);
  EXPECT_EQ(At(41, 20), 0xFF0000u) << "the last column where the icon has it";
  EXPECT_EQ(At(42, 20), kWhite);
  EXPECT_EQ(At(20, 41), 0x00FF00u) << "the last row where the icon has it";
  EXPECT_EQ(At(20, 42), kWhite);

  Fill(kWhite);
  draw_.DrawStretchedIcon(dc(), 1, icon, {10, 10, 0}, {44, 42, 0}, &box);
  EXPECT_EQ(At(43, 20), 0xFF0000u) << "34 pixels across: stretched";
  EXPECT_EQ(At(44, 20), kWhite);

  Fill(kWhite);
  const std::vector<uint8_t> before = Snapshot();
  draw_.DrawStretchedIcon(dc(), 0, icon, {10, 10, 0}, {44, 42, 0}, &box);
  EXPECT_EQ(Snapshot(), before) << "measuring draws nothing";
  DeleteObject(icon);
}

TEST_F(PrimitivesTest, FramedIconsAndHandlesAreButtonsInTheSystemColours) {
  context_.SysColors = {0xC0C0C0, 0, 0xFFFFFF, 0x404040};
  HBITMAP icon = MarkedBitmap();
  Fill(kGrey);
  RECT box{};
  draw_.DrawFramedIcon(dc(), 0, 1, icon, {5, 5, 0}, &box);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 40);
  EXPECT_EQ(box.bottom, 40);
  EXPECT_EQ(At(10, 10), kGrey) << "measured only";
  draw_.DrawFramedIcon(dc(), 1, 1, icon, {5, 5, 0}, &box);
  EXPECT_EQ(At(4, 20), 0xFFFFFFu) << "light left edge";
  EXPECT_EQ(At(20, 4), 0xFFFFFFu) << "light top edge";
  EXPECT_EQ(At(39, 20), 0x404040u) << "dark right edge";
  EXPECT_EQ(At(20, 39), 0x404040u) << "dark bottom edge";
  EXPECT_EQ(At(5, 20), 0xC0C0C0u) << "button face";
  EXPECT_EQ(At(6, 6), 0x0000FFu) << "the icon at the frame's corner plus 2";
  DeleteObject(icon);

  Fill(kGrey);
  draw_.DrawSquareHandle(dc(), {20, 20, 0});
  EXPECT_EQ(At(16, 20), 0xFFFFFFu);
  EXPECT_EQ(At(24, 20), 0x404040u);
  EXPECT_EQ(At(20, 20), 0xC0C0C0u);
  EXPECT_EQ(At(25, 20), kGrey) << "9 pixels across";
  EXPECT_EQ(At(15, 20), kGrey);
}

TEST_F(PrimitivesTest, EveryPrimitivePutsBackTheObjectsItFoundAndLeavesTheCopyPen) {
  HPEN pen = CreatePen(PS_SOLID, 3, 0x112233);
  HBRUSH brush = CreateSolidBrush(0x445566);
  HFONT font = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(dc(), pen);
  SelectObject(dc(), brush);
  SelectObject(dc(), font);
  HBITMAP icon = MarkedBitmap();
  const std::vector<MarkupPoint> square = Square(10, 10, 30, 30);
  const int32_t rings[] = {4, 4};
  const LOGFONT text_font = DefaultMarkupFont();
  RECT box{};
  const std::vector<std::pair<const char*, std::function<void()>>> primitives = {
      {"xor line", [&] { draw_.DrawXorDotLine(dc(), {1, 1, 0}, {9, 9, 0}); }},
      {"line", [&] { draw_.DrawLine(dc(), 1, 0xFF, 2, {1, 1, 0}, {9, 9, 0}); }},
      {"polygon", [&] {
         for (int fill = 0; fill <= 8; ++fill) draw_.DrawPolygon(dc(), fill, 1, 0xFF, 0xFF00, 2, 3, 1, square.data(), 4);
       }},
      {"poly-polygon", [&] {
         for (int fill = 0; fill <= 8; ++fill)
           draw_.DrawPolyPolygon(dc(), fill, 1, 0xFF, 0xFF00, 2, 3, 2, rings, 4, square.data());
       }},
      {"rectangle", [&] { draw_.DrawRectangle(dc(), 3, 1, 0xFF, 0xFF00, 2, {1, 1, 0}, {9, 9, 0}); }},
      {"ellipse", [&] { draw_.DrawEllipse(dc(), 2, 1, 0xFF, 0xFF00, 2, {1, 1, 0}, {9, 9, 0}); }},
      {"circle", [&] { draw_.DrawCircle(dc(), 7, 1, 0xFF, 0xFF00, 2, 20, 20, 5); }},
      {"plain text", [&] { draw_.DrawPlainText(dc(), 1, 1, 0xFF, {1, 1, 0}, "a\r\nb", text_font, &box); }},
      {"framed icon", [&] { draw_.DrawFramedIcon(dc(), 1, 0, icon, {1, 1, 0}, &box); }},
      {"measured icon", [&] { draw_.DrawFramedIcon(dc(), 0, 0, icon, {1, 1, 0}, &box); }},
      {"measured text", [&] { draw_.DrawPlainText(dc(), 0, 0, 0xFF, {1, 1, 0}, "a", text_font, &box); }},
      {"stretched icon", [&] { draw_.DrawStretchedIcon(dc(), 1, icon, {1, 1, 0}, {50, 20, 0}, &box); }},
      {"raised edge", [&] { draw_.DrawRaisedEdge(dc(), 0, {1, 1, 20, 20}); }},
      {"square handle", [&] { draw_.DrawSquareHandle(dc(), {20, 20, 0}); }},
      {"round handle", [&] { draw_.DrawRoundHandle(dc(), {20, 20, 0}); }},
  };
  for (const auto& [name, primitive] : primitives) {
    SetROP2(dc(), R2_XORPEN);
    const size_t objects = lumen::gdi::HandleTable::LiveCount();
    primitive();
    EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen) << name;
    EXPECT_EQ(GetCurrentObject(dc(), OBJ_BRUSH), brush) << name;
    EXPECT_EQ(GetCurrentObject(dc(), OBJ_FONT), font) << name;
    EXPECT_EQ(GetCurrentObject(dc(), OBJ_BITMAP), canvas_.bitmap()) << name;
    EXPECT_EQ(GetROP2(dc()), R2_COPYPEN) << name;
    EXPECT_EQ(lumen::gdi::HandleTable::LiveCount(), objects) << name << ": what it made is deleted";
  }
  SelectObject(dc(), GetStockObject(BLACK_PEN));
  SelectObject(dc(), GetStockObject(WHITE_BRUSH));
  SelectObject(dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(font);
  DeleteObject(icon);
}

// Records what outline text asks of the glyph outliner.
struct OutlinerLog {
  void MeasureLine(const LOGFONT& font, std::string_view text, int32_t* width, int32_t* height) {
    heights.push_back(font.lfHeight);
    *width = int32_t(text.size()) * 10;
    *height = 20;
  }
  void DrawLine(HDC, const LOGFONT&, int32_t line, std::string_view text) {
    drawn.push_back(std::to_string(line) + ":" + std::string(text));
  }
  std::vector<int32_t> heights;
  std::vector<std::string> drawn;
};

// Lines with right-to-left text come out in the order the Unicode bidirectional rules give, worked
// out by hand: Hebrew reads right to left, numbers and Latin words inside it left to right, and
// brackets turn round inside a right-to-left run.
TEST(OutlineText, RightToLeftTextIsShownInVisualOrder) {
  auto visual = [](std::u32string text) {
    std::vector<char32_t> line(text.begin(), text.end());
    ToVisualOrder(&line);
    return std::u32string(line.begin(), line.end());
  };
  const std::u32string shalom = U"\u05E9\u05DC\u05D5\u05DD", mirrored = U"\u05DD\u05D5\u05DC\u05E9";
  struct Case {
    std::u32string logical, shown;
  } const cases[] = {
      {U"Door 12", U"Door 12"},
      {shalom, mirrored},
      {shalom + U" 123", U"123 " + mirrored},
      {U"Door " + shalom + U".", U"Door " + mirrored + U"."},
      {shalom + U" Door " + shalom, mirrored + U" Door " + mirrored},
      {U"(\u05D0)", U"(\u05D0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(visual(c.logical), c.shown);
}

TEST(OutlineText, LinesAreCutAtLineEndsAndStackedWithTheWidestGivingTheWidth) {
  OutlinerLog outliner;
  LOGFONT font = DefaultMarkupFont();
  font.lfHeight = 24;
  int32_t width = -1, height = -1;
  const std::string long_line(400, 'x');
  DrawOutlineText(outliner, nullptr, 1, "ab\r\ncdef\r\rg\n" + long_line, &font, &width, &height);
  EXPECT_EQ(font.lfHeight, -24) << "a positive height becomes a character height in the caller's font";
  // CR LF, CR and a bare LF each end a line; no line end is drawn as a glyph.
  EXPECT_EQ(outliner.heights, (std::vector<int32_t>(5, -24)));
  EXPECT_EQ(outliner.drawn, (std::vector<std::string>{"0:ab", "1:cdef", "2:", "3:g",
                                                      "4:" + std::string(kMaxOutlineTextLine, 'x')}));
  EXPECT_EQ(width, int32_t(kMaxOutlineTextLine) * 10);
  EXPECT_EQ(height, 100);

  OutlinerLog measured;
  DrawOutlineText(measured, nullptr, 0, "one", &font, &width, &height);
  EXPECT_TRUE(measured.drawn.empty());
  EXPECT_EQ(width, 30);
  DrawOutlineText(measured, nullptr, 1, "", &font, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST(RevisionCloud, BoxesGiveTheArcsWorkedOutByHand) {
  struct Case {
    double x1, y1, x2, y2;
    int points;
  } cases[] = {
      {0, 0, 160, 100, 380},    // ax 20, ny 5 raised to 6: 4, 2, 3 and 1 arcs
      {160, 100, 0, 0, 380},    // corners in any order
      {0, 0, 150, 30, 1084},    // ny 2 < 6: ax 5, nx 30, H 15, V 2
      {0, 0, 100, 5000, 12988},  // 199 arcs down the second side
      {0, 0, 100, 0, 0},        // no height
      {0, 0, 1, 1e12, 0},       // far too many puffs
  };
  std::vector<MarkupPoint> buffer(13000);
  for (const Case& c : cases)
    EXPECT_EQ(BuildCloudRectangle(c.x1, c.y1, c.x2, c.y2, buffer.data(), int(buffer.size())), c.points)
        << c.x2 << " x " << c.y2;

  ASSERT_EQ(BuildCloudRectangle(0, 0, 160, 100, buffer.data(), 380), 380);
  // The first arc: centre (20, 16.67), from 90 through 360 degrees, its end point repeated.
  EXPECT_EQ(buffer[0].x, 20);
  EXPECT_EQ(buffer[0].y, 33);
  EXPECT_EQ(buffer[45].x, 40);
  EXPECT_EQ(buffer[45].y, 16);
  EXPECT_EQ(buffer[46].x, 40);
  EXPECT_EQ(buffer[46].y, 16);

  // A buffer too small is filled and no further; the count says how much room the cloud needs.
  std::vector<MarkupPoint> small(5001, MarkupPoint{-7, -7, -7});
  EXPECT_EQ(BuildCloudRectangle(0, 0, 100, 5000, small.data(), 5000), 12988);
  EXPECT_EQ(small[5000].x, -7);
  EXPECT_NE(small[4999].x, -7);
}

TEST(RevisionCloud, ANegativeSweepStepsThroughDecreasingAngles) {
  std::vector<MarkupPoint> points(40);
  int count = 3;
  AddCloudArc(50, 50, 10, 20, 0, -180, points.data(), &count, 40);
  EXPECT_EQ(count, 35) << "32 points after the three there were";
  EXPECT_EQ(points[3].x, 60);
  EXPECT_EQ(points[3].y, 50);
  EXPECT_EQ(points[4].y, 47) << "50 + 20 sin(-6 degrees) = 47.9";
  EXPECT_EQ(points[34].x, 40);
  EXPECT_EQ(points[34].y, 50);
}

}  // namespace
}  // namespace lumen::control
