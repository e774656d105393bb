// Drawing of vector display lists at the pixels the renderer's rules fix, rule by rule: curve points,
// the page transform, pixel rules of lines, points, colours and fills, dashes, clip records and the
// crop region, layers, pattern fills, pen tables and type 263. The fixture page with all of them
// together is drawn through a content stream in document_file_drawing_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "control/content/tests/vector_test_support.h"
#include "control/content/vector_block.h"
#include "control/content/vector_draw_pass.h"

namespace {

using lumen::control::BlockDrawParams;
using lumen::control::PenRecord;
using namespace vector_test;

void DrawList(const List& list, const BlockDrawParams& params, int32_t type = 257) {
  auto block = MakeBlockOf(type, {list.bytes()});
  if (type == 263) block->DrawPrecise(params);
  else block->Draw(params);
}

TEST(VectorRenderer, CurvePointCounts) {
  // 5-degree steps plus the end point; a sweep too long is bounded, a sweep that is no number draws nothing.
  struct Case {
    float sweep;
    size_t points;
  };
  const Case cases[] = {{90, 19}, {-90, 19}, {3, 2}, {0, 2}, {360, 73}, {720, 145}, {1e9f, 1441}, {NAN, 0}, {INFINITY, 0}};
  std::vector<double> coords;
  for (const Case& c : cases) {
    const std::vector<uint8_t> arc = ArcRecord(0, 0, 100, 50, 0, c.sweep).Build();
    lumen::control::vector_draw::ArcPoints(arc.data(), false, &coords);
    EXPECT_EQ(coords.size() / 2, c.points) << c.sweep;
  }
  const std::vector<uint8_t> arc = ArcRecord(0, 0, 100, 50, 0, 90).Build();
  lumen::control::vector_draw::ArcPoints(arc.data(), false, &coords);
  EXPECT_EQ(coords[0], 100);
  EXPECT_EQ(coords[1], 0);
  EXPECT_EQ(coords[36], 0);  // cos 90 degrees is not quite 0: truncated toward zero it is
  EXPECT_EQ(coords[37], 50);
  const std::vector<uint8_t> circle = Rec(9).I({10, 10, 5}).Build();
  lumen::control::vector_draw::CirclePoints(circle.data(), false, &coords);
  ASSERT_EQ(coords.size(), 146u);
  EXPECT_EQ(coords[0], coords[144]);
  EXPECT_EQ(coords[1], coords[145]);
}

TEST(VectorRenderer, PageTransformOfBothBlockTypes) {
  // Page 0..99 x 0..49 (W 100, H 50), scale 2, destination corner (3, 4).
  BlockDrawParams p{};
  p.PageMaxX = 99;
  p.PageMaxY = 49;
  p.ScaleX = p.ScaleY = 2;
  p.X = 3;
  p.Y = 4;
  struct Case {
    const char* name;
    bool precise;
    int flip_x, flip_y, y_toggle;
    double rotation, offset;
    double x, y;
    POINT expected;
  };
  const Case cases[] = {
      {"y mirrored", false, 0, 0, 0, 0, 0, 10, 5, {23, 94}},
      {"y toggle: not mirrored", false, 0, 0, 1, 0, 0, 10, 5, {23, 14}},
      {"flip y with the toggle: mirrored", false, 0, 1, 1, 0, 0, 10, 5, {23, 94}},
      {"flip x", false, 1, 0, 1, 0, 0, 10, 5, {183, 14}},
      {"rotated 90 degrees", false, 0, 0, 1, 90, 0, 50, 45, {93, 104}},
      {"257 truncates the offset first", false, 0, 0, 1, 0, 0.5, 10, 5, {23, 14}},
      {"263 subtracts the offset, then truncates", true, 0, 0, 1, 0, 0.5, 10, 5, {21, 12}},
      {"263 truncates page-relative coordinates", true, 0, 0, 1, 0, 0, 10.7, 5.9, {23, 14}},
  };
  for (const Case& c : cases) {
    p.FlipX = c.flip_x;
    p.FlipY = c.flip_y;
    p.YToggle = c.y_toggle;
    p.Rotation = c.rotation;
    p.OffsetX = p.OffsetY = c.offset;
    const lumen::control::vector_draw::PageTransform t(p, c.precise);
    const POINT q = t.Geometry(c.x, c.y);
    EXPECT_EQ(q.x, c.expected.x) << c.name;
    EXPECT_EQ(q.y, c.expected.y) << c.name;
  }
}

TEST(VectorRenderer, PixelRules) {
  struct Case {
    const char* name;
    List list;
    void (*setup)(BlockDrawParams&);
    int y;                 // the row looked at
    std::string expected;  // x 8 to 15: '#' the ink, '.' white
    COLORREF ink;
  };
  const auto none = [](BlockDrawParams&) {};
  std::vector<Case> cases;
  cases.push_back({"a line whose ends fall on one pixel is one pixel long", List().Line(10, 5, 10, 5), none, 5,
                   "..#.....", kBlack});
  cases.push_back({"a point on screen is one pixel in the pen colour", List().Attr(64, kRed).Add(Rec(10).I({11, 5})),
                   none, 5, "...#....", kRed});
  cases.push_back({"a point while printing is a line of no length", List().Add(Rec(10).I({11, 5})),
                   [](BlockDrawParams& p) { p.Printing = 1; }, 5, "........", kBlack});
  cases.push_back({"keep drawing colours turns the contrast rule off", List().Attr(64, 0xFAFAFA).Line(8, 5, 16, 5),
                   [](BlockDrawParams& p) { p.KeepColors = 1; }, 5, "########", 0xFAFAFA});
  cases.push_back({"a colour close to a green page turns magenta",
                   List().Attr(64, 0x05FA05).Line(8, 5, 16, 5), [](BlockDrawParams& p) { p.BackgroundColor = kGreen; },
                   5, "########", 0xFF00FF});
  cases.push_back({"monochrome: colour records change nothing",
                   List().Attr(64, kRed).Attr(69, 3).Line(8, 5, 16, 5),
                   [](BlockDrawParams& p) {
                     static const PenRecord pen{3, kGreen, 0, 0};
                     p.Pens = &pen;
                     p.PenCount = 1;
                     p.Monochrome = 1;
                     p.MonochromeColor = kBlue;
                   },
                   5, "########", kBlue});
  cases.push_back({"monochrome: pen in background colour still switches",
                   List().Attr(70, 0).Line(8, 5, 16, 5),
                   [](BlockDrawParams& p) {
                     p.Monochrome = 1;
                     p.MonochromeColor = kBlue;
                     p.BackgroundColor = kRed;
                   },
                   5, "########", kRed});
  cases.push_back({"dash lengths that truncate to 0 pixels draw solid",
                   List().Add(Rec(77).I({2, 4, 2})).Line(80, 50, 160, 50),
                   [](BlockDrawParams& p) {
                     p.ScaleX = p.ScaleY = 0.1;
                   },
                   5, "########", kBlack});
  cases.push_back({"a filled rectangle without FillPolygons is its outline",
                   List().Attr(65, kRed).Rect(16, 8, 2, 15, 8),
                   [](BlockDrawParams& p) { p.FillPolygons = 0; }, 5, "#......#", kBlack});
  cases.push_back({"with FillPolygons the same rectangle is filled", List().Attr(65, kRed).Rect(16, 8, 2, 15, 8),
                   none, 5, "#??????#", kBlack});
  cases.push_back({"a geometric pen of width 0 is one pixel wide", List().Attr(66, 0).Line(8, 5, 16, 5).Line(8, 6, 16, 6),
                   [](BlockDrawParams& p) { p.GeometricPens = 1; }, 7, "........", kBlack});
  for (const Case& c : cases) {
    Canvas canvas(40, 12);
    BlockDrawParams p = ParamsFor(canvas);
    c.setup(p);
    DrawList(c.list, p);
    EXPECT_EQ(canvas.Row(c.y, 8, 15, c.ink), c.expected) << c.name;
  }
}

TEST(VectorRenderer, DashPatternCarriesItsPhaseAndSkipsWhatCannotShow) {
  // Along a polyline the pattern goes on from segment to segment.
  Canvas canvas(60, 20);
  List list;
  list.Add(Rec(77).I({2, 3, 2})).Points(5, {{0, 5}, {7, 5}, {7, 15}});
  DrawList(list, ParamsFor(canvas));
  EXPECT_EQ(canvas.Row(5, 0, 7, kBlack), "###..###");
  EXPECT_EQ(canvas.Column(7, 5, 15, kBlack), "#..###..##.");

  // A line running far outside the picture shows, inside it, the dashes the walk of the whole line
  // puts there: the walk skips the hidden part but keeps the phase and the minor coordinate.
  Canvas part(200, 20);
  BlockDrawParams p = ParamsFor(part);
  p.PageMaxX = 100400;
  p.OffsetX = 99800;  // shows x 99800 to 99999 of the line, where it runs at y 12
  List long_line;
  long_line.Add(Rec(77).I({2, 7, 5})).Line(0, 3, 100400, 13);
  DrawList(long_line, p);
  std::string expected;
  for (int k = 99800; k < 100000; ++k) expected += k % 12 < 7 ? '#' : '.';
  EXPECT_EQ(part.Row(12, 0, 199, kBlack), expected);
  EXPECT_EQ(part.Count(kBlack), int(std::count(expected.begin(), expected.end(), '#')));

  // A dash that starts inside and ends far outside, past a corner on the edge of the picture, still
  // draws its part inside.
  Canvas edge(40, 10);
  BlockDrawParams pe = ParamsFor(edge);
  pe.PageMaxX = 100000;
  DrawList(List().Add(Rec(77).I({2, 50, 5})).Points(5, {{0, 5}, {41, 5}, {100000, 5}}), pe);
  EXPECT_EQ(edge.Row(5, 0, 39, kBlack), std::string(40, '#'));
}

// The pattern that pixels 0 to n-1 of a line walked from pixel 0 show: runs of dashes ('#') and
// gaps ('.'), repeated.
std::string Pattern(const std::vector<int>& runs, int n) {
  std::string out;
  for (size_t i = 0; int(out.size()) < n; i = (i + 1) % runs.size()) out += std::string(size_t(runs[i]), i % 2 ? '.' : '#');
  return out.substr(0, size_t(n));
}

// A line drawn as many short pieces, each beginning where the one before ended, is dashed as one
// line: as a polyline of the same points and as one straight line. Pieces that do not meet, or a new
// pattern, begin the pattern again.
TEST(VectorRenderer, DashPatternRunsOnAcrossPiecesThatMeet) {
  const std::string dashed = Pattern({6, 4}, 60);
  List pieces, polyline, line;
  std::vector<POINT> points;
  for (auto* list : {&pieces, &polyline, &line}) list->Add(Rec(77).I({2, 6, 4}));
  for (int x = 0; x < 60; x += 2) pieces.Line(x, 5, x + 2, 5), points.push_back({x, 5});
  points.push_back({60, 5});
  polyline.Points(5, points);
  line.Line(0, 5, 60, 5);
  for (const auto& [what, list] : {std::pair{"pieces", &pieces}, {"polyline", &polyline}, {"line", &line}}) {
    Canvas canvas(70, 12);
    DrawList(*list, ParamsFor(canvas));
    EXPECT_EQ(canvas.Row(5, 0, 59, kBlack), dashed) << what;
  }

  // Three pieces of 5 pixels: the second meets the first, the third starts one pixel further on.
  Canvas apart(70, 12);
  DrawList(List().Add(Rec(77).I({2, 6, 4})).Line(0, 5, 5, 5).Line(5, 5, 10, 5).Line(11, 5, 16, 5), ParamsFor(apart));
  EXPECT_EQ(apart.Row(5, 0, 15, kBlack), "######....." + std::string("#####"));
  Canvas renewed(70, 12);
  DrawList(List().Add(Rec(77).I({2, 6, 4})).Line(0, 5, 8, 5).Add(Rec(77).I({2, 6, 4})).Line(8, 5, 16, 5),
           ParamsFor(renewed));
  EXPECT_EQ(renewed.Row(5, 0, 15, kBlack), "######..######..");
}

// Lengths are cut to whole pixels at the scale: a dash below a pixel still inks one pixel and a gap
// below one is no gap, so that a pattern neither stops at such a length (drawing the rest of its
// line solid, or not at all) nor loses a line. CENTER (800, 100, 10, 100) at 0.04 is 32, 4, 1, 4; the
// hidden edges' 50, 1, 50 is 2, 0, 2, whose second dash the first dash's end skips as at any scale.
TEST(VectorRenderer, DashesAndGapsBelowAPixel) {
  struct Case {
    const char* what;
    std::initializer_list<int32_t> pattern;
    std::vector<int> runs;
  };
  const Case cases[] = {{"centre line", {4, 800, 100, 10, 100}, {32, 4, 1, 4}},
                        {"hidden edges", {3, 50, 1, 50}, {2, 2}},
                        {"every length below a pixel", {2, 10, 10}, {1}},
                        {"a sparse pattern", {2, 10, 125}, {1, 5}}};
  for (const Case& c : cases) {
    Canvas canvas(130, 12);
    BlockDrawParams p = ParamsFor(canvas);
    p.ScaleX = p.ScaleY = 0.04;
    DrawList(List().Add(Rec(77).I(c.pattern)).Line(0, 125, 3000, 125), p);
    EXPECT_EQ(canvas.Row(5, 0, 119, kBlack), Pattern(c.runs, 120)) << c.what;
  }
}

TEST(VectorRenderer, ClipRecordsAndTheCropRegion) {
  Canvas canvas(60, 40);
  BlockDrawParams p = ParamsFor(canvas);
  // Shapes outside the clip polygon draw nothing.
  List outside;
  outside.Points(13, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}).Line(20, 20, 50, 20).Attr(65, kRed).Rect(16, 20, 25, 50, 35);
  DrawList(outside, p);
  EXPECT_EQ(canvas.Count(kWhite), 60 * 40);

