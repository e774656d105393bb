// Blits: stretching modes, mirroring, DIB sources with their row order, alpha, colour keys, palettes,
// and the mask sequences that transparent drawing is built from.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi_test_util.h"

namespace lumen::gdi::test {
namespace {


void Put(Canvas& c, int x, int y, COLORREF color) { SetPixel(c.dc(), x, y, color); }

TEST(Stretch, EnlargingRepeatsPixels) {
  Canvas src(2, 2), dst(4, 4);
  const COLORREF colors[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)};
  for (int i = 0; i < 4; ++i) Put(src, i % 2, i / 2, colors[i]);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), colors[(y / 2) * 2 + x / 2]) << x << "," << y;
}

TEST(Stretch, ShrinkingModes) {
  Canvas src(4, 1);
  Put(src, 0, 0, kBlack);  // black, white, white, white
  struct Case {
    int mode;
    COLORREF first, second;
  } cases[] = {{BLACKONWHITE, kBlack, kWhite},  // AND keeps black
               {WHITEONBLACK, kWhite, kWhite},  // OR keeps white
               {COLORONCOLOR, kWhite, kWhite},  // samples the middle of each pair
               {HALFTONE, RGB(128, 128, 128), kWhite}};
  for (const Case& k : cases) {
    Canvas dst(2, 1);
    SetStretchBltMode(dst.dc(), k.mode);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), k.first) << k.mode;
    EXPECT_EQ(dst.At(1, 0), k.second) << k.mode;
  }
}

TEST(Stretch, OppositeSignsMirror) {
  Canvas src(4, 2), dst(4, 2);
  for (int x = 0; x < 4; ++x) Put(src, x, 0, RGB(x * 60, 0, 0));
  Put(src, 0, 1, RGB(0, 0, 200));
  ASSERT_TRUE(StretchBlt(dst.dc(), 4, 0, -4, 2, src.dc(), 0, 0, 4, 2, SRCCOPY));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), RGB((3 - x) * 60, 0, 0));
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 2, 4, -2, src.dc(), 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 200));  // upside down
  // Pixels from outside the source are left alone.
  dst.Clear();
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 2, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), RGB(120, 0, 0));
  EXPECT_EQ(dst.At(2, 0), kWhite);
}

// A shrunk page picture averages each block of its pixels, whatever the picture's depth: 24 x 3
// pixels into 2 x 1, blocks of 12 x 3 that start and end inside the bytes of a one- or four-bit row.
TEST(Stretch, HalftoneAveragesBlocksOfEveryDepthOfPicture) {
  const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 10, 0), RGB(0, 90, 180), RGB(40, 250, 60)};
  constexpr int kWidth = 24, kHeight = 3;
  for (int depth : {1, 4, 8, 24, 32}) {
    const int used = depth == 1 ? 2 : 5;
    auto colour_at = [&](int x, int y) { return (x * 7 + y * 3 + x / 5) % used; };
    std::vector<uint8_t> info_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
    info->bmiHeader = {40, kWidth, -kHeight, 1, WORD(depth), BI_RGB, 0, 0, 0, depth <= 8 ? DWORD(used) : 0, 0};
    for (int i = 0; i < used; ++i)
      info->bmiColors[i] = RGBQUAD{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
    const int stride = (kWidth * depth + 31) / 32 * 4;
    std::vector<uint8_t> bits(size_t(stride) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = bits.data() + size_t(stride) * y;
      for (int x = 0; x < kWidth; ++x) {
        const int i = colour_at(x, y);
        if (depth == 1) row[x / 8] |= uint8_t(i << (7 - x % 8));
        else if (depth == 4) row[x / 2] |= uint8_t(x % 2 ? i : i << 4);
        else if (depth == 8) row[x] = uint8_t(i);
        else for (int c = 0; c < 3; ++c) row[x * (depth / 8) + c] = uint8_t(colours[i] >> (8 * (2 - c)));
      }
    }
    Canvas dst(2, 1);
    SetStretchBltMode(dst.dc(), HALFTONE);
    ASSERT_EQ(StretchDIBits(dst.dc(), 0, 0, 2, 1, 0, 0, kWidth, kHeight, bits.data(), info, DIB_RGB_COLORS, SRCCOPY),
              kHeight) << depth;
    for (int block = 0; block < 2; ++block) {
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = block * 12; x < block * 12 + 12; ++x, ++n) {
          const COLORREF c = colours[colour_at(x, y)];
          r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
        }
      }
      EXPECT_EQ(dst.At(block, 0), RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n)) << depth << " bits, block " << block;
    }
  }
}

