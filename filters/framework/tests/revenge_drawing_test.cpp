// Drawing calls of librevenge importers drawn on a DIB: shapes land where their inches say, pens,
// dashes, fills and texts look as their styles say, and recorded pages replay alone with their master.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>

#include "gdi_test_util.h"
#include "revenge_drawing.h"
#include "revenge_geometry.h"

namespace lumen::revenge {
namespace {

using gdi::test::Canvas;
using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

RVNGPropertyList Fill(const char* colour) {
  RVNGPropertyList style;
  style.insert("draw:stroke", "none");
  style.insert("draw:fill", "solid");
  style.insert("draw:fill-color", colour);
  return style;
}

RVNGPropertyList Box(double x, double y, double w, double h) {
  RVNGPropertyList box;
  box.insert("svg:x", x);
  box.insert("svg:y", y);
  box.insert("svg:width", w);
  box.insert("svg:height", h);
  return box;
}

RVNGPropertyList PageOf(double w, double h) {
  RVNGPropertyList page;
  page.insert("svg:width", w);
  page.insert("svg:height", h);
  return page;
}

// Ink bounds of one colour on a canvas.
struct Ink {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};
template <class Test>
Ink InkWhere(const Canvas& canvas, Test test) {
  Ink ink;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (test(canvas.At(x, y))) {
        ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
        ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
        ++ink.count;
      }
  return ink;
}
Ink InkOf(const Canvas& canvas, COLORREF colour) {
  return InkWhere(canvas, [colour](COLORREF c) { return c == colour; });
}
// Smoothed glyph edges are mixtures with the white ground: red enough, and not white.
Ink RedInk(const Canvas& canvas) {
  return InkWhere(canvas, [](COLORREF c) { return GetRValue(c) > 128 && GetGValue(c) < 160; });
}

TEST(RevengeDcPainter, ShapesLandWhereTheirInchesSay) {
  Canvas canvas(100, 100);
  RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
  painter.startPage(PageOf(10, 10));
  painter.setStyle(Fill("#ff0000"));
  painter.drawRectangle(Box(1, 2, 3, 4));
  Ink red = InkOf(canvas, kRed);
  EXPECT_EQ(red.x0, 10);
  EXPECT_EQ(red.y0, 20);
  EXPECT_NEAR(red.x1, 39, 1);
  EXPECT_NEAR(red.y1, 59, 1);

  // An ellipse of radii 2 and 1 inches about (7, 7): its box, and nothing at its box's corner.
  painter.setStyle(Fill("#0000ff"));
  RVNGPropertyList ellipse;
  ellipse.insert("svg:cx", 7.0);
  ellipse.insert("svg:cy", 7.0);
  ellipse.insert("svg:rx", 2.0);
  ellipse.insert("svg:ry", 1.0);
  painter.drawEllipse(ellipse);
  Ink blue = InkOf(canvas, kBlue);
  EXPECT_NEAR(blue.x0, 50, 1);
  EXPECT_NEAR(blue.x1, 89, 1);
  EXPECT_NEAR(blue.y0, 60, 1);
  EXPECT_NEAR(blue.y1, 79, 1);
  EXPECT_NE(canvas.At(51, 61), kBlue);
  // Filled area of an ellipse: pi * 20 * 10 pixels.
  EXPECT_NEAR(blue.count, 628, 30);
}

TEST(RevengeDcPainter, PathsFollowTheirLinesCurvesAndArcs) {
  // A half disc of radius 3 inches about (5, 5): M 2,5 A 3,3 to 8,5 Z, its sweep given as each of
  // the drawings' writers give it. Sweep false turns against the clock as seen: from the left end it
  // goes under the centre; true (and no sweep at all) over it.
  struct Case {
    const char* name;
    int form;  // 0 absent, 1 a flag, 2 a number
    bool sweep;
  } cases[] = {{"flag false", 1, false}, {"flag true", 1, true}, {"number 0", 2, false},
               {"number 1", 2, true},     {"no sweep", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(100, 100);
    RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
    painter.startPage(PageOf(10, 10));
    painter.setStyle(Fill("#00ff00"));
    RVNGPropertyListVector d;
    RVNGPropertyList move, arc, close;
    move.insert("librevenge:path-action", "M");
    move.insert("svg:x", 2.0);
    move.insert("svg:y", 5.0);
    arc.insert("librevenge:path-action", "A");
    arc.insert("svg:rx", 3.0);
    arc.insert("svg:ry", 3.0);
    arc.insert("librevenge:large-arc", false);
    if (c.form == 1) arc.insert("librevenge:sweep", c.sweep);
    if (c.form == 2) arc.insert("librevenge:sweep", c.sweep ? 1 : 0);
    arc.insert("svg:x", 8.0);
    arc.insert("svg:y", 5.0);
    close.insert("librevenge:path-action", "Z");
    d.append(move);
    d.append(arc);
    d.append(close);
    RVNGPropertyList path;
    path.insert("svg:d", d);
    painter.drawPath(path);
    Ink green = InkOf(canvas, kGreen);
    EXPECT_NEAR(green.y0, c.sweep ? 20 : 50, 1);
    EXPECT_NEAR(green.y1, c.sweep ? 50 : 79, 1);
    EXPECT_NEAR(green.x0, 20, 1);
    EXPECT_NEAR(green.x1, 79, 1);
    EXPECT_NEAR(green.count, 1414, 40);  // pi * 30^2 / 2
  }
}

TEST(RevengeDcPainter, PensHaveTheirWidthColourAndDashes) {
  Canvas canvas(200, 40);
  RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
  painter.startPage(PageOf(20, 4));
  RVNGPropertyList style;
  style.insert("draw:stroke", "dash");
  style.insert("svg:stroke-color", "#0000ff");
  style.insert("svg:stroke-width", 0.4);
  style.insert("draw:dots1", 1);
  style.insert("draw:dots1-length", 1.0);
  style.insert("draw:distance", 1.0);
  painter.setStyle(style);
  RVNGPropertyListVector points;
  RVNGPropertyList a, b;
  a.insert("svg:x", 0.0);
  a.insert("svg:y", 2.0);
  b.insert("svg:x", 20.0);
  b.insert("svg:y", 2.0);
  points.append(a);
  points.append(b);
  RVNGPropertyList line;
  line.insert("svg:points", points);
  painter.drawPolyline(line);
  Ink blue = InkOf(canvas, kBlue);
  EXPECT_NEAR(blue.y1 - blue.y0 + 1, 4, 1);
  // Dashes of 10 pixels with gaps of 10: about half the line is inked.
  EXPECT_NEAR(blue.count, 200 * 4 / 2, 60);
  EXPECT_EQ(canvas.At(5, 20), kBlue);
  EXPECT_NE(canvas.At(15, 20), kBlue);
}

// A shadow lies at its offset behind the shape, in its colour at its opacity over the paper.
TEST(RevengeDcPainter, ShadowsShowAtTheirOffsetAndOpacity) {
  struct Case {
    double opacity;
    COLORREF seen;
  } cases[] = {{1.0, RGB(0, 0, 128)}, {0.5, RGB(128, 128, 192)}, {0.0, RGB(255, 255, 255)}};
  for (const Case& c : cases) {
    Canvas canvas(100, 100);
    RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
    painter.startPage(PageOf(10, 10));
    RVNGPropertyList style = Fill("#ff0000");
    style.insert("draw:shadow", "visible");
    style.insert("draw:shadow-color", "#000080");
    style.insert("draw:shadow-offset-x", 1.0);
    style.insert("draw:shadow-offset-y", 2.0);
    style.insert("draw:shadow-opacity", c.opacity, librevenge::RVNG_PERCENT);
    painter.setStyle(style);
    painter.drawRectangle(Box(1, 1, 3, 3));
    EXPECT_EQ(canvas.At(25, 25), kRed) << c.opacity;
    // Right of the shape and below it: the shadow alone.
    EXPECT_EQ(canvas.At(45, 35), c.seen) << c.opacity;
    EXPECT_EQ(canvas.At(25, 55), c.seen) << c.opacity;
    EXPECT_EQ(canvas.At(5, 55), RGB(255, 255, 255)) << c.opacity;
  }
}

TEST(RevengeDcPainter, LineEndsCarryTheirMarkersPointingOut) {
  Canvas canvas(100, 100);
  RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
  painter.startPage(PageOf(10, 10));
  RVNGPropertyList style;
  style.insert("draw:stroke", "solid");
  style.insert("svg:stroke-color", "#0000ff");
  style.insert("svg:stroke-width", 0.0);
  // An arrow whose tip is the top centre of its box, as wide as 1 inch and 1.5 inches long.
  style.insert("draw:marker-end-path", "M10 0l-10 30h20z");
  style.insert("draw:marker-end-viewbox", "0 0 20 30");
  style.insert("draw:marker-end-width", 1.0);
  painter.setStyle(style);
  RVNGPropertyListVector points;
  for (double x : {1.0, 9.0}) {
    RVNGPropertyList p;
    p.insert("svg:x", x);
    p.insert("svg:y", 5.0);
    points.append(p);
  }
  RVNGPropertyList line;
  line.insert("svg:points", points);
  painter.drawPolyline(line);
  const Ink blue = InkOf(canvas, kBlue);
  EXPECT_EQ(blue.x0, 10);
  EXPECT_NEAR(blue.x1, 90, 1);
  EXPECT_NEAR(blue.y0, 45, 1);
  EXPECT_NEAR(blue.y1, 55, 1);
  // The arrow's body is wide where it meets the line, 15 pixels back from the tip.
  EXPECT_EQ(canvas.At(77, 46), kBlue);
  EXPECT_NE(canvas.At(89, 46), kBlue);
  EXPECT_NEAR(blue.count, 79 + 10 * 15 / 2, 25);
}

TEST(SvgPathData, IsReadIntoFiguresOfAbsolutePoints) {
  struct Case {
    const char* data;
    size_t figures;
    size_t segments;  // of the last figure
    double endX, endY;
    bool closed;
  };
  const Case cases[] = {
      {"M1 2l1 -1l20 20l-1 1zM11 11v12h1v-10z", 2, 3, 12, 13, true},
      {"M0,0 L10,0 20,5", 1, 2, 20, 5, false},   // pairs after L are more lines
      {"m1 1 2 2h3v-1", 1, 3, 6, 2, false},      // pairs after m are relative lines
      {"M1-2.5.5.5", 1, 1, .5, .5, false},       // signs and points start numbers
      {"M0 0C1 1 2 1 3 0S5 -1 6 0", 1, 2, 6, 0, false},
      {"M0 0Q1 1 2 0T4 0", 1, 2, 4, 0, false},
      {"M0 0A5 5 0 0 1 10 0", 1, 2, 10, 0, false},  // a half circle: two quarter Beziers
      {"M0 0L1 1 junk L5 5", 1, 1, 1, 1, false},    // stops at what it cannot read
      {"M3", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const std::vector<Figure> figures = ParseSvgPath(c.data);
    ASSERT_EQ(figures.size(), c.figures);
    if (figures.empty()) continue;
    EXPECT_EQ(figures.back().segments.size(), c.segments);
    EXPECT_NEAR(figures.back().End().x, c.endX, 1e-9);
    EXPECT_NEAR(figures.back().End().y, c.endY, 1e-9);
    EXPECT_EQ(figures.back().closed, c.closed);
  }
}

TEST(RevengeDcPainter, HatchesLieOnTheirGroundInsideTheShape) {
  Canvas canvas(100, 100);
  RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
  painter.startPage(PageOf(10, 10));
  RVNGPropertyList style;
  style.insert("draw:stroke", "none");
  style.insert("draw:fill", "hatch");
  style.insert("draw:fill-color", "#ff0000");
  style.insert("draw:fill-hatch-solid", true);
  style.insert("draw:color", "#0000ff");
  style.insert("draw:distance", 1.0);
  style.insert("draw:rotation", 0);
  painter.setStyle(style);
  painter.drawRectangle(Box(1, 1, 8, 8));
  // Lines 10 pixels apart across the square, on red; nothing outside it.
  const Ink blue = InkOf(canvas, kBlue), red = InkOf(canvas, kRed);
  EXPECT_EQ(blue.x0, 10);
  EXPECT_NEAR(blue.x1, 89, 1);
  EXPECT_NEAR(blue.count, 80 * 8, 80);
  EXPECT_NEAR(blue.count + red.count, 80 * 80, 200);
  for (int y = 10; y < 90; ++y) {
    SCOPED_TRACE(y);
    const bool line = canvas.At(50, y) == kBlue;
    EXPECT_EQ(line, canvas.At(50, y < 80 ? y + 10 : y - 10) == kBlue);
  }
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255));
}

TEST(RevengeDcPainter, TextsAreAlignedAndTurnedInTheirBoxes) {
  auto draw = [](const char* align, double rotate, const char* vertical) {
    auto canvas = std::make_unique<Canvas>(200, 200);
    RevengeDcPainter painter(canvas->dc(), PagePlacement{0, 0, 20});
    painter.startPage(PageOf(10, 10));
    RVNGPropertyList box = Box(1, 1, 8, 8);
    if (rotate != 0) box.insert("librevenge:rotate", rotate);
    box.insert("draw:textarea-vertical-align", vertical);
    painter.startTextObject(box);
    RVNGPropertyList paragraph;
    paragraph.insert("fo:text-align", align);
    painter.openParagraph(paragraph);
    RVNGPropertyList span;
    span.insert("fo:font-size", 72.0, librevenge::RVNG_POINT);
    span.insert("fo:color", "#ff0000");
    span.insert("style:font-name", "DejaVu Sans");
    painter.openSpan(span);
    painter.insertText("Lumen");
    painter.closeSpan();
    painter.closeParagraph();
    painter.endTextObject();
    return RedInk(*canvas);
  };
  const Ink left = draw("left", 0, "top"), centre = draw("center", 0, "middle"), right = draw("end", 0, "bottom");
  ASSERT_GT(left.count, 50);
  EXPECT_NEAR(left.x0, 20, 4);
  EXPECT_NEAR(right.x1, 180, 4);
  EXPECT_NEAR((centre.x0 + centre.x1) / 2, 100, 4);
  EXPECT_NEAR((centre.y0 + centre.y1) / 2, 100, 8);
  EXPECT_LT(left.y1, 80);
  EXPECT_GT(right.y0, 120);
  // Wider than high, and after a quarter turn higher than wide, still about the box's centre.
  EXPECT_GT(centre.x1 - centre.x0, 2 * (centre.y1 - centre.y0));
  const Ink turned = draw("center", 90, "middle");
  EXPECT_GT(turned.y1 - turned.y0, 2 * (turned.x1 - turned.x0));
  EXPECT_NEAR((turned.y0 + turned.y1) / 2, 100, 8);
}

// A text box's turn counts clockwise, as libvisio's own converter draws it: 270 degrees read from the
// bottom up, so the text's first letter lies below its last.
TEST(RevengeDcPainter, ATextTurnedThreeQuartersReadsUpwards) {
  auto canvas = std::make_unique<Canvas>(200, 200);
  RevengeDcPainter painter(canvas->dc(), PagePlacement{0, 0, 20});
  painter.startPage(PageOf(10, 10));
  RVNGPropertyList box = Box(1, 1, 8, 8);
  box.insert("librevenge:rotate", 270.0);
  box.insert("draw:textarea-vertical-align", "middle");
  painter.startTextObject(box);
  RVNGPropertyList paragraph;
  paragraph.insert("fo:text-align", "center");
  painter.openParagraph(paragraph);
  for (const char* part : {"L", "umen"}) {
    RVNGPropertyList span;
    span.insert("fo:font-size", 72.0, librevenge::RVNG_POINT);
    span.insert("fo:color", part[1] ? "#00c000" : "#ff0000");
    span.insert("style:font-name", "DejaVu Sans");
    painter.openSpan(span);
    painter.insertText(part);
    painter.closeSpan();
  }
  painter.closeParagraph();
  painter.endTextObject();
  const Ink first = RedInk(*canvas);
  const Ink rest = InkWhere(*canvas, [](COLORREF c) { return GetGValue(c) > 128 && GetRValue(c) < 100; });
  ASSERT_GT(first.count, 20);
  ASSERT_GT(rest.count, 50);
  EXPECT_GT(first.y0, rest.y1 - 4) << "the first letter below the others";
}

TEST(RevengeDcPainter, LinesBreakBetweenWordsOnlyWhateverTheirSpans) {
  // In a box too narrow for either text: "Lu" and "men" of two spans are one word on one line, "Lu men"
  // two words on two lines.
  auto height = [](std::vector<const char*> pieces) {
    Canvas canvas(200, 200);
    RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 20});
    painter.startPage(PageOf(10, 10));
    painter.startTextObject(Box(1, 1, 1, 8));
    painter.openParagraph(RVNGPropertyList());
    RVNGPropertyList span;
    span.insert("fo:font-size", 36.0, librevenge::RVNG_POINT);
    span.insert("fo:color", "#ff0000");
    for (const char* piece : pieces) {
      painter.openSpan(span);
      painter.insertText(piece);
      painter.closeSpan();
    }
    painter.closeParagraph();
    painter.endTextObject();
    const Ink ink = RedInk(canvas);
    return ink.y1 - ink.y0;
  };
  const int one = height({"Lu", "men"}), two = height({"Lu ", "men"});
  EXPECT_GT(one, 5);
  EXPECT_LT(one, 15);
  EXPECT_GT(two, 15);
}