  // With the crop area in force the crop region is the base clip: a clip reset goes back to it, and
  // it is still selected for the blocks after this one.
  HRGN crop = CreateRectRgn(5, 5, 30, 30);
  p.CropInForce = 1;
  p.CropRegion = crop;
  SelectClipRgn(canvas.dc(), crop);
  List reset;
  reset.Points(14, {{0, 0}, {12, 0}, {12, 40}, {0, 40}}).Line(0, 8, 60, 8).Add(Rec(15)).Line(0, 12, 60, 12);
  DrawList(reset, p);
  EXPECT_EQ(canvas.Row(8, 0, 14, kBlack), ".....#######...");
  EXPECT_EQ(canvas.Row(12, 0, 34, kBlack), std::string(5, '.') + std::string(25, '#') + std::string(5, '.'));
  HRGN selected = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetClipRgn(canvas.dc(), selected), 1);
  EXPECT_TRUE(EqualRgn(selected, crop));
  DeleteObject(selected);
  SelectClipRgn(canvas.dc(), nullptr);
  DeleteObject(crop);

  // Without a crop area the DC ends the pass as unclipped as it began.
  List any;
  any.Points(13, {{0, 0}, {5, 0}, {5, 5}});
  DrawList(any, ParamsFor(canvas));
  HRGN after = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(canvas.dc(), after), 0);
  DeleteObject(after);
}

