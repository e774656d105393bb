/*
 * Feeds coded Group 4 data to the decoder and checks the lines it delivers, both as lists of
 * changing positions and as packed rows. A collecting subclass supplies the bytes and records the
 * lines, then turns either delivery into one kind of bitmap so that the two can be compared.
 * Streams written by hand pin down single codes and the ways a block can end. For sample files and
 * drawn patterns, libtiff's tiffcp makes the reference pixels or the coded strips, and tests that
 * need it are skipped when it is not installed. Damaged data is checked for bounds and order
 * instead of pixels.
 */
#include "control/content/fax_g4_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "control/content/tests/bilevel_test_images.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using testimages::Bitmap;
using testimages::G4Writer;

// Feeds coded bytes from memory, in pieces of at most `piece` bytes, and keeps every line delivered.
class LineCollector : public CFaxG4Decoder {
 public:
  explicit LineCollector(std::vector<uint8_t> data, int32_t piece = kSourceBufferSize)
      : data_(std::move(data)), piece_(piece) {}

  // One list per line, of the x positions where the colour changes, starting from white. A decode
  // fills either this or rows, depending on the delivery.
  std::vector<std::vector<int32_t>> changes;
  std::vector<std::vector<uint8_t>> rows;
  size_t stopAfter = 0;  // 0: never stop

  // The delivered lines as pixels, whichever way they came.
  Bitmap Pixels(int32_t width) const {
    // One of the two vectors is empty after a single decode, so the larger size is the number of
    // lines delivered.
    Bitmap out(width, int32_t(std::max(changes.size(), rows.size())));
    for (size_t y = 0; y < changes.size(); ++y) {
      const auto& c = changes[y];
      // Even entries start a black run and odd entries end it: {10, 30} at width 30 blackens
      // pixels 10 to 29.
      for (size_t i = 0; i < c.size(); i += 2) {
        // With an odd count the last entry has no partner and the run would go on to the width. In
        // {30} at width 30 that run is empty, so the line stays white.
        int32_t end = i + 1 < c.size() ? c[i + 1] : width;
        for (int32_t x = c[i]; x < end && x < width; ++x) out.at(x, int32_t(y)) = 1;
      }
    }
    for (size_t y = 0; y < rows.size(); ++y) testimages::UnpackRow(rows[y].data(), width, &out.at(0, int32_t(y)));
    return out;
  }

 protected:
  int32_t ReadSource(uint8_t* buffer, int32_t capacity) override {
    // The decoder has to offer its whole buffer on each read, even after a read that returned
    // less.
    EXPECT_EQ(capacity, kSourceBufferSize);
    // Becomes 0 once the data is used up, which is how the decoder learns of the end. A small
    // piece splits codes across two reads.
    size_t n = std::min({data_.size() - at_, size_t(capacity), size_t(piece_)});
    std::memcpy(buffer, data_.data() + at_, n);
    at_ += n;
    return int32_t(n);
  }
  // The line is stored before the limit is tested, so the one that makes the decoder stop is kept
  // too: with stopAfter 3, three lines are recorded and the third call returns false.
  bool PutChanges(const int32_t* positions, int32_t count) override {
    changes.emplace_back(positions, positions + count);
    return stopAfter == 0 || changes.size() < stopAfter;
  }
  bool PutRow(const uint8_t* row, int32_t width) override {
    // Rows are padded to whole bytes: a width of 30 takes 37 / 8 = 4 bytes.
    rows.emplace_back(row, row + (width + 7) / 8);
    return stopAfter == 0 || rows.size() < stopAfter;
  }

 private:
  std::vector<uint8_t> data_;
  int32_t piece_;
  size_t at_ = 0;
};

// Gives the data in reads as large as the buffer allows and lets a decoding error pass to the
// caller.
Bitmap Decode(const std::vector<uint8_t>& data, int32_t width, int32_t rows, CFaxG4Decoder::Delivery delivery) {
  LineCollector decoder(data);
  decoder.Decode(width, rows, delivery);
  return decoder.Pixels(width);
}

