/*
 * Checks the reduction of bitmaps to gray, the creation of empty ones, the CMYK conversion and the
 * reading and writing of pixels in each format. Pictures are built as TestDib, which holds packed
 * bytes; Reduce runs them through ScaleDIBToGray, copies the returned global block into a new
 * TestDib and frees it. TestDib counts rows from the top, while source rectangles and destination
 * spans count from the bottom, so some checks convert with height - 1 - row.
 */
#include "control/content/dib_gray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "control/content/tests/dib_test_util.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using test::TestDib;

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// whiteFirst puts white in entry 0, so that a set bit shows black. With set, all the pixel bytes
// are turned on, including the padding bits behind the last column.
TestDib Mono(int w, int h, bool whiteFirst, bool set) {
  TestDib d(w, h, 1, whiteFirst ? std::vector<COLORREF>{kWhite, kBlack} : std::vector<COLORREF>{kBlack, kWhite});
  if (set) std::fill(d.bytes.begin() + d.bitsOffset(), d.bytes.end(), 0xFF);
  return d;
}

// The reduced copy as a TestDib; the global block is freed.
TestDib Reduce(TestDib& src, int w, int h, const RECT* rect = nullptr) {
  HGLOBAL out = ScaleDIBToGray(src.data(), w, h, rect);
  EXPECT_NE(out, nullptr);
  if (!out) return TestDib(1, 1, 8);
  EXPECT_EQ(GlobalFlags(out) & GMEM_LOCKCOUNT, 0u) << "handed back unlocked";
  std::vector<uint8_t> bytes = test::GlobalBytes(out);
  GlobalFree(out);
  return TestDib::Over(bytes.data(), bytes.size());
}

std::set<uint32_t> Values(const TestDib& d) {
  std::set<uint32_t> v;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) v.insert(d.Get(x, y));
  return v;
}

TEST(GrayMethod, ChosenByDepthSizeAndRectangle) {
  // Left, top, right, bottom with both ends included and rows counted from the bottom: 0 to 99 is
  // 100 pixels each way. Half of 99 is then 49, truncated. The two shifted rectangles are still
  // 100 by 100 but reach 2 pixels outside, which rules out the table that their size would select.
  const RECT whole{0, 99, 99, 0};
  struct Case {
    const char* name;
    int depth;
    RECT rect;
    int w, h;
    GrayMethod method;
  } cases[] = {
      {"half size", 8, whole, 50, 50, GrayMethod::kHalfTable},
      {"half of an odd size", 8, {0, 98, 98, 0}, 49, 49, GrayMethod::kHalfTable},
      {"a third", 8, whole, 30, 30, GrayMethod::kBitCount},
      {"one pixel less", 8, whole, 99, 99, GrayMethod::kBitCount},
      {"same size", 8, whole, 100, 100, GrayMethod::kBoxFilter},
      {"enlarged", 8, whole, 200, 200, GrayMethod::kBoxFilter},
      {"colour", 24, whole, 50, 50, GrayMethod::kBoxFilter},
      {"left of the picture", 8, {-2, 99, 97, 0}, 50, 50, GrayMethod::kBoxFilter},
      {"above the picture", 8, {0, 101, 99, 2}, 50, 50, GrayMethod::kBoxFilter},
      {"empty destination", 8, whole, 0, 30, GrayMethod::kBoxFilter},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseGrayMethod(c.depth, c.rect, c.w, c.h, 100, 100), c.method) << c.name;
}

