// Text as glyph outlines against the font files: the polygons of a line follow the glyf points and
// the advances of Liberation Sans (figures kept here, and checked against fontTools when it is
// installed), the character map lookups agree with fontTools' reading of the same subtables, and
// double-byte text asked for by glyph index draws what the wide characters draw.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <unistd.h>

#include "control/markup/cmap_lookup.h"
#include "control/markup/text_outline.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using Access = CTextOutline::GlyphAccess;

// --- fontTools, when installed ---

const char kOracle[] = R"(
import sys
from fontTools.ttLib import TTFont
path, number, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
f = TTFont(path, fontNumber=number)
if mode == 'glyphs':
    os2 = f['OS/2']
    print('metrics', f['head'].unitsPerEm, os2.usWinAscent, os2.usWinDescent)
    cmap, glyf = f.getBestCmap(), f['glyf']
    for ch in sys.argv[4]:
        g = cmap[ord(ch)]
        print('glyph', ord(ch), f['hmtx'][g][0])
        if glyf[g].numberOfContours > 0:
            co, ends, flags = glyf[g].getCoordinates(glyf)
            start = 0
            for e in ends:
                print('contour', ' '.join('%d,%d,%d' % (co[i][0], co[i][1], flags[i] & 1) for i in range(start, e + 1)))
                start = e + 1
else:
    t = f['cmap'].getcmap(3, 1) or f['cmap'].getcmap(3, 0)
    for c, name in sorted(t.cmap.items()):
        if c < 0x10000:
            print(c, f.getGlyphID(name))
)";

bool HaveFontTools() {
  if (access("/usr/bin/python3", X_OK) != 0) return false;
  return lumen::testing::RunCommand({"/usr/bin/python3", "-c", "import fontTools.ttLib"}).status == 0;
}