TEST(FaxG4DecoderTest, CodeTreesHoldEveryRunLengthCodeOnce) {
  // The trees are checked for prefix-freeness and completeness when they are compiled; here, that
  // each holds the 104 lengths, and that walking known codes reaches the right leaves.
  for (const CFaxG4Decoder::CodeNode* tree : {CFaxG4Decoder::WhiteTree(), CFaxG4Decoder::BlackTree()}) {
    std::vector<int32_t> lengths;
    // Inner nodes hold a negative value, so this gathers the leaves alone.
    for (int i = 0; i < CFaxG4Decoder::kTreeNodes; ++i)
      if (tree[i].value >= 0) lengths.push_back(tree[i].value);
    std::sort(lengths.begin(), lengths.end());
    std::vector<int32_t> expected;
    // 64 terminating lengths, 0 to 63, and 40 make-up lengths, 64 to 2560 in steps of 64, give the
    // 104. Comparing sorted lists also catches a length that occurs twice.
    for (int32_t n = 0; n < 64; ++n) expected.push_back(n);
    for (int32_t n = 64; n <= 2560; n += 64) expected.push_back(n);
    EXPECT_EQ(lengths, expected);
  }
  // Follows one child per digit from the root, node 0. A missing child is stored as 0 too, so a
  // code outside the tree would lead back to the root and not stop.
  auto walk = [](const CFaxG4Decoder::CodeNode* tree, const char* code) {
    int32_t node = 0;
    for (const char* p = code; *p; ++p) node = tree[node].next[*p - '0'];
    return tree[node].value;
  };
  EXPECT_EQ(walk(CFaxG4Decoder::WhiteTree(), "00110101"), 0);
  EXPECT_EQ(walk(CFaxG4Decoder::WhiteTree(), "010011011"), 1728);
  EXPECT_EQ(walk(CFaxG4Decoder::BlackTree(), "0000110111"), 0);
  EXPECT_EQ(walk(CFaxG4Decoder::BlackTree(), "0000001100101"), 1728);
  EXPECT_EQ(walk(CFaxG4Decoder::BlackTree(), "000000011111"), 2560);
  // Breadth first, the 1-child first: the root's 1-child is node 1.
  EXPECT_EQ(CFaxG4Decoder::WhiteTree()[0].next[1], 1);
  EXPECT_EQ(CFaxG4Decoder::WhiteTree()[0].next[0], 2);
  // Seven 0 bits lead to a node without a 0-child.
  int32_t node = 0;
  for (int i = 0; i < 7; ++i) node = CFaxG4Decoder::BlackTree()[node].next[0];
  EXPECT_EQ(CFaxG4Decoder::BlackTree()[node].next[0], 0);
  // The 1-child must exist, since the code for 2560 is seven 0 bits followed by 1s.
  EXPECT_NE(CFaxG4Decoder::BlackTree()[node].next[1], 0);
}

// rows is the number of lines asked for, which may be more or fewer than the data holds. lines is
// what must really arrive.
struct CodedCase {
  const char* name;
  int32_t width;
  int32_t rows;
  G4Writer data;
  std::vector<std::vector<int32_t>> lines;  // changing elements of every line delivered
  size_t stopAfter = 0;
};