// Both all-white sources are halved but end on different values. With black first, a cell is worth
// 16 for each set pixel, and 4 * 16 is held at 63; with white first, a cell without set pixels
// gives 64.
TEST(ScaleToGray, HalfSizeCountsTwoByTwoCells) {
  TestDib white = Mono(100, 100, false, true);  // entry 0 black, every bit set: all white
  TestDib r = Reduce(white, 50, 50);
  ASSERT_EQ(r.width, 50);
  ASSERT_EQ(r.bpp, 8);
  EXPECT_EQ(Values(r), std::set<uint32_t>{63}) << "four set bits give 63, not 64";
  EXPECT_EQ(r.Entry(63), RGB(251, 251, 251));

  TestDib clear = Mono(100, 100, true, false);  // entry 0 white, no bits set: all white
  EXPECT_EQ(Values(Reduce(clear, 50, 50)), std::set<uint32_t>{64});

  // Cells of 0 to 3 set bits, one of them straddling a byte, from a rectangle starting at column 7.
  TestDib cells = Mono(18, 2, false, false);
  cells.Set(7, 1, 1), cells.Set(8, 0, 1);                             // cell 0 (columns 7, 8): two
  cells.Set(9, 1, 1);                                                 // cell 1: one
  cells.Set(11, 0, 1);                                                // cell 2: one
  cells.Set(13, 0, 1), cells.Set(14, 1, 1);                           // cell 3: two
  for (auto [x, y] : {std::pair{15, 0}, {16, 0}, {15, 1}, {16, 1}}) cells.Set(x, y, 1);  // cell 4: four
  // Columns 7 to 16 and both rows, so ten columns make five cells. Cell 0 takes column 7 from the
  // last bit of one byte and column 8 from the first bit of the next; its two set pixels give 32.
  RECT rect{7, 1, 16, 0};
  TestDib c = Reduce(cells, 5, 1, &rect);
  const uint32_t want[5] = {32, 16, 16, 32, 63};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(c.Get(x, 0), want[x]) << x;
}

// Here the value is 64 * set / pixels in the cell, truncated, so a full cell reaches 64. The span
// limits are 100 * i / 30, truncated: 0, 3, 6, 10, and 96 for the last.
TEST(ScaleToGray, BitCountingSpansOfThreeAndFour) {
  TestDib white = Mono(100, 100, false, true);
  EXPECT_EQ(Values(Reduce(white, 30, 30)), std::set<uint32_t>{64});

  TestDib clear = Mono(100, 100, true, false);
  TestDib r = Reduce(clear, 30, 30);
  // No pixel is set, so the count is 0; the colour table and not the count carries the inversion.
  EXPECT_EQ(Values(r), std::set<uint32_t>{0});
  // Set pixels are black here: the table is rebuilt so that 0 set pixels show white.
  EXPECT_EQ(r.Entry(0), RGB(255, 255, 255));
  EXPECT_EQ(r.Entry(1), RGB(251, 251, 251));
  EXPECT_EQ(r.Entry(63), RGB(3, 3, 3));
  EXPECT_EQ(r.Entry(64), RGB(0, 0, 0));

  // Column spans from 100 to 30: [0, 3), [3, 6), [6, 10), ...; row spans: 3, 3, 4, ... from the
  // bottom row up. Rows are counted from the top in TestDib, so bottom row b is y = 99 - b.
  TestDib columns = Mono(100, 100, false, false);
  // Span [0, 3) is full, [3, 6) is empty, and [6, 10) has 6, 7 and 8 but not 9: 64 * 3 / 4 = 48.
  for (int y = 0; y < 100; ++y)
    for (int x : {0, 1, 2, 6, 7, 8}) columns.Set(x, y, 1);
  TestDib c = Reduce(columns, 30, 30);
  EXPECT_EQ(c.Get(0, 0), 64u);
  EXPECT_EQ(c.Get(1, 0), 0u);
  EXPECT_EQ(c.Get(2, 0), 48u) << "three of four columns";

  TestDib rows = Mono(100, 100, false, false);
  for (int x = 0; x < 100; ++x) {
    for (int b = 6; b < 10; ++b) rows.Set(x, 99 - b, 1);  // the third destination row's four rows
    rows.Set(x, 99 - 5, 1);                              // one of the second's three
    for (int b = 96; b < 100; ++b) rows.Set(x, 99 - b, 1);  // the last destination row's four
  }
  TestDib d = Reduce(rows, 30, 30);
  // Destination rows from the bottom: y = 29 - row.
  EXPECT_EQ(d.Get(0, 29 - 0), 0u);
  EXPECT_EQ(d.Get(0, 29 - 1), 21u) << "one of three rows: trunc(64 / 3)";
  EXPECT_EQ(d.Get(0, 29 - 2), 64u);
  EXPECT_EQ(d.Get(0, 29 - 3), 0u);
  EXPECT_EQ(d.Get(0, 29 - 29), 64u) << "the spans end on the top row";
}