// A 1 x 4 24-bit DIB whose rows hold the given colours, first row in memory first.
struct SmallDib {
  BITMAPINFO info{};
  uint8_t bits[16] = {};
  SmallDib(bool topDown, const COLORREF (&rows)[4]) {
    info.bmiHeader = {40, 1, topDown ? -4 : 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      bits[4 * i] = GetBValue(rows[i]);
      bits[4 * i + 1] = GetGValue(rows[i]);
      bits[4 * i + 2] = GetRValue(rows[i]);
    }
  }
};

TEST(DibBlits, StretchDIBitsCountsBottomUpRowsFromTheBottom) {
  const COLORREF a = RGB(1, 0, 0), b = RGB(2, 0, 0), c = RGB(3, 0, 0), d = RGB(4, 0, 0);
  SmallDib bottomUp(false, {a, b, c, d});  // a is the bottom row of the picture
  Canvas dst(1, 2);
  ASSERT_EQ(StretchDIBits(dst.dc(), 0, 0, 1, 2, 0, 0, 1, 2, bottomUp.bits, &bottomUp.info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(dst.At(0, 0), b);
  EXPECT_EQ(dst.At(0, 1), a);
  StretchDIBits(dst.dc(), 0, 0, 1, 2, 0, 2, 1, 2, bottomUp.bits, &bottomUp.info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), d);
  EXPECT_EQ(dst.At(0, 1), c);
  SmallDib topDown(true, {a, b, c, d});
  StretchDIBits(dst.dc(), 0, 0, 1, 2, 0, 0, 1, 2, topDown.bits, &topDown.info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), a);
  EXPECT_EQ(dst.At(0, 1), b);
  BITMAPINFO bad = bottomUp.info;
  bad.bmiHeader.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(dst.dc(), 0, 0, 1, 2, 0, 0, 1, 2, bottomUp.bits, &bad, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(DibBlits, SetDIBitsToDeviceWithPartOfTheScanLines) {
  const COLORREF a = RGB(1, 0, 0), b = RGB(2, 0, 0), c = RGB(3, 0, 0), d = RGB(4, 0, 0);
  SmallDib dib(false, {a, b, c, d});
  Canvas dst(1, 4);
  // The buffer holds scan lines 1 and 2 (b and c) of the four.
  ASSERT_EQ(SetDIBitsToDevice(dst.dc(), 0, 0, 1, 4, 0, 0, 1, 2, dib.bits + 4, &dib.info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(dst.At(0, 0), kWhite);
  EXPECT_EQ(dst.At(0, 1), c);
  EXPECT_EQ(dst.At(0, 2), b);
  EXPECT_EQ(dst.At(0, 3), kWhite);
}

TEST(Alpha, ConstantAndPerPixelAlpha) {
  Canvas src(1, 1), dst(1, 1);
  Put(src, 0, 0, RGB(200, 100, 0));
  Put(dst, 0, 0, RGB(0, 100, 200));
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, half));
  // round((s * 128 + d * 127) / 255): 200 -> 100.4, 100 -> 100, 0/200 -> 99.6
  EXPECT_EQ(dst.At(0, 0), RGB(100, 100, 100));

  Canvas argb(1, 1, 32);
  const uint8_t premultiplied[4] = {0, 0, 100, 128};  // B, G, R, A
  std::memcpy(argb.bits(), premultiplied, 4);
  dst.Clear();
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, argb.dc(), 0, 0, 1, 1, perPixel));
  // d = s + d * (255 - 128) / 255: 100 + 127, 0 + 127, 0 + 127
  EXPECT_EQ(dst.At(0, 0), RGB(227, 127, 127));
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, half));  // outside the source
  BLENDFUNCTION badOp{1, 0, 255, 0};
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, badOp));
}