// Codes used below (T.4): white 1 000111, 2 0111, 3 1000, 10 00111, 20 0001000, 63 00110100,
// 0 00110101, make-up 64 11011, 2560 000000011111; black 2 11, 5 0011, 10 0000100, 13 00000100,
// 20 00001101000, 22 00000110111, 36 000011010100, make-up 64 0000001111. Vertical codes: VR1 011,
// VL1 010, VR2 000011, VL2 000010, VR3 0000011, VL3 0000010.
std::vector<CodedCase> CodedCases() {
  std::vector<CodedCase> cases;
  // The line above the first one counts as all white, so its first change b1 is at the width. V0
  // copies that position and the line is complete with {30}.
  cases.push_back({"AllWhiteLineIsOneVerticalCode", 30, 1, G4Writer().V0().EndOfBlock(), {{30}}});
  // White 10 and black 20 add up to 30, so the line ends without a further code and its last
  // position closes the black run.
  cases.push_back({"BlackToTheRightEdgeGivesAnEvenCount", 30, 1,
                   G4Writer().Horizontal().Bits("00111 00001101000").EndOfBlock(), {{10, 30}}});
  cases.push_back({"EndOfBlockBeforeTheRowCount", 30, 5, G4Writer().V0().V0().EndOfBlock(), {{30}, {30}}});
  // The row count wins over the data: the third and fourth line are coded but must not be
  // delivered.
  cases.push_back({"MoreLinesThanRows", 30, 2, G4Writer().V0().V0().V0().V0().EndOfBlock(), {{30}, {30}}});
  cases.push_back({"SinkStopsOnTheThirdLine", 30, 10, G4Writer().V0().V0().V0().V0().V0().EndOfBlock(),
                   {{30}, {30}, {30}}, 3});
  // The extension code ends the block without an error. The V0 behind it would be a second line if
  // decoding went on.
  cases.push_back({"ExtensionCodeEndsTheBlock", 30, 5, G4Writer().V0().Bits("0000001 111").V0(), {{30}}});
  // White 2560 + 63 = 2623, then black 64 + 13 = 77, which ends at 2700.
  cases.push_back({"LongestRunIsMakeUpThenTerminating", 2700, 1,
                   G4Writer().Horizontal().Bits("000000011111 00110100 0000001111 00000100").EndOfBlock(),
                   {{2623, 2700}}});
  // A make-up code does not end a run, so a run of exactly 64 still needs the terminating code for
  // 0. Black 36 then completes the 100.
  cases.push_back({"RunOf64EndsWithTerminatingZero", 100, 1,
                   G4Writer().Horizontal().Bits("11011 00110101 000011010100").EndOfBlock(), {{64, 100}}});
  // A white run of 0 puts the first change at 0. Black 10 follows, and V0 takes the last change
  // from the white line above.
  cases.push_back({"LineStartingBlack", 30, 1, G4Writer().Horizontal().Bits("00110101 0000100").V0().EndOfBlock(),
                   {{0, 10, 30}}});
  // Every mode against reference lines of the lines before.
  cases.push_back({"VerticalAndPassModes", 30, 8,
                   G4Writer()
                       .Horizontal().Bits("00111 0000100").V0()  // 10 20 30
                       .V0().V0().V0()                           // the same again
                       .Bits("011").Bits("010").V0()             // VR1 VL1: 11 19 30
                       .Pass().V0()                              // under 11..19, then to the end: white
                       .Bits("0000010").V0()                     // VL3 from 30: 27 30
                       .Bits("000010").V0()                      // VL2 from 27: 25 30
                       .Horizontal().Bits("00111 0000100").V0().V0()  // 10 20, then b1 25 and 30
                       .Bits("000011").Bits("000011").V0().V0()       // VR2 VR2: 12 22, then 25 30
                       .EndOfBlock(),
                   {{10, 20, 30}, {10, 20, 30}, {11, 19, 30}, {30}, {27, 30}, {25, 30}, {10, 20, 25, 30},
                    {12, 22, 25, 30}}});
  // b1 steps back to a change between a0 and the old b1 after VL2.
  cases.push_back({"VerticalLeftStepsBack", 30, 2,
                   G4Writer()
                       .Horizontal().Bits("0111 0011")       // 2 7
                       .Horizontal().Bits("000111 00000110111")  // 8 30
                       .Horizontal().Bits("1000 11")         // 3 5
                       .Bits("000010").V0().V0().V0()        // VL2 from 8: 6, then 7 8 30
                       .EndOfBlock(),
                   {{2, 7, 8, 30}, {3, 5, 6, 7, 8, 30}}});
  return cases;
}

