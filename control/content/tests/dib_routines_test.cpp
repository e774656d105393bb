/*
 * Runs the packed-DIB routines on small pictures built in memory and compares the results with
 * values worked out by hand, by plain indexing or by Pillow. A test builds a TestDib, sometimes
 * overwrites header bytes at their offsets, calls a routine and wraps the returned block in a
 * TestDib again to read its pixels. Two kinds of memory come back: RotateDIB and ReduceMonoDIB
 * results are released with free, RotateScaleDIB and ScaleDIBToGray results with GlobalFree. Pixel
 * coordinates count from the top left, although the rows are stored bottom-up. The last test feeds
 * semi-random headers to the routines, after CheckPackedDIB has accepted them.
 */
#include "control/content/dib_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "com/hresult.h"
#include "control/content/dib_canvas.h"
#include "control/content/dib_gray.h"
#include "control/content/tests/dib_test_util.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using test::TestDib;

// Lets unique_ptr release the blocks of RotateDIB and ReduceMonoDIB, which come from the C heap.
// An HGLOBAL must not be put into it.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using CHeapDib = std::unique_ptr<void, FreeDeleter>;

// The routines return a bare pointer without a length, so the size is worked out from the header:
// offset of the pixels plus bytes of all rows. A header that ReadDibLayout refuses gives 0.
size_t DibSize(const void* dib) {
  PackedDibLayout l;
  return ReadDibLayout(dib, &l) ? l.bitsOffset + l.imageBytes : 0;
}

// The block must be a whole DIB, because its length is taken from its own header.
TestDib Result(const void* dib) { return TestDib::Over(dib, DibSize(dib)); }

// A turn of the picture by plain indexing on what a person sees: quarter = 1 is a quarter turn
// clockwise.
TestDib TurnByIndexing(const TestDib& src, int quarter) {
  // An odd number of quarter turns exchanges the sides: 9 x 6 becomes 6 x 9.
  bool swap = quarter % 2 == 1;
  TestDib out(swap ? src.height : src.width, swap ? src.width : src.height, src.bpp, {});
  // Header and colour table are taken over from the source byte for byte, so the pixels must start
  // at the source's offset. That lets callers compare whole blocks and not just pixels.
  out.bytes.resize(src.bitsOffset() + out.stride() * size_t(out.height));
  std::memcpy(out.bytes.data(), src.bytes.data(), src.bitsOffset());
  // The copied header still holds the source's sides; biWidth at offset 4 and biHeight at offset 8
  // are set to the turned ones.
  std::memcpy(out.bytes.data() + 4, &out.width, 4);
  std::memcpy(out.bytes.data() + 8, &out.height, 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      uint32_t v = 0;
      // Each case asks which source pixel lands on (x, y). With a 3 x 2 source and quarter 1, (0,
      // 0) reads (0, 1): the bottom-left corner moves to the top left, as in a clockwise turn.
      // Case 0 serves the fourth turn, passed as 4 % 4.
      switch (quarter) {
        case 0: v = src.Get(x, y); break;
        case 1: v = src.Get(y, src.height - 1 - x); break;
        case 2: v = src.Get(src.width - 1 - x, src.height - 1 - y); break;
        case 3: v = src.Get(src.width - 1 - y, x); break;
      }
      out.Set(x, y, v);
    }
  return out;
}

// Not true grays: red rises, green cycles and blue falls with the index. Blue differs in each of
// up to 256 entries, so no two entries are alike. A count of 2 gives (0, 0, 255) and (255, 30,
// 254); a count of 0 gives an empty table, and max keeps a count of 1 from dividing by zero.
std::vector<COLORREF> Grays(int count) {
  std::vector<COLORREF> t;
  for (int i = 0; i < count; ++i) t.push_back(RGB(i * 255 / std::max(count - 1, 1), i % 7 * 30, 255 - i));
  return t;
}

// Reads the canvas memory directly: rows run bottom-up, so row y from the top is stored row height
// - 1 - y, and a pixel is blue, green, red. The 3 bytes per pixel make this valid for 24-bit
// canvases alone, and x and y are not checked.
COLORREF CanvasPixel(const CDibCanvas& c, int x, int y) {
  const uint8_t* p = c.bits() + size_t(c.bytesPerRow()) * size_t(c.height() - 1 - y) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}

// Paints through the canvas's DC, so the canvas must have one. The brush belongs to this function
// and is deleted after use.
void FillCanvas(const CDibCanvas& c, COLORREF color) {
  RECT all{0, 0, c.width(), c.height()};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(c.dc(), &all, brush);
  DeleteObject(brush);
}