TEST(ScaleToGray, BoxFilterSharesEdgePixels) {
  // Enlarging 2 x 1 to 4 x 1: boxes [0,0], [0,1], [1,1], [1,1].
  TestDib two = Mono(2, 1, false, false);
  two.Set(0, 0, 1);
  TestDib e = Reduce(two, 4, 1);
  const uint32_t want[4] = {64, 32, 0, 0};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(e.Get(x, 0), want[x]) << x;

  // 4 x 4 colour to 2 x 2: columns and rows 0-2 and 2-3.
  TestDib colour(4, 4, 24);
  // Blue rises by 3 a column, red by 10 a column and 50 a row, and green stays at 7, so each
  // average tells which pixels went into it. Column 2 and row 2 count in the boxes on both sides.
  for (int b = 0; b < 4; ++b)
    for (int x = 0; x < 4; ++x) colour.Set(x, 3 - b, uint32_t(3 * x) | 7u << 8 | uint32_t(10 * x + 50 * b) << 16);
  TestDib r = Reduce(colour, 2, 2);
  ASSERT_EQ(r.bpp, 24);
  // Bottom-left box: columns 0-2, rows 0-2: red 10 + 50, blue 3.
  EXPECT_EQ(r.Get(0, 1), 3u | 7u << 8 | 60u << 16);
  // Bottom-right: columns 2-3: red 25 + 50, blue 7 (7.5 truncated).
  EXPECT_EQ(r.Get(1, 1), 7u | 7u << 8 | 75u << 16);
  // Top-left: rows 2-3: red 10 + 125.
  EXPECT_EQ(r.Get(0, 0), 3u | 7u << 8 | 135u << 16);
}

TEST(ScaleToGray, GrayTableAndHeaderAsPillowReadsThem) {
  TestDib white = Mono(100, 100, false, true);
  HGLOBAL out = ScaleDIBToGray(white.data(), 50, 50, nullptr);
  ASSERT_NE(out, nullptr);
  std::vector<uint8_t> bytes = test::GlobalBytes(out);
  GlobalFree(out);
  TestDib r = TestDib::Over(bytes.data(), bytes.size());
  BITMAPINFOHEADER h = LoadInfoHeader(bytes.data());
  EXPECT_EQ(h.biClrUsed, 256u);
  // Levels 0 to 64 are 65 entries, although the table is written out to 256.
  EXPECT_EQ(h.biClrImportant, 65u);
  EXPECT_EQ(bytes.size(), 40u + 1024 + 52 * 50);
  // 255 x n / 64 to the nearest, halves away from zero.
  for (auto [n, level] : {std::pair{0, 0}, {1, 4}, {2, 8}, {32, 128}, {63, 251}, {64, 255}})
    EXPECT_EQ(r.Entry(n), RGB(level, level, level)) << n;
  EXPECT_EQ(r.Entry(65), RGB(51, 204, 255)) << "the default palette goes on";

  if (!test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  lumen::testing::TempDir dir;
  std::string path = dir / "gray.bmp";
  test::WriteBmp(bytes.data(), bytes.size(), path);
  EXPECT_EQ(test::Pillow("im = Image.open(sys.argv[1])\nprint(im.size, sorted(set(im.convert('L').getdata())))\n",
                         {path}),
            "(50, 50) [251]\n");
}

TEST(ScaleToGray, SourcesTheAccessorsRefuseGiveNoPicture) {
  TestDib good = Mono(8, 8, false, true);
  EXPECT_EQ(ScaleDIBToGray(nullptr, 4, 4, nullptr), nullptr);
  EXPECT_EQ(ScaleDIBToGray(good.data(), 0, 4, nullptr), nullptr);
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
    int bytes;
  } bad[] = {{"core header", 0, 12, 4}, {"header of 64 bytes", 0, 64, 4}, {"RLE8", 16, BI_RLE8, 4},
             {"2 bits", 14, 2, 2},     {"top-down", 8, uint32_t(-8), 4},  {"width 0", 4, 0, 4}};
  for (const Case& c : bad) {
    // A fresh copy for each case, so that only one header field is wrong at a time. The value goes
    // in low byte first at the field's offset: 14 is the bit count, 16 the compression.
    TestDib d = good;
    for (int i = 0; i < c.bytes; ++i) d.bytes[c.offset + i] = uint8_t(c.value >> (8 * i));
    EXPECT_EQ(ScaleDIBToGray(d.data(), 4, 4, nullptr), nullptr) << c.name;
  }
  // A rectangle reaching past the picture is read only where the picture is.
  RECT beyond{-50, 200, 60, -30};
  HGLOBAL out = ScaleDIBToGray(good.data(), 4, 4, &beyond);
  ASSERT_NE(out, nullptr);
  GlobalFree(out);
}

