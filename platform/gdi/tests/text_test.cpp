// Text output: what is measured is what is drawn, for alignments, escapements, spacing, mapping
// modes and DrawText's formatting; code pages of the A calls; text on a PDF page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "font_oracle.h"
#include "gdi/qt_device.h"
#include "gdi_test_util.h"
#include "kernel/code_pages.h"
#include "testing/test_support.h"

namespace lumen::gdi::test {
namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);


struct Box {
  int l = 0, t = 0, r = 0, b = 0;  // half-open
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "[" << b.l << "," << b.t << " - " << b.r << "," << b.b << ")";
}

// The box of the pixels that are not `background` (or that are `color`), empty when there are none.
Box InkBox(const Canvas& c, COLORREF color, bool other = false) {
  Box box{c.width(), c.height(), 0, 0};
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if ((c.At(x, y) == color) != other) {
        box.l = std::min(box.l, x), box.t = std::min(box.t, y);
        box.r = std::max(box.r, x + 1), box.b = std::max(box.b, y + 1);
      }
  if (box.r == 0) return {};
  return box;
}

TEST(TextOut, TheOpaqueCellIsTheMeasuredExtentForEachAlignmentAndEscapement) {
  // The extent box, placed by the alignment, then turned about the reference point by the escapement
  // (a quarter turn counter-clockwise takes an offset (dx, dy) to (dy, -dx) on the y-down device).
  const char* texts[] = {"Hn", "Lumen mark", "mix"};
  const UINT aligns[] = {TA_LEFT | TA_TOP, TA_RIGHT | TA_BASELINE, TA_CENTER | TA_BOTTOM, TA_CENTER | TA_BASELINE};
  const int x0 = 120, y0 = 110;
  for (LONG esc : {0, 900, 1800, 2700}) {
    for (UINT align : aligns) {
      for (const char* text : texts) {
        SCOPED_TRACE(::testing::Message() << text << " align " << align << " escapement " << esc);
        Canvas c(240, 220);
        FontScope font(c.dc(), u"Arial", -19, FW_NORMAL, DEFAULT_CHARSET, esc);
        SetBkMode(c.dc(), OPAQUE);
        SetBkColor(c.dc(), kRed);
        SetTextColor(c.dc(), kBlue);
        SetTextAlign(c.dc(), align);
        SIZE ext{};
        TEXTMETRICA tm{};
        int n = int(std::strlen(text));
        ASSERT_TRUE(GetTextExtentPoint32A(c.dc(), text, n, &ext));
        GetTextMetricsA(c.dc(), &tm);
        ASSERT_TRUE(TextOutA(c.dc(), x0, y0, text, n));
        int l = (align & TA_CENTER) == TA_CENTER ? -(ext.cx / 2) : (align & TA_RIGHT) ? -ext.cx : 0;
        int t = (align & TA_BASELINE) == TA_BASELINE ? -tm.tmAscent : (align & TA_BOTTOM) ? -ext.cy : 0;
        int a = l, b = l + ext.cx, cc = t, d = t + ext.cy;
        for (LONG turn = 0; turn < esc; turn += 900) {
          int na = cc, nb = d, nc = -b, nd = -a;
          a = na, b = nb, cc = nc, d = nd;
        }
        Box expected{x0 + a, y0 + cc, x0 + b, y0 + d};
        EXPECT_EQ(InkBox(c, kWhite, true), expected);
        EXPECT_EQ(c.Count(kWhite), c.width() * c.height() - (b - a) * (d - cc));
        EXPECT_GT(c.Count(kBlue), 0);
      }
    }
  }
}

