/*
 * Holds CDibCanvas to the byte layout of a device-independent bitmap. HeaderEntry and Row reach
 * into its memory directly, so colours and pixels are checked where they are stored and not
 * through the accessors alone. The tests compare that memory with what GDI drew, with the packed
 * copy and with Pillow's reading of it. The last one covers sizes and depths the constructor turns
 * down.
 */
#include "control/content/dib_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "control/content/packed_dib.h"
#include "control/content/tests/dib_test_util.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

// Entry i of the header's own table as 0x00RRGGBB.
uint32_t HeaderEntry(const CDibCanvas& c, int i) {
  // The table follows the 40-byte header, four bytes an entry in the order blue, green, red,
  // unused.
  const uint8_t* e = reinterpret_cast<const uint8_t*>(c.info()) + 40 + 4 * i;
  return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
}

// y counts from the top: with a height of 3, row 0 starts 2 * bytesPerRow() into the bits.
uint8_t* Row(const CDibCanvas& c, int y) { return c.bits() + size_t(c.bytesPerRow()) * size_t(c.height() - 1 - y); }

// Entry 179 is binary 101 10 011: red 5, blue 2, green 3. The gray ramp from 32 to 63 climbs by 8
// from 0x08, so 40 is 9 * 8 = 0x48, while 63 would be 256 and is held at 255.
TEST(DibCanvas, FixedColourTables) {
  CDibCanvas eight(4, 4, 8);
  ASSERT_NE(eight.bits(), nullptr);
  // Index bits 7-5 red, 4-3 blue, 2-0 green, with a gray ramp where red is level 1.
  struct Case {
    int index;
    uint32_t rgb;
  } cases8[] = {{0, 0x000000},   {7, 0x00FF00},   {24, 0x0000FF},  {31, 0x00FFFF}, {32, 0x080808},
                {40, 0x484848},  {62, 0xF8F8F8},  {63, 0xFFFFFF},  {64, 0x500000}, {179, 0xBE6EBE},
                {224, 0xFF0000}, {255, 0xFFFFFF}};
  for (const Case& c : cases8) {
    EXPECT_EQ(eight.colorTable()[c.index], c.rgb) << c.index;
    EXPECT_EQ(HeaderEntry(eight, c.index), c.rgb) << c.index;
  }
  CDibCanvas four(4, 4, 4);
  const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(four.colorTable()[i], vga[i]) << i;
    EXPECT_EQ(HeaderEntry(four, i), vga[i]) << i;
  }
  EXPECT_EQ(four.colorTable()[16], 0u);
  CDibCanvas one(4, 4, 1);
  EXPECT_EQ(one.colorTable()[0], 0x000000u);
  EXPECT_EQ(one.colorTable()[1], 0xFFFFFFu);
}

// Rows are padded to a multiple of 4 bytes. Ten pixels take 2, 5, 10 and 30 bytes at these depths,
// which become 4, 8, 12 and 32.
TEST(DibCanvas, HeaderAndRowLengths) {
  struct Case {
    int depth;
    int bytesPerRow;
    DWORD clrUsed;
  } cases[] = {{1, 4, 2}, {4, 8, 16}, {8, 12, 256}, {24, 32, 0}};
  for (const Case& c : cases) {
    CDibCanvas canvas(10, 3, c.depth);
    ASSERT_NE(canvas.dc(), nullptr) << c.depth;
    EXPECT_EQ(canvas.bytesPerRow(), c.bytesPerRow) << c.depth;
    BITMAPINFOHEADER h = LoadInfoHeader(canvas.info());
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biBitCount, c.depth);
    EXPECT_EQ(h.biClrUsed, c.clrUsed) << c.depth;
    EXPECT_EQ(h.biSizeImage, 0u);
    EXPECT_EQ(h.biXPelsPerMeter, 2953);
    EXPECT_EQ(h.biYPelsPerMeter, 2953);

    HGLOBAL packed = canvas.ToPackedDIB();
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(GlobalFlags(packed) & GMEM_LOCKCOUNT, 0u);
    // Header, table and rows with nothing between them: 40 + 1024 + 36 = 1100 bytes at 8 bits.
    EXPECT_EQ(GlobalSize(packed), 40 + 4 * size_t(c.clrUsed) + size_t(c.bytesPerRow) * 3) << c.depth;
    GlobalFree(packed);
  }
}