TEST(ColourKey, TransparentBltLeavesTheKeyColourOut) {
  Canvas src(3, 1), dst(6, 2);
  Put(src, 0, 0, RGB(255, 0, 255));
  Put(src, 1, 0, RGB(0, 0, 255));
  Put(src, 2, 0, RGB(255, 0, 255));
  Put(dst, 0, 0, RGB(0, 255, 0));
  ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 6, 2, src.dc(), 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(1, 1), kWhite);
  EXPECT_EQ(dst.At(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(3, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(5, 1), kWhite);
}

TEST(Masks, TransparentBitmapThroughMonochromeMasks) {
  // The classic sequence: a mask from the key colour, then AND and OR passes.
  const COLORREF key = RGB(0, 255, 0);
  Canvas target(4, 1), image(4, 1);
  for (int x = 0; x < 4; ++x) Put(target, x, 0, RGB(10 * x, 20, 30));
  Put(image, 0, 0, key);
  Put(image, 1, 0, RGB(200, 0, 0));
  Put(image, 2, 0, key);
  Put(image, 3, 0, RGB(0, 0, 200));
  HDC maskDc = CreateCompatibleDC(target.dc()), invDc = CreateCompatibleDC(target.dc());
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr), inv = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ om = SelectObject(maskDc, mask), oi = SelectObject(invDc, inv);
  SetBkColor(image.dc(), key);
  BitBlt(maskDc, 0, 0, 4, 1, image.dc(), 0, 0, SRCCOPY);  // key pixels -> 1
  BitBlt(invDc, 0, 0, 4, 1, maskDc, 0, 0, NOTSRCCOPY);
  SetBkColor(target.dc(), kWhite);
  SetTextColor(target.dc(), kBlack);
  BitBlt(target.dc(), 0, 0, 4, 1, maskDc, 0, 0, SRCAND);  // keeps the target under the key
  SetBkColor(image.dc(), kWhite);
  SetTextColor(image.dc(), kBlack);
  BitBlt(image.dc(), 0, 0, 4, 1, invDc, 0, 0, SRCAND);  // clears the image under the key
  BitBlt(target.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCPAINT);
  EXPECT_EQ(target.At(0, 0), RGB(0, 20, 30));
  EXPECT_EQ(target.At(1, 0), RGB(200, 0, 0));
  EXPECT_EQ(target.At(2, 0), RGB(20, 20, 30));
  EXPECT_EQ(target.At(3, 0), RGB(0, 0, 200));
  SelectObject(maskDc, om);
  SelectObject(invDc, oi);
  DeleteObject(mask);
  DeleteObject(inv);
  DeleteDC(maskDc);
  DeleteDC(invDc);
}

TEST(Masks, ColourTableTricksWithStretchDIBits) {
  // An 8-bit DIB drawn twice: entries set to white-for-the-index then black-for-the-index,
  // with SRCAND and SRCPAINT, so that index 1 shows what lay beneath.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{{40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {}};
  uint8_t bits[4] = {0, 1, 0, 0};
  const RGBQUAD red{0, 0, 255, 0};
  Canvas dst(2, 1);
  Put(dst, 0, 0, RGB(0, 0, 99));
  Put(dst, 1, 0, RGB(0, 0, 99));
  auto* bi = reinterpret_cast<BITMAPINFO*>(&info);
  info.colors[0] = {0, 0, 0, 0};
  info.colors[1] = {255, 255, 255, 0};
  StretchDIBits(dst.dc(), 0, 0, 2, 1, 0, 0, 2, 1, bits, bi, DIB_RGB_COLORS, SRCAND);
  info.colors[0] = red;
  info.colors[1] = {0, 0, 0, 0};
  StretchDIBits(dst.dc(), 0, 0, 2, 1, 0, 0, 2, 1, bits, bi, DIB_RGB_COLORS, SRCPAINT);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 0), RGB(0, 0, 99));
}

TEST(Palettes, EntriesIndicesAndPaletteColours) {
  struct {
    WORD version, count;
    PALETTEENTRY e[3];
  } lp{0x300, 3, {{255, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 255, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 180, 30)), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(200, 0, 60)), 0u);
  PALETTEENTRY got[3];
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, got), 2u);
  EXPECT_EQ(got[1].peBlue, 255);
  Canvas c(2, 1);
  EXPECT_EQ(SelectPalette(c.dc(), pal, FALSE), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(c.dc()), 3u);
  EXPECT_FALSE(DeleteObject(pal));  // selected
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(1));
  RECT r{0, 0, 1, 1};
  FillRect(c.dc(), &r, brush);
  EXPECT_EQ(c.At(0, 0), RGB(0, 200, 0));
  DeleteObject(brush);
  // A DIB with DIB_PAL_COLORS takes its colours from the selected palette.
  struct {
    BITMAPINFOHEADER h;
    WORD indices[256];
  } info{{40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 3, 0}, {2, 0, 1}};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(c.dc(), reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));  // index 0 is palette entry 2
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  SelectPalette(c.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  EXPECT_TRUE(DeleteObject(pal));
  WORD zero = 0;
  EXPECT_EQ(CreatePalette(reinterpret_cast<LOGPALETTE*>(&zero)), nullptr);
}

TEST(Conversions, BlitsBetweenDepthsMatchNearestColours) {
  Canvas rgb(3, 1), grey(3, 1, 8);
  Put(rgb, 0, 0, RGB(250, 250, 250));
  Put(rgb, 1, 0, RGB(100, 110, 120));
  Put(rgb, 2, 0, RGB(0, 0, 3));
  ASSERT_TRUE(BitBlt(grey.dc(), 0, 0, 3, 1, rgb.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(grey.bits()[0], 250);
  EXPECT_EQ(grey.bits()[1], 110);
  EXPECT_EQ(grey.bits()[2], 1);
  ASSERT_TRUE(BitBlt(rgb.dc(), 0, 0, 3, 1, grey.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(rgb.At(1, 0), RGB(110, 110, 110));
}

TEST(Conversions, BlitsAreClipped) {
  Canvas src(10, 10), dst(10, 10);
  RECT all{0, 0, 10, 10};
  FillRect(src.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  IntersectClipRect(dst.dc(), 2, 2, 5, 5);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 10, 10, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Count(kBlack), 9);
  EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 10, 10, nullptr, 0, 0, SRCCOPY));
}

// A picture with a different colour at nearly every pixel (grey levels on palette canvases).
void Paint(Canvas& c, int bpp) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      int v = (x * 37 + y * 91) % 256;
      Put(c, x, y, bpp <= 8 ? RGB(v, v, v) : RGB(v, x * 30, y * 40));
    }
}