TEST(CreateDib, HeadersPlanesAndDefaultTables) {
  struct Case {
    int bits, flags;
    WORD planes, bitCount;
    DWORD colors;
  } cases[] = {{1, 0, 1, 1, 2}, {4, 0, 1, 4, 16}, {8, 1, 1, 8, 256}, {24, 0, 1, 24, 0},
               {8, 2, 2, 8, 256}, {48, 0, 2, 24, 0}, {32, 2, 2, 32, 0}};
  for (const Case& c : cases) {
    HGLOBAL dib = CreateDIB(5, 3, c.bits, c.flags);
    ASSERT_NE(dib, nullptr) << c.bits;
    std::vector<uint8_t> bytes = test::GlobalBytes(dib);
    GlobalFree(dib);
    BITMAPINFOHEADER h = LoadInfoHeader(bytes.data());
    EXPECT_EQ(h.biPlanes, c.planes) << c.bits << "/" << c.flags;
    EXPECT_EQ(h.biBitCount, c.bitCount) << c.bits << "/" << c.flags;
    EXPECT_EQ(h.biClrUsed, c.colors);
    // Rows in 32-bit units, times 3 rows, times the planes, times 4 bytes. For 24 bits (120 + 31)
    // / 32 = 4, so 48 bytes, and 96 for the 48-bit request, which becomes two planes of 24.
    EXPECT_EQ(h.biSizeImage, DWORD((c.bitCount * 5 + 31) / 32 * 3 * c.planes * 4));
    EXPECT_EQ(h.biXPelsPerMeter, 7000);
    EXPECT_EQ(bytes.size(), 40 + 4 * size_t(c.colors) + h.biSizeImage);
    EXPECT_TRUE(std::all_of(bytes.begin() + 40 + 4 * c.colors, bytes.end(), [](uint8_t b) { return b == 0; }))
        << "pixels start zeroed, with flag 1 too";
  }
  EXPECT_EQ(CreateDIB(5, 3, 3, 0), nullptr);
  EXPECT_EQ(CreateDIB(0, 3, 8, 0), nullptr);
  EXPECT_EQ(CreateDIB(kMaxDibSide, kMaxDibSide, 32, 0), nullptr);

  HGLOBAL four = CreateDIB(2, 2, 4, 0);
  std::vector<uint8_t> b4 = test::GlobalBytes(four);
  GlobalFree(four);
  TestDib t4 = TestDib::Over(b4.data(), b4.size());
  // Entries 7 and 8 stand the other way round from the 4-bit table of CDibCanvas.
  EXPECT_EQ(t4.Entry(7), RGB(0x80, 0x80, 0x80)) << "VGA order: dark gray before light gray";
  EXPECT_EQ(t4.Entry(8), RGB(0xC0, 0xC0, 0xC0));

  HGLOBAL eight = CreateDIB(2, 2, 8, 0);
  std::vector<uint8_t> b8 = test::GlobalBytes(eight);
  GlobalFree(eight);
  TestDib t8 = TestDib::Over(b8.data(), b8.size());
  // Entries 0 to 215 are a colour cube of six levels in steps of 51, at 36 * red + 6 * green +
  // blue: 41 is red 1 and blue 5, RGB(51, 0, 255). From 216 a gray ramp climbs by 16 and ends in
  // white at 232. The sixteen VGA colours start at 238, so 245 and 246 are their entries 7 and 8.
  struct Entry {
    int i;
    COLORREF c;
  } entries[] = {{0, kBlack},
                 {5, RGB(0, 0, 255)},
                 {41, RGB(51, 0, 255)},
                 {180, RGB(255, 0, 0)},
                 {215, kWhite},
                 {216, kBlack},
                 {217, RGB(16, 16, 16)},
                 {231, RGB(240, 240, 240)},
                 {232, kWhite},
                 {233, kBlack},
                 {237, kBlack},
                 {238, kBlack},
                 {245, RGB(0x80, 0x80, 0x80)},
                 {246, RGB(0xC0, 0xC0, 0xC0)},
                 {253, kWhite},
                 {255, kBlack}};
  for (const Entry& e : entries) EXPECT_EQ(t8.Entry(e.i), e.c) << e.i;
  EXPECT_EQ(ClassifyPalette(b8.data()), kPaletteDefault);
}