TEST(VectorRenderer, AClipPolygonReachingFarPastTheCanvasClipsAsItsPartOnIt) {
  // The half below the diagonal y = x, once as a small triangle and once reaching 300,000 pixels
  // past the canvas each way: both clip a red fill of the canvas to the same pixels, as a clip
  // polygon and as one intersected with an earlier clip, with and without a crop area.
  auto draw = [](const std::vector<POINT>& diagonal, uint32_t code, bool crop) {
    Canvas canvas(60, 40);
    BlockDrawParams p = ParamsFor(canvas);
    HRGN region = CreateRectRgn(4, 6, 50, 33);
    if (crop) {
      p.CropInForce = 1;
      p.CropRegion = region;
      SelectClipRgn(canvas.dc(), region);
    }
    List list;
    if (code == 14) list.Points(13, {{0, 3}, {58, 3}, {58, 39}, {0, 39}});
    list.Points(code, diagonal).Attr(65, kRed).Rect(16, 0, 0, 59, 39);
    DrawList(list, p);
    SelectClipRgn(canvas.dc(), nullptr);
    DeleteObject(region);
    std::string pixels;
    for (int y = 0; y < canvas.height(); ++y) pixels += canvas.Row(y, 0, canvas.width() - 1, kRed) + "\n";
    return pixels;
  };
  const std::vector<POINT> small{{-100, -100}, {100, 100}, {-100, 100}};
  const std::vector<POINT> huge{{-300000, -300000}, {300000, 300000}, {-300000, 300000}};
  for (uint32_t code : {13u, 14u}) {
    for (bool crop : {false, true}) {
      SCOPED_TRACE(testing::Message() << "code " << code << (crop ? ", crop" : ""));
      const std::string expected = draw(small, code, crop);
      EXPECT_NE(expected.find('#'), std::string::npos);
      EXPECT_NE(expected.find('.'), std::string::npos);
      EXPECT_EQ(draw(huge, code, crop), expected);
    }
  }
}