TEST(FaxG4DecoderTest, HandCodedLinesInBothDeliveries) {
  for (const CodedCase& c : CodedCases()) {
    SCOPED_TRACE(c.name);
    LineCollector changes(c.data.Bytes());
    changes.stopAfter = c.stopAfter;
    // The result follows from the requested size and not from the lines delivered: width 30 with 5
    // rows gives 30 / 8 * 5 = 15, even where the block ends after two lines. The division comes
    // first and drops the remainder.
    EXPECT_EQ(changes.Decode(c.width, c.rows, CFaxG4Decoder::Delivery::Changes), c.width / 8 * c.rows);
    EXPECT_EQ(changes.changes, c.lines);

    LineCollector packed(c.data.Bytes());
    packed.stopAfter = c.stopAfter;
    packed.Decode(c.width, c.rows, CFaxG4Decoder::Delivery::PackedRows);
    // Packed rows carry no positions to compare with the expected lists, so their count is checked
    // here and their pixels against the other delivery below.
    EXPECT_EQ(packed.rows.size(), c.lines.size());
    EXPECT_EQ(testimages::FirstDifference(changes.Pixels(c.width), packed.Pixels(c.width)), "");
  }
}

TEST(FaxG4DecoderTest, CodeThatDoesNotExistThrowsAfterTheLinesBeforeIt) {
  // Second line: horizontal mode, then a white code of eight 0 bits.
  G4Writer data = G4Writer().V0().Horizontal().Bits("00000000 1111");
  for (auto delivery : {CFaxG4Decoder::Delivery::Changes, CFaxG4Decoder::Delivery::PackedRows}) {
    LineCollector decoder(data.Bytes());
    EXPECT_THROW(decoder.Decode(30, 5, delivery), CFaxG4DecodeError);
    // One of the two vectors stays empty, so the sum works for both deliveries. The line completed
    // before the bad code must have been delivered.
    EXPECT_EQ(decoder.changes.size() + decoder.rows.size(), 1u);
  }
  // A vertical code that lands left of a0 (VL3 at the start of a line whose b1 is 0).
  LineCollector backwards(G4Writer().Horizontal().Bits("00110101 0000100").V0().Bits("0000010").Bytes());
  // The first line is {0, 10, 30}, so on the second b1 is 0 and VL3 would put the change at -3.
  EXPECT_THROW(backwards.Decode(30, 5, CFaxG4Decoder::Delivery::Changes), CFaxG4DecodeError);
  EXPECT_EQ(backwards.changes.size(), 1u);
}

TEST(FaxG4DecoderTest, RefusesSizesItCannotHold) {
  LineCollector decoder(G4Writer().V0().EndOfBlock().Bytes());
  // Sizes out of range return 0 before a line is delivered, so one collector can serve the three
  // calls.
  EXPECT_EQ(decoder.Decode(-1, 5, CFaxG4Decoder::Delivery::Changes), 0);
  EXPECT_EQ(decoder.Decode(CFaxG4Decoder::kMaxWidth + 1, 5, CFaxG4Decoder::Delivery::Changes), 0);
  EXPECT_EQ(decoder.Decode(30, -1, CFaxG4Decoder::Delivery::Changes), 0);
  EXPECT_TRUE(decoder.changes.empty());
  // Width 0: one code is still read, and the line is the width alone.
  LineCollector empty(G4Writer().V0().V0().EndOfBlock().Bytes());
  empty.Decode(0, 5, CFaxG4Decoder::Delivery::PackedRows);
  // Two V0 codes give two rows, each of (0 + 7) / 8 = 0 bytes. The end of the block stops the
  // decoder before the five rows asked for.
  EXPECT_EQ(empty.rows.size(), 2u);
}

// --- Data written by libtiff ----------------------------------------------------------------------

std::string Tool(const char* name) {
  std::string path = lumen::testing::FindProgram(name);
  return path;
}

