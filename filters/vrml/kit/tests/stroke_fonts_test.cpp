#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/oxu_drawing.h"
#include "testing/test_support.h"

namespace {

using lumen::testing::ScopedEnv;
using lumen::testing::TempDir;

std::string generated_fonts() { return std::string(LUMEN_BINARY_DIR) + "/lib/Vezuvov/ETC/win/oxufonts.dat"; }

// A small font file written by the layout: one-byte font 1 over "A"-"C", and a two-byte font 2001
// whose lead bytes 0xA1-0xA2 name sub-tables.
struct FontFixture {
  struct Font { int32_t code; uint8_t count; int16_t first; };
  struct Range { uint8_t low, high; int32_t base; };
  struct Sub { uint8_t count; int16_t first; };
  struct Glyph { int32_t offset; int16_t moves; uint16_t advance, height; };
  std::vector<Font> fonts = {{1, 1, 0}, {2001, 1, 1}};
  std::vector<Range> ranges = {{'A', 'C', 0}, {0xA1, 0xA2, -1}, {0xA1, 0xA2, 3}, {0xA1, 0xA1, 5}};
  std::vector<Sub> subs = {{1, 2}, {1, 3}};
  std::vector<int32_t> map = {1, 2, 3, 4, 5, 6};
  std::vector<Glyph> glyphs = {{0, 0, 10, 20}, {0, 2, 11, 20}, {2, 3, 12, 20}, {5, 2, 13, 20},
                               {7, 2, 14, 20}, {9, 2, 15, 20}, {11, 2, 16, 20}};
  std::vector<std::vector<int>> moves;  // code, x, y
  FontFixture() {
    for (int i = 0; i < 13; ++i) moves.push_back({i % 2 == 0 ? 1 : 0, i, 2 * i});
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b;
    auto put = [&](uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(fonts.size(), 4);
    for (auto& f : fonts) put(f.code, 4), put(f.count, 1), put(static_cast<uint16_t>(f.first), 2);
    put(ranges.size(), 4);
    for (auto& r : ranges) put(r.low, 1), put(r.high, 1), put(static_cast<uint32_t>(r.base), 4);
    put(subs.size(), 4);
    for (auto& s : subs) put(s.count, 1), put(static_cast<uint16_t>(s.first), 2);
    put(map.size(), 4);
    for (int32_t m : map) put(static_cast<uint32_t>(m), 4);
    put(glyphs.size(), 4);
    for (auto& g : glyphs) put(g.offset, 4), put(static_cast<uint16_t>(g.moves), 2), put(g.advance, 2), put(g.height, 2);
    put(0, 4);
    for (auto& m : moves) put(m[0], 1), put(static_cast<uint16_t>(m[1]), 2), put(static_cast<uint16_t>(m[2]), 2);
    return b;
  }
};

int32_t load_bytes(const std::vector<uint8_t>& bytes) {
  TempDir dir;
  std::string path = dir / "oxufonts.dat";
  lumen::testing::WriteBytes(path, bytes);
  oxu_fonts_release();
  return oxu_fonts_load(path.c_str());
}

class StrokeFonts : public ::testing::Test {
 protected:
  void TearDown() override { oxu_fonts_release(); }
  static int32_t glyph_of(const char* text, int32_t font_code, int32_t* used) {
    const StrokeFont* font;
    oxu_font_find(font_code, &font);
    GlyphHeader* glyph;
    oxu_glyph_lookup(font, text, &glyph, used);
    return glyph->advance * 100 + glyph->moves;  // the fixture's glyphs differ in both
  }
};

TEST_F(StrokeFonts, TheGeneratedFileIsFoundThroughItsVariableAndHoldsTheRomanSimplex) {
  ScopedEnv font("OXU_FONT_DATA", generated_fonts().c_str());
  ASSERT_EQ(oxu_fonts_load(nullptr), 0);
  EXPECT_EQ(oxu_fonts_load("/nowhere"), 0);  // loaded already
  const StrokeFont* f;
  ASSERT_EQ(oxu_font_find(1, &f), 0);
  GlyphHeader* a;
  int32_t used;
  ASSERT_EQ(oxu_glyph_lookup(f, "A", &a, &used), 0);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(a->advance, 18);  // "I[" in the Hershey source: -9 to 9
  EXPECT_EQ(a->height, 21);
  const PenMove* moves;
  ASSERT_EQ(oxu_glyph_strokes(a, &moves), 0);
  ASSERT_EQ(a->moves, 6);
  EXPECT_EQ(moves[0].code, 1);
  EXPECT_EQ(moves[0].x, 9);
  EXPECT_EQ(moves[0].y, 21);
  EXPECT_EQ(moves[1].x, 1);
  EXPECT_EQ(moves[1].y, 0);
  const StrokeFont* fallback;
  EXPECT_EQ(oxu_font_find(77, &fallback), OXU_E_NOT_FOUND);
  EXPECT_EQ(fallback, f);
  // "AB" in the VRML text node's terms: advances 18 and 21 over the height 21.
  EXPECT_DOUBLE_EQ(oxu_text_width("AB", 2.0, 0.75, 0.2, 1), ((18.0 + 21.0) / 21 * 0.75 + 0.2) * 2.0);
}

TEST_F(StrokeFonts, APythonReaderOfTheLayoutGetsTheHersheyPenMovesOfEveryGlyph) {
  auto result = lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON,
                                            std::string(LUMEN_SOURCE_DIR) + "/filters/vrml/kit/tests/oxufonts_check.py",
                                            generated_fonts(), OXU_HERSHEY_FOLDER});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ok 380\n");
}