TEST(DibTables, ColourCountTableSizeAndBits) {
  struct Case {
    const char* name;
    int bpp;
    uint32_t clrUsed;
    WORD count;
  } cases[] = {
      {"1 bit", 1, 0, 2},      {"4 bits", 4, 0, 16},       {"8 bits", 8, 0, 256},
      {"8 bits, 17 used", 8, 17, 17}, {"24 bits", 24, 0, 0}, {"24 bits with a table", 24, 3, 3},
      {"16 bits", 16, 0, 0},
  };
  for (const Case& c : cases) {
    // The table is passed empty, so the count follows from the depth and biClrUsed: 0 means the
    // full 2^bpp entries up to 8 bits and none above. Three entries at 24 bits still push the
    // pixels to 40 + 12 = 52.
    TestDib d(3, 2, c.bpp, {}, c.clrUsed);
    EXPECT_EQ(GetDIBColorCount(d.data()), c.count) << c.name;
    EXPECT_EQ(GetDIBColorTableSize(d.data()), DWORD(c.count) * 4) << c.name;
    EXPECT_EQ(FindDIBBits(d.data()) - d.bytes.data(), 40 + 4 * c.count) << c.name;
  }
  // Only the low 16 bits of biClrUsed count.
  TestDib wide(3, 2, 8, {}, 2);
  // Byte 34 is the third byte of biClrUsed, which starts at 32. The field becomes 0x10002, whose
  // low 16 bits are still 2.
  wide.bytes[34] = 1;
  EXPECT_EQ(GetDIBColorCount(wide.data()), 2);

  // A core header: its own bit count and three-byte entries.
  uint8_t core[12 + 6 + 4] = {12, 0, 0, 0, 3, 0, 1, 0, 1, 0, 1, 0};
  // The 12-byte header holds 16-bit fields: width 3, height 1, 1 plane, 1 bit. Two entries of 3
  // bytes make 6, and the pixels start at 12 + 6 = 18.
  EXPECT_EQ(GetDIBColorCount(core), 2);
  EXPECT_EQ(GetDIBColorTableSize(core), 6u);
  EXPECT_EQ(FindDIBBits(core) - core, 18);

  // The masks of a 40-byte BI_BITFIELDS header lie before the pixels.
  TestDib fields(3, 2, 16);
  // Offset 16 is biCompression. Three masks of 4 bytes follow the header, hence 40 + 12 = 52. The
  // block itself isn't enlarged, since the test needs just the address.
  fields.bytes[16] = uint8_t(BI_BITFIELDS);
  EXPECT_EQ(FindDIBBits(fields.data()) - fields.bytes.data(), 52);

  EXPECT_EQ(GetDIBColorCount(nullptr), 0);
  EXPECT_EQ(FindDIBBits(static_cast<const void*>(nullptr)), nullptr);
}

TEST(DibTables, CheckPackedDibRefusesWhatDoesNotFitItsBlock) {
  // At 4 bits a row of 10 pixels takes 5 bytes, padded to 8. The block is 40 + 16 x 4 + 3 x 8 =
  // 128 bytes, so one byte less already cuts the last row.
  TestDib good(10, 3, 4);
  ASSERT_TRUE(CheckPackedDIB(good.data(), good.bytes.size()));
  EXPECT_FALSE(CheckPackedDIB(good.data(), good.bytes.size() - 1)) << "last row cut";
  EXPECT_FALSE(CheckPackedDIB(good.data(), 30)) << "header cut";
  EXPECT_FALSE(CheckPackedDIB(nullptr, 100));

  // Each case spoils one header field of an otherwise good DIB. The offsets are those of
  // BITMAPINFOHEADER: 4 width, 8 height, 12 planes, 14 bit count, 16 compression, 32 colours used.
  // With 17 colours the block would need 40 + 68 + 24 = 132 bytes and has 128.
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
    int width;  // bytes written
  } bad[] = {
      {"header of 56 bytes", 0, 56, 4},  {"width 0", 4, 0, 4},           {"height 0", 8, 0, 4},
      {"width above the limit", 4, uint32_t(kMaxDibSide + 1), 4},        {"3 planes", 12, 3, 2},
      {"3 bits", 14, 3, 2},              {"RLE4", 16, BI_RLE4, 4},       {"bit fields at 4 bits", 16, BI_BITFIELDS, 4},
      {"300 colours", 32, 300, 4},       {"17 colours: table runs into the rows", 32, 17, 4},
      {"a huge picture", 8, uint32_t(kMaxDibSide), 4},
  };
  for (const Case& c : bad) {
    TestDib d = good;
    // Header fields are little-endian, so the lowest byte goes first.
    for (int i = 0; i < c.width; ++i) d.bytes[c.offset + i] = uint8_t(c.value >> (8 * i));
    EXPECT_FALSE(CheckPackedDIB(d.data(), d.bytes.size())) << c.name;
  }
  // A top-down DIB and a smaller table are laid out soundly.
  TestDib topDown = good;
  // A negative height marks rows stored from the top; the three rows take the same room.
  int32_t minus = -3;
  std::memcpy(topDown.bytes.data() + 8, &minus, 4);
  EXPECT_TRUE(CheckPackedDIB(topDown.data(), topDown.bytes.size()));
  TestDib few(10, 3, 4, {}, 3);
  EXPECT_TRUE(CheckPackedDIB(few.data(), few.bytes.size()));
}

