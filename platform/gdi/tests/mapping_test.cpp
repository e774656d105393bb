// Coordinate spaces: mapping modes, extents, origins and world transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "gdi_test_util.h"

namespace lumen::gdi::test {
namespace {

POINT ToDevice(HDC dc, int x, int y) {
  POINT p{x, y};
  LPtoDP(dc, &p, 1);
  return p;
}

TEST(Mapping, FixedModesUseTheDeviceResolution) {
  // Memory DCs work at 96 dots per inch: one inch is 96 pixels, and y grows upwards.
  struct Case {
    int mode;
    int unitsPerInch;
  } cases[] = {{MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
  Canvas c(4, 4);
  ASSERT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSX), 96);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    SetMapMode(c.dc(), k.mode);
    POINT p = ToDevice(c.dc(), k.unitsPerInch, -2 * k.unitsPerInch);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, 192);
    SIZE ext;
    EXPECT_TRUE(SetWindowExtEx(c.dc(), 5, 5, &ext));  // ignored in the fixed modes
    GetWindowExtEx(c.dc(), &ext);
    EXPECT_EQ(ext.cx, k.unitsPerInch);
  }
  EXPECT_EQ(SetMapMode(c.dc(), MM_TEXT), MM_TWIPS);
  POINT p = ToDevice(c.dc(), 7, 9);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 9);
}

TEST(Mapping, AnisotropicAndIsotropicExtents) {
  Canvas c(4, 4);
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowOrgEx(c.dc(), 100, 100, nullptr);
  SetWindowExtEx(c.dc(), 1000, 500, nullptr);
  SetViewportOrgEx(c.dc(), 10, 20, nullptr);
  SetViewportExtEx(c.dc(), 200, -200, nullptr);
  // x: (600 - 100) * 200 / 1000 + 10 = 110; y: (350 - 100) * -200 / 500 + 20 = -80.
  POINT p = ToDevice(c.dc(), 600, 350);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, -80);
  POINT back = p;
  DPtoLP(c.dc(), &back, 1);
  EXPECT_EQ(back.x, 600);
  EXPECT_EQ(back.y, 350);
  EXPECT_FALSE(SetWindowExtEx(c.dc(), 0, 5, nullptr));

  // Isotropic: the larger viewport extent shrinks so that both axes have the same scale.
  SetMapMode(c.dc(), MM_ISOTROPIC);
  SetWindowExtEx(c.dc(), 100, 100, nullptr);
  SetViewportExtEx(c.dc(), 400, -200, nullptr);
  SIZE v;
  GetViewportExtEx(c.dc(), &v);
  EXPECT_EQ(v.cx, 200);
  EXPECT_EQ(v.cy, -200);
}

TEST(Mapping, DrawingFollowsTheMapping) {
  Canvas c(20, 20);
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(c.dc(), 1, 1, nullptr);
  SetViewportExtEx(c.dc(), 2, 2, nullptr);
  SetViewportOrgEx(c.dc(), 2, 2, nullptr);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT r{0, 0, 3, 2};
  FillRect(c.dc(), &r, black);  // device [2, 8) x [2, 6)
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 24);
  EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(c.At(8, 2), RGB(255, 255, 255));
  // The pen width is a logical length as well.
  c.Clear();
  Selected pen(c.dc(), CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
  MoveToEx(c.dc(), 0, 4, nullptr);
  LineTo(c.dc(), 8, 4);
  int rows = 0;
  for (int y = 0; y < 20; ++y) rows += c.At(9, y) == RGB(0, 0, 0);
  EXPECT_EQ(rows, 4);
}

TEST(Mapping, WorldTransformsInTheAdvancedMode) {
  Canvas c(20, 20);
  XFORM rotate{0, 1, -1, 0, 10, 0};  // 90 degrees: (x, y) -> (10 - y, x)
  EXPECT_FALSE(SetWorldTransform(c.dc(), &rotate));  // refused in the compatible mode
  SetGraphicsMode(c.dc(), GM_ADVANCED);
  ASSERT_TRUE(SetWorldTransform(c.dc(), &rotate));
  POINT p = ToDevice(c.dc(), 3, 2);
  EXPECT_EQ(p.x, 8);
  EXPECT_EQ(p.y, 3);
  // A horizontal line becomes vertical.
  MoveToEx(c.dc(), 2, 2, nullptr);
  LineTo(c.dc(), 12, 2);
  for (int y = 2; y < 12; ++y) EXPECT_EQ(c.At(8, y), RGB(0, 0, 0)) << y;
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 10);
  // The compatible mode cannot come back while the transform is not the identity.
  EXPECT_EQ(SetGraphicsMode(c.dc(), GM_COMPATIBLE), 0);

  // Left multiplication applies the new transform first, right multiplication last.
  XFORM scale{2, 0, 0, 2, 0, 0}, shift{1, 0, 0, 1, 5, 0};
  ModifyWorldTransform(c.dc(), nullptr, MWT_IDENTITY);
  ModifyWorldTransform(c.dc(), &shift, MWT_LEFTMULTIPLY);
  ModifyWorldTransform(c.dc(), &scale, MWT_LEFTMULTIPLY);  // scale, then shift
  EXPECT_EQ(ToDevice(c.dc(), 1, 1).x, 7);
  ModifyWorldTransform(c.dc(), nullptr, MWT_IDENTITY);
  ModifyWorldTransform(c.dc(), &shift, MWT_LEFTMULTIPLY);
  ModifyWorldTransform(c.dc(), &scale, MWT_RIGHTMULTIPLY);  // shift, then scale
  EXPECT_EQ(ToDevice(c.dc(), 1, 1).x, 12);
  XFORM combined;
  ASSERT_TRUE(CombineTransform(&combined, &shift, &scale));
  EXPECT_FLOAT_EQ(combined.eDx, 10);
  XFORM singular{0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(SetWorldTransform(c.dc(), &singular));
  ModifyWorldTransform(c.dc(), nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(c.dc(), GM_COMPATIBLE), GM_ADVANCED);
}

TEST(Mapping, RotatedRectanglesAndEllipsesBecomePolygons) {
  Canvas c(40, 40);
  SetGraphicsMode(c.dc(), GM_ADVANCED);
  double a = M_PI / 4;
  XFORM rotate{FLOAT(std::cos(a)), FLOAT(std::sin(a)), FLOAT(-std::sin(a)), FLOAT(std::cos(a)), 20, 4};
  SetWorldTransform(c.dc(), &rotate);
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  Rectangle(c.dc(), 0, 0, 20, 20);  // a diamond with its top at (20, 4)
  EXPECT_EQ(c.At(20, 18), RGB(0, 0, 0));
  EXPECT_EQ(c.At(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(c.At(20, 2), RGB(255, 255, 255));
  EXPECT_EQ(c.At(20, 5), RGB(0, 0, 0));
}

}  // namespace
}  // namespace lumen::gdi::test