std::string Oracle(const std::string& file, const std::string& mode, const std::string& text = "") {
  auto r = lumen::testing::RunCommand({"/usr/bin/python3", "-c", kOracle, file, "0", mode, text});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

std::string FontFile(const std::string& family) {
  return lumen::testing::RunCommand({"fc-match", "-f", "%{file}", family}).out;
}

// --- The figures of Liberation Sans Regular ---

struct FontPoint {
  int x, y;
  bool on;
  bool operator==(const FontPoint&) const = default;
};
struct GlyphFigures {
  char32_t ch;
  int advance;
  std::vector<std::vector<FontPoint>> contours;
  bool operator==(const GlyphFigures&) const = default;
};

constexpr int kUnitsPerEm = 2048, kWinAscent = 1854, kWinDescent = 434;
const char kText[] = "Lo J.";
const std::vector<GlyphFigures> kGlyphs = {
    {U'L', 1139, {{{168, 0, 1}, {168, 1409, 1}, {359, 1409, 1}, {359, 156, 1}, {1071, 156, 1}, {1071, 0, 1}}}},
    {U'o',
     1139,
     {{{1053, 542, 1}, {1053, 258, 0}, {803, -20, 0}, {565, -20, 1}, {328, -20, 0}, {86, 269, 0}, {86, 542, 1},
       {86, 1102, 0}, {571, 1102, 1}, {819, 1102, 0}, {1053, 829, 0}},
      {{864, 542, 1}, {864, 766, 0}, {731, 969, 0}, {574, 969, 1}, {416, 969, 0}, {275, 762, 0}, {275, 542, 1},
       {275, 328, 0}, {414, 113, 0}, {563, 113, 1}, {725, 113, 0}, {864, 321, 0}}}},
    {U' ', 569, {}},
    {U'J',
     1024,
     {{{457, -20, 1}, {99, -20, 0}, {32, 350, 1}, {219, 381, 1}, {237, 265, 0}, {363, 135, 0}, {458, 135, 1},
       {562, 135, 0}, {682, 278, 0}, {682, 416, 1}, {682, 1253, 1}, {411, 1253, 1}, {411, 1409, 1}, {872, 1409, 1},
       {872, 420, 1}, {872, 215, 0}, {650, -20, 0}}}},
    {U'.', 569, {{{187, 0, 1}, {187, 219, 1}, {382, 219, 1}, {382, 0, 1}}}},
};

TEST(TextOutline, KeptFiguresAreThoseOfTheFontFile) {
  if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
  std::istringstream in(Oracle(FontFile("Liberation Sans"), "glyphs", kText));
  std::vector<GlyphFigures> glyphs;
  int upem = 0, ascent = 0, descent = 0;
  for (std::string word; in >> word;) {
    if (word == "metrics") {
      in >> upem >> ascent >> descent;
    } else if (word == "glyph") {
      int ch = 0, advance = 0;
      in >> ch >> advance;
      glyphs.push_back({char32_t(ch), advance, {}});
    } else if (word == "contour") {
      std::string line;
      std::getline(in, line);
      std::istringstream points(line);
      glyphs.back().contours.emplace_back();
      int x, y, on;
      char comma;
      while (points >> x >> comma >> y >> comma >> on) glyphs.back().contours.back().push_back({x, y, on != 0});
    }
  }
  EXPECT_EQ(upem, kUnitsPerEm);
  EXPECT_EQ(ascent, kWinAscent);
  EXPECT_EQ(descent, kWinDescent);
  EXPECT_EQ(glyphs, kGlyphs);
}

// --- What the filler receives ---

struct Glyph {
  std::vector<MarkupPoint> points;
  std::vector<int> counts;
};
struct Recorder {
  std::vector<Glyph> glyphs;
  HDC dc = nullptr;
  CTextOutline::Filler Filler() {
    return [this](HDC on, const MarkupPoint* p, const int* counts, int polygons) {
      dc = on;
      Glyph g;
      g.counts.assign(counts, counts + polygons);
      int total = 0;
      for (int n : g.counts) total += n;
      g.points.assign(p, p + total);
      glyphs.push_back(std::move(g));
    };
  }
};

LOGFONT Font(const char* face, LONG height, BYTE charSet = DEFAULT_CHARSET) {
  LOGFONT f{};
  f.lfHeight = height;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = charSet;
  snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", face);
  return f;
}

struct MemoryDC {
  HDC dc = CreateCompatibleDC(nullptr);
  ~MemoryDC() { DeleteDC(dc); }
};

std::vector<Glyph> Draw(const LOGFONT& font, int32_t line, std::string_view text, Access access = Access::kWideCharacters) {
  MemoryDC memory;
  Recorder r;
  CTextOutline outline(r.Filler(), access);
  outline.DrawLine(memory.dc, font, line, text);
  return r.glyphs;
}

struct Pt {
  double x, y;
};

// A contour as it should come out, in font units of the 1000-unit font (cell height 1000): from its
// first on-curve point, one point for each line, 16 chords (both ends of each) for every quadratic
// piece, and the start and first points again to close it.
std::vector<Pt> ExpectedContour(const std::vector<FontPoint>& pts, double k) {
  size_t first = 0;
  while (!pts[first].on) ++first;
  auto at = [&](size_t i) { return Pt{pts[i % pts.size()].x * k, pts[i % pts.size()].y * k}; };
  const Pt start = at(first);
  std::vector<Pt> out, controls;
  Pt a = start;
  auto curves = [&](const Pt& end) {
    for (size_t j = 0; j < controls.size(); ++j) {
      const Pt b = controls[j];
      const Pt c = j + 1 < controls.size() ? Pt{(b.x + controls[j + 1].x) / 2, (b.y + controls[j + 1].y) / 2} : end;
      auto bez = [&](double t) {
        return Pt{(1 - t) * (1 - t) * a.x + 2 * t * (1 - t) * b.x + t * t * c.x,
                  (1 - t) * (1 - t) * a.y + 2 * t * (1 - t) * b.y + t * t * c.y};
      };
      for (int s = 0; s < 16; ++s) {
        out.push_back(bez(s / 16.0));
        out.push_back(bez((s + 1) / 16.0));
      }
      a = c;
    }
    controls.clear();
  };
  for (size_t i = first + 1; i < first + pts.size(); ++i) {
    if (!pts[i % pts.size()].on) {
      controls.push_back(at(i));
      continue;
    }
    if (controls.empty())
      out.push_back(at(i));
    else
      curves(at(i));
    a = at(i);
  }
  curves(start);
  out.push_back(start);
  out.push_back(out.front());
  return out;
}

TEST(TextOutline, GlyphPolygonsFollowTheGlyfPointsAndAdvances) {
  // A cell height of 1000 puts winAscent + winDescent into 1000 units; a font height of -1000 keeps
  // the scale at 1. The second line lies 1000 units below the first.
  const double k = 1000.0 / (kWinAscent + kWinDescent);
  const double descent = std::round(kWinDescent * k);
  const int32_t line = 1;
  std::vector<Glyph> got = Draw(Font("Arial", -1000), line, kText);
  ASSERT_EQ(got.size(), 4u) << "the space draws nothing";
  double pen = 0;
  size_t drawn = 0;
  for (const GlyphFigures& g : kGlyphs) {
    SCOPED_TRACE(char(g.ch));
    if (!g.contours.empty()) {
      const Glyph& have = got[drawn++];
      ASSERT_EQ(have.counts.size(), g.contours.size());
      size_t p = 0;
      for (size_t c = 0; c < g.contours.size(); ++c) {
        std::vector<Pt> want = ExpectedContour(g.contours[c], k);
        ASSERT_EQ(have.counts[c], int(want.size())) << "contour " << c;
        for (size_t i = 0; i < want.size(); ++i, ++p) {
          // Fixed point rounded half up; the closing start point is rounded down.
          const double tolerance = i + 2 == want.size() ? 1.0 : 0.5 + 1e-3;
          EXPECT_NEAR(have.points[p].x, want[i].x + pen, tolerance) << c << ":" << i;
          EXPECT_NEAR(have.points[p].y, (line + 1) * 1000.0 - (want[i].y + descent), tolerance) << c << ":" << i;
          EXPECT_EQ(have.points[p].z, 0.0);
        }
      }
    }
    pen += std::round(g.advance * k);
  }
}

TEST(TextOutline, OutlinesAndMeasuresScaleWithTheFontHeightWhateverItsSign) {
  const std::vector<Glyph> unit = Draw(Font("Arial", -1000), 0, kText);
  const double k = 1000.0 / (kWinAscent + kWinDescent);
  for (LONG height : {-12, 12, -1000, 250}) {
    SCOPED_TRACE(height);
    const double scale = std::abs(height) / 1000.0;
    std::vector<Glyph> got = Draw(Font("Arial", height), 0, kText);
    ASSERT_EQ(got.size(), unit.size());
    for (size_t g = 0; g < got.size(); ++g) {
      EXPECT_EQ(got[g].counts, unit[g].counts);
      for (size_t i = 0; i < got[g].points.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[g].points[i].x, unit[g].points[i].x * scale);
        EXPECT_DOUBLE_EQ(got[g].points[i].y, unit[g].points[i].y * scale);
      }
    }
    // Each glyph's advance is truncated on its own.
    int32_t want = 0;
    for (const GlyphFigures& f : kGlyphs) want += int32_t(std::round(f.advance * k) * scale);
    CTextOutline outline(nullptr);
    int32_t width = -1, height_out = -1;
    outline.MeasureLine(Font("Arial", height), kText, &width, &height_out);
    EXPECT_EQ(width, want);
    EXPECT_EQ(height_out, int32_t(1000 * scale));
  }
  // The figures worked out at -12: 5 + 5 + 2 + 5 + 2.
  CTextOutline outline(nullptr);
  int32_t width = 0, height = 0;
  outline.MeasureLine(Font("Arial", -12), kText, &width, &height);
  EXPECT_EQ(width, 19);
  EXPECT_EQ(height, 12);
}

