// Regions and clipping: boolean operations, shapes, and what clipping lets through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gdi_test_util.h"

namespace lumen::gdi::test {
namespace {

std::vector<RECT> RectsOf(HRGN rgn) {
  DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<uint8_t> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  EXPECT_EQ(GetRegionData(rgn, size, data), size);
  std::vector<RECT> rects(data->rdh.nCount);
  std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
  return rects;
}

int Area(HRGN rgn) {
  int a = 0;
  for (const RECT& r : RectsOf(rgn)) a += (r.right - r.left) * (r.bottom - r.top);
  return a;
}

TEST(Regions, CombineModes) {
  // Two overlapping squares: A = [0,10)^2, B = [5,15)^2, overlap 25 pixels.
  struct Case {
    int mode;
    int area;
    int kind;
    bool in55, in22, in1212;
  } cases[] = {
      {RGN_AND, 25, SIMPLEREGION, true, false, false},
      {RGN_OR, 175, COMPLEXREGION, true, true, true},
      {RGN_XOR, 150, COMPLEXREGION, false, true, true},
      {RGN_DIFF, 75, COMPLEXREGION, false, true, false},
      {RGN_COPY, 100, SIMPLEREGION, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.kind);
    EXPECT_EQ(Area(out), k.area);
    EXPECT_EQ(bool(PtInRegion(out, 5, 5)), k.in55);
    EXPECT_EQ(bool(PtInRegion(out, 2, 2)), k.in22);
    EXPECT_EQ(bool(PtInRegion(out, 12, 12)), k.in1212);
    EXPECT_FALSE(PtInRegion(out, 15, 15));  // right and bottom edges are outside
    // The bands hold no overlapping rectangles.
    auto rects = RectsOf(out);
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        RECT x = rects[i], y = rects[j];
        bool overlap = x.left < y.right && y.left < x.right && x.top < y.bottom && y.top < x.bottom;
        EXPECT_FALSE(overlap);
      }
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  EXPECT_EQ(CombineRgn(a, a, a, RGN_XOR), NULLREGION);  // the destination may be a source
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_AND), ERROR);
  DeleteObject(a);
}

TEST(Regions, BoxesOffsetsAndEquality) {
  HRGN r = CreateRectRgn(10, 20, 2, 4);  // corners in any order
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 20);
  EXPECT_EQ(OffsetRgn(r, -2, 6), SIMPLEREGION);
  GetRgnBox(r, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 26);
  HRGN same = CreateRectRgn(0, 10, 8, 26);
  EXPECT_TRUE(EqualRgn(r, same));
  RECT probe{7, 25, 20, 30};
  EXPECT_TRUE(RectInRegion(r, &probe));
  probe = {8, 0, 20, 30};
  EXPECT_FALSE(RectInRegion(r, &probe));
  HRGN empty = CreateRectRgn(3, 3, 3, 9);
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  for (HRGN h : {r, same, empty}) DeleteObject(h);
  EXPECT_EQ(GetRgnBox(r, &box), ERROR);  // deleted
}

TEST(Regions, OffsetsPastTheCoordinateRangeFailAndLeaveTheRegion) {
  const int limit = 1 << 27;
  HRGN r = CreateRectRgn(0, 0, 10, 20);
  const POINT refused[] = {{limit, 0}, {0, -limit - 1}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}, {-limit, limit}};
  RECT box;
  for (const POINT& d : refused) {
    EXPECT_EQ(OffsetRgn(r, d.x, d.y), ERROR) << d.x << "," << d.y;
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 20);
  }
  // Up to the end of the range itself, and back.
  EXPECT_EQ(OffsetRgn(r, limit - 10, -limit), SIMPLEREGION);
  GetRgnBox(r, &box);
  EXPECT_EQ(box.right, limit);
  EXPECT_EQ(box.top, -limit);
  EXPECT_EQ(OffsetRgn(r, 10 - limit, limit), SIMPLEREGION);
  // An empty region has no coordinates to leave the range.
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(OffsetRgn(empty, INT32_MAX, 0), NULLREGION);
  DeleteObject(empty);
  DeleteObject(r);
}

