// Paths: fills, strokes and clips of a path against the same figures drawn directly, the fill modes,
// the bracket rules, and paths recorded in metafiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "metafile_test_util.h"

namespace lumen::gdi::test {
namespace {

const COLORREF kBlue = RGB(0, 0, 255);

const POINT kStar[5] = {{30, 2}, {48, 56}, {2, 22}, {58, 22}, {12, 56}};

TEST(Paths, FilledPathCoversThePixelsOfThePolygonInBothFillModes) {
  for (int mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(mode);
    Canvas path(64, 64), direct(64, 64);
    HBRUSH blue = CreateSolidBrush(kBlue);
    for (HDC dc : {path.dc(), direct.dc()}) {
      SelectObject(dc, blue);
      SelectObject(dc, GetStockObject(NULL_PEN));
      SetPolyFillMode(dc, mode);
    }
    ASSERT_TRUE(BeginPath(path.dc()));
    Polygon(path.dc(), kStar, 5);
    EXPECT_EQ(path.Count(kBlue), 0);  // figures in a bracket are not drawn
    ASSERT_TRUE(EndPath(path.dc()));
    ASSERT_TRUE(FillPath(path.dc()));
    Polygon(direct.dc(), kStar, 5);
    EXPECT_EQ(PictureOf(path).pixels, PictureOf(direct).pixels);
    // The star's middle is inside only by the winding rule.
    EXPECT_EQ(path.At(30, 30) == kBlue, mode == WINDING);
    EXPECT_FALSE(FillPath(path.dc()));  // the path is used up
    for (HDC dc : {path.dc(), direct.dc()}) SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
  }
}

TEST(Paths, StrokedPathIsTheOutlineThePenDraws) {
  Canvas path(64, 64), direct(64, 64);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  SelectObject(path.dc(), pen);
  SelectObject(direct.dc(), pen);
  BeginPath(path.dc());
  MoveToEx(path.dc(), 5, 5, nullptr);
  LineTo(path.dc(), 50, 10);
  LineTo(path.dc(), 40, 50);
  POINT more[3] = {{30, 55}, {10, 40}, {20, 20}};
  PolylineTo(path.dc(), more, 3);
  EndPath(path.dc());
  ASSERT_TRUE(StrokePath(path.dc()));
  POINT all[5] = {{5, 5}, {50, 10}, {40, 50}, {30, 55}, {10, 40}};
  Polyline(direct.dc(), all, 5);
  POINT last[2] = {{10, 40}, {20, 20}};
  Polyline(direct.dc(), last, 2);
  Picture a = PictureOf(path), b = PictureOf(direct);
  EXPECT_EQ(Mismatch(a, b, 0, 0), 0.0);
  SelectObject(path.dc(), GetStockObject(BLACK_PEN));
  SelectObject(direct.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Paths, ClipPathLimitsDrawing) {
  Canvas canvas(64, 64);
  HDC dc = canvas.dc();
  BeginPath(dc);
  Ellipse(dc, 10, 10, 50, 50);
  EndPath(dc);
  ASSERT_TRUE(SelectClipPath(dc, RGN_COPY));
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT all{0, 0, 64, 64};
  FillRect(dc, &all, blue);
  EXPECT_EQ(canvas.At(30, 30), kBlue);
  EXPECT_EQ(canvas.At(12, 12), kWhite);
  EXPECT_EQ(canvas.At(55, 30), kWhite);
  // The ellipse's area: about pi r^2 pixels.
  EXPECT_NEAR(canvas.Count(kBlue), 3.14159 * 20 * 20, 60);
  DeleteObject(blue);
}

// A clip path reaching a hundred million pixels past the canvas clips as its part on the canvas, in
// every combining mode (it is built only where it can clip).
TEST(Paths, AClipPathFarPastTheCanvasClipsAsItsPartOnIt) {
  const struct {
    int mode;
    const char* row;  // the canvas row filled through the clip: the path covers 10..29, the clip 20..39
  } cases[] = {
      {RGN_COPY, "..........####################"}, {RGN_AND, "....................##########"},
      {RGN_OR, "..........##############################"}, {RGN_DIFF, "..............................##########"},
      {RGN_XOR, "..........##########..........##########"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Canvas canvas(50, 8);
    HDC dc = canvas.dc();
    if (c.mode != RGN_COPY) IntersectClipRect(dc, 20, 0, 40, 8);
    BeginPath(dc);
    Rectangle(dc, 10, -100000000, 31, 100000000);  // less its right and bottom edge: columns 10..29
    EndPath(dc);
    ASSERT_TRUE(SelectClipPath(dc, c.mode));
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 50, 8};
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    std::string row;
    for (int x = 0; x < 50; ++x) row += canvas.At(x, 4) == kBlue ? '#' : '.';
    EXPECT_EQ(row, std::string(c.row) + std::string(50 - std::strlen(c.row), '.'));
    EXPECT_EQ(canvas.Count(kBlue), 8 * int(std::count(row.begin(), row.end(), '#')));
  }
}

TEST(Paths, BracketRulesAndPathReadBack) {
  Canvas canvas(32, 32);
  HDC dc = canvas.dc();
  EXPECT_FALSE(EndPath(dc));
  EXPECT_FALSE(FillPath(dc));
  EXPECT_FALSE(CloseFigure(dc));
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);
  BeginPath(dc);
  Rectangle(dc, 2, 2, 12, 8);
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);  // still open
  EndPath(dc);
  ASSERT_EQ(GetPath(dc, nullptr, nullptr, 0), 4);
  POINT p[4];
  BYTE t[4];
  ASSERT_EQ(GetPath(dc, p, t, 4), 4);
  // Counterclockwise from the top right; the compatible mode leaves out the right and bottom edges.
  EXPECT_EQ(p[0].x, 11);
  EXPECT_EQ(p[0].y, 2);
  EXPECT_EQ(p[2].x, 2);
  EXPECT_EQ(p[2].y, 7);
  EXPECT_EQ(t[0], PT_MOVETO);
  EXPECT_EQ(t[1], PT_LINETO);
  EXPECT_EQ(t[3], PT_LINETO | PT_CLOSEFIGURE);
  EXPECT_TRUE(AbortPath(dc));
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);
  // PolyDraw checks its whole list first.
  POINT bad[2] = {{0, 0}, {5, 5}};
  BYTE badTypes[2] = {PT_MOVETO, PT_BEZIERTO};
  EXPECT_FALSE(PolyDraw(dc, bad, badTypes, 2));
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 0);
}

