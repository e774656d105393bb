// Coordinate spaces: mapping modes, window and viewport, world transforms.
#include <cmath>
#include <cstdlib>

#include "gdi/dc.h"

using namespace lumen::gdi;

namespace {

bool FixedMode(int mode) { return mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC; }

// Logical units per inch of the metric and English modes.
int UnitsPerInch(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 1;
  }
}

int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  int64_t n = a * b;
  int64_t q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
  return ((n < 0) != (c < 0)) ? -q : q;
}

// Isotropic mode keeps one unit the same length on both axes by shrinking the larger viewport extent.
void AdjustIsotropic(DcState& s) {
  if (s.mapMode != MM_ISOTROPIC) return;
  double xr = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx);
  double yr = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy);
  if (xr > yr) {
    int64_t v = MulDivRound(std::llabs(s.windowExt.cx), std::llabs(s.viewportExt.cy), std::llabs(s.windowExt.cy));
    s.viewportExt.cx = LONG(s.viewportExt.cx < 0 ? -v : v);
  } else if (yr > xr) {
    int64_t v = MulDivRound(std::llabs(s.windowExt.cy), std::llabs(s.viewportExt.cx), std::llabs(s.windowExt.cx));
    s.viewportExt.cy = LONG(s.viewportExt.cy < 0 ? -v : v);
  }
  if (s.viewportExt.cx == 0) s.viewportExt.cx = 1;
  if (s.viewportExt.cy == 0) s.viewportExt.cy = 1;
}

template <class F>
BOOL Change(HDC h, F&& f) {
  DC* dc = FindDC(h);
  if (!dc) return FALSE;
  if (!f(dc)) return FALSE;
  dc->TransformChanged();
  return TRUE;
}

bool ValidXform(const XFORM* x) {
  return x && std::isfinite(x->eM11) && std::isfinite(x->eM12) && std::isfinite(x->eM21) && std::isfinite(x->eM22) &&
         std::isfinite(x->eDx) && std::isfinite(x->eDy) && (double(x->eM11) * x->eM22 - double(x->eM12) * x->eM21) != 0;
}

XFORM Multiply(const XFORM& a, const XFORM& b) {
  Affine r = Affine::FromXform(a).Then(Affine::FromXform(b));
  return XFORM{FLOAT(r.m11), FLOAT(r.m12), FLOAT(r.m21), FLOAT(r.m22), FLOAT(r.dx), FLOAT(r.dy)};
}

}  // namespace

int SetMapMode(HDC h, int mode) {
  DC* dc = FindDC(h);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->s.mapMode;
  dc->s.mapMode = mode;
  if (mode == MM_TEXT) {
    dc->s.windowExt = {1, 1};
    dc->s.viewportExt = {1, 1};
  } else if (FixedMode(mode) || (mode == MM_ISOTROPIC && old != MM_ISOTROPIC)) {
    // The isotropic mode starts from the extents of MM_LOMETRIC; the anisotropic one keeps the current.
    int units = UnitsPerInch(FixedMode(mode) ? mode : MM_LOMETRIC);
    dc->s.windowExt = {units, units};
    dc->s.viewportExt = {dc->dpiX, -dc->dpiY};
    AdjustIsotropic(dc->s);
  }
  dc->TransformChanged();
  return old;
}

int GetMapMode(HDC h) {
  DC* dc = FindDC(h);
  return dc ? dc->s.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.windowOrg;
    dc->s.windowOrg = {x, y};
    return true;
  });
}

BOOL GetWindowOrgEx(HDC h, LPPOINT origin) {
  DC* dc = FindDC(h);
  if (!dc || !origin) return FALSE;
  *origin = dc->s.windowOrg;
  return TRUE;
}

BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.viewportOrg;
    dc->s.viewportOrg = {x, y};
    return true;
  });
}

BOOL GetViewportOrgEx(HDC h, LPPOINT origin) {
  DC* dc = FindDC(h);
  if (!dc || !origin) return FALSE;
  *origin = dc->s.viewportOrg;
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.viewportOrg;
    dc->s.viewportOrg.x = ClampCoord(int64_t(dc->s.viewportOrg.x) + dx);
    dc->s.viewportOrg.y = ClampCoord(int64_t(dc->s.viewportOrg.y) + dy);
    return true;
  });
}

BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.windowOrg;
    dc->s.windowOrg.x = ClampCoord(int64_t(dc->s.windowOrg.x) + dx);
    dc->s.windowOrg.y = ClampCoord(int64_t(dc->s.windowOrg.y) + dy);
    return true;
  });
}

BOOL SetWindowExtEx(HDC h, int x, int y, LPSIZE previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.windowExt;
    if (FixedMode(dc->s.mapMode)) return true;  // the fixed modes keep their own extents
    if (x == 0 || y == 0) return false;
    dc->s.windowExt = {x, y};
    AdjustIsotropic(dc->s);
    return true;
  });
}