// Full cyan leaves red at 85 and takes green and blue down to 229, so a plain 255 - c would fail
// here.
TEST(Cmyk, ConversionsByTheFormula) {
  struct Case {
    uint8_t c, m, y, k;
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 255, 0, 0, 0}, {0, 0, 0, 0, 255, 255, 255}, {255, 0, 0, 0, 85, 229, 229},
               {0, 128, 255, 64, 162, 114, 60}};
  for (const Case& c : cases) {
    uint8_t r, g, b;
    CmykToRgb(c.c, c.m, c.y, c.k, &r, &g, &b);
    EXPECT_EQ(r, c.r) << int(c.c) << "," << int(c.m) << "," << int(c.y) << "," << int(c.k);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }

  // A 32-bit CMYK picture under a V4 header is read through the conversion.
  std::vector<uint8_t> v4(108 + 4, 0);
  // One 32-bit pixel, with the colour-space field at offset 56 set to the CMYK value; the pixel
  // follows the 108-byte header directly.
  v4[0] = 108, v4[4] = 1, v4[8] = 1, v4[12] = 1, v4[14] = 32, v4[56] = 2;
  const uint8_t pixel[4] = {0, 128, 255, 64};
  std::memcpy(v4.data() + 108, pixel, 4);
  HGLOBAL out = ScaleDIBToGray(v4.data(), 1, 1, nullptr);
  ASSERT_NE(out, nullptr);
  std::vector<uint8_t> bytes = test::GlobalBytes(out);
  GlobalFree(out);
  EXPECT_EQ(TestDib::Over(bytes.data(), bytes.size()).Get(0, 0), 60u | 114u << 8 | 162u << 16);
}