// Ten thousand curves with control points at +-2e9: flattened evenly they would be 10^8 points.
std::vector<POINT> HugeCurves() {
  std::vector<POINT> pts(30001);
  for (size_t i = 0; i < pts.size(); ++i)
    pts[i] = {(i % 2) ? 2000000000 : -2000000000, (i / 2 % 2) ? 2000000000 : -1999999999};
  return pts;
}

TEST(Paths, HugeCurvesAreFlattenedFinelyOnlyWhereTheyCanBeSeen) {
  Canvas canvas(100, 100);
  HDC dc = canvas.dc();
  std::vector<POINT> pts = HugeCurves();
  BeginPath(dc);
  ASSERT_TRUE(PolyBezier(dc, pts.data(), DWORD(pts.size())));
  EndPath(dc);
  const int points = GetPath(dc, nullptr, nullptr, 0);
  EXPECT_GT(points, 10000);  // every curve ends where the next begins
  EXPECT_LE(points, (1 << 20) + 10001);
  EXPECT_TRUE(StrokePath(dc));
}

TEST(Paths, PolyDrawDrawsWhatItsTypesSay) {
  Canvas a(40, 40), b(40, 40);
  POINT pts[6] = {{5, 5}, {30, 5}, {30, 30}, {35, 35}, {20, 35}, {5, 30}};
  BYTE types[6] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
  ASSERT_TRUE(PolyDraw(a.dc(), pts, types, 6));
  MoveToEx(b.dc(), 5, 5, nullptr);
  LineTo(b.dc(), 30, 5);
  LineTo(b.dc(), 30, 30);
  LineTo(b.dc(), 5, 5);
  POINT bez[3] = {{35, 35}, {20, 35}, {5, 30}};
  PolyBezierTo(b.dc(), bez, 3);
  EXPECT_EQ(PictureOf(a).pixels, PictureOf(b).pixels);
}

// A path in a metafile plays back as the path drawn directly.
TEST(Paths, RecordedPathsPlayBackAlike) {
  auto draw = [](HDC dc) {
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ old = SelectObject(dc, blue);
    SetPolyFillMode(dc, WINDING);
    BeginPath(dc);
    Polygon(dc, kStar, 5);
    Ellipse(dc, 40, 40, 60, 60);
    EndPath(dc);
    StrokeAndFillPath(dc);
    BeginPath(dc);
    Rectangle(dc, 0, 30, 20, 60);
    EndPath(dc);
    SelectClipPath(dc, RGN_COPY);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 64, 64};
    FillRect(dc, &r, red);
    SelectObject(dc, old);
    DeleteObject(blue);
    DeleteObject(red);
  };
  RECT frame{0, 0, 2000, 2000};  // any frame that holds the drawing: the test plays it back unit for unit
  HDC rec = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
  draw(rec);
  HENHMETAFILE mf = CloseEnhMetaFile(rec);
  ASSERT_TRUE(mf);
  std::vector<uint8_t> bits = BitsOf(mf);
  std::set<uint32_t> types;
  for (const RecordInfo& r : RecordsOf(bits)) types.insert(r.type);
  for (uint32_t t : {EMR_BEGINPATH, EMR_ENDPATH, EMR_STROKEANDFILLPATH, EMR_SELECTCLIPPATH}) EXPECT_TRUE(types.count(t)) << t;
  // Played into a rectangle that puts each device unit back where it was.
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(mf, sizeof h, &h);
  double k = double(h.szlDevice.cx) / (h.szlMicrometers.cx / 10.0);
  RECT rect{0, 0, int(std::lround(2000 * k)), int(std::lround(2000 * double(h.szlDevice.cy) / (h.szlMicrometers.cy / 10.0)))};
  Canvas played(64, 64), direct(64, 64);
  PlayEnhMetaFile(played.dc(), mf, &rect);
  draw(direct.dc());
  EXPECT_LT(Mismatch(PictureOf(played), PictureOf(direct), 1, 0), 0.01);
  EXPECT_EQ(played.At(10, 45), RGB(255, 0, 0));
  EXPECT_EQ(played.At(50, 50), kBlue);
  DeleteEnhMetaFile(mf);
}

}  // namespace
}  // namespace lumen::gdi::test