TEST(TextOut, InkLiesInTheGlyphBlackBoxesAtTheMeasuredAdvances) {
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (LONG height : {-11, -16, -40, 25}) {
    for (const char* text : {"Wavy glyphs", "0123", "(Q)"}) {
      SCOPED_TRACE(::testing::Message() << text << " " << height);
      Canvas c(400, 90);
      FontScope font(c.dc(), u"Times New Roman", height);
      SetBkMode(c.dc(), TRANSPARENT);
      SetTextColor(c.dc(), kBlue);
      SetTextAlign(c.dc(), TA_BASELINE);
      const int x0 = 10, y0 = 60;
      TextOutA(c.dc(), x0, y0, text, int(std::strlen(text)));
      Box predicted{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
      int pen = x0;
      for (const char* p = text; *p; ++p) {
        GLYPHMETRICS gm{};
        INT w = 0;
        GetCharWidth32A(c.dc(), UINT(BYTE(*p)), UINT(BYTE(*p)), &w);
        ASSERT_NE(GetGlyphOutlineA(c.dc(), UINT(BYTE(*p)), GGO_METRICS, &gm, 0, nullptr, &identity), GDI_ERROR);
        if (*p != ' ') {
          int l = pen + gm.gmptGlyphOrigin.x, t = y0 - gm.gmptGlyphOrigin.y;
          predicted = {std::min(predicted.l, l), std::min(predicted.t, t), std::max(predicted.r, l + int(gm.gmBlackBoxX)),
                       std::max(predicted.b, t + int(gm.gmBlackBoxY))};
        }
        pen += w;
      }
      SIZE ext{};
      GetTextExtentPoint32A(c.dc(), text, int(std::strlen(text)), &ext);
      EXPECT_EQ(pen - x0, ext.cx);
      // Smoothed glyphs ink every pixel they cover a little of; the ink reaches the black box's
      // rounded-out edges or stops short of them by less than a pixel.
      Box ink = InkBox(c, kWhite, true);
      EXPECT_GE(ink.l, predicted.l);
      EXPECT_LE(ink.l, predicted.l + 1);
      EXPECT_LE(ink.r, predicted.r);
      EXPECT_GE(ink.r, predicted.r - 1);
      EXPECT_GE(ink.t, predicted.t);
      EXPECT_LE(ink.t, predicted.t + 1);
      EXPECT_LE(ink.b, predicted.b);
      EXPECT_GE(ink.b, predicted.b - 1);
    }
  }
}

TEST(ExtTextOut, AdvanceArraysRectanglesAndTheMixMode) {
  Canvas apart(200, 60), together(200, 60);
  for (Canvas* c : {&apart, &together}) SetBkMode(c->dc(), TRANSPARENT);
  FontScope f1(apart.dc(), u"Arial", -30), f2(together.dc(), u"Arial", -30);
  TextOutW(apart.dc(), 10, 5, u"I", 1);
  TextOutW(apart.dc(), 47, 5, u"I", 1);
  TextOutW(apart.dc(), 60, 5, u"I", 1);
  INT dx[] = {37, 13, 99};
  ASSERT_TRUE(ExtTextOutW(together.dc(), 10, 5, 0, nullptr, u"III", 3, dx));
  EXPECT_EQ(Join(apart.Picture(RGB(0, 0, 0))), Join(together.Picture(RGB(0, 0, 0))));

  // ETO_OPAQUE fills the rectangle in the background colour whatever the background mode, also
  // without text (the usual way to fill a rectangle fast).
  Canvas c(100, 80);
  SetBkMode(c.dc(), TRANSPARENT);
  SetBkColor(c.dc(), kRed);
  RECT r{10, 20, 50, 35};
  ASSERT_TRUE(ExtTextOutA(c.dc(), 0, 0, ETO_OPAQUE, &r, "", 0, nullptr));
  EXPECT_EQ(InkBox(c, kRed), (Box{10, 20, 50, 35}));
  EXPECT_EQ(c.Count(kRed), 40 * 15);

  // ETO_CLIPPED keeps the text inside the rectangle; the mix mode does not touch text.
  Canvas k(100, 80);
  FontScope big(k.dc(), u"Arial", -70);
  SetBkMode(k.dc(), TRANSPARENT);
  SetTextColor(k.dc(), kBlue);
  SetROP2(k.dc(), R2_XORPEN);
  RECT clip{20, 20, 40, 50};
  ExtTextOutA(k.dc(), 5, 0, ETO_CLIPPED, &clip, "W", 1, nullptr);
  Box ink = InkBox(k, kWhite, true);
  EXPECT_GT(k.Count(kBlue), 0);
  EXPECT_GE(ink.l, 20);
  EXPECT_GE(ink.t, 20);
  EXPECT_LE(ink.r, 40);
  EXPECT_LE(ink.b, 50);
  // Every pixel is blue over white by some share (the edges smoothed), none the blue XORed into it.
  for (int y = 0; y < k.height(); ++y)
    for (int x = 0; x < k.width(); ++x) {
      const COLORREF p = k.At(x, y);
      ASSERT_TRUE(GetRValue(p) == GetGValue(p) && GetBValue(p) == 255) << x << "," << y;
    }
}

TEST(TextOut, UpdateCpMovesTheCurrentPosition) {
  Canvas c(300, 60);
  FontScope font(c.dc(), u"Arial", -20);
  SIZE ext{};
  GetTextExtentPoint32A(c.dc(), "abc", 3, &ext);
  POINT p;
  SetTextAlign(c.dc(), TA_UPDATECP | TA_LEFT);
  MoveToEx(c.dc(), 50, 10, nullptr);
  TextOutA(c.dc(), 0, 0, "abc", 3);  // the coordinates are not used
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 50 + ext.cx);
  EXPECT_EQ(p.y, 10);
  SetTextAlign(c.dc(), TA_UPDATECP | TA_RIGHT);
  TextOutA(c.dc(), 0, 0, "abc", 3);
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 50);
  SetTextAlign(c.dc(), TA_UPDATECP | TA_CENTER);
  TextOutA(c.dc(), 0, 0, "abc", 3);
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 50);
  Box ink = InkBox(c, RGB(0, 0, 0));
  EXPECT_GE(ink.l, 50 - ext.cx / 2 - 1);
  EXPECT_LE(ink.r, 50 + ext.cx + 1);
}