// A box of w x h turned by a needs |w cos a| + |h sin a| by |w sin a| + |h cos a|. At 45 degrees
// that is 150 / sqrt(2) = 106.07 both ways, given as 106 in whole pixels; the exact variant keeps
// the fraction.
TEST(RotatedExtent, QuarterAndEighthTurns) {
  struct Case {
    double angle;
    int width, height;
  } cases[] = {{0, 100, 50}, {90, 50, 100}, {45, 106, 106}, {180, 100, 50}, {270, 50, 100}, {-90, 50, 100}};
  for (const Case& c : cases) {
    // The sides go in and come out through the same variables, so they are set afresh for each
    // case.
    int w = 100, h = 50;
    EXPECT_EQ(GetRotatedExtent(c.angle, &w, &h), 1);
    EXPECT_EQ(w, c.width) << c.angle;
    EXPECT_EQ(h, c.height) << c.angle;
  }
  double w = 100, h = 50;
  GetRotatedExtentExact(45, &w, &h);
  EXPECT_NEAR(w, 150 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(h, 150 / std::sqrt(2.0), 1e-9);
}

TEST(NearestColor, TiesKeepTheLowerIndexAndExactMatchesWin) {
  // Entries 2 and 3 are equal, so an exact match has to return the first of them. For (29, 10, 10)
  // entry 1 is 1 away and entry 0 is 19 away.
  TestDib d(1, 1, 4, {RGB(10, 10, 10), RGB(30, 10, 10), RGB(20, 20, 20), RGB(20, 20, 20)});
  EXPECT_EQ(FindNearestColor(d.data(), 20, 10, 10), 0) << "entries 0 and 1 are both 10 away";
  EXPECT_EQ(FindNearestColor(d.data(), 20, 20, 20), 2);
  EXPECT_EQ(FindNearestColor(d.data(), 29, 10, 10), 1);
  // Without a colour table the answer is 0, which a caller can't tell from a match with entry 0.
  TestDib deep(1, 1, 24);
  EXPECT_EQ(FindNearestColor(deep.data(), 1, 2, 3), 0);
}

TEST(DibPalette, TableOrCubeOrNone) {
  TestDib deep(2, 2, 24);
  HPALETTE cube = CreateDIBPalette(deep.data());
  ASSERT_NE(cube, nullptr);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(cube, 0, 256, e), 256u);
  // The values fit an index split into 3, 3 and 2 bits, with steps of 32, 32 and 64. Index 9 = 8 +
  // 1 has a 1 in both three-bit parts: 32, 32, 0. Index 255 gives 7 x 32 = 224 twice and 3 x 64 =
  // 192.
  EXPECT_EQ(e[9].peRed, 32);
  EXPECT_EQ(e[9].peGreen, 32);
  EXPECT_EQ(e[9].peBlue, 0);
  EXPECT_EQ(e[255].peRed, 224);
  EXPECT_EQ(e[255].peGreen, 224);
  EXPECT_EQ(e[255].peBlue, 192);
  DeleteObject(cube);

  // biClrUsed 2 limits the palette to two entries, although 4 bits could address 16.
  TestDib four(2, 2, 4, {RGB(1, 2, 3), RGB(4, 5, 6)}, 2);
  HPALETTE table = CreateDIBPalette(four.data());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(GetPaletteEntries(table, 0, 256, e), 2u);
  EXPECT_EQ(e[1].peRed, 4);
  EXPECT_EQ(e[1].peGreen, 5);
  EXPECT_EQ(e[1].peBlue, 6);
  DeleteObject(table);

  // A 16-bit DIB has no table and gets no cube either, unlike the 24-bit one above. Callers must
  // expect a null palette.
  TestDib sixteen(2, 2, 16);
  EXPECT_EQ(CreateDIBPalette(sixteen.data()), nullptr);
  EXPECT_EQ(CreateDIBPalette(nullptr), nullptr);
}

TEST(RotateDib, ZeroDegreesIsTheIdentityAtEveryDepth) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    // At 24 bits a row of 13 pixels has 39 bytes and one of padding, while 8 pixels fill their 24
    // bytes exactly.
    for (auto [w, h] : {std::pair{13, 7}, std::pair{8, 4}}) {
      TestDib src(w, h, bpp, Grays(bpp <= 8 ? 1 << bpp : 0));
      test::FillPattern(&src, uint32_t(bpp * 100 + w));
      CHeapDib out(RotateDIB(src.data(), 0, w, h, RGB(255, 255, 255)));
      ASSERT_TRUE(out) << bpp;
      // Asserted before memcmp, which reads as many bytes from the result as the source has. The
      // comparison covers header, table and row padding too.
      ASSERT_EQ(DibSize(out.get()), src.bytes.size());
      EXPECT_EQ(std::memcmp(out.get(), src.data(), src.bytes.size()), 0) << bpp << " bits, " << w << " x " << h;
    }
  }
}