TEST_F(StrokeFonts, TheDumpShowsFontsRangesCountsAndOneGlyph) {
  auto result = lumen::testing::RunCommand(
      {std::string(LUMEN_BINARY_DIR) + "/bin/oxu_font_builder", "--dump", generated_fonts(), "A"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("font 1: 1 range(s) from range 0\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("range 0: bytes 32-126, base 0\n"), std::string::npos);
  EXPECT_NE(result.out.find("0 sub-table(s), glyph map of 380, 381 glyph(s)\n"), std::string::npos);
  EXPECT_NE(result.out.find("byte 65: glyph 34, 6 pen move(s)\n  move 9 21\n  draw 1 0\n"), std::string::npos);
}

TEST_F(StrokeFonts, MissingFilesAreNotFoundOrNotReadable) {
  TempDir empty;
  {
    ScopedEnv font("OXU_FONT_DATA", nullptr);
    ScopedEnv root("OXU_ROOT", empty.path().c_str());
    EXPECT_EQ(oxu_fonts_load(nullptr), OXU_E_NOT_FOUND);
  }
  EXPECT_EQ(oxu_fonts_load((empty / "none.dat").c_str()), OXU_E_FILE);
  EXPECT_EQ(oxu_fonts_loaded(), 0);
}

TEST_F(StrokeFonts, SubTablesTakeTwoByteCodesComparedAsSignedBytes) {
  ASSERT_EQ(load_bytes(FontFixture().bytes()), 0);
  struct Case {
    const char* text;
    int32_t font, glyph, used;
  };
  for (const Case& c : {Case{"B", 1, 1203, 1}, Case{"Z", 1, 1000, 1}, Case{"\xA1\xA2", 2001, 1502, 2},
                        Case{"\xA2\xA1", 2001, 1602, 2}, Case{"\xA1\xA1", 2001, 1402, 2}, Case{"\xA1", 2001, 1000, 1},
                        Case{"\xA1Z", 2001, 1000, 1}, Case{"", 1, 1000, 1}}) {
    int32_t used = 0;
    EXPECT_EQ(glyph_of(c.text, c.font, &used), c.glyph) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

TEST_F(StrokeFonts, ShortFilesLoadNothing) {
  std::vector<uint8_t> whole = lumen::testing::ReadBytes(generated_fonts());
  ASSERT_GT(whole.size(), 20000u);
  for (size_t length = 0; length < whole.size(); length += length < 3000 ? 1 : 97) {
    std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(length));
    ASSERT_EQ(load_bytes(part), OXU_E_SHORT_READ) << length;
    ASSERT_EQ(oxu_fonts_loaded(), 0);
  }
  EXPECT_EQ(load_bytes(whole), 0);
}

TEST_F(StrokeFonts, IndicesOutsideTheFileLoadNothing) {
  struct Case {
    const char* what;
    void (*damage)(FontFixture&);
  };
  const Case cases[] = {
      {"font ranges past the table", [](FontFixture& f) { f.fonts[1].count = 4; }},
      {"negative first range", [](FontFixture& f) { f.fonts[0].first = -1; }},
      {"range past the glyph map", [](FontFixture& f) { f.ranges[0].high = 'H'; }},
      {"sub-table past the table", [](FontFixture& f) { f.ranges[1].base = -2; }},
      {"sub-table ranges past the table", [](FontFixture& f) { f.subs[1].count = 2; }},
      {"glyph number past the glyphs", [](FontFixture& f) { f.map[4] = 7; }},
      {"negative glyph number", [](FontFixture& f) { f.map[0] = -1; }},
      {"pen moves past the data", [](FontFixture& f) { f.glyphs[6].moves = 3; }},
      {"negative pen-move offset", [](FontFixture& f) { f.glyphs[2].offset = -1; }},
      {"zero height", [](FontFixture& f) { f.glyphs[3].height = 0; }},
      {"no glyphs", [](FontFixture& f) { f.glyphs.clear(); }},
  };
  ASSERT_EQ(load_bytes(FontFixture().bytes()), 0);
  for (const Case& c : cases) {
    FontFixture fixture;
    c.damage(fixture);
    EXPECT_EQ(load_bytes(fixture.bytes()), OXU_E_SHORT_READ) << c.what;
    EXPECT_EQ(oxu_fonts_loaded(), 0) << c.what;
  }
  std::vector<uint8_t> huge_count = FontFixture().bytes();
  huge_count[0] = 0x7f;  // a font count far past the file
  EXPECT_EQ(load_bytes(huge_count), OXU_E_SHORT_READ);
}

}  // namespace
