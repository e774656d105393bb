// Damaged and hostile display lists: bad lengths, huge counts, bad indices, numbers that are no
// numbers. Each record sits between two lines of a known colour: the line before always draws, the
// one after draws exactly when the record leaves the chunk going, and a line in the next chunk always
// draws. Run under the sanitizers, nothing may read or write outside the records.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "control/content/tests/vector_test_support.h"
#include "control/content/vector_block.h"

namespace {

using lumen::control::BlockDrawParams;
using namespace vector_test;

// What a case expects of the line behind it in the same chunk: missing, drawn, or not checked.
// kAny is for records that may legitimately paint over the checked pixels themselves, so it drops
// the check of the line before as well.
enum After { kEnds, kGoesOn, kAny };

// The bytes in bad may be several records in a row, as in the dashed line case, which sets a
// pattern, draws and then sends code 67 with 0. The type picks both the coordinate format of the
// sentinel lines and the draw call.
struct Hostile {
  const char* name;
  std::vector<uint8_t> bad;
  After after;
  int32_t type = 257;
};

// A horizontal line over x 30 to 39 in row y, which the tests probe at x 35. Type 263 stores
// coordinates as doubles, so the same line needs a different record there; with the wrong form the
// check would say nothing about the bad record.
std::vector<uint8_t> Sentinel(int32_t type, int y) {
  if (type == 263) return Rec(1).D({30, double(y), 39, double(y)}).Build();
  return Rec(1).I({30, y, 39, y}).Build();
}

// Joins the parts without padding, so a record starts right where the bytes of the one before end.
// A wrong length in a bad record therefore points into, or past, the sentinel behind it.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> Attr(uint32_t code, int32_t value) { return List().Attr(code, value).bytes(); }

std::vector<uint8_t> Image257(const std::vector<uint8_t>& dib, int32_t x2 = 20, int32_t y2 = 8) {
  return Rec(20).I({10, 2, x2, y2, int32_t(0x00CC0020)}).Bytes(dib).Build();
}

std::vector<Hostile> Cases() {
  const std::vector<uint8_t> small = MakeDib(2, 2, 24, {kBlue, kBlue, kBlue, kBlue});
  std::vector<uint8_t> huge_dib = small;
  // The DIB header holds the width at byte 4 and the height at byte 8, little-endian: 0x10, 0x27
  // is 0x2710, or 10000. The pixel data stays that of a 2 x 2 image.
  huge_dib[4] = 0x10, huge_dib[5] = 0x27;  // width 10000, no bits for it
  huge_dib[8] = 0x10, huge_dib[9] = 0x27;
  std::vector<uint8_t> odd_bits = small;
  // Byte 14 is the low byte of the bit count, turning 24 into 3, a depth no DIB has.
  odd_bits[14] = 3;
  std::vector<uint8_t> negative_width = small;
  // Sets the top byte of the width: 2 becomes 0xFF000002, which is -16777214 as a signed number.
  negative_width[7] = 0xFF;
  // Used together as coordinates, their distance is 4294967295, which does not fit a signed 32-bit
  // integer.
  const int32_t big = INT_MAX, low = INT_MIN;
  // Counts are chosen to catch size sums done in 32 bits: 1 << 29 clip points of 8 bytes are 2^32
  // bytes, which would wrap to 0 and seem to fit. A record whose size or counts cannot hold ends
  // its chunk; one that is well formed but has an unusable value, such as a bad slot or layer, is
  // passed over and the walk goes on.
  return {
      {"length 0", Rec(1).I({0, 0, 5, 5}).Length(0).Build(), kEnds},
      {"negative length", Rec(1).I({0, 0, 5, 5}).Length(-8).Build(), kEnds},
      {"length below the fixed part", Rec(1).I({0, 0, 5, 5}).Length(20).Build(), kEnds},
      {"length past the chunk", Rec(4).I({1, 0, 0}).Length(1 << 30).Build(), kEnds},
      {"point count that does not fit", Rec(4).I({big, 1, 1}).Build(), kEnds},
      {"negative point count", Rec(5).I({-1, 1, 1}).Build(), kEnds},
      {"one point short", Rec(5).I({3, 1, 1, 2, 2}).Build(), kEnds},
      {"parts asking more points than given", Rec(6).I({2, 2, 2, 2, 0, 0, 5, 5}).Build(), kEnds},
      {"negative part count", Rec(7).I({2, 1, -2, 0, 0, 5, 5}).Build(), kEnds},
      {"part count that does not fit", Rec(7).I({2, 1 << 28, 2, 0, 0, 5, 5}).Build(), kEnds},
      {"clip point count that does not fit", Rec(13).I({1 << 29, 0, 0}).Build(), kEnds},
      {"dash count above 32 without its lengths", Rec(77).I({1000, 3, 3}).Build(), kEnds},
      {"negative dash count", Rec(77).I({-5, 3, 3}).Build(), kGoesOn},
      {"layer below the table", Attr(68, -1), kGoesOn},
      {"layer beyond the table", Attr(68, 1000000), kGoesOn},
      {"pattern slot 8", Rec(78).I({8, 8, 8, 0}).Bytes(std::vector<uint8_t>(16)).Build(), kGoesOn},
      {"pattern slot -1", Rec(78).I({-1, 8, 8, 0}).Bytes(std::vector<uint8_t>(16)).Build(), kGoesOn},
      {"pattern a million wide", Rec(78).I({0, 1 << 20, 1 << 20, 0}).Build(), kGoesOn},
      {"pattern bits missing", Rec(78).I({0, 8, 8, 0, 0}).Build(), kEnds},
      {"fill style with slot 99", Rec(79).I({3, 99}).Build(), kGoesOn},
      {"hatch style 99", Rec(79).I({2, 99}).Build(), kGoesOn},
      {"arc sweep 1e30", Rec(3).I({20, 5, 3, 3}).F({0, 1e30f, 0}).Build(), kAny},
      {"arc sweep not a number", Rec(3).I({20, 5, 3, 3}).F({0, NAN, 0}).Build(), kGoesOn},
      {"arc start infinite", Rec(3).I({20, 5, 3, 3}).F({INFINITY, 90, 0}).Build(), kGoesOn},
      {"arc of 10000 degrees", Rec(3).I({20, 5, 3, 3}).F({0, 10000, 0}).Build(), kAny},
      {"arc of the largest radius", Rec(3).I({0, 0, big, big}).F({0, 360, 0}).Build(), kAny},
      {"line across the whole integer range", Rec(1).I({low, low, big, big}).Build(), kAny},
      {"dashed line across the whole integer range",
       Cat({Rec(77).I({2, 1, 1}).Build(), Rec(1).I({low, 5, big, 6}).Build(), Attr(67, 0)}), kAny},
      {"filled polygon of extreme corners", Rec(4).I({3, low, low, big, 0, 0, big}).Build(), kAny},
      {"ellipse of extreme radii", Rec(17).I({0, 0, big, big}).F({45}).Build(), kAny},
      {"geometric pen of the largest width", Cat({Attr(66, big), Rec(1).I({0, 0, 1, 1}).Build(), Attr(66, 0)}), kAny},
      {"pen style no GDI knows", Attr(67, 0x7FFFFFFF), kGoesOn},
      {"user pen style without its entries", Attr(67, PS_USERSTYLE), kGoesOn},
      {"image DIB larger than its record", Image257(huge_dib), kGoesOn},
      {"image of 3 bits per pixel", Image257(odd_bits), kGoesOn},
      {"image of negative width", Image257(negative_width), kGoesOn},
      {"image record without a DIB", Rec(20).I({10, 2, 20, 8, 0}).Build(), kGoesOn},
      {"image stretched across the integer range", Image257(small, big, big), kAny},
      {"transparent image of a bad colour", Rec(21).I({10, 2, 20, 8, 0, -1}).Bytes(small).Build(), kGoesOn},
      {"undefined code", Rec(500).I({1, 2}).Build(), kEnds},
      {"search text of no characters", Rec(19).I({0, 0, 0, 0, 0, 0, 0}).Build(), kGoesOn},
      {"263: coordinates that are no numbers", Rec(1).D({NAN, INFINITY, -INFINITY, 1e300}).Build(), kAny, 263},
      {"263: polygon of infinite points", Rec(4).I({3}).D({1e308, 1e308, -1e308, 0, NAN, 5}).Build(), kAny, 263},
      {"263: pen width not a number", Rec(66).D({NAN}).Build(), kGoesOn, 263},
      {"263: pen width length below 16", Rec(66).D({1}).Length(12).Build(), kEnds, 263},
      {"263: arc of infinite sweep", Rec(3).D({20, 5, 3, 3, 0, INFINITY, 0}).Build(), kGoesOn, 263},
      {"263: pattern bitmap (undefined here)", Rec(78).I({0, 8, 8, 0}).Bytes(std::vector<uint8_t>(16)).Build(), kEnds, 263},
  };
}

TEST(VectorHostileRecords, DrawNothingWrongAndStayInBounds) {
  for (const Hostile& c : Cases()) {
    Canvas canvas(40, 10);
    // The colour is set again behind the bad record, so a missing line in row 4 means that the
    // walk ended and not that the record left another pen colour.
    const std::vector<uint8_t> first = Cat({Attr(64, kRed), Sentinel(c.type, 2), c.bad, Attr(64, kRed), Sentinel(c.type, 4)});
    const std::vector<uint8_t> second = Cat({Attr(64, kRed), Sentinel(c.type, 6)});
    auto block = MakeBlockOf(c.type, {first, second});
    BlockDrawParams p = ParamsFor(canvas);
    // Needed for the case of the largest pen width to reach the geometric pen code.
    p.GeometricPens = 1;
    // A table of one entry, so layers -1 and 1000000 miss it on either side. Both cases expect the
    // following line to be drawn: a layer outside the table hides nothing.
    const int32_t layers[] = {1};
    p.LayerStates = layers;
    p.LayerStateCount = 1;
    const auto start = std::chrono::steady_clock::now();
    // The result is 0 even when a record ends its chunk; damage in the data is not reported as a
    // failed draw.
    EXPECT_EQ(c.type == 263 ? block->DrawPrecise(p) : block->Draw(p), 0) << c.name;
    // Staying in bounds is not enough: walking the 1-pixel dashes from INT_MIN to INT_MAX step by
    // step would take about four billion steps.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    if (c.after != kAny) {
      EXPECT_EQ(canvas.At(35, 2), kRed) << c.name;
      // Compares two truth values, so a line that appears after a kEnds record fails just as one
      // missing after kGoesOn does.
      EXPECT_EQ(canvas.At(35, 4) == kRed, c.after == kGoesOn) << c.name;
    }
    EXPECT_EQ(canvas.At(35, 6), kRed) << c.name;
    // The text scan meets the same records and must stop or step over them as safely.
    std::string text;
    // The result is ignored because a list without texts returns 1; what counts here is that the
    // scan comes back without leaving the data.
    block->ExtractText(&text);
  }
}