TEST(TextOutline, SpacesHaveWidthAndDrawNothing) {
  CTextOutline outline(nullptr);
  int32_t width = 0, height = 0;
  outline.MeasureLine(Font("Arial", -1000), "   ", &width, &height);
  EXPECT_EQ(width, 3 * 249);
  EXPECT_EQ(height, 1000);
  EXPECT_TRUE(Draw(Font("Arial", -1000), 0, "   ").empty());
  outline.MeasureLine(Font("Arial", -1000), "", &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 1000);
}

// An element's font height comes from its file: any 32-bit value is measured and drawn without
// overflow, the measures held at the largest 32-bit value.
TEST(TextOutline, FontHeightsOfAnySizeStayWithinRange) {
  for (LONG height : {LONG(INT32_MIN), LONG(INT32_MAX), LONG(0)}) {
    SCOPED_TRACE(height);
    CTextOutline outline(nullptr);
    int32_t width = -1, h = -1;
    outline.MeasureLine(Font("Arial", height), kText, &width, &h);
    EXPECT_EQ(width, height == 0 ? 0 : INT32_MAX);
    EXPECT_EQ(h, height == 0 ? 0 : INT32_MAX);
    std::vector<Glyph> got = Draw(Font("Arial", height), INT32_MAX, kText);
    ASSERT_EQ(got.size(), 4u);
    for (const Glyph& g : got)
      for (const MarkupPoint& p : g.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

TEST(TextOutline, DrawingRestoresTheFontAndMappingModeOfTheDC) {
  MemoryDC memory;
  SetMapMode(memory.dc, MM_LOMETRIC);
  HGDIOBJ font = GetCurrentObject(memory.dc, OBJ_FONT);
  Recorder r;
  CTextOutline outline(r.Filler());
  outline.DrawLine(memory.dc, Font("Arial", -20), 0, "Lo");
  EXPECT_EQ(r.glyphs.size(), 2u);
  EXPECT_EQ(r.dc, memory.dc);
  EXPECT_EQ(GetMapMode(memory.dc), MM_LOMETRIC);
  EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_FONT), font);
}

// A glyph of more points than the buffer holds draws nothing; the pen still passes over it.
TEST(TextOutline, GlyphsBeyondThePointBufferAreLeftOut) {
  const LOGFONT font = Font("DejaVu Sans", -1000);
  std::vector<Glyph> alone = Draw(font, 0, "a"), both = Draw(font, 0, "a\u2603a"), plain = Draw(font, 0, "aa");
  ASSERT_EQ(alone.size(), 1u);
  ASSERT_EQ(both.size(), 2u) << "the snowman needs some 11000 points";
  EXPECT_EQ(both[0].points.size(), alone[0].points.size());
  int32_t snowman = 0, a = 0, height = 0;
  CTextOutline outline(nullptr);
  outline.MeasureLine(font, "\u2603", &snowman, &height);
  outline.MeasureLine(font, "a", &a, &height);
  EXPECT_GT(snowman, 0);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_DOUBLE_EQ(both[1].points[0].x, plain[1].points[0].x + snowman);
}

// --- Right to left, double-byte text ---

TEST(TextOutline, HebrewAndArabicFontsTakeTheCharactersFromLastToFirst) {
  for (BYTE charSet : {HEBREW_CHARSET, ARABIC_CHARSET}) {
    SCOPED_TRACE(int(charSet));
    std::vector<Glyph> reversed = Draw(Font("Arial", -100, charSet), 0, "LoJ");
    std::vector<Glyph> plain = Draw(Font("Arial", -100), 0, "JoL");
    ASSERT_EQ(reversed.size(), 3u);
    ASSERT_EQ(plain.size(), 3u);
    for (size_t g = 0; g < 3; ++g) {
      ASSERT_EQ(reversed[g].points.size(), plain[g].points.size());
      for (size_t i = 0; i < plain[g].points.size(); ++i) EXPECT_DOUBLE_EQ(reversed[g].points[i].x, plain[g].points[i].x);
    }
  }
}

bool SameGlyphs(const std::vector<Glyph>& a, const std::vector<Glyph>& b) {
  if (a.size() != b.size()) return false;
  for (size_t g = 0; g < a.size(); ++g) {
    if (a[g].counts != b[g].counts) return false;
    for (size_t i = 0; i < a[g].points.size(); ++i)
      if (a[g].points[i].x != b[g].points[i].x || a[g].points[i].y != b[g].points[i].y) return false;
  }
  return true;
}

// Double-byte characters in their code page, asked for by the glyph index the cmap gives, draw what
// the same characters asked for as wide characters draw; the ASCII among them stay single bytes.
TEST(TextOutline, DoubleByteTextByGlyphIndexDrawsAsWideCharacters) {
  struct Case {
    BYTE charSet;
    const char* text;
    size_t glyphs;
  } cases[] = {
      {SHIFTJIS_CHARSET, "日本語の文字 A1", 8},
      {GB2312_CHARSET, "中文字体 x", 5},
      {HANGUL_CHARSET, "한국어 글꼴", 5},
      {CHINESEBIG5_CHARSET, "中文字體", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LOGFONT font = Font("WenQuanYi Micro Hei", -500, c.charSet);
    std::vector<Glyph> wide = Draw(font, 2, c.text, Access::kWideCharacters);
    std::vector<Glyph> bytes = Draw(font, 2, c.text, Access::kCodePageBytes);
    EXPECT_EQ(wide.size(), c.glyphs);
    EXPECT_TRUE(SameGlyphs(wide, bytes));
    int32_t w1 = 0, w2 = 0, h1 = 0, h2 = 0;
    CTextOutline(nullptr, Access::kWideCharacters).MeasureLine(font, c.text, &w1, &h1);
    CTextOutline(nullptr, Access::kCodePageBytes).MeasureLine(font, c.text, &w2, &h2);
    EXPECT_GT(w1, 0);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
  }
  // A single-byte code page has no room for them: they become question marks.
  const LOGFONT western = Font("WenQuanYi Micro Hei", -500, ANSI_CHARSET);
  EXPECT_TRUE(SameGlyphs(Draw(western, 0, "中文", Access::kCodePageBytes), Draw(western, 0, "??")));
  EXPECT_FALSE(SameGlyphs(Draw(western, 0, "中文"), Draw(western, 0, "??")));
}

// --- Character map ---

struct ScreenFont {
  HDC dc = GetDC(nullptr);
  HFONT font;
  HGDIOBJ old;
  explicit ScreenFont(const char* face) {
    LOGFONT f = Font(face, -100);
    font = CreateFontIndirectA(&f);
    old = SelectObject(dc, font);
  }
  ~ScreenFont() {
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
  }
  std::vector<uint16_t> Subtable() {
    DWORD needed = 0;
    EXPECT_EQ(LoadCmapSubtable(dc, nullptr, 0, &needed), 0);
    std::vector<uint16_t> words(needed / 2);
    EXPECT_EQ(LoadCmapSubtable(dc, words.data(), needed - 1, &needed), 0) << "a buffer too small";
    EXPECT_EQ(LoadCmapSubtable(dc, words.data(), needed, &needed), 1);
    return words;
  }
};

TEST(CmapLookup, GlyphsOfEveryCharacterAgreeWithFontTools) {
  struct Case {
    const char* face;
    std::vector<std::pair<WORD, WORD>> figures;  // character, glyph
  } cases[] = {
      // 0x1F lies below the first segment (0x20), 0x7F between two of them.
      {"Liberation Sans", {{0x1F, 0}, {0x7F, 0}, {'A', 36}, {' ', 3}, {0xE9, 171}, {0x20AC, 2088}}},
      // A segment with a glyph array, 0x2F3 to 0x2F7, whose middle entries are 0.
      {"DejaVu Sans", {{0x1F, 0}, {'A', 36}, {0x2F3, 687}, {0x2F5, 0}, {0x2F7, 688}}},
      // Its compatibility ideographs (0xF900 to 0xFA2D) come through a glyph array; 0 is in a segment.
      {"WenQuanYi Micro Hei", {{0, 1}, {0x4E2D, 2012}, {0xF900, 34071}, {0xFA2D, 34360}, {0xAC00, 22899}}},
  };
  const bool oracle = HaveFontTools();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    ScreenFont screen(c.face);
    std::vector<uint16_t> words = screen.Subtable();
    CmapSubtable table(words.data(), words.size() * 2);
    ASSERT_TRUE(table.Valid());
    for (auto [ch, glyph] : c.figures) EXPECT_EQ(GetGlyphIndex(screen.dc, ch), glyph) << std::hex << ch;
    if (!oracle) continue;
    std::map<int, int> want;
    std::istringstream in(Oracle(FontFile(c.face), "cmap"));
    for (int ch, glyph; in >> ch >> glyph;) want[ch] = glyph;
    ASSERT_GT(want.size(), 100u);
    int mismatches = 0;
    for (int ch = 0; ch < 0x10000; ++ch) {
      auto it = want.find(ch);
      const int expected = it == want.end() ? 0 : it->second;
      if (GlyphFromCmap(table, WORD(ch)) != expected && ++mismatches < 10)
        ADD_FAILURE() << std::hex << ch << ": " << GlyphFromCmap(table, WORD(ch)) << " for " << expected;
    }
    EXPECT_EQ(mismatches, 0);
    for (auto [ch, glyph] : c.figures) EXPECT_EQ(want.count(ch) ? want[ch] : 0, glyph) << "kept figure " << ch;
  }
}

// A hand-made subtable: segments 'A'-'C' (delta), 'a'-'d' (glyph array, one entry 0, one beyond the
// table) and the closing 0xFFFF.
TEST(CmapLookup, SegmentsDeltasAndGlyphArraysOfAHandMadeSubtable) {
  // format, length, language, segCountX2, searchRange, entrySelector, rangeShift
  std::vector<uint16_t> w = {4, 0, 0, 6, 4, 1, 2,
                             /* end */ 'C', 'd', 0xFFFF, /* pad */ 0,
                             /* start */ 'A', 'a', 0xFFFF,
                             /* delta */ uint16_t(-60), 100, 1,
                             /* range offset */ 0, 4, 0,
                             /* glyphs of 'a', 'b', 'c' */ 7, 0, 65535};
  w[1] = uint16_t(w.size() * 2);
  CmapSubtable table(w.data(), w.size() * 2);
  ASSERT_TRUE(table.Valid());
  struct Case {
    WORD ch;
    int found, segment;
    WORD glyph;
  } cases[] = {
      {'@', 0, 0, 0},  // below the first segment
      {'A', 1, 0, 5},  {'C', 1, 0, 7},
      {'D', 0, 1, 0},  // between segments
      {'a', 1, 1, 107}, {'b', 1, 1, 0},  // a 0 in the array stays 0
      {'c', 1, 1, 99},   // 65535 + 100, modulo 65536
      {'d', 1, 1, 0},    // beyond the subtable
      {0xFFFF, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    int segment = -1;
    EXPECT_EQ(FindCmapSegment(table, c.ch, &segment), c.found);
    if (c.ch != '@') {
      EXPECT_EQ(segment, c.segment);
    }
    EXPECT_EQ(GlyphFromCmap(table, c.ch), c.glyph);
  }
  // A segment count the length cannot hold, or another format, gives no segments at all.
  std::vector<uint16_t> bad = w;
  bad[3] = 200;
  EXPECT_FALSE(CmapSubtable(bad.data(), bad.size() * 2).Valid());
  bad = w;
  bad[0] = 6;
  EXPECT_FALSE(CmapSubtable(bad.data(), bad.size() * 2).Valid());
  EXPECT_EQ(GlyphFromCmap(CmapSubtable(bad.data(), bad.size() * 2), 'A'), 0);
}

}  // namespace
}  // namespace lumen::control