TEST(Clipping, ClipOffsetsPastTheCoordinateRangeFailAndLeaveTheClip) {
  const int limit = 1 << 27;
  Canvas c(20, 10);
  HRGN clip = CreateRectRgn(2, 1, 6, 4);
  SelectClipRgn(c.dc(), clip);
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  const POINT refused[] = {{limit, 0}, {0, -limit - 2}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}};
  for (const POINT& d : refused) {
    EXPECT_EQ(OffsetClipRgn(c.dc(), d.x, d.y), ERROR) << d.x << "," << d.y;
    GetClipRgn(c.dc(), got);
    EXPECT_TRUE(EqualRgn(got, clip)) << d.x << "," << d.y;
  }
  // Logical units scaled to device pixels are checked after the scaling.
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(c.dc(), 1, 1, nullptr);
  SetViewportExtEx(c.dc(), 1000, 1000, nullptr);
  EXPECT_EQ(OffsetClipRgn(c.dc(), limit / 500, 0), ERROR);
  EXPECT_EQ(OffsetClipRgn(c.dc(), 0, 1), NULLREGION);  // 1000 pixels down, off the surface
  EXPECT_EQ(OffsetClipRgn(c.dc(), 0, -1), SIMPLEREGION);
  GetClipRgn(c.dc(), got);
  EXPECT_TRUE(EqualRgn(got, clip));
  for (HRGN h : {clip, got}) DeleteObject(h);
}

TEST(Regions, ShapesMatchTheFilledFigures) {
  // An elliptic region holds exactly the pixels that Ellipse fills without a pen.
  Canvas c(24, 20);
  HGDIOBJ oldPen = SelectObject(c.dc(), GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  Ellipse(c.dc(), 2, 3, 21, 17);
  HRGN e = CreateEllipticRgn(2, 3, 20, 16);
  int mismatches = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) mismatches += bool(PtInRegion(e, x, y)) != (c.At(x, y) == RGB(0, 0, 0));
  EXPECT_EQ(mismatches, 0);
  // A polygon region agrees with Polygon's fill, in both fill modes.
  POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
  for (int mode : {ALTERNATE, WINDING}) {
    c.Clear();
    SetPolyFillMode(c.dc(), mode);
    Polygon(c.dc(), star, 5);
    HRGN p = CreatePolygonRgn(star, 5, mode);
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) wrong += bool(PtInRegion(p, x, y)) != (c.At(x, y) == RGB(0, 0, 0));
    EXPECT_EQ(wrong, 0) << mode;
    EXPECT_EQ(bool(PtInRegion(p, 10, 11)), mode == WINDING);
    DeleteObject(p);
  }
  SelectObject(c.dc(), oldPen);
  SelectObject(c.dc(), oldBrush);
  HRGN rr = CreateRoundRectRgn(0, 0, 20, 12, 8, 8);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 6));
  EXPECT_FALSE(PtInRegion(rr, 20, 6));
  EXPECT_EQ(CreatePolygonRgn(star, 1, ALTERNATE), nullptr);
  // Far-away coordinates are held within bounds instead of building a huge region.
  POINT huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
  HRGN h = CreatePolygonRgn(huge, 3, ALTERNATE);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(PtInRegion(h, 0, 0));
  for (HRGN x : {e, rr, h}) DeleteObject(x);
}

TEST(Regions, APolygonWithinABoxIsTheWholeRegionCutToTheBox) {
  // A star whose slanted edges cross every row from -100,000 to 100,000: within a box it
  // holds exactly the whole region's pixels there, in both fill modes, and only the box's rows.
  POINT star[] = {{0, -100000}, {90000, 100000}, {-100000, -30000}, {100000, -30000}, {-90000, 100000}};
  const RECT box{4480, -90015, 4537, -89979};  // across an edge near the top corner
  for (int mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(mode);
    const INT count = 5;
    HRGN whole = CreatePolygonRgn(star, 5, mode);
    HRGN within = CreatePolyPolygonRgnWithin(star, &count, 1, mode, &box);
    HRGN cut = CreateRectRgnIndirect(&box);
    ASSERT_TRUE(whole && within && cut);
    CombineRgn(cut, cut, whole, RGN_AND);
    EXPECT_TRUE(EqualRgn(within, cut));
    RECT bound{};
    GetRgnBox(within, &bound);
    EXPECT_GE(bound.top, box.top);
    EXPECT_LE(bound.bottom, box.bottom);
    EXPECT_GT(Area(within), 0);
    EXPECT_LT(Area(within), (box.right - box.left) * (box.bottom - box.top));
    EXPECT_GT(RectsOf(whole).size(), 100000u);
    for (HRGN r : {whole, within, cut}) DeleteObject(r);
  }
  // No box is the whole region; a box the polygon misses gives an empty one.
  const INT count = 5;
  HRGN unbounded = CreatePolyPolygonRgnWithin(star, &count, 1, ALTERNATE, nullptr);
  HRGN whole = CreatePolygonRgn(star, 5, ALTERNATE);
  EXPECT_TRUE(EqualRgn(unbounded, whole));
  const RECT away{200000, 0, 200010, 10};
  HRGN none = CreatePolyPolygonRgnWithin(star, &count, 1, ALTERNATE, &away);
  ASSERT_NE(none, nullptr);
  RECT empty{};
  EXPECT_EQ(GetRgnBox(none, &empty), NULLREGION);
  for (HRGN r : {unbounded, whole, none}) DeleteObject(r);
}

