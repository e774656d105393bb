// Mix modes and raster operations, checked bit for bit against their definitions.
#include <gtest/gtest.h>

#include "gdi_test_util.h"

namespace lumen::gdi::test {
namespace {

// The sixteen mix modes as the Win32 documentation defines them (P pen, D destination).
uint32_t Mix(int mode, uint32_t p, uint32_t d) {
  const uint32_t m = 0xFFFFFF;
  switch (mode) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d) & m;
    case R2_MASKNOTPEN: return (~p & d) & m;
    case R2_NOTCOPYPEN: return ~p & m;
    case R2_MASKPENNOT: return (p & ~d) & m;
    case R2_NOT: return ~d & m;
    case R2_XORPEN: return (p ^ d) & m;
    case R2_NOTMASKPEN: return ~(p & d) & m;
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d) & m;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return (~p | d) & m;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return (p | ~d) & m;
    case R2_MERGEPEN: return p | d;
    default: return m;  // R2_WHITE
  }
}

TEST(Rop2, AllSixteenModesOnColouredBackgrounds) {
  const COLORREF backgrounds[] = {RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xA5), RGB(255, 255, 255), RGB(0, 0, 0)};
  const COLORREF pen = RGB(0x5A, 0xC3, 0x3C);
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    Canvas c(4, 3);
    for (int i = 0; i < 4; ++i) {
      HBRUSH b = CreateSolidBrush(backgrounds[i]);
      RECT r{i, 0, i + 1, 3};
      FillRect(c.dc(), &r, b);
      DeleteObject(b);
    }
    Selected p(c.dc(), CreatePen(PS_SOLID, 1, pen));
    SetROP2(c.dc(), mode);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 4, 1);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(c.At(i, 1), Mix(mode, pen, backgrounds[i])) << "mode " << mode << " background " << i;
    EXPECT_EQ(c.At(0, 0), backgrounds[0]);
  }
}

TEST(Rop2, MixModesApplyToBrushFillsAndToPaletteIndices) {
  // On an 8-bit grey ramp the mode works on the indices: index 0x0F AND index 0x3C = index 0x0C.
  Canvas c(4, 4, 8);
  HBRUSH base = CreateSolidBrush(RGB(0x3C, 0x3C, 0x3C));
  RECT r{0, 0, 4, 4};
  FillRect(c.dc(), &r, base);
  DeleteObject(base);
  Selected brush(c.dc(), CreateSolidBrush(RGB(0x0F, 0x0F, 0x0F)));
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  SetROP2(c.dc(), R2_MASKPEN);
  Rectangle(c.dc(), 0, 0, 5, 5);
  EXPECT_EQ(c.At(1, 1), RGB(0x0C, 0x0C, 0x0C));
  EXPECT_EQ(c.bits()[0], 0x0C);
}

TEST(Rop2, DrawingTwiceWithXorModesRestoresThePicture) {
  for (int mode : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    SCOPED_TRACE(mode);
    Canvas c(40, 30);
    // A picture to restore: stripes of colour.
    for (int i = 0; i < 40; i += 5) {
      HBRUSH b = CreateSolidBrush(RGB(i * 6, 255 - i * 5, (i * 37) & 255));
      RECT r{i, 0, i + 5, 30};
      FillRect(c.dc(), &r, b);
      DeleteObject(b);
    }
    std::vector<uint8_t> before(c.bits(), c.bits() + c.stride() * 30);
    Selected pen(c.dc(), CreatePen(PS_SOLID, 0, RGB(200, 100, 50)));
    Selected brush(c.dc(), CreateSolidBrush(RGB(10, 200, 90)));
    SetROP2(c.dc(), mode);
    POINT tri[] = {{3, 3}, {35, 8}, {12, 27}};
    for (int pass = 0; pass < 2; ++pass) {
      MoveToEx(c.dc(), 1, 1, nullptr);
      LineTo(c.dc(), 38, 25);
      Rectangle(c.dc(), 5, 5, 20, 15);
      Ellipse(c.dc(), 18, 4, 38, 28);
      Polygon(c.dc(), tri, 3);
      if (pass == 0) {
        EXPECT_NE(std::vector<uint8_t>(c.bits(), c.bits() + c.stride() * 30), before);
      }
    }
    EXPECT_EQ(std::vector<uint8_t>(c.bits(), c.bits() + c.stride() * 30), before);
  }
}