TEST(TextOut, CharacterExtraAndJustificationWidenWhatIsMeasuredAndDrawn) {
  Canvas c(400, 60);
  FontScope font(c.dc(), u"Arial", -20);
  SIZE plain{}, spaced{}, justified{};
  GetTextExtentPoint32A(c.dc(), "a b c", 5, &plain);
  EXPECT_EQ(SetTextCharacterExtra(c.dc(), 3), 0);
  EXPECT_EQ(GetTextCharacterExtra(c.dc()), 3);
  GetTextExtentPoint32A(c.dc(), "a b c", 5, &spaced);
  EXPECT_EQ(spaced.cx, plain.cx + 5 * 3);
  SetTextCharacterExtra(c.dc(), 0);
  ASSERT_TRUE(SetTextJustification(c.dc(), 11, 2));  // 11 over the two blanks: 6 and 5
  GetTextExtentPoint32A(c.dc(), "a b c", 5, &justified);
  EXPECT_EQ(justified.cx, plain.cx + 11);
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), kRed);
  TextOutA(c.dc(), 20, 10, "a b c", 5);
  Box cell = InkBox(c, kWhite, true);
  EXPECT_EQ(cell.r - cell.l, justified.cx);
  SetTextJustification(c.dc(), 0, 0);
  GetTextExtentPoint32A(c.dc(), "a b c", 5, &justified);
  EXPECT_EQ(justified.cx, plain.cx);
}

TEST(TextOut, MappingModesScaleTextWithoutTurningIt) {
  // GM_COMPATIBLE: text takes the mapping's scale but never its mirror; a y-up space at twice the
  // scale draws what the plain space draws with a font twice as high.
  Canvas plain(200, 80), mapped(200, 80);
  {
    FontScope font(plain.dc(), u"Arial", -24);
    TextOutA(plain.dc(), 30, 20, "Rb", 2);
  }
  HDC dc = mapped.dc();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, -2, nullptr);
  SetViewportOrgEx(dc, 0, 80, nullptr);
  FontScope font(dc, u"Arial", -12);
  TextOutA(dc, 15, 30, "Rb", 2);  // device (30, 20)
  EXPECT_EQ(Join(plain.Picture(RGB(0, 0, 0))), Join(mapped.Picture(RGB(0, 0, 0))));
  SIZE half{}, full{};
  TEXTMETRICA tm{};
  GetTextExtentPoint32A(dc, "Rb", 2, &half);
  {
    FontScope f(plain.dc(), u"Arial", -24);
    GetTextExtentPoint32A(plain.dc(), "Rb", 2, &full);
    GetTextMetricsA(plain.dc(), &tm);
  }
  EXPECT_EQ(half.cx, Round(full.cx / 2.0));
  EXPECT_EQ(half.cy, Round(tm.tmAscent / 2.0) + Round(tm.tmDescent / 2.0));
}

TEST(TextOut, AdvancedModeTurnsTextWithTheWorldTransform) {
  // A world transform that turns a quarter counter-clockwise draws what an escapement of 90 degrees
  // draws in the compatible mode.
  Canvas turned(160, 160), escaped(160, 160);
  {
    FontScope font(escaped.dc(), u"Arial", -20, FW_NORMAL, DEFAULT_CHARSET, 900);
    TextOutA(escaped.dc(), 100, 120, "Fig", 3);
  }
  HDC dc = turned.dc();
  ASSERT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
  XFORM quarter{0, -1, 1, 0, 0, 0};  // (x, y) -> (y, -x)
  ASSERT_TRUE(SetWorldTransform(dc, &quarter));
  FontScope font(dc, u"Arial", -20);
  TextOutA(dc, -120, 100, "Fig", 3);  // device (100, 120)
  EXPECT_EQ(Join(escaped.Picture(RGB(0, 0, 0))), Join(turned.Picture(RGB(0, 0, 0))));
}