TEST(VectorRenderer, LayerRecordsGateGeometryOnly) {
  // A clip record on a hidden layer still clips the shapes that follow on a visible one.
  Canvas canvas(40, 20);
  const int32_t layers[] = {0, 1};
  BlockDrawParams p = ParamsFor(canvas);
  p.LayerStates = layers;
  p.LayerStateCount = 2;
  List list;
  list.Attr(68, 0).Line(0, 2, 40, 2).Points(13, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}).Attr(68, 1).Line(0, 5, 40, 5);
  DrawList(list, p);
  EXPECT_EQ(canvas.Row(2, 0, 39, kBlack), std::string(40, '.'));
  EXPECT_EQ(canvas.Row(5, 0, 39, kBlack), std::string(20, '#') + std::string(20, '.'));
}

TEST(VectorRenderer, PatternFillPutsBackTheTextAndBackgroundColours) {
  Canvas canvas(40, 20);
  SetTextColor(canvas.dc(), 0x123456);
  SetBkColor(canvas.dc(), 0x654321);
  List list;
  list.Add(Rec(78).I({0, 8, 8, 0}).Bytes(CheckerPattern())).Attr(65, kRed).Add(Rec(79).I({3, 0})).Rect(16, 2, 2, 20, 18);
  DrawList(list, ParamsFor(canvas));
  EXPECT_GT(canvas.Count(kRed), 100);
  EXPECT_EQ(GetTextColor(canvas.dc()), 0x123456u);
  EXPECT_EQ(GetBkColor(canvas.dc()), 0x654321u);
}