// A ternary operation evaluated from its truth table, bit by bit.
uint32_t TruthTable(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int bit = 0; bit < 24; ++bit) {
    int index = int((p >> bit) & 1) << 2 | int((s >> bit) & 1) << 1 | int((d >> bit) & 1);
    r |= uint32_t((code >> index) & 1) << bit;
  }
  return r;
}

class RopFixture : public ::testing::Test {
 protected:
  static constexpr COLORREF kSource = RGB(0xC3, 0x5A, 0x0F);
  static constexpr COLORREF kDest = RGB(0x96, 0xA5, 0x3C);
  static constexpr COLORREF kPattern = RGB(0x55, 0xF0, 0x81);

  RopFixture() : src_(2, 2), dst_(2, 2) {
    Fill(src_, kSource);
    pattern_ = CreateSolidBrush(kPattern);
    SelectObject(dst_.dc(), pattern_);
  }
  ~RopFixture() override {
    SelectObject(dst_.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(pattern_);
  }
  static void Fill(Canvas& c, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    RECT r{0, 0, 2, 2};
    FillRect(c.dc(), &r, b);
    DeleteObject(b);
  }
  COLORREF Apply(DWORD rop) {
    Fill(dst_, kDest);
    EXPECT_TRUE(BitBlt(dst_.dc(), 0, 0, 2, 2, src_.dc(), 0, 0, rop));
    return dst_.At(1, 1);
  }
  Canvas src_, dst_;
  HBRUSH pattern_;
};

TEST_F(RopFixture, NamedRasterOperations) {
  const uint32_t S = kSource, D = kDest, P = kPattern, m = 0xFFFFFF;
  struct Case {
    DWORD rop;
    uint32_t expected;
  } cases[] = {
      {SRCCOPY, S},
      {SRCAND, S & D},
      {SRCPAINT, S | D},
      {SRCINVERT, S ^ D},
      {DSTINVERT, ~D & m},
      {NOTSRCCOPY, ~S & m},
      {MERGECOPY, P & S},
      {SRCERASE, S & ~D & m},
      {NOTSRCERASE, ~(S | D) & m},
      {MERGEPAINT, (~S | D) & m},
      {PATCOPY, P},
      {PATINVERT, P ^ D},
      {PATPAINT, (P | ~S | D) & m},
      {BLACKNESS, 0},
      {WHITENESS, m},
      {0x00960000, P ^ S ^ D},         // DPSxx, computed from the truth table
      {0x00E20746, ((D ^ P) & S) ^ D},  // DSPDxax, as in masked colour blits
  };
  for (const Case& k : cases) EXPECT_EQ(Apply(k.rop), k.expected) << std::hex << k.rop;
}

TEST_F(RopFixture, EveryTernaryCodeFollowsItsTruthTable) {
  for (int code = 0; code < 256; ++code)
    ASSERT_EQ(Apply(DWORD(code) << 16), TruthTable(uint8_t(code), kPattern, kSource, kDest)) << code;
}

TEST(Rop3, MonochromeSourcesTakeTextAndBackgroundColours) {
  const WORD rows[2] = {0x00F0, 0x000F};  // left half 1 on the top row, right half 1 on the bottom row
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, rows);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(monoDc, mono);
  Canvas c(8, 2);
  SetTextColor(c.dc(), RGB(255, 0, 0));
  SetBkColor(c.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(c.dc(), 0, 0, 8, 2, monoDc, 0, 0, SRCCOPY));
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));  // 1 bits: background colour
  EXPECT_EQ(c.At(7, 0), RGB(255, 0, 0));  // 0 bits: text colour
  EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(7, 1), RGB(0, 0, 255));

  // The other way: source pixels of the source DC's background colour become 1 (white), others 0.
  SetPixel(c.dc(), 3, 0, RGB(1, 2, 3));
  SetBkColor(c.dc(), RGB(1, 2, 3));
  ASSERT_TRUE(BitBlt(monoDc, 0, 0, 8, 2, c.dc(), 0, 0, SRCCOPY));
  uint8_t bits[4];
  ASSERT_EQ(GetBitmapBits(mono, 4, bits), 4);
  EXPECT_EQ(bits[0], 0x10);  // only pixel 3 of the top row matched
  EXPECT_EQ(bits[2], 0x00);
  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

}  // namespace
}  // namespace lumen::gdi::test