// Has to be a macro used in the test body itself: GTEST_SKIP returns from the function it stands
// in, and from a helper the test would simply carry on.
#define REQUIRE_TOOL(path, name, package)                                                     \
  if ((path).empty()) {                                                                       \
    GTEST_SKIP() << name " is not installed (Debian package " package "); comparison skipped"; \
  }

// Decodes every Group 4 strip of a page, each as a block of its own, in both deliveries.
void ExpectStripsDecodeTo(const testimages::TiffPage& page, const Bitmap& expected, bool reverseBits) {
  // Both start with no rows and grow strip by strip, so that a page in several strips can be
  // compared with the expected image as a whole.
  Bitmap changes(page.width, 0), packed(page.width, 0);
  for (const auto& strip : page.strips) {
    // A copy, because the bits are reversed in place and the page is const.
    std::vector<uint8_t> bytes = strip.bytes;
    if (reverseBits) testimages::ReverseBits(bytes);
    for (auto delivery : {CFaxG4Decoder::Delivery::Changes, CFaxG4Decoder::Delivery::PackedRows}) {
      LineCollector decoder(bytes, 777);  // pieces that cut codes apart
      EXPECT_NO_THROW(decoder.Decode(page.width, strip.rows, delivery));
      Bitmap lines = decoder.Pixels(page.width);
      Bitmap& into = delivery == CFaxG4Decoder::Delivery::Changes ? changes : packed;
      // Pixels are stored row by row at the full page width, so appending them and raising the
      // height puts the strip below the earlier ones.
      into.pixels.insert(into.pixels.end(), lines.pixels.begin(), lines.pixels.end());
      into.height += lines.height;
    }
  }
  EXPECT_EQ(testimages::FirstDifference(expected, changes), "");
  EXPECT_EQ(testimages::FirstDifference(expected, packed), "");
}

TEST(FaxG4DecoderTest, CorpusFilesDecodeLikeLibtiff) {
  std::string tiffcp = Tool("tiffcp");
  REQUIRE_TOOL(tiffcp, "tiffcp", "libtiff-tools");
  std::string folder = lumen::testing::CorpusDir() + "/tiff";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no sample files in " << folder;
  lumen::testing::TempDir temp;
  int pagesCompared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    std::vector<testimages::TiffPage> pages = testimages::ReadTiff(lumen::testing::ReadBytes(path));
    // Judged by the first page alone; the pages after it are taken to be coded the same way.
    if (pages.empty() || pages[0].compression != 4) continue;  // Group 4 files only
    SCOPED_TRACE(path);
    std::string plain = temp / (entry.path().filename().string() + ".none.tif");
    std::string errors;
    // The reference is written with the most significant bit first, so it is unpacked without a
    // reversal. The coded pages keep their own fill order, which is why that is passed on
    // separately below.
    ASSERT_EQ(testimages::RunTool({tiffcp, "-c", "none", "-f", "msb2lsb", path, plain}, &errors), 0) << errors;
    std::vector<testimages::TiffPage> reference = testimages::ReadTiff(lumen::testing::ReadBytes(plain));
    ASSERT_EQ(reference.size(), pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p));
      ExpectStripsDecodeTo(pages[p], testimages::UncompressedPixels(reference[p]), pages[p].fillOrder == 2);
      ++pagesCompared;
    }
  }
  // Without this a folder with no Group 4 files would pass with nothing compared.
  EXPECT_GE(pagesCompared, 10);
}

// Synthetic images with what stresses a decoder: long runs, dense changes, every vertical offset.
struct Pattern {
  const char* name;
  int32_t width;
  int32_t height;
  // Fewer rows than the height make several strips, each coded as a block of its own: 250 rows by
  // 100 become 100, 100 and 50.
  int32_t rowsPerStrip;
  void (*draw)(Bitmap&);
};