TEST(TextOut, UnderlineAndStrikeOutFollowTheFaceTables) {
  std::string xml = Ttx(FontFile("Liberation Sans"), "head post OS/2");
  double U = XmlInt(xml, "unitsPerEm"), em = 40;
  int ulTop = Round(-XmlInt(xml, "underlinePosition") * em / U);
  int ulSize = std::max(1, Round(XmlInt(xml, "underlineThickness") * em / U));
  int soTop = Round(XmlInt(xml, "yStrikeoutPosition") * em / U);
  int soSize = std::max(1, Round(XmlInt(xml, "yStrikeoutSize") * em / U));
  for (bool strike : {false, true}) {
    Canvas c(200, 100);
    LOGFONTW lf = Font(u"Arial", -40);
    (strike ? lf.lfStrikeOut : lf.lfUnderline) = 1;
    FontScope font(c.dc(), lf);
    SetTextAlign(c.dc(), TA_BASELINE);
    SIZE ext{};
    GetTextExtentPoint32A(c.dc(), "  ", 2, &ext);
    TextOutA(c.dc(), 30, 60, "  ", 2);  // blanks: only the line is drawn
    Box expected = strike ? Box{30, 60 - soTop, 30 + ext.cx, 60 - soTop + soSize}
                          : Box{30, 60 + ulTop, 30 + ext.cx, 60 + ulTop + ulSize};
    EXPECT_EQ(InkBox(c, RGB(0, 0, 0)), expected) << (strike ? "strike-out" : "underline");
    EXPECT_EQ(c.Count(RGB(0, 0, 0)), (expected.r - expected.l) * (expected.b - expected.t));
  }
}

TEST(TextOut, AnsiTextIsReadInTheCodePageOfTheFontsCharacterSet) {
  // Shift-JIS bytes with a SHIFTJIS_CHARSET font draw the same as the UTF-16 text.
  const char16_t wide[] = u"\u65E5\u672C a";
  std::string sjis = lumen::Utf16ToMultiByte(932, wide);
  ASSERT_EQ(sjis.size(), 6u);
  Canvas a(200, 60), w(200, 60);
  FontScope fa(a.dc(), u"MS Gothic", -24, FW_NORMAL, SHIFTJIS_CHARSET);
  FontScope fw(w.dc(), u"MS Gothic", -24, FW_NORMAL, SHIFTJIS_CHARSET);
  // Per-byte advances of the A call add up per character.
  INT dxA[] = {10, 20, 15, 15, 25, 40};
  INT dxW[] = {30, 30, 25, 40};
  ASSERT_TRUE(ExtTextOutA(a.dc(), 5, 5, 0, nullptr, sjis.data(), UINT(sjis.size()), dxA));
  ASSERT_TRUE(ExtTextOutW(w.dc(), 5, 5, 0, nullptr, wide, 4, dxW));
  EXPECT_GT(a.Count(RGB(0, 0, 0)), 50);
  EXPECT_EQ(Join(a.Picture(RGB(0, 0, 0))), Join(w.Picture(RGB(0, 0, 0))));
  SIZE sa{}, sw{};
  GetTextExtentPoint32A(a.dc(), sjis.data(), int(sjis.size()), &sa);
  GetTextExtentPoint32W(w.dc(), wide, 4, &sw);
  EXPECT_EQ(sa.cx, sw.cx);
}

TEST(GetTabbedTextExtent, TabsMoveToTheNextStop) {
  ScopedScreen screen;
  FontScope font(screen.dc, u"Arial", -16);
  TEXTMETRICA tm{};
  GetTextMetricsA(screen.dc, &tm);
  SIZE a{}, b{};
  GetTextExtentPoint32A(screen.dc, "a", 1, &a);
  GetTextExtentPoint32A(screen.dc, "b", 1, &b);
  DWORD plain = GetTabbedTextExtentA(screen.dc, "a\tb", 3, 0, nullptr);
  EXPECT_EQ(LOWORD(plain), 8 * tm.tmAveCharWidth + b.cx);  // default stops: eight average widths
  EXPECT_EQ(HIWORD(plain), tm.tmHeight);
  INT every[] = {50};
  EXPECT_EQ(LOWORD(GetTabbedTextExtentA(screen.dc, "a\tb\tb", 5, 1, every)), 100 + b.cx);
  INT stops[] = {30, 45};
  EXPECT_EQ(LOWORD(GetTabbedTextExtentA(screen.dc, "a\tb\tb", 5, 2, stops)), 45 + b.cx);
  EXPECT_EQ(LOWORD(GetTabbedTextExtentA(screen.dc, "", 0, 0, nullptr)), 0);
}