TEST(RotateDib, QuarterTurnsMatchPlainIndexingAndFourRestoreThePicture) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    for (auto [w, h] : {std::pair{9, 6}, std::pair{10, 7}, std::pair{1, 5}, std::pair{16, 16}}) {
      TestDib src(w, h, bpp, Grays(bpp <= 8 ? 1 << bpp : 0));
      test::FillPattern(&src, uint32_t(bpp + 7 * w));
      // Each turn starts from the previous result, while the expected picture is always made from
      // the untouched source. A wrong turn therefore shows at its own step and can't be cancelled
      // by a later one.
      TestDib current = src;
      for (int quarter = 1; quarter <= 4; ++quarter) {
        int nw = current.width, nh = current.height;
        // RotateDIB takes the size of the result from its caller, so the turned extent has to be
        // worked out first.
        GetRotatedExtent(90, &nw, &nh);
        CHeapDib out(RotateDIB(current.data(), 90, nw, nh, 0));
        ASSERT_TRUE(out);
        TestDib turned = Result(out.get());
        TestDib expected = TurnByIndexing(src, quarter % 4);
        ASSERT_EQ(turned.width, expected.width);
        ASSERT_EQ(turned.height, expected.height);
        EXPECT_EQ(turned.bytes, expected.bytes) << bpp << " bits, " << w << " x " << h << ", quarter " << quarter;
        current = turned;
      }
      // Whole blocks are compared, so the sides in the header must have come back as well.
      EXPECT_EQ(current.bytes, src.bytes) << bpp << " bits, " << w << " x " << h;
      // Half and three-quarter turns in one step.
      for (int quarter : {2, 3}) {
        int nw = w, nh = h;
        GetRotatedExtent(90.0 * quarter, &nw, &nh);
        CHeapDib out(RotateDIB(src.data(), 90.0 * quarter, nw, nh, 0));
        ASSERT_TRUE(out);
        EXPECT_EQ(Result(out.get()).bytes, TurnByIndexing(src, quarter).bytes) << bpp << " bits, " << quarter;
      }
    }
  }
}

