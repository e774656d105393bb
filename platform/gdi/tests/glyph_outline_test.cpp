// GetGlyphOutline: the native records against the glyf points of the font file (ttx), the Bezier form
// against the native one, the size protocol, transforms, and lookups by glyph index.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include "font_oracle.h"
#include "gdi/font_face.h"
#include "gdi_test_util.h"

namespace lumen::gdi::test {
namespace {

const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

struct Pt {
  double x, y;
  bool on;
};
struct Record {
  int type;
  std::vector<Pt> points;
};
struct Contour {
  Pt start;
  std::vector<Record> records;
};

// Reads the records byte by byte, checking every size against the buffer.
std::vector<Contour> Parse(const std::vector<uint8_t>& b) {
  auto u16 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto fixed = [&](size_t at) { return int32_t(u32(at)) / 65536.0; };
  std::vector<Contour> out;
  size_t at = 0;
  while (at < b.size()) {
    EXPECT_LE(at + 16, b.size());
    if (at + 16 > b.size()) break;
    size_t cb = u32(at);
    EXPECT_EQ(u32(at + 4), TT_POLYGON_TYPE);
    EXPECT_LE(at + cb, b.size());
    if (cb < 16 || at + cb > b.size()) break;
    Contour c{{fixed(at + 8), fixed(at + 12), true}, {}};
    for (size_t r = at + 16; r < at + cb;) {
      Record rec{int(u16(r)), {}};
      size_t n = u16(r + 2);
      EXPECT_LE(r + 4 + 8 * n, at + cb);
      for (size_t i = 0; i < n; ++i) rec.points.push_back({fixed(r + 4 + 8 * i), fixed(r + 8 + 8 * i), true});
      if (rec.type == TT_PRIM_QSPLINE)
        for (size_t i = 0; i + 1 < n; ++i) rec.points[i].on = false;
      c.records.push_back(rec);
      r += 4 + 8 * n;
    }
    out.push_back(c);
    at += cb;
  }
  return out;
}

std::vector<uint8_t> Outline(HDC dc, UINT ch, UINT format, GLYPHMETRICS* gm = nullptr, const MAT2* m = &kIdentity) {
  GLYPHMETRICS local{};
  GLYPHMETRICS* metrics = gm ? gm : &local;
  DWORD size = GetGlyphOutlineW(dc, ch, format, metrics, 0, nullptr, m);
  EXPECT_NE(size, GDI_ERROR);
  if (size == GDI_ERROR || size == 0) return {};
  std::vector<uint8_t> buf(size);
  EXPECT_EQ(GetGlyphOutlineW(dc, ch, format, metrics, size, buf.data(), m), size);
  return buf;
}

// A glyph placed beyond the double range (text under a transform of enormous scale) has points that
// are not finite: each of its curves becomes one chord, which nothing draws, instead of a chord count
// made from NaN (the sanitizer build watches the conversion).
TEST(GlyphOutline, CurvesWithPointsBeyondTheDoubleRangeAreOneChordEach) {
  using P = GlyphShape::Point;
  for (double far : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    SCOPED_TRACE(far);
    const P contour[] = {{0, 0, GlyphShape::kOn},   {far, 1, GlyphShape::kOff},   {2, 2, GlyphShape::kOn},
                         {3, 3, GlyphShape::kCubic}, {far, far, GlyphShape::kCubic}, {5, 0, GlyphShape::kOn}};
    std::vector<PointD> flat;
    FlattenContour(contour, 6, 0.05, &flat);
    EXPECT_GE(flat.size(), 3u);
    EXPECT_LE(flat.size(), 5u);
  }
}

TEST(GlyphOutline, NativeRecordsAreTheGlyfPointsScaledToTheEm) {
  std::string file = FontFile("Liberation Sans");
  std::string ttx = Ttx(file, "head hmtx glyf");
  const double U = XmlInt(ttx, "unitsPerEm");
  ScopedScreen screen;
  struct Case {
    const char* name;
    char16_t ch;
  } glyphs[] = {{"A", u'A'}, {"O", u'O'}, {"g", u'g'}, {"at", u'@'}, {"ampersand", u'&'}};
  for (LONG height : {-2048, -1000, -13}) {
    FontScope font(screen.dc, u"Arial", height);
    const double k = -height / U;
    for (const Case& g : glyphs) {
      SCOPED_TRACE(::testing::Message() << g.name << " at " << height);
      TtGlyph glyf = GlyfGlyph(ttx, g.name);
      GLYPHMETRICS gm{};
      std::vector<Contour> got = Parse(Outline(screen.dc, g.ch, GGO_NATIVE, &gm));
      ASSERT_EQ(got.size(), glyf.contours.size());
      for (size_t c = 0; c < got.size(); ++c) {
        // The file's contour from its first on-curve point; the records: the start, then each
        // record's points (a closing curve ends on the start again).
        const std::vector<TtPoint>& pts = glyf.contours[c];
        size_t first = 0;
        while (first < pts.size() && !pts[first].on) ++first;
        ASSERT_LT(first, pts.size());
        std::vector<Pt> want;
        for (size_t i = 0; i < pts.size(); ++i) {
          const TtPoint& p = pts[(first + i) % pts.size()];
          want.push_back({p.x * k, p.y * k, p.on});
        }
        std::vector<Pt> have{got[c].start};
        for (const Record& r : got[c].records) {
          EXPECT_TRUE(r.type == TT_PRIM_LINE || r.type == TT_PRIM_QSPLINE) << r.type;
          have.insert(have.end(), r.points.begin(), r.points.end());
        }
        if (have.size() == want.size() + 1) {
          EXPECT_FALSE(want.back().on);
          EXPECT_EQ(have.back().x, have.front().x);
          EXPECT_EQ(have.back().y, have.front().y);
          have.pop_back();
        }
        ASSERT_EQ(have.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
          EXPECT_NEAR(have[i].x, want[i].x, 1.0 / 65536) << i;
          EXPECT_NEAR(have[i].y, want[i].y, 1.0 / 65536) << i;
          EXPECT_EQ(have[i].on, want[i].on) << i;
        }
      }
      int advance = XmlInt(ttx, std::string("mtx name=\"") + g.name + "\"", "width");
      EXPECT_EQ(gm.gmCellIncX, std::lround(advance * k));
      EXPECT_EQ(gm.gmCellIncY, 0);
      if (height == -2048) {  // font units: the black box is glyf's bounding box
        EXPECT_EQ(gm.gmptGlyphOrigin.x, glyf.xMin);
        EXPECT_EQ(gm.gmptGlyphOrigin.y, glyf.yMax);
        EXPECT_EQ(int(gm.gmBlackBoxX), glyf.xMax - glyf.xMin);
        EXPECT_EQ(int(gm.gmBlackBoxY), glyf.yMax - glyf.yMin);
      }
    }
  }
}

// Points along each curve piece of a contour, from the quadratic or the cubic records.
std::vector<Pt> Samples(const Contour& c) {
  std::vector<Pt> out;
  Pt cur = c.start;
  for (const Record& r : c.records) {
    if (r.type == TT_PRIM_LINE) {
      cur = r.points.back();
      continue;
    }
    if (r.type == TT_PRIM_QSPLINE) {
      // Control points with implied on-curve midpoints; the last point ends the spline.
      const std::vector<Pt>& p = r.points;
      for (size_t i = 0; i + 1 < p.size(); ++i) {
        Pt end = i + 2 < p.size() ? Pt{(p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2, true} : p.back();
        for (double t : {0.25, 0.5, 0.75})
          out.push_back({(1 - t) * (1 - t) * cur.x + 2 * t * (1 - t) * p[i].x + t * t * end.x,
                         (1 - t) * (1 - t) * cur.y + 2 * t * (1 - t) * p[i].y + t * t * end.y, true});
        cur = end;
      }
      continue;
    }
    EXPECT_EQ(r.type, TT_PRIM_CSPLINE);
    EXPECT_EQ(r.points.size() % 3, 0u);
    for (size_t i = 0; i + 2 < r.points.size(); i += 3) {
      const Pt &c1 = r.points[i], &c2 = r.points[i + 1], &end = r.points[i + 2];
      for (double t : {0.25, 0.5, 0.75}) {
        double u = 1 - t;
        out.push_back({u * u * u * cur.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                       u * u * u * cur.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y, true});
      }
      cur = end;
    }
  }
  return out;
}

TEST(GlyphOutline, BezierRecordsTraceTheNativeCurves) {
  ScopedScreen screen;
  FontScope font(screen.dc, u"Times New Roman", -100);
  for (char16_t ch : {u'O', u'g', u'S', u'&'}) {
    SCOPED_TRACE(char(ch));
    std::vector<Contour> native = Parse(Outline(screen.dc, ch, GGO_NATIVE));
    std::vector<Contour> bezier = Parse(Outline(screen.dc, ch, GGO_BEZIER));
    ASSERT_EQ(native.size(), bezier.size());
    for (size_t c = 0; c < native.size(); ++c) {
      for (const Record& r : bezier[c].records) EXPECT_NE(r.type, TT_PRIM_QSPLINE);
      std::vector<Pt> a = Samples(native[c]), b = Samples(bezier[c]);
      ASSERT_EQ(a.size(), b.size());
      ASSERT_FALSE(a.empty());
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-3);
        EXPECT_NEAR(a[i].y, b[i].y, 1e-3);
      }
    }
  }
}

TEST(GlyphOutline, SizesErrorsAndBlankGlyphs) {
  ScopedScreen screen;
  FontScope font(screen.dc, u"Arial", -40);
  GLYPHMETRICS gm{};
  DWORD size = GetGlyphOutlineW(screen.dc, 'A', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  ASSERT_NE(size, GDI_ERROR);
  ASSERT_GT(size, 16u);
  std::vector<uint8_t> buf(size + 8, 0xEE);
  EXPECT_EQ(GetGlyphOutlineW(screen.dc, 'A', GGO_NATIVE, &gm, size - 1, buf.data(), &kIdentity), GDI_ERROR);
  EXPECT_EQ(buf[0], 0xEE);  // nothing written into a short buffer
  EXPECT_EQ(GetGlyphOutlineW(screen.dc, 'A', GGO_NATIVE, &gm, size + 8, buf.data(), &kIdentity), size);
  EXPECT_EQ(buf[size], 0xEE);
  EXPECT_EQ(GetGlyphOutlineA(screen.dc, 'A', GGO_NATIVE | GGO_UNHINTED, &gm, 0, nullptr, &kIdentity), size);
  // A blank has no contours but an advance; its black box is one pixel.
  INT space = 0;
  GetCharWidth32W(screen.dc, ' ', ' ', &space);
  EXPECT_EQ(GetGlyphOutlineW(screen.dc, ' ', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(gm.gmCellIncX, space);
  EXPECT_EQ(gm.gmBlackBoxX, 1u);
  EXPECT_EQ(gm.gmBlackBoxY, 1u);
  EXPECT_NE(GetGlyphOutlineW(screen.dc, ' ', GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(screen.dc, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(screen.dc, 'A', GGO_NATIVE, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(screen.dc, 'A', GGO_BITMAP, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(screen.dc, 0xFFFFF, GGO_NATIVE | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(nullptr, 'A', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
}

TEST(GlyphOutline, MatrixAndOrientationTurnTheOutline) {
  ScopedScreen screen;
  std::vector<Contour> upright, doubled, turned;
  GLYPHMETRICS gmUp{}, gmTurned{};
  {
    FontScope font(screen.dc, u"Arial", -50);
    upright = Parse(Outline(screen.dc, 'R', GGO_NATIVE, &gmUp));
    MAT2 twice{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
    doubled = Parse(Outline(screen.dc, 'R', GGO_NATIVE, nullptr, &twice));
  }
  {
    FontScope font(screen.dc, u"Arial", -50, FW_NORMAL, DEFAULT_CHARSET, 900);
    turned = Parse(Outline(screen.dc, 'R', GGO_NATIVE, &gmTurned));
  }
  ASSERT_EQ(upright.size(), doubled.size());
  ASSERT_EQ(upright.size(), turned.size());
  for (size_t c = 0; c < upright.size(); ++c) {
    EXPECT_NEAR(doubled[c].start.x, 2 * upright[c].start.x, 1e-4);
    EXPECT_NEAR(turned[c].start.x, -upright[c].start.y, 1e-4);  // a quarter turn: (x, y) -> (-y, x)
    EXPECT_NEAR(turned[c].start.y, upright[c].start.x, 1e-4);
    ASSERT_EQ(upright[c].records.size(), turned[c].records.size());
    for (size_t r = 0; r < upright[c].records.size(); ++r)
      for (size_t i = 0; i < upright[c].records[r].points.size(); ++i) {
        const Pt &a = upright[c].records[r].points[i], &b = turned[c].records[r].points[i];
        EXPECT_NEAR(b.x, -a.y, 1e-4);
        EXPECT_NEAR(b.y, a.x, 1e-4);
      }
  }
  EXPECT_EQ(gmTurned.gmCellIncX, 0);
  EXPECT_EQ(gmTurned.gmCellIncY, gmUp.gmCellIncX);
}

// A format 4 lookup over the 'cmap' bytes GetFontData hands out, as a caller without wide access
// makes it: the glyph it finds gives the same outline as the character.
int Format4Glyph(const std::vector<uint8_t>& cmap, char16_t ch) {
  auto u16 = [&](size_t at) { return at + 1 < cmap.size() ? int(cmap[at] << 8 | cmap[at + 1]) : -1; };
  int count = u16(2);
  size_t sub = 0;
  for (int i = 0; i < count; ++i) {
    size_t rec = 4 + 8 * size_t(i);
    if (u16(rec) == 3 && (u16(rec + 2) == 1 || u16(rec + 2) == 0))
      sub = size_t(u16(rec + 4)) << 16 | size_t(u16(rec + 6));
  }
  if (sub == 0 || u16(sub) != 4) return -1;
  int segs = u16(sub + 6) / 2;
  size_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
  for (int s = 0; s < segs; ++s) {
    if (u16(ends + 2 * s) < ch) continue;
    if (u16(starts + 2 * s) > ch) return 0;
    int delta = u16(deltas + 2 * s), range = u16(ranges + 2 * s);
    if (range == 0) return (ch + delta) & 0xFFFF;
    int g = u16(ranges + 2 * s + range + 2 * (ch - u16(starts + 2 * s)));
    return g == 0 ? 0 : (g + delta) & 0xFFFF;
  }
  return 0;
}

TEST(GlyphOutline, GlyphIndicesFromTheCmapGiveTheCharactersOutline) {
  ScopedScreen screen;
  FontScope font(screen.dc, u"Arial", -30);
  const DWORD tag = 'c' | 'm' << 8 | 'a' << 16 | DWORD('p') << 24;
  DWORD size = GetFontData(screen.dc, tag, 0, nullptr, 0);
  ASSERT_NE(size, GDI_ERROR);
  std::vector<uint8_t> cmap(size);
  ASSERT_EQ(GetFontData(screen.dc, tag, 0, cmap.data(), size), size);
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string id = Shell(python + " -c \"import sys; from fontTools.ttLib import TTFont; "
                                "print(TTFont(sys.argv[1]).getGlyphID('A'))\" '" + FontFile("Liberation Sans") + "'");
  EXPECT_EQ(Format4Glyph(cmap, u'A'), std::stoi(id));
  for (char16_t ch : {u'A', u'z', u'\u20AC', u'\u0416'}) {
    int glyph = Format4Glyph(cmap, ch);
    ASSERT_GT(glyph, 0) << int(ch);
    EXPECT_EQ(Outline(screen.dc, UINT(glyph), GGO_NATIVE | GGO_GLYPH_INDEX), Outline(screen.dc, ch, GGO_NATIVE));
  }
  EXPECT_EQ(Format4Glyph(cmap, 0x0001), 0);  // below the first segment: glyph 0
}

}  // namespace
}  // namespace lumen::gdi::test