BOOL GetWindowExtEx(HDC h, LPSIZE extent) {
  DC* dc = FindDC(h);
  if (!dc || !extent) return FALSE;
  *extent = dc->s.windowExt;
  return TRUE;
}

BOOL SetViewportExtEx(HDC h, int x, int y, LPSIZE previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.viewportExt;
    if (FixedMode(dc->s.mapMode)) return true;
    if (x == 0 || y == 0) return false;
    dc->s.viewportExt = {x, y};
    AdjustIsotropic(dc->s);
    return true;
  });
}

BOOL GetViewportExtEx(HDC h, LPSIZE extent) {
  DC* dc = FindDC(h);
  if (!dc || !extent) return FALSE;
  *extent = dc->s.viewportExt;
  return TRUE;
}

BOOL ScaleViewportExtEx(HDC h, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.viewportExt;
    if (FixedMode(dc->s.mapMode)) return true;
    if (xDenom == 0 || yDenom == 0) return false;
    int64_t x = int64_t(dc->s.viewportExt.cx) * xNum / xDenom, y = int64_t(dc->s.viewportExt.cy) * yNum / yDenom;
    if (x == 0 || y == 0) return false;
    dc->s.viewportExt = {ClampCoord(x), ClampCoord(y)};
    AdjustIsotropic(dc->s);
    return true;
  });
}

BOOL ScaleWindowExtEx(HDC h, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous) {
  return Change(h, [&](DC* dc) {
    if (previous) *previous = dc->s.windowExt;
    if (FixedMode(dc->s.mapMode)) return true;
    if (xDenom == 0 || yDenom == 0) return false;
    int64_t x = int64_t(dc->s.windowExt.cx) * xNum / xDenom, y = int64_t(dc->s.windowExt.cy) * yNum / yDenom;
    if (x == 0 || y == 0) return false;
    dc->s.windowExt = {ClampCoord(x), ClampCoord(y)};
    AdjustIsotropic(dc->s);
    return true;
  });
}

int SetGraphicsMode(HDC h, int mode) {
  DC* dc = FindDC(h);
  if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  int old = dc->s.graphicsMode;
  if (mode == GM_COMPATIBLE && old == GM_ADVANCED) {
    const XFORM& w = dc->s.world;
    // Leaving the advanced mode needs the identity world transform.
    if (w.eM11 != 1 || w.eM12 != 0 || w.eM21 != 0 || w.eM22 != 1 || w.eDx != 0 || w.eDy != 0) return 0;
  }
  dc->s.graphicsMode = mode;
  dc->TransformChanged();
  return old;
}

int GetGraphicsMode(HDC h) {
  DC* dc = FindDC(h);
  return dc ? dc->s.graphicsMode : 0;
}

BOOL SetWorldTransform(HDC h, const XFORM* xform) {
  return Change(h, [&](DC* dc) {
    if (dc->s.graphicsMode != GM_ADVANCED || !ValidXform(xform)) return false;
    dc->s.world = *xform;
    return true;
  });
}

BOOL GetWorldTransform(HDC h, XFORM* xform) {
  DC* dc = FindDC(h);
  if (!dc || !xform) return FALSE;
  *xform = dc->s.world;
  return TRUE;
}

BOOL ModifyWorldTransform(HDC h, const XFORM* xform, DWORD mode) {
  return Change(h, [&](DC* dc) {
    if (dc->s.graphicsMode != GM_ADVANCED) return false;
    switch (mode) {
      case MWT_IDENTITY: dc->s.world = XFORM{1, 0, 0, 1, 0, 0}; return true;
      case MWT_LEFTMULTIPLY:
        if (!ValidXform(xform)) return false;
        dc->s.world = Multiply(*xform, dc->s.world);
        return true;
      case MWT_RIGHTMULTIPLY:
        if (!ValidXform(xform)) return false;
        dc->s.world = Multiply(dc->s.world, *xform);
        return true;
      default: return false;
    }
  });
}

BOOL CombineTransform(XFORM* out, const XFORM* first, const XFORM* second) {
  if (!out || !first || !second) return FALSE;
  *out = Multiply(*first, *second);
  return TRUE;
}

BOOL LPtoDP(HDC h, LPPOINT points, int count) {
  DC* dc = FindDC(h);
  if (!dc || (count > 0 && !points) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->Map(points[i].x, points[i].y);
  return TRUE;
}

BOOL DPtoLP(HDC h, LPPOINT points, int count) {
  DC* dc = FindDC(h);
  if (!dc || (count > 0 && !points) || count < 0) return FALSE;
  Affine inverse;
  if (!dc->ToDevice().Invert(&inverse)) return FALSE;
  for (int i = 0; i < count; ++i) {
    PointD p = inverse.Apply(points[i].x, points[i].y);
    points[i] = {RoundCoord(p.x), RoundCoord(p.y)};
  }
  return TRUE;
}