TEST(RotateDib, QuarterTurnAgreesWithPillow) {
  if (!test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  lumen::testing::TempDir dir;
  for (int bpp : {1, 4, 8, 24}) {
    TestDib src(11, 6, bpp, Grays(bpp <= 8 ? 1 << bpp : 0));
    test::FillPattern(&src, uint32_t(bpp));
    int nw = 11, nh = 6;
    GetRotatedExtent(90, &nw, &nh);
    CHeapDib out(RotateDIB(src.data(), 90, nw, nh, 0));
    ASSERT_TRUE(out);
    std::string a = dir / "src.bmp", b = dir / "turned.bmp";
    test::WriteBmp(src.data(), src.bytes.size(), a);
    test::WriteBmp(out.get(), DibSize(out.get()), b);
    // Pillow's rotations run counterclockwise, so ROTATE_270 is one quarter turn clockwise. For
    // paletted pictures getdata gives indices, so the pixels are compared there and not the
    // tables.
    std::string answer = test::Pillow(
        "a = Image.open(sys.argv[1]).transpose(Image.Transpose.ROTATE_270)\n"
        "b = Image.open(sys.argv[2])\n"
        "print(a.size == b.size, list(a.getdata()) == list(b.getdata()))\n",
        {a, b});
    EXPECT_EQ(answer, "True True\n") << bpp << " bits";
  }
}

TEST(RotateDib, UncoveredPixelsTakeTheBackground) {
  // The pixels are left at index 0, black. White is not in the table; (250, 250, 250) is the
  // closest, so entry 1 must fill the corners.
  TestDib eight(5, 5, 8, {RGB(0, 0, 0), RGB(250, 250, 250), RGB(255, 0, 0)}, 3);
  int nw = 5, nh = 5;
  // 10 / sqrt(2) = 7.07 gives a 7 x 7 result. Its corners lie outside the turned square and its
  // centre inside.
  GetRotatedExtent(45, &nw, &nh);
  CHeapDib out(RotateDIB(eight.data(), 45, nw, nh, RGB(255, 255, 255)));
  ASSERT_TRUE(out);
  TestDib r = Result(out.get());
  EXPECT_EQ(r.Get(0, 0), 1u) << "the nearest entry to white";
  EXPECT_EQ(r.Get(r.width / 2, r.height / 2), 0u) << "the picture itself";

  TestDib deep(5, 5, 24);
  CHeapDib deepOut(RotateDIB(deep.data(), 45, nw, nh, RGB(10, 20, 30)));
  ASSERT_TRUE(deepOut);
  TestDib d = Result(deepOut.get());
  // A COLORREF keeps red in its lowest byte, while a 24-bit DIB stores blue first. Red 10, green
  // 20, blue 30 must thus read back as 0x0A141E and not 0x1E140A.
  EXPECT_EQ(d.Get(0, 0), 0x0A141Eu) << "blue, green, red bytes of the background";
  EXPECT_EQ(d.Get(d.width / 2, d.height / 2), 0u);
}

TEST(RotateDib, RefusesWhatItCannotRotate) {
  TestDib good(4, 4, 8);
  EXPECT_EQ(RotateDIB(nullptr, 90, 4, 4, 0), nullptr);
  EXPECT_EQ(RotateDIB(good.data(), 90, 0, 4, 0), nullptr);
  EXPECT_EQ(RotateDIB(good.data(), 90, kMaxDibSide, kMaxDibSide, 0), nullptr) << "beyond the allocation limit";
  // CheckPackedDIB accepts a top-down DIB, but RotateDIB refuses it, so passing the check does not
  // promise a rotated picture.
  TestDib topDown = good;
  int32_t minus = -4;
  std::memcpy(topDown.bytes.data() + 8, &minus, 4);
  EXPECT_EQ(RotateDIB(topDown.data(), 90, 4, 4, 0), nullptr);
  TestDib fields(4, 4, 16);
  fields.bytes[16] = uint8_t(BI_BITFIELDS);
  // Makes room for the three masks, so the block is as long as its header says and the refusal
  // comes from the bit fields.
  fields.bytes.resize(fields.bytes.size() + 12);
  EXPECT_EQ(RotateDIB(fields.data(), 90, 4, 4, 0), nullptr);

  // A depth that is not rotated gives a picture of zero pixels.
  TestDib sixteen(4, 4, 16);
  // Nonzero source bytes prove that the zeros in the result weren't copied from the source. At 16
  // bits there is no table, so the pixels start at 40.
  std::fill(sixteen.bytes.begin() + 40, sixteen.bytes.end(), 0xAB);
  CHeapDib out(RotateDIB(sixteen.data(), 90, 4, 4, 0));
  ASSERT_TRUE(out);
  TestDib r = Result(out.get());
  EXPECT_TRUE(std::all_of(r.bytes.begin() + 40, r.bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST(RotateScaleDib, ScalesTurnsAndFillsWithTheBackgroundValue) {
  TestDib src(3, 2, 8, {}, 0);
  // The values are 0 to 2 and 10 to 12, so the background value 255 can't be mistaken for a
  // picture pixel.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.Set(x, y, uint32_t(10 * y + x));
  const std::vector<uint8_t> before = src.bytes;
  // A quarter turn at the picture's own size moves pixels exactly.
  HGLOBAL turned = RotateScaleDIB(src.data(), src.bits(), 90, 2, 3, 2, 3, 1.0, 1.0, 255);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(GlobalFlags(turned) & GMEM_LOCKCOUNT, 0u) << "handed back unlocked";
  std::vector<uint8_t> bytes = test::GlobalBytes(turned);
  TestDib r = TestDib::Over(bytes.data(), bytes.size());
  EXPECT_EQ(r.colors, 256) << "biClrUsed written as 2^8";
  TestDib expected = TurnByIndexing(src, 1);
  ASSERT_EQ(r.width, expected.width);
  ASSERT_EQ(r.height, expected.height);
  // Pixels are compared one by one because the headers differ: biClrUsed is 0 in the source and
  // 256 in the result.
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) EXPECT_EQ(r.Get(x, y), expected.Get(x, y)) << x << "," << y;
  EXPECT_EQ(src.bytes, before) << "the source header is left as it was";
  GlobalFree(turned);

  // Twice the size, unturned: destination column l reads source column (l - 0.5) / 2, so the first
  // column and the first row (from the bottom) fall outside and take the background value.
  HGLOBAL doubled = RotateScaleDIB(src.data(), src.bits(), 0, 6, 4, 3, 2, 2.0, 2.0, 255);
  ASSERT_NE(doubled, nullptr);
  bytes = test::GlobalBytes(doubled);
  TestDib d = TestDib::Over(bytes.data(), bytes.size());
  // Worked from (l - 0.5) / 2 rounded down: l = 0 gives -0.25, outside; 1 and 2 give 0.25 and
  // 0.75, column 0; 3 and 4 give column 1; 5 gives 2.25, column 2. Rows follow the same rule.
  const int columnOf[6] = {-1, 0, 0, 1, 1, 2}, rowOf[4] = {-1, 0, 0, 1};  // memory rows, from the bottom
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // The tables count rows from the bottom and Get from the top, hence 3 - y here and 1 - row
      // below. For y = 0, stored row 3 reads source row 1 from the bottom, which is row 0 from the
      // top.
      int row = rowOf[3 - y], column = columnOf[x];
      uint32_t want = row < 0 || column < 0 ? 255u : src.Get(column, 1 - row);
      EXPECT_EQ(d.Get(x, y), want) << x << "," << y;
    }
  GlobalFree(doubled);

  // A scale of 0 and missing pixels both give null.
  EXPECT_EQ(RotateScaleDIB(src.data(), src.bits(), 0, 5, 4, 3, 2, 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(RotateScaleDIB(src.data(), nullptr, 0, 5, 4, 3, 2, 1.0, 1.0, 0), nullptr);
}

// A window computes exactly what the whole picture has inside it, and leaves the rest zero.
TEST(RotateScaleDib, AWindowComputesItsPixelsAsTheWholePictureDoes) {
  TestDib src(7, 5, 24);
  // The factors run from 1 to 35, so the largest byte is 3 x 35 = 105 and none carries into the
  // next. Picture and background are both nonzero, so a zero pixel in the result means it was not
  // computed.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) src.Set(x, y, 0x010203u * uint32_t(7 * y + x + 1));
  auto turned = [&](const RECT* window) {
    HGLOBAL memory = RotateScaleDIB(src.data(), src.bits(), 33, 9, 8, 7, 6, 1.3, 1.1, 0x7F, window);
    EXPECT_NE(memory, nullptr);
    std::vector<uint8_t> bytes = test::GlobalBytes(memory);
    GlobalFree(memory);
    return bytes;
  };
  const std::vector<uint8_t> whole_bytes = turned(nullptr);
  const TestDib whole = TestDib::Over(whole_bytes.data(), whole_bytes.size());
  // In turn: a window inside the picture, the top three rows at full width, one reaching past all
  // edges, which must be clipped, and an empty one, which leaves the whole picture zero.
  const RECT windows[] = {{2, 1, 6, 4}, {0, 0, 9, 3}, {-5, -5, 100, 100}, {4, 4, 4, 8}};
  for (const RECT& w : windows) {
    SCOPED_TRACE(::testing::Message() << w.left << "," << w.top << "," << w.right << "," << w.bottom);
    const std::vector<uint8_t> part_bytes = turned(&w);
    const TestDib part = TestDib::Over(part_bytes.data(), part_bytes.size());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 9; ++x) {
        // Right and bottom are exclusive, as usual for a RECT.
        const bool inside = x >= w.left && x < w.right && y >= w.top && y < w.bottom;
        EXPECT_EQ(part.Get(x, y), inside ? whole.Get(x, y) : 0u) << x << "," << y;
      }
  }
}

TEST(Ramps, GrayAndTintByHand) {
  RGBQUAD t[300];
  // The step is 256 / 4 = 64, so the last of four entries is 192 and the ramp stops short of
  // white.
  FillGrayRamp(t, 4);
  EXPECT_EQ(t[0].rgbRed, 0);
  EXPECT_EQ(t[1].rgbGreen, 64);
  EXPECT_EQ(t[3].rgbBlue, 192);
  // 256 / 300 is 0 in whole numbers. With the step of 1, entry 299 holds 299 - 256 = 43.
  FillGrayRamp(t, 300);  // a step of 0 becomes 1 and the values wrap
  EXPECT_EQ(t[255].rgbRed, 255);
  EXPECT_EQ(t[256].rgbRed, 0);
  EXPECT_EQ(t[299].rgbRed, 43);

  // The step keeps its fraction and the final value is truncated: green 100 + 38.75 x 3 = 216.25
  // gives 216, where a step cut to 38 would give 214.
  FillTintRamp(t, RGB(0, 100, 200), 4);
  // c + (255 - c) / 4 x i, truncated.
  const int green[4] = {100, 138, 177, 216}, blue[4] = {200, 213, 227, 241}, red[4] = {0, 63, 127, 191};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t[i].rgbRed, red[i]) << i;
    EXPECT_EQ(t[i].rgbGreen, green[i]) << i;
    EXPECT_EQ(t[i].rgbBlue, blue[i]) << i;
  }
}

TEST(ReduceMono, HalfScaleCountsBackgroundPixelsOfTwoByTwoCells) {
  // White background in entry 0: set bits are ink. Cells (2 x 2) from the top left: full of ink,
  // empty, one ink pixel, and - in the bottom row, the picture's last - full of ink.
  TestDib src(4, 4, 1, {RGB(255, 255, 255), RGB(0, 0, 0)});
  // Coordinates are source pixels from the top left. (3, 2) is the single ink pixel of the
  // bottom-right cell.
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {3, 2}}) src.Set(x, y, 1);
  CHeapDib out(ReduceMonoDIB(src.data(), 0.5, 0.5, 0));
  ASSERT_TRUE(out);
  TestDib r = Result(out.get());
  ASSERT_EQ(r.width, 2);
  ASSERT_EQ(r.height, 2);
  ASSERT_EQ(r.bpp, 8);
  // A result pixel is the number of background pixels in its cell, from 0 for solid ink to 4 for
  // an empty cell, and serves as index into the ramp from ink to background.
  EXPECT_EQ(r.Get(0, 0), 0u) << "four ink pixels";
  EXPECT_EQ(r.Get(1, 0), 4u) << "no ink";
  EXPECT_EQ(r.Get(0, 1), 0u) << "four ink pixels on the last rows";
  EXPECT_EQ(r.Get(1, 1), 3u) << "one ink pixel";
  EXPECT_EQ(r.Entry(0), RGB(0, 0, 0)) << "gray ramp";
  EXPECT_EQ(r.Entry(2), RGB(128, 128, 128));
  EXPECT_EQ(r.Entry(4), RGB(255, 255, 255)) << "the background";
  EXPECT_EQ(r.Entry(255), RGB(255, 255, 255));

  // Entry 0 dark: entry 1 is the background and clear bits are ink; a tint of the ink.
  TestDib dark(4, 4, 1, {RGB(0, 0, 20), RGB(200, 255, 255)});
  // Sets each pixel to entry 1, the background here; clearing (0, 0) then leaves 3 background
  // pixels in the first cell.
  std::fill(dark.bytes.begin() + dark.bitsOffset(), dark.bytes.end(), 0xFF);
  dark.Set(0, 0, 0);
  CHeapDib tinted(ReduceMonoDIB(dark.data(), 0.5, 0.5, RGB(0, 0, 255)));
  ASSERT_TRUE(tinted);
  TestDib t = Result(tinted.get());
  EXPECT_EQ(t.Get(0, 0), 3u);
  EXPECT_EQ(t.Get(1, 1), 4u);
  // The ink end of the ramp is the colour passed in, not the DIB's own dark entry (0, 0, 20).
  EXPECT_EQ(t.Entry(0), RGB(0, 0, 255));
  EXPECT_EQ(t.Entry(4), RGB(200, 255, 255));
}