void ExpectSamePixels(const Canvas& got, const Canvas& want, const char* name) {
  int wrong = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x) wrong += got.At(x, y) != want.At(x, y);
  EXPECT_EQ(wrong, 0) << name;
}

TEST(Overlap, BlitsWithinOneBitmapReadTheSourceAsItWasBefore) {
  // Hand-worked: a column of three colours copied one row down keeps its top colour twice.
  Canvas column(1, 3);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
  Put(column, 0, 0, red);
  Put(column, 0, 1, green);
  Put(column, 0, 2, blue);
  ASSERT_TRUE(BitBlt(column.dc(), 0, 1, 1, 2, column.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(column.At(0, 1), red);
  EXPECT_EQ(column.At(0, 2), green);

  // Each blit within one bitmap gives what the same blit gives from a copy of that bitmap.
  struct Case {
    const char* name;
    int bpp, dx, dy, dw, dh, sx, sy, sw, sh;
    DWORD rop;
  } cases[] = {
      {"rows down by one", 24, 0, 1, 9, 6, 0, 0, 9, 6, SRCCOPY},
      {"rows up by one", 24, 0, 0, 9, 6, 0, 1, 9, 6, SRCCOPY},
      {"right by three within rows", 32, 3, 0, 6, 7, 0, 0, 6, 7, SRCCOPY},
      {"left by two", 8, 0, 0, 7, 7, 2, 0, 7, 7, SRCCOPY},
      {"inverted one to the right", 24, 1, 0, 8, 7, 0, 0, 8, 7, NOTSRCCOPY},
      {"xor two down and right", 4, 2, 2, 7, 5, 0, 0, 7, 5, SRCINVERT},
      {"stretched to twice its size", 24, 0, 0, 8, 6, 0, 0, 4, 3, SRCCOPY},
      {"shrunk by half onto itself", 16, 1, 1, 4, 3, 0, 0, 8, 6, SRCCOPY},
      {"mirrored in place", 24, 8, 0, -8, 7, 0, 0, 8, 7, SRCCOPY},
  };
  for (const Case& k : cases) {
    Canvas picture(9, 7, k.bpp), before(9, 7, k.bpp), want(9, 7, k.bpp);
    Paint(picture, k.bpp);
    ASSERT_TRUE(BitBlt(before.dc(), 0, 0, 9, 7, picture.dc(), 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(want.dc(), 0, 0, 9, 7, picture.dc(), 0, 0, SRCCOPY));
    ASSERT_TRUE(StretchBlt(want.dc(), k.dx, k.dy, k.dw, k.dh, before.dc(), k.sx, k.sy, k.sw, k.sh, k.rop));
    ASSERT_TRUE(StretchBlt(picture.dc(), k.dx, k.dy, k.dw, k.dh, picture.dc(), k.sx, k.sy, k.sw, k.sh, k.rop));
    ExpectSamePixels(picture, want, k.name);
  }

  // DIB bits that are the destination's own memory: the picture one row down.
  Canvas picture(9, 7), want(9, 7);
  Paint(picture, 24);
  ASSERT_TRUE(BitBlt(want.dc(), 0, 0, 9, 7, picture.dc(), 0, 0, SRCCOPY));
  std::vector<uint8_t> copy(picture.bits(), picture.bits() + size_t(picture.stride()) * 7);
  BITMAPINFO info{};
  info.bmiHeader = {40, 9, 7, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Bottom-up rows: the source's top six rows are rows 1 to 6 from the bottom.
  ASSERT_EQ(StretchDIBits(want.dc(), 0, 1, 9, 6, 0, 1, 9, 6, copy.data(), &info, DIB_RGB_COLORS, SRCCOPY), 6);
  ASSERT_EQ(StretchDIBits(picture.dc(), 0, 1, 9, 6, 0, 1, 9, 6, picture.bits(), &info, DIB_RGB_COLORS, SRCCOPY), 6);
  ExpectSamePixels(picture, want, "DIB bits of the destination");
}

}  // namespace
}  // namespace lumen::gdi::test