TEST(VectorRenderer, PenNumberColourRules) {
  // An entry of colour -1 takes the remembered colours, and changes nothing only while the
  // remembered pen colour is -1 itself.
  const PenRecord pens[] = {{1, 0xFFFFFFFFu, -1, 0}, {2, kGreen, -1, 0}};
  struct Case {
    const char* name;
    List list;
    COLORREF ink;
  };
  const Case cases[] = {
      {"remembered colours taken", List().Attr(64, kRed).Attr(64, kBlue).Attr(69, 2).Attr(69, 1).Line(0, 5, 20, 5), kBlue},
      {"remembered -1: unchanged", List().Attr(64, kBlue).Attr(64, -1).Attr(69, 2).Attr(69, 1).Line(0, 5, 20, 5), kGreen},
      {"no entry of that number: unchanged", List().Attr(69, 2).Attr(69, 9).Line(0, 5, 20, 5), kGreen},
  };
  for (const Case& c : cases) {
    Canvas canvas(30, 10);
    BlockDrawParams p = ParamsFor(canvas);
    p.Pens = pens;
    p.PenCount = 2;
    p.PenWidthFactor = 1;
    DrawList(c.list, p);
    EXPECT_EQ(canvas.At(10, 5), c.ink) << c.name;
  }
}

TEST(VectorRenderer, PreciseBlocksDrawTheSameShapes) {
  Canvas canvas(60, 30);
  List list;
  list.Add(Rec(66).D({0.0})).Add(Rec(1).D({5.9, 5, 50, 5}));
  list.Attr(65, kRed).Add(Rec(4).I({4}).D({10, 10, 30, 10, 30, 20, 10, 20}));
  list.Add(Rec(40).I({0}));  // undefined: the rest of the chunk is not drawn
  list.Add(Rec(1).D({0, 28, 59, 28}));
  DrawList(list, ParamsFor(canvas), 263);
  EXPECT_EQ(canvas.Row(5, 4, 7, kBlack), ".###");
  EXPECT_EQ(canvas.At(20, 15), kRed);
  EXPECT_EQ(canvas.Row(28, 0, 59, kBlack), std::string(60, '.'));
}

}  // namespace