TEST(DibAccess, ReadsAndWritesEveryFormat) {
  // 16 bits, 5-5-5 and 5-6-5 bit fields.
  TestDib plain(2, 1, 16);
  DIBAccess a;
  ASSERT_TRUE(AttachPackedDIB(plain.data(), &a, plain.bytes.size()));
  DIBColor c = a.PixelToColor(a, 0x7C1F);
  // A 5-bit level is widened by 2056, which is (v << 11) + (v << 3), so the full 31 reads as 63736
  // and not 65535.
  EXPECT_EQ(c.red, 31 * 2056);
  EXPECT_EQ(c.green, 0);
  EXPECT_EQ(c.blue, 31 * 2056);
  // DIBColor lists blue, green, red, alpha, 16 bits each. Full green comes back as 31 << 5 =
  // 0x03E0.
  a.WritePixel(a, 1, 0, a.ColorToPixel(a, DIBColor{0, 65535, 0, 0}));
  EXPECT_EQ(a.ReadPixel(a, 1, 0), 0x03E0u);
  EXPECT_EQ(a.ReadPixel(a, 5, 0), 0u) << "outside";
  ReleaseDIBAccess(&a);

  TestDib fields(2, 1, 16);
  // Turns the picture into a bit-field one: the compression changes, and the three masks go
  // between the 40-byte header and the pixels, which move up by 12 bytes.
  fields.bytes[16] = uint8_t(BI_BITFIELDS);
  const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  fields.bytes.insert(fields.bytes.begin() + 40, reinterpret_cast<const uint8_t*>(masks),
                      reinterpret_cast<const uint8_t*>(masks) + 12);
  ASSERT_TRUE(AttachPackedDIB(fields.data(), &a, fields.bytes.size()));
  c = a.PixelToColor(a, 0x07E0);
  EXPECT_EQ(c.green, 63 << 10);
  EXPECT_EQ(c.red, 0);
  EXPECT_EQ(a.ColorToPixel(a, DIBColor{0, 0, 65535, 0}), 0xF800u);
  ReleaseDIBAccess(&a);

  // Two planes of 8 bits: a 16-bit gray, high byte first.
  HGLOBAL two = CreateDIB(2, 1, 8, kCreateDIBTwoPlanes);
  ASSERT_TRUE(AttachGlobalDIB(two, &a));
  EXPECT_EQ(GlobalFlags(two) & GMEM_LOCKCOUNT, 1u) << "locked while attached";
  a.WritePixel(a, 0, 0, a.ColorToPixel(a, DIBColor{0x1234, 0x1234, 0x1234, 0}));
  // The high byte goes to the first plane and the low byte to the same place in the second,
  // planeOffset bytes further.
  EXPECT_EQ(a.bits[0], 0x12);
  EXPECT_EQ(a.bits[a.planeOffset], 0x34);
  c = a.PixelToColor(a, a.ReadPixel(a, 0, 0));
  EXPECT_EQ(c.red, 0x1234);
  // Written with alpha 0 but read as the gray value: the format keeps one number, which fills all
  // four channels.
  EXPECT_EQ(c.alpha, 0x1234);
  // Releasing takes the lock off but leaves the block to the caller, who frees it afterwards.
  ReleaseDIBAccess(&a);
  EXPECT_EQ(GlobalFlags(two) & GMEM_LOCKCOUNT, 0u);
  GlobalFree(two);

  // 32-bit CMYK: written as the inverted channels with black 0.
  std::vector<uint8_t> v4(108 + 4, 0);
  v4[0] = 108, v4[4] = 1, v4[8] = 1, v4[12] = 1, v4[14] = 32, v4[56] = 2;
  ASSERT_TRUE(AttachPackedDIB(v4.data(), &a, v4.size()));
  a.WritePixel(a, 0, 0, a.ColorToPixel(a, DIBColor{0x1000, 0x2000, 0xFF00, 0}));
  // Cyan, magenta and yellow are 255 minus the high bytes of red, green and blue: 255 - 0xFF = 0,
  // 255 - 0x20 = 0xDF, 255 - 0x10 = 0xEF.
  EXPECT_EQ(v4[108], 0x00);
  EXPECT_EQ(v4[109], 0xDF);
  EXPECT_EQ(v4[110], 0xEF);
  EXPECT_EQ(v4[111], 0x00);
  ReleaseDIBAccess(&a);

  TestDib cut(4, 4, 8);
  EXPECT_FALSE(AttachPackedDIB(cut.data(), &a, cut.bytes.size() - 1));
}