TEST(ReduceMono, SizesAndRefusals) {
  // No pixel is set, so the whole picture is entry 0, white, and the cell read below reaches its
  // highest level.
  TestDib src(10, 10, 1, {RGB(255, 255, 255), RGB(0, 0, 0)});
  CHeapDib out(ReduceMonoDIB(src.data(), 0.33, 0.25, 0));
  ASSERT_TRUE(out);
  TestDib r = Result(out.get());
  EXPECT_EQ(r.width, 4) << "trunc(3.3 + 0.9)";
  EXPECT_EQ(r.height, 3) << "trunc(2.5 + 0.9)";
  // 0.33 gives cells of 65536 / 21626 = 3 pixels: 9 levels.
  EXPECT_EQ(r.Get(0, 0), 9u);

  TestDib eight(4, 4, 8);
  // Other depths, a null DIB and scales of zero or below all give null.
  EXPECT_EQ(ReduceMonoDIB(eight.data(), 0.5, 0.5, 0), nullptr);
  EXPECT_EQ(ReduceMonoDIB(nullptr, 0.5, 0.5, 0), nullptr);
  EXPECT_EQ(ReduceMonoDIB(src.data(), 0, 0.5, 0), nullptr);
  EXPECT_EQ(ReduceMonoDIB(src.data(), 0.5, -1, 0), nullptr);
}