// A text a little narrower than its box stays on one line at every scale the page is drawn at: the
// whole pixels of a small font's advances do not add up to a wider line.
TEST(RevengeDcPainter, ATextThatFitsItsBoxKeepsOneLineAtEveryScale) {
  const std::u16string text = u"Bold Custom Color 10'-0\"";
  // Its width in inches, from the font at 100 pixels a point.
  Canvas probe(10, 10);
  LOGFONTW font{};
  font.lfHeight = -1000;
  font.lfWeight = FW_BOLD;
  std::copy_n(u"Liberation Sans", 15, font.lfFaceName);
  HFONT big = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(probe.dc(), big);
  SIZE size{};
  GetTextExtentPoint32W(probe.dc(), reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &size);
  SelectObject(probe.dc(), old);
  DeleteObject(big);
  const double inches = size.cx / 7200.0;
  ASSERT_GT(inches, 1.0);
  for (double scale : {13.0, 19.0, 27.0, 41.0, 57.0, 96.0}) {
    Canvas canvas(static_cast<int>(4 * scale), static_cast<int>(2 * scale));
    RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, scale});
    painter.startPage(PageOf(4, 2));
    painter.startTextObject(Box(0.1, 0.1, inches * 1.03, 1.5));
    painter.openParagraph(RVNGPropertyList());
    RVNGPropertyList span;
    span.insert("fo:font-size", 10.0, librevenge::RVNG_POINT);
    span.insert("fo:font-weight", "bold");
    span.insert("style:font-name", "Liberation Sans");
    span.insert("fo:color", "#ff0000");
    painter.openSpan(span);
    painter.insertText(librevenge::RVNGString("Bold Custom Color 10'-0\""));
    painter.closeSpan();
    painter.closeParagraph();
    painter.endTextObject();
    const Ink ink = RedInk(canvas);
    // One line of 10 points is less than 0.2 inches high.
    EXPECT_LT(ink.y1 - ink.y0, 0.2 * scale) << "at " << scale << " pixels an inch";
  }
}