TEST(Clipping, ClipRegionsLimitDrawing) {
  Canvas c(20, 10);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 20, 10};
  HRGN left = CreateRectRgn(0, 0, 5, 10);
  HRGN right = CreateRectRgn(15, 0, 20, 10);
  EXPECT_EQ(SelectClipRgn(c.dc(), left), SIMPLEREGION);
  EXPECT_EQ(ExtSelectClipRgn(c.dc(), right, RGN_OR), COMPLEXREGION);
  FillRect(c.dc(), &all, black);
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 100);
  EXPECT_EQ(c.At(10, 5), RGB(255, 255, 255));
  // GetClipRgn hands back a copy in device pixels.
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(c.dc(), got), 1);
  EXPECT_EQ(Area(got), 100);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  // Lines are clipped pixel by pixel.
  c.Clear();
  MoveToEx(c.dc(), 0, 3, nullptr);
  LineTo(c.dc(), 20, 3);
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 10);
  // Removing the clip lets everything through.
  EXPECT_EQ(SelectClipRgn(c.dc(), nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(c.dc(), got), 0);
  FillRect(c.dc(), &all, black);
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 200);
  for (HRGN h : {left, right, got}) DeleteObject(h);
}

TEST(Clipping, IntersectExcludeAndSaveRestore) {
  Canvas c(20, 10);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 20, 10};
  int saved = SaveDC(c.dc());
  EXPECT_EQ(IntersectClipRect(c.dc(), 2, 2, 12, 8), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc(), 4, 4, 6, 6), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(c.dc(), 5, 5));
  EXPECT_TRUE(PtVisible(c.dc(), 3, 3));
  FillRect(c.dc(), &all, black);
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 60 - 4);
  RestoreDC(c.dc(), saved);
  EXPECT_TRUE(PtVisible(c.dc(), 5, 5));
  // With a viewport origin the clip rectangle is given in logical units.
  c.Clear();
  SetViewportOrgEx(c.dc(), 10, 0, nullptr);
  IntersectClipRect(c.dc(), 0, 0, 5, 10);
  FillRect(c.dc(), &all, black);
  EXPECT_EQ(c.At(10, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.At(9, 0), RGB(255, 255, 255));
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 50);
  RECT box;
  GetClipBox(c.dc(), &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 5);
  // Under an eighth turn the box bounds all four corners of the clip: the device's 20 x 10 maps back
  // onto (0, 0), (14.1, -14.1), (21.2, -7.1) and (7.1, 7.1), by hand.
  SetViewportOrgEx(c.dc(), 0, 0, nullptr);
  SelectClipRgn(c.dc(), nullptr);
  SetGraphicsMode(c.dc(), GM_ADVANCED);
  const float k = float(M_SQRT1_2);
  XFORM eighth{k, k, -k, k, 0, 0};
  SetWorldTransform(c.dc(), &eighth);
  GetClipBox(c.dc(), &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, -14);
  EXPECT_EQ(box.right, 21);
  EXPECT_EQ(box.bottom, 7);
}

// Under an eighth turn a clip rectangle is the diamond its corners make on the device: the 20 x 20
// logical square at (50, 10) has its corners at (50, 10), (64.1, 24.1), (50, 38.3) and (35.9, 24.1),
// by hand. (The box of two opposite corners, (50, 10) and (50, 38), holds no pixel at all.)
TEST(Clipping, ClipRectanglesTurnWithTheWorldTransform) {
  const float k = float(M_SQRT1_2);
  const XFORM eighth{k, k, -k, k, 50, 10};
  struct Case {
    bool exclude;
    COLORREF centre, corner;
  } cases[] = {{false, kBlack, kWhite}, {true, kWhite, kBlack}};
  for (const Case& k2 : cases) {
    Canvas c(100, 50);
    SetGraphicsMode(c.dc(), GM_ADVANCED);
    SetWorldTransform(c.dc(), &eighth);
    if (k2.exclude) ExcludeClipRect(c.dc(), 0, 0, 20, 20);
    else IntersectClipRect(c.dc(), 0, 0, 20, 20);
    ModifyWorldTransform(c.dc(), nullptr, MWT_IDENTITY);
    RECT all{0, 0, 100, 50};
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (POINT inside : {POINT{50, 24}, POINT{62, 24}, POINT{50, 13}, POINT{38, 24}, POINT{50, 36}})
      EXPECT_EQ(c.At(inside.x, inside.y), k2.centre) << k2.exclude << " " << inside.x << "," << inside.y;
    for (POINT outside : {POINT{40, 12}, POINT{60, 14}, POINT{60, 35}, POINT{40, 35}, POINT{66, 24}})
      EXPECT_EQ(c.At(outside.x, outside.y), k2.corner) << k2.exclude << " " << outside.x << "," << outside.y;
  }
}

}  // namespace
}  // namespace lumen::gdi::test