TEST(DibAccess, PaletteKindsAndColourMatching) {
  auto grays = [](bool down) {
    std::vector<COLORREF> t;
    for (int i = 0; i < 256; ++i) t.push_back(down ? RGB(255 - i, 255 - i, 255 - i) : RGB(i, i, i));
    return t;
  };
  std::vector<COLORREF> vga = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                               0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  struct Case {
    const char* name;
    TestDib dib;
    int kind;
  } cases[] = {{"black, white", TestDib(1, 1, 1, {kBlack, kWhite}), kPaletteBlackWhite},
               {"white, black", TestDib(1, 1, 1, {kWhite, kBlack}), kPaletteWhiteBlack},
               {"two others", TestDib(1, 1, 1, {kBlack, RGB(255, 0, 0)}), kPaletteOther},
               {"VGA", TestDib(1, 1, 4, vga), kPaletteVga},
               {"descending", TestDib(1, 1, 8, grays(true)), kPaletteGrayDescending},
               {"ascending", TestDib(1, 1, 8, grays(false)), kPaletteGrayAscending},
               {"24 bits", TestDib(1, 1, 24), kPaletteNone}};
  for (Case& c : cases) EXPECT_EQ(ClassifyPalette(c.dib.data()), c.kind) << c.name;

  DIBAccess a;
  auto pixelOf = [&](TestDib& d, DIBColor color) {
    EXPECT_TRUE(AttachPackedDIB(d.data(), &a));
    uint64_t v = a.ColorToPixel(a, color);
    ReleaseDIBAccess(&a);
    return v;
  };
  auto gray = [](uint16_t v) { return DIBColor{v, v, v, 0}; };
  // The step from black to white lies between 0x8000 and 0x8004; in the inverted palette the same
  // bright gray picks entry 0, which is white there.
  EXPECT_EQ(pixelOf(cases[0].dib, gray(0x8000)), 0u) << "0x6000 is not above the threshold";
  EXPECT_EQ(pixelOf(cases[0].dib, gray(0x8004)), 1u);
  EXPECT_EQ(pixelOf(cases[1].dib, gray(0x8004)), 0u) << "inverted";
  // 100 * 257 is the 8-bit level 100 widened to 16 bits. The descending table holds it at 255 -
  // 100 = 155.
  EXPECT_EQ(pixelOf(cases[4].dib, gray(100 * 257)), 155u);
  EXPECT_EQ(pixelOf(cases[5].dib, gray(100 * 257)), 100u);

  HGLOBAL standard = CreateDIB(1, 1, 8, 0);
  ASSERT_TRUE(AttachGlobalDIB(standard, &a));
  EXPECT_EQ(a.paletteKind, kPaletteDefault);
  EXPECT_EQ(a.ColorToPixel(a, gray(32768)), 224u) << "gray entry 216 + 8";
  EXPECT_EQ(a.ColorToPixel(a, DIBColor{0, 1024, 65535, 0}), 180u) << "cube: red 5";
  // 13056 is 51 * 256, green level 1, so the index is 6 * 1 + 5 = 11.
  EXPECT_EQ(a.ColorToPixel(a, DIBColor{65535, 13056, 0, 0}), 11u) << "cube: green 1, blue 5";
  ReleaseDIBAccess(&a);
  GlobalFree(standard);

  TestDib other(1, 1, 8, {RGB(10, 10, 10), RGB(200, 0, 0), RGB(0, 0, 200)}, 3);
  ASSERT_TRUE(AttachPackedDIB(other.data(), &a));
  EXPECT_EQ(a.matchCache, nullptr) << "no cache until used";
  // Blue 20, green 20, red 180 lies 20 away from RGB(200, 0, 0) in each channel, much nearer than
  // to the two other entries.
  EXPECT_EQ(a.ColorToPixel(a, DIBColor{20 * 257, 20 * 257, 180 * 257, 0}), 1u);
  EXPECT_NE(a.matchCache, nullptr);
  EXPECT_EQ(a.ColorToPixel(a, DIBColor{5 * 257, 5 * 257, 5 * 257, 0}), 0u);
  // Asked again after a different colour, so the stored answer has to be found by its colour and
  // not just be the last one given.
  EXPECT_EQ(a.ColorToPixel(a, DIBColor{20 * 257, 20 * 257, 180 * 257, 0}), 1u) << "answered from the cache";
  DIBColor row[3];
  a.bits[0] = 2;
  a.ReadRow(a, 0, 0, 1, row);
  EXPECT_EQ(row[0].blue, 200 * 257);
  ReleaseDIBAccess(&a);
}

}  // namespace
}  // namespace lumen::control