TEST(RevengeDcPainter, PicturesAreStretchedOverTheirRectangles) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  Canvas canvas(100, 100);
  RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
  painter.startPage(PageOf(10, 10));
  RVNGPropertyList picture = Box(2, 3, 4, 5);
  picture.insert("librevenge:mime-type", "image/png");
  picture.insert("office:binary-data",
                 librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
  painter.drawGraphicObject(picture);
  Ink blue = InkOf(canvas, kBlue);
  EXPECT_EQ(blue.count, 40 * 50);
  EXPECT_EQ(blue.x0, 20);
  EXPECT_EQ(blue.y0, 30);

  // Bytes that are no picture draw nothing.
  picture.insert("office:binary-data", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char*>("junk"), 4));
  Canvas empty(100, 100);
  RevengeDcPainter other(empty.dc(), PagePlacement{0, 0, 10});
  other.drawGraphicObject(picture);
  EXPECT_EQ(empty.Count(RGB(255, 255, 255)), 100 * 100);
}

TEST(RevengeDcPainter, ShapesOutOfAnyRangeDrawNothingAndDoNotStop) {
  Canvas canvas(100, 100);
  RevengeDcPainter painter(canvas.dc(), PagePlacement{0, 0, 10});
  painter.startPage(PageOf(10, 10));
  RVNGPropertyList hatch = Fill("#ff0000");
  hatch.insert("draw:fill", "hatch");
  hatch.insert("draw:distance", 0.0);
  for (const RVNGPropertyList& style : {Fill("#ff0000"), hatch}) {
    painter.setStyle(style);
    painter.drawRectangle(Box(1e300, -1e300, 1e300, 1e300));
    painter.drawRectangle(Box(std::nan(""), 0, 1, std::nan("")));
    RVNGPropertyList ellipse;
    ellipse.insert("svg:cx", std::nan(""));
    ellipse.insert("svg:rx", 1e308);
    painter.drawEllipse(ellipse);
  }
  painter.startTextObject(Box(1e300, 1e300, -1, 1e300));
  RVNGPropertyList span;
  span.insert("fo:font-size", 1e300, librevenge::RVNG_POINT);
  painter.openSpan(span);
  painter.insertText("far away");
  painter.endTextObject();
  EXPECT_EQ(InkOf(canvas, kRed).count, 0);
}