void DrawNothing(Bitmap&) {}
void DrawAllBlack(Bitmap& b) { std::fill(b.pixels.begin(), b.pixels.end(), 1); }
void DrawNoise(Bitmap& b) {
  // The fixed seed gives the same image on each run. About a third of the pixels are black, which
  // makes for many short runs.
  std::mt19937 random(42);
  for (auto& p : b.pixels) p = random() % 3 == 0;
}
// The stripes are one pixel wide and swap colours after three rows, so rows that repeat the one
// above alternate with rows where each pixel differs.
void DrawStripes(Bitmap& b) {
  for (int32_t y = 0; y < b.height; ++y)
    for (int32_t x = 0; x < b.width; ++x) b.at(x, y) = ((x + y / 3) & 1);
}
void DrawLines(Bitmap& b) {
  // Slopes from steep to flat in both directions, and circles: every vertical offset and pass mode.
  for (int32_t k = 1; k <= 12; ++k)
    for (int32_t y = 0; y < b.height; ++y) {
      // The first edge moves k / 4 pixels per row: for k 12 that is 3, the furthest a vertical
      // code reaches, and for k 1 it is one pixel in four rows. The second edge moves the other
      // way, by up to 2.4.
      int32_t x1 = (y * k) / 4 + k * 20, x2 = b.width - 1 - (y * k) / 5 - k * 13;
      for (int32_t t = 0; t < 3; ++t) {
        if (x1 + t >= 0 && x1 + t < b.width) b.at(x1 + t, y) = 1;
        if (x2 - t >= 0 && x2 - t < b.width) b.at(x2 - t, y) = 1;
      }
    }
  for (int32_t y = 0; y < b.height; ++y)
    for (int32_t x = 0; x < b.width; ++x) {
      int32_t dx = x - b.width / 2, dy = y - b.height / 2, r2 = dx * dx + dy * dy;
      // Rings by squared distance: a disc of radius below 20, then a ring from 2800 to 3199, about
      // 53 to 56 pixels out, and so on. Flipping the pixels keeps the lines visible where they
      // cross a ring.
      if ((r2 / 400) % 7 == 0) b.at(x, y) ^= 1;
    }
}
void DrawLongRuns(Bitmap& b) {
  // Runs of 2560 and more of both colours, so that several make-up codes follow each other.
  for (int32_t y = 0; y < b.height; ++y) {
    // Row 17 starts at 149 and is 5441 long, a run made up of 2560 + 2560 + 320 + 1.
    int32_t start = (y * 97) % 300, length = 2500 + y * 173 % 3000;
    for (int32_t x = start; x < std::min(b.width, start + length); ++x) b.at(x, y) = 1;
    // Row y ends in at least y + 1 black pixels, so this edge moves one to the left per row and
    // the row closes in black.
    for (int32_t x = b.width - 1 - y; x < b.width; ++x) b.at(x, y) = 1;
  }
}

// Widths such as 77, 513 and 1 do not fill the last byte of a packed row, which tests the padding
// there.
const Pattern kPatterns[] = {
    {"AllWhite", 300, 40, 40, DrawNothing},   {"AllBlackOddWidth", 77, 9, 9, DrawAllBlack},
    {"Noise", 513, 64, 64, DrawNoise},        {"OnePixelWide", 1, 20, 20, DrawStripes},
    {"Stripes", 64, 30, 30, DrawStripes},     {"Lines", 1000, 300, 300, DrawLines},
    {"LongRuns", 7000, 25, 25, DrawLongRuns}, {"LinesInStripsOf100", 640, 250, 100, DrawLines},
};