TEST(VectorHostileRecords, ChunkCutInsideARecord) {
  Canvas canvas(40, 10);
  std::vector<uint8_t> cut = Cat({Attr(64, kRed), Sentinel(257, 2)});
  const std::vector<uint8_t> line = Rec(1).I({0, 8, 39, 8}).Build();
  // The whole line record is 24 bytes: code, length and four coordinates. The 14 copied bytes hold
  // the header, x1 and half of y1, so the length promises 10 bytes more than the chunk has.
  cut.insert(cut.end(), line.begin(), line.begin() + 14);
  auto block = MakeBlockOf(257, {cut, Cat({Attr(64, kRed), Sentinel(257, 6)})});
  block->Draw(ParamsFor(canvas));
  EXPECT_EQ(canvas.At(35, 2), kRed);
  EXPECT_EQ(canvas.At(35, 8), kWhite);
  // The next chunk is read from its own first byte, not as the rest of the cut record.
  EXPECT_EQ(canvas.At(35, 6), kRed);
}

// Here the records are sound and the parameters are extreme. No pixels are checked, as such a
// transform has no useful picture; the draw must return 0 in time.
TEST(VectorHostileRecords, ExtremeDrawingParameters) {
  List list;
  list.Line(0, 0, 30, 30).Add(Rec(3).I({10, 10, 5, 5}).F({0, 270, 30})).Points(4, {{1, 1}, {20, 1}, {20, 9}});
  // The clip polygon and dash pattern stay in force for the shapes behind them, so those also pass
  // through clipping and dashing under the extreme transform.
  list.Points(13, {{0, 0}, {30, 0}, {30, 30}}).Add(Rec(77).I({2, 3, 3})).Line(0, 5, 39, 5);
  // The pattern must be stored in slot 0 before the fill style selects that slot, and the
  // rectangle comes last to use it.
  list.Add(Rec(78).I({0, 8, 8, 0}).Bytes(std::vector<uint8_t>(16, 0x55))).Add(Rec(79).I({3, 0})).Rect(16, 2, 2, 30, 8);
  list.Add(Image257(MakeDib(2, 2, 1, {0, 1, 1, 0})));
  struct Case {
    const char* name;
    void (*setup)(BlockDrawParams&);
  };
  const Case cases[] = {
      {"page across the integer range",
       [](BlockDrawParams& p) {
         // The page width is max - min + 1, here 2^32, one more than even an unsigned 32-bit
         // integer holds.
         p.PageMinX = p.PageMinY = INT_MIN;
         p.PageMaxX = p.PageMaxY = INT_MAX;
       }},
      {"rotation not a number", [](BlockDrawParams& p) { p.Rotation = NAN; }},
      {"rotation 1e300", [](BlockDrawParams& p) { p.Rotation = 1e300; }},
      {"rotated extreme page",
       [](BlockDrawParams& p) {
         p.Rotation = 33;
         p.PageMaxX = INT_MAX;
         p.PageMinY = INT_MIN;
       }},
      {"offsets of 1e300", [](BlockDrawParams& p) { p.OffsetX = p.OffsetY = -1e300; }},
      {"scales of 1e300", [](BlockDrawParams& p) { p.ScaleX = p.ScaleY = 1e300; }},
      {"negative scales", [](BlockDrawParams& p) { p.ScaleX = p.ScaleY = -3; }},
      {"scales not a number", [](BlockDrawParams& p) { p.ScaleX = p.ScaleY = NAN; }},
      {"tiny scale with gray images",
       [](BlockDrawParams& p) {
         // Any size in the list comes to less than a pixel, so whole-pixel sizes become 0, which
         // the gray image scaling must survive as well.
         p.ScaleX = p.ScaleY = 1e-300;
         p.RasterScaleType = 1;
       }},
      {"destination at the integer limits",
       [](BlockDrawParams& p) {
         // Corner plus size is 4294967294, past the signed 32-bit range.
         p.X = p.Y = INT_MAX;
         p.Width = p.Height = INT_MAX;
       }},
      {"printer resolution of pen widths",
       [](BlockDrawParams& p) {
         // Static because the parameters keep its address after this lambda has returned; a local
         // would be gone by the time of the draw.
         static const lumen::control::PenRecord pen{0, 0, 0, 1e300};
         p.Pens = &pen;
         p.PenCount = 1;
         // Multiplied, width and factor give 1e600, which a double can hold only as infinity.
         p.PenWidthFactor = 1e300;
       }},
  };
  for (const Case& c : cases) {
    Canvas canvas(40, 10);
    BlockDrawParams p = ParamsFor(canvas);
    // Runs after the ordinary parameters are filled in, so a case replaces just the fields it
    // names.
    c.setup(p);
    List with_pen = list;
    // Selects pen number 0, the number of the entry in the last case's pen table, and draws with
    // it. Without this the extreme width would never be used.
    with_pen.Attr(69, 0).Line(0, 0, 5, 5);
    auto block = MakeBlockOf(257, {with_pen.bytes()});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(block->Draw(p), 0) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
  }
}

}  // namespace