TEST(RevengeRecorder, PagesReplayAloneWithTheirMasterAndFitTheTarget) {
  RevengeRecorder recorder;
  recorder.startDocument(RVNGPropertyList());
  RVNGPropertyList master;
  master.insert("draw:name", "Back");
  recorder.startMasterPage(master);
  recorder.setStyle(Fill("#00ff00"));
  recorder.drawRectangle(Box(0, 0, 1, 1));
  recorder.endMasterPage();
  recorder.startPage(PageOf(4, 2));
  recorder.setStyle(Fill("#ff0000"));
  recorder.drawRectangle(Box(0, 0, 4, 2));
  recorder.endPage();
  RVNGPropertyList second = PageOf(2, 4);
  second.insert("librevenge:master-page-name", "Back");
  recorder.startPage(second);
  recorder.setStyle(Fill("#0000ff"));
  recorder.drawRectangle(Box(1, 1, 1, 1));
  recorder.endPage();
  recorder.endDocument();

  ASSERT_EQ(recorder.PageCount(), 2u);
  EXPECT_DOUBLE_EQ(recorder.Size(0).width, 4);
  EXPECT_DOUBLE_EQ(recorder.Size(1).height, 4);
  EXPECT_DOUBLE_EQ(recorder.Size(2).width, 0);

  // Page 2 (2 x 4 inches) into 100 x 100: 25 units an inch; its master's square comes first.
  Canvas canvas(100, 100);
  RevengeDcPainter painter(canvas.dc(), RECT{0, 0, 100, 100});
  recorder.Replay(1, painter);
  EXPECT_EQ(painter.Pages(), 1);
  EXPECT_EQ(InkOf(canvas, kRed).count, 0);
  EXPECT_EQ(InkOf(canvas, kGreen).count, 25 * 25);
  const Ink blue = InkOf(canvas, kBlue);
  EXPECT_EQ(blue.x0, 25);
  EXPECT_EQ(blue.count, 25 * 25);
  recorder.Replay(7, painter);
  EXPECT_EQ(painter.Pages(), 1);
}

}  // namespace
}  // namespace lumen::revenge