// --- DrawText ---

struct Measured {
  SIZE ext;
  TEXTMETRICA tm;
};
Measured Measure(HDC dc, const char* text) {
  Measured m{};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &m.ext);
  GetTextMetricsA(dc, &m.tm);
  return m;
}

TEST(DrawText, CalcRectMeasuresLinesAtLineBreaksAndWordBreaks) {
  ScopedScreen screen;
  HDC dc = screen.dc;
  FontScope font(dc, u"Arial", -16);
  const int h = Measure(dc, "x").tm.tmHeight;
  RECT r{10, 20, 110, 120};
  EXPECT_EQ(DrawTextA(dc, "one\r\nthree\rtwo\nfour", -1, &r, DT_CALCRECT), 4 * h);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 10 + Measure(dc, "three").ext.cx);
  EXPECT_EQ(r.bottom, 20 + 4 * h);
  // One line: DT_SINGLELINE keeps line breaks in the line.
  r = {0, 0, 10, 10};
  EXPECT_EQ(DrawTextA(dc, "abc def", -1, &r, DT_CALCRECT | DT_SINGLELINE), h);
  EXPECT_EQ(r.right, Measure(dc, "abc def").ext.cx);
  // Word breaks: lines as wide as fits, the blanks at a break left out; a word wider than the line
  // stays whole.
  int two = Measure(dc, "aaa bbb").ext.cx;
  r = {0, 0, two + 2, 0};
  EXPECT_EQ(DrawTextA(dc, "aaa bbb ccc dddddddddddddddddddd e", -1, &r, DT_CALCRECT | DT_WORDBREAK), 4 * h);
  EXPECT_EQ(r.right, Measure(dc, "dddddddddddddddddddd").ext.cx);
  r = {0, 0, two + 2, 0};
  EXPECT_EQ(DrawTextA(dc, "aaa bbb ccc", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * h);
  EXPECT_EQ(r.right, two);
  // Mnemonic prefixes are not measured; "&&" is one ampersand.
  r = {0, 0, 0, 0};
  DrawTextA(dc, "&File a&&b", -1, &r, DT_CALCRECT);
  EXPECT_EQ(r.right, Measure(dc, "File a&b").ext.cx);
  r = {0, 0, 0, 0};
  DrawTextA(dc, "&File", -1, &r, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r.right, Measure(dc, "&File").ext.cx);
  EXPECT_EQ(DrawTextA(dc, "x", 1, nullptr, DT_CALCRECT), 0);
}

TEST(DrawText, PlacesLinesInTheRectangle) {
  struct Case {
    UINT format;
    int dx, dy;  // expected offset of the cell box in the rectangle (-1: centred, -2: at the far edge)
  } cases[] = {{DT_LEFT | DT_TOP | DT_SINGLELINE, 0, 0},      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1, -1},
               {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, -2, -2}, {DT_CENTER, -1, 0},
               {DT_RIGHT | DT_VCENTER, -2, 0}};  // DT_VCENTER only acts on single lines
  const RECT rect{20, 10, 180, 90};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    Canvas c(200, 100);
    FontScope font(c.dc(), u"Arial", -18);
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), kRed);
    SetTextAlign(c.dc(), TA_BASELINE | TA_RIGHT);  // DrawText lays out from the top left regardless
    Measured m = Measure(c.dc(), "Gate");
    RECT r = rect;
    int height = DrawTextA(c.dc(), "Gate", 4, &r, k.format);
    int w = rect.right - rect.left, hgt = rect.bottom - rect.top;
    int x = rect.left + (k.dx == -1 ? (w - m.ext.cx) / 2 : k.dx == -2 ? w - m.ext.cx : 0);
    int y = rect.top + (k.dy == -1 ? (hgt - m.ext.cy) / 2 : k.dy == -2 ? hgt - m.ext.cy : 0);
    EXPECT_EQ(InkBox(c, kWhite, true), (Box{x, y, x + m.ext.cx, y + m.ext.cy}));
    EXPECT_EQ(height, y - rect.top + m.ext.cy);
  }
}