TEST(TransparentIndex, LeavesTheChosenEntryShowingWhatLayBeneath) {
  CDibCanvas canvas(4, 1, 24);
  ASSERT_NE(canvas.dc(), nullptr);
  FillCanvas(canvas, RGB(0, 255, 0));
  TestDib mono(4, 1, 1, {RGB(255, 0, 0), RGB(0, 0, 255)});
  mono.Set(1, 0, 1);
  mono.Set(3, 0, 1);
  const std::vector<uint8_t> before = mono.bytes;
  // 255 AND (2 - 1) = 1: entry 1 is transparent.
  EXPECT_EQ(StretchDIBTransparentIndex(canvas.dc(), mono.data(), 0, 0, 4, 1, 0, 0, 4, 1, 255), S_OK);
  EXPECT_EQ(CanvasPixel(canvas, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(CanvasPixel(canvas, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(CanvasPixel(canvas, 2, 0), RGB(255, 0, 0));
  EXPECT_EQ(CanvasPixel(canvas, 3, 0), RGB(0, 255, 0));
  EXPECT_EQ(mono.bytes, before) << "the DIB is not changed";

  FillCanvas(canvas, RGB(0, 255, 0));
  TestDib eight(4, 1, 8, {RGB(1, 2, 3), RGB(40, 50, 60), RGB(7, 8, 9)}, 3);
  // The indices are 0, 1, 2, 0, so just the third pixel is transparent and keeps the green.
  for (int x = 0; x < 4; ++x) eight.Set(x, 0, uint32_t(x % 3));
  EXPECT_EQ(StretchDIBTransparentIndex(canvas.dc(), eight.data(), 0, 0, 4, 1, 0, 0, 4, 1, 2), S_OK);
  EXPECT_EQ(CanvasPixel(canvas, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(CanvasPixel(canvas, 1, 0), RGB(40, 50, 60));
  EXPECT_EQ(CanvasPixel(canvas, 2, 0), RGB(0, 255, 0));
  EXPECT_EQ(CanvasPixel(canvas, 3, 0), RGB(1, 2, 3));

  FillCanvas(canvas, RGB(0, 255, 0));
  TestDib deep(4, 1, 24);
  // Returns S_OK although nothing is drawn, so the result code doesn't tell whether pixels
  // changed. A null DIB does fail.
  EXPECT_EQ(StretchDIBTransparentIndex(canvas.dc(), deep.data(), 0, 0, 4, 1, 0, 0, 4, 1, 0), S_OK);
  EXPECT_EQ(CanvasPixel(canvas, 0, 0), RGB(0, 255, 0)) << "deeper DIBs draw nothing";
  EXPECT_EQ(StretchDIBTransparentIndex(canvas.dc(), nullptr, 0, 0, 4, 1, 0, 0, 4, 1, 0), E_FAIL);
}

TEST(TransparentBitmap, LeavesOutTheTransparentColour) {
  CDibCanvas canvas(4, 1, 24);
  ASSERT_NE(canvas.dc(), nullptr);
  FillCanvas(canvas, RGB(0, 255, 0));
  // A one-bit bitmap: its one bits are white, which is made transparent; its zero bits take the
  // foreground colour.
  const uint8_t monoBits[2] = {0xA0, 0};
  // The first row byte 0xA0 is 1010 in its upper four bits, so pixels 0 and 2 are ones. Rows of
  // CreateBitmap are padded to 16 bits, hence the second byte.
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, monoBits);
  ASSERT_NE(mono, nullptr);
  DrawTransparentBitmap(canvas.dc(), mono, 0, 0, 4, 1, RGB(255, 255, 255), RGB(255, 0, 0));
  DeleteObject(mono);
  EXPECT_EQ(CanvasPixel(canvas, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(CanvasPixel(canvas, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(CanvasPixel(canvas, 2, 0), RGB(0, 255, 0));
  EXPECT_EQ(CanvasPixel(canvas, 3, 0), RGB(255, 0, 0));

  // A colour bitmap at an offset: magenta is left out.
  CDibCanvas wide(6, 1, 24);
  FillCanvas(wide, RGB(0, 255, 0));
  const uint8_t colourBits[16] = {255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0};  // B G R x
  HBITMAP colour = CreateBitmap(4, 1, 1, 32, colourBits);
  ASSERT_NE(colour, nullptr);
  // The source pixels are blue, magenta, red and yellow. Drawn at x = 1 they cover 1 to 4, so 0
  // and 5 must stay green, as must 2 under the magenta.
  DrawTransparentBitmap(wide.dc(), colour, 1, 0, 4, 1, RGB(255, 0, 255), RGB(0, 0, 0));
  DeleteObject(colour);
  EXPECT_EQ(CanvasPixel(wide, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(CanvasPixel(wide, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(CanvasPixel(wide, 2, 0), RGB(0, 255, 0));
  EXPECT_EQ(CanvasPixel(wide, 3, 0), RGB(255, 0, 0));
  EXPECT_EQ(CanvasPixel(wide, 4, 0), RGB(255, 255, 0));
  EXPECT_EQ(CanvasPixel(wide, 5, 0), RGB(0, 255, 0));
}

TEST(DibToDdb, MakesAScreenBitmapOfASoundBlockOnly) {
  TestDib src(3, 2, 24);
  src.Set(0, 0, 0xFF0000);  // red: the bytes are blue, green, red
  src.Set(2, 1, 0x0000FF);  // blue
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, src.bytes.size());
  // A movable block has an address only while locked. It is unlocked again before the handle is
  // passed on.
  std::memcpy(GlobalLock(block), src.data(), src.bytes.size());
  GlobalUnlock(block);
  HBITMAP bitmap = DIBToDDB(block, nullptr);
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  // The bitmap has to leave the DC before it can be deleted. The global block is still the
  // caller's and is freed separately.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  GlobalFree(block);

  // A block too short for the rows its header promises.
  HGLOBAL cut = GlobalAlloc(GMEM_MOVEABLE, src.bytes.size() - 4);
  // Rows take 9 bytes padded to 12. Without the last 4 bytes the second row has 8, so the header
  // promises more than the block holds.
  std::memcpy(GlobalLock(cut), src.data(), src.bytes.size() - 4);
  GlobalUnlock(cut);
  EXPECT_EQ(DIBToDDB(cut, nullptr), nullptr);
  GlobalFree(cut);
  EXPECT_EQ(DIBToDDB(nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace lumen::control

namespace lumen::control {
namespace {

// Headers put together from edge values, over blocks of many lengths: whatever CheckPackedDIB
// accepts, every routine reads inside the block (the sanitizer build watches the exact-size copy).
TEST(DibRobustness, RoutinesStayInsideBlocksThatPassTheCheck) {
  const uint32_t sizes[] = {40, 108, 12, 56};
  const int32_t widths[] = {1, 7, 8, 33, 0, -1};
  const int32_t heights[] = {1, 5, -3, 0};
  // Valid values are repeated here and among the compressions so that enough headers pass the
  // check.
  const uint16_t planes[] = {1, 1, 1, 2, 0};
  const uint16_t bits[] = {1, 4, 8, 16, 24, 32, 2};
  const uint32_t compressions[] = {BI_RGB, BI_RGB, BI_BITFIELDS, BI_RLE8};
  const uint32_t used[] = {0, 1, 2, 16, 256, 257};
  const uint32_t images[] = {0, 8, 64, 1000};
  // A fixed seed gives the same blocks on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so they are shifted out before
    // the remainder is taken.
    return (seed >> 8) % n;
  };
  CDibCanvas canvas(8, 8, 24);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> block(next(2400), 0);
    for (uint8_t& b : block) b = uint8_t(next(256));
    // The fields written below reach up to byte 35, so shorter blocks are skipped.
    if (block.size() < 40) continue;
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) block[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, sizes[next(4)], 4);
    put(4, uint32_t(widths[next(6)]), 4);
    put(8, uint32_t(heights[next(4)]), 4);
    put(12, planes[next(5)], 2);
    put(14, bits[next(7)], 2);
    put(16, compressions[next(4)], 4);
    put(20, images[next(4)], 4);
    put(32, used[next(6)], 4);
    // About one round in four passes a shorter length, from 1 byte to the full size, so the header
    // may describe more than is there.
    size_t length = next(4) == 0 ? next(uint32_t(block.size())) + 1 : block.size();
    if (!CheckPackedDIB(block.data(), length)) continue;
    ++accepted;
    // A heap block of exactly the accepted length: a read one byte past it leaves the allocation,
    // whereas the vector would still have bytes there after a cut.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[length]);
    std::memcpy(exact.get(), block.data(), length);
    const void* dib = exact.get();
    // Results aren't examined, since a refusal is as good as a picture here; they are just
    // released, each with the function that matches its memory.
    free(RotateDIB(dib, 90, 5, 4, 0));
    free(RotateDIB(dib, 33, 9, 9, 0));
    free(ReduceMonoDIB(dib, 0.5, 0.3, 0));
    for (auto [w, h] : {std::pair{2, 2}, {1, 1}, {20, 3}}) GlobalFree(ScaleDIBToGray(dib, w, h, nullptr));
    // The 4 x 4 source rectangle can be larger than the picture, whose sides may be 1.
    StretchDIBTransparentIndex(canvas.dc(), dib, 0, 0, 8, 8, 0, 0, 4, 4, 3);
    FindNearestColor(dib, 1, 2, 3);
    if (HPALETTE p = CreateDIBPalette(dib)) DeleteObject(p);
  }
  // Without this the test would also pass if the check refused nearly everything and the routines
  // hardly ran.
  EXPECT_GT(accepted, 100) << "the mix should reach the routines often";
}

}  // namespace
}  // namespace lumen::control