TEST(DibCanvas, DrawingAndPixelsShareTheSection) {
  CDibCanvas canvas(6, 3, 24);
  RECT all{0, 0, 6, 3}, part{2, 0, 5, 2};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(canvas.dc(), &all, white);
  // The right and bottom edges are left out: columns 2 to 4 of rows 0 and 1 turn red, and row 2
  // stays as it was.
  FillRect(canvas.dc(), &part, red);
  DeleteObject(white);
  DeleteObject(red);
  // Rows are bottom-up: the top row of the picture is the last in memory.
  const uint8_t* top = Row(canvas, 0);
  // Pixel 2 starts at byte 6 and holds blue, green, red, so + 2 is its red.
  EXPECT_EQ(top[3 * 2 + 2], 255);
  EXPECT_EQ(top[3 * 2 + 1], 0);
  EXPECT_EQ(Row(canvas, 2)[3 * 2 + 1], 255) << "third row stays white";

  HGLOBAL packed = canvas.ToPackedDIB();
  ASSERT_NE(packed, nullptr);
  std::vector<uint8_t> bytes = test::GlobalBytes(packed);
  GlobalFree(packed);
  ASSERT_EQ(bytes.size(), 40u + 20 * 3) << "no colour table at 24 bits";
  EXPECT_EQ(std::memcmp(bytes.data() + 40, canvas.bits(), 60), 0);

  // A GDI colour drawn into the 8-bit canvas lands on its own table entry.
  CDibCanvas eight(4, 2, 8);
  RECT cell{1, 0, 2, 1};
  HBRUSH mauve = CreateSolidBrush(RGB(0xBE, 0x6E, 0xBE));
  FillRect(eight.dc(), &cell, mauve);
  DeleteObject(mauve);
  EXPECT_EQ(Row(eight, 0)[1], 179);
}

TEST(DibCanvas, PillowReadsThePackedDibAtEveryDepth) {
  if (!test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  lumen::testing::TempDir dir;
  for (int depth : {1, 4, 8, 24}) {
    CDibCanvas canvas(7, 3, depth);
    ASSERT_NE(canvas.bits(), nullptr);
    // A different value in every pixel, written straight into the rows.
    std::ostringstream want;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) {
        uint8_t* row = Row(canvas, y);
        uint32_t v = uint32_t(x * 3 + y * 5 + 1);
        uint32_t rgb = 0;
        switch (depth) {
          // The leftmost pixel is the highest bit. Or-ing the value in needs the bits of a new
          // canvas to be zero.
          case 1: v &= 1; row[x / 8] |= uint8_t(v << (7 - x % 8)); rgb = canvas.colorTable()[v]; break;
          case 4: v &= 15; row[x / 2] |= uint8_t(x % 2 ? v : v << 4); rgb = canvas.colorTable()[v]; break;
          // 37 is odd, so distinct values stay distinct modulo 256 while they spread over the
          // table.
          case 8: v = (v * 37) & 255; row[x] = uint8_t(v); rgb = canvas.colorTable()[v]; break;
          default:
            row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(2 * v), row[3 * x + 2] = uint8_t(3 * v);
            rgb = (3 * v) << 16 | (2 * v) << 8 | v;
        }
        want << (rgb >> 16) << "," << ((rgb >> 8) & 255) << "," << (rgb & 255) << " ";
      }
    HGLOBAL packed = canvas.ToPackedDIB();
    ASSERT_NE(packed, nullptr);
    std::vector<uint8_t> bytes = test::GlobalBytes(packed);
    GlobalFree(packed);
    std::string path = dir / "canvas.bmp";
    test::WriteBmp(bytes.data(), bytes.size(), path);
    std::string got = test::Pillow(
        "im = Image.open(sys.argv[1]).convert('RGB')\n"
        "print(im.size, ' '.join('%d,%d,%d' % p for p in im.getdata()) + ' ')\n",
        {path});
    // Pillow lists the pixels from the top left, row by row, which is the order in which the
    // expected text was built.
    EXPECT_EQ(got, "(7, 3) " + want.str() + "\n") << depth << " bits";
  }
}

TEST(DibCanvas, FailedConstructionLeavesNothingToRelease) {
  // A zero side, a depth of 3 and sides far beyond the limit all end the same way: null handles,
  // no packed copy, and a destructor that has to cope with that.
  for (auto [w, h, depth] : {std::tuple{0, 10, 24}, {10, 10, 3}, {10, -0, 8}, {kMaxDibSide * 4, kMaxDibSide * 4, 24}}) {
    auto canvas = std::make_unique<CDibCanvas>(w, h, depth);
    EXPECT_EQ(canvas->dc(), nullptr);
    EXPECT_EQ(canvas->bits(), nullptr);
    EXPECT_EQ(canvas->bitmap(), nullptr);
    EXPECT_EQ(canvas->ToPackedDIB(), nullptr);
    canvas.reset();
  }
}

}  // namespace
}  // namespace lumen::control