TEST(DrawText, ClipsToTheRectangleUnlessTold) {
  for (bool noClip : {false, true}) {
    Canvas c(200, 100);
    FontScope font(c.dc(), u"Arial", -40);
    RECT r{20, 20, 60, 45};
    DrawTextA(c.dc(), "Wide text", -1, &r, DT_SINGLELINE | (noClip ? DT_NOCLIP : 0));
    Box ink = InkBox(c, RGB(0, 0, 0));
    if (noClip) {
      EXPECT_GT(ink.r, 60);
      EXPECT_GT(ink.b, 45);
    } else {
      EXPECT_LE(ink.r, 60);
      EXPECT_EQ(ink.b, 45);  // the cell is taller than the rectangle: the text is cut at its bottom
      EXPECT_GE(ink.l, 20);
      EXPECT_GE(ink.t, 20);
    }
  }
  // An end ellipsis keeps a line inside the rectangle even without clipping.
  Canvas c(300, 60);
  FontScope font(c.dc(), u"Arial", -16);
  RECT r{10, 10, 70, 40};
  DrawTextA(c.dc(), "abcdefghijklmnopqrstuvwxyz", -1, &r, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
  Box ink = InkBox(c, RGB(0, 0, 0));
  EXPECT_LE(ink.r, 70);
  EXPECT_GT(ink.r, 50);
}

TEST(DrawText, UnderlinesTheMnemonic) {
  Canvas plain(200, 60), marked(200, 60);
  FontScope f1(plain.dc(), u"Arial", -20), f2(marked.dc(), u"Arial", -20);
  RECT r{10, 10, 190, 50};
  DrawTextA(plain.dc(), "File", -1, &r, DT_SINGLELINE);
  DrawTextA(marked.dc(), "&File", -1, &r, DT_SINGLELINE);
  int extra = marked.Count(RGB(0, 0, 0)) - plain.Count(RGB(0, 0, 0));
  EXPECT_GT(extra, 0);
  // The mark lies under the first letter only.
  INT f = 0;
  GetCharWidth32A(marked.dc(), 'F', 'F', &f);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (marked.At(x, y) != plain.At(x, y)) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 10 + f);
      }
  Canvas hidden(200, 60);
  FontScope f3(hidden.dc(), u"Arial", -20);
  DrawTextA(hidden.dc(), "&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_EQ(Join(hidden.Picture(RGB(0, 0, 0))), Join(plain.Picture(RGB(0, 0, 0))));
}

TEST(TextOut, PdfPagesGetTheTextAsOutlines) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdffonts >/dev/null 2>&1") != 0)
    GTEST_FAIL() << "poppler-utils is needed";
  const lumen::testing::TempDir temp;
  const std::string& dir = temp.path();
  std::string pdf = dir + "/fonts_text.pdf";
  HDC dc = CreatePdfDC(pdf, 100, 50, 72);
  ASSERT_NE(dc, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "text", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  HFONT font;
  {
    LOGFONTW lf = Font(u"Arial", -60);
    font = CreateFontIndirectW(&lf);
  }
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SIZE ext{};
  GetTextExtentPoint32A(dc, "HH", 2, &ext);
  ASSERT_TRUE(TextOutA(dc, 40, 30, "HH", 2));
  EndPage(dc);
  EndDoc(dc);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // No font in the file: the glyphs are filled outlines.
  std::string fonts = Shell("pdffonts '" + pdf + "' 2>&1");
  EXPECT_EQ(fonts.find("TrueType"), std::string::npos) << fonts;
  std::string png = dir + "/fonts_text";
  ASSERT_EQ(std::system(("pdftoppm -r 72 -gray -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
  std::ifstream in(png + ".pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  std::vector<uint8_t> grey(size_t(w) * h);
  in.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
  ASSERT_EQ(magic, "P5");
  // Dark pixels only inside the measured cell (40, 30) + extent.
  int dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (grey[size_t(y) * w + x] < 100) {
        ++dark;
        EXPECT_TRUE(x >= 39 && x <= 41 + ext.cx && y >= 29 && y <= 31 + ext.cy) << x << "," << y;
      }
  EXPECT_GT(dark, 200);
}

}  // namespace
}  // namespace lumen::gdi::test