TEST(FaxG4DecoderTest, ImagesEncodedByLibtiffDecodeToTheirPixels) {
  std::string tiffcp = Tool("tiffcp");
  REQUIRE_TOOL(tiffcp, "tiffcp", "libtiff-tools");
  lumen::testing::TempDir temp;
  for (const Pattern& pattern : kPatterns) {
    SCOPED_TRACE(pattern.name);
    Bitmap image(pattern.width, pattern.height);
    pattern.draw(image);
    std::string plain = temp / (std::string(pattern.name) + ".tif"), coded = temp / (std::string(pattern.name) + ".g4.tif");
    lumen::testing::WriteBytes(plain, testimages::WriteTiff(image));
    std::string errors;
    ASSERT_EQ(testimages::RunTool({tiffcp, "-c", "g4", "-r", std::to_string(pattern.rowsPerStrip), plain, coded}, &errors), 0)
        << errors;
    std::vector<testimages::TiffPage> pages = testimages::ReadTiff(lumen::testing::ReadBytes(coded));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].compression, 4);
    ExpectStripsDecodeTo(pages[0], image, pages[0].fillOrder == 2);

    // Fewer rows than the block holds: exactly that many lines. More rows than it holds: the lines
    // up to the end of the block.
    const auto& strip = pages[0].strips[0];
    // The lower limit of 1 keeps the request valid for a strip of five rows or fewer.
    int32_t fewer = std::max(strip.rows - 5, 1);
    EXPECT_EQ(testimages::FirstDifference(image.Rows(0, fewer),
                                          Decode(strip.bytes, pattern.width, fewer, CFaxG4Decoder::Delivery::Changes)),
              "");
    EXPECT_EQ(testimages::FirstDifference(
                  image.Rows(0, strip.rows),
                  Decode(strip.bytes, pattern.width, strip.rows + 50, CFaxG4Decoder::Delivery::PackedRows)),
              "");
  }
}

TEST(FaxG4DecoderTest, DamagedDataStaysInsideTheLines) {
  // Flipped bits and cut-off data either decode or throw; every line delivered stays a list of
  // non-decreasing positions within the width that fits its array.
  std::string tiffcp = Tool("tiffcp");
  REQUIRE_TOOL(tiffcp, "tiffcp", "libtiff-tools");
  lumen::testing::TempDir temp;
  Bitmap image(333, 120);
  DrawLines(image);
  DrawNoise(image);
  std::string plain = temp / "plain.tif", coded = temp / "coded.tif";
  lumen::testing::WriteBytes(plain, testimages::WriteTiff(image));
  ASSERT_EQ(testimages::RunTool({tiffcp, "-c", "g4", plain, coded}), 0);
  std::vector<uint8_t> good = testimages::ReadTiff(lumen::testing::ReadBytes(coded))[0].strips[0].bytes;

  // A fixed seed, so that a failing trial fails again on the next run.
  std::mt19937 random(7);
  int thrown = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<uint8_t> data = good;
    // One trial in four cuts the data to a random length, which may be 0. The others flip one to
    // six bits, and two flips can hit the same bit and cancel out.
    if (trial % 4 == 3) {
      data.resize(random() % data.size());
    } else {
      for (int flips = 1 + int(random() % 6); flips > 0; --flips) data[random() % data.size()] ^= uint8_t(1 << (random() % 8));
    }
    LineCollector decoder(data);
    try {
      // Ten rows more than the image has, so the decoder must find the end from the data, or stop
      // at 130 lines when the damage hides it.
      decoder.Decode(image.width, image.height + 10, CFaxG4Decoder::Delivery::Changes);
    } catch (const CFaxG4DecodeError&) {
      ++thrown;
    }
    ASSERT_LE(decoder.changes.size(), size_t(image.height + 10));
    for (const auto& line : decoder.changes) {
      ASSERT_LE(line.size(), size_t(image.width + CFaxG4Decoder::kLineSlack - 4));
      for (size_t i = 0; i < line.size(); ++i) {
        ASSERT_GE(line[i], 0);
        // The width itself is allowed, because it is the position that closes a line.
        ASSERT_LE(line[i], image.width);
        if (i > 0) {
          ASSERT_GE(line[i], line[i - 1]);
        }
      }
    }
  }
  // If nothing threw, the damage would not have reached the error path and the loop would prove
  // little about it.
  EXPECT_GT(thrown, 0);
}

}  // namespace
}  // namespace lumen::control
