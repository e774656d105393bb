#include "kernel/angle_degrees.h"
#include "control/content/snap_geometry.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "kernel/little_endian.h"
#include "oleauto/safearray.h"
#include "oleauto/variant.h"

namespace lumen::control {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

double Direction(double dx, double dy) {
  if (std::fabs(dx) < 1e-6 && std::fabs(dy) < 1e-6) return 0.0;
  return std::atan2(dy, dx);
}

// p turned by `angle` radians about c.
SnapPoint2 Turn(SnapPoint2 p, SnapPoint2 c, double angle) {
  const double x = p.x - c.x, y = p.y - c.y;
  const double cs = std::cos(angle), sn = std::sin(angle);
  return {c.x + x * cs - y * sn, c.y + x * sn + y * cs};
}

using little_endian::F64;
using little_endian::PutF64;
using little_endian::PutU32;
using little_endian::U32;

}  // namespace

double PointDistance(SnapPoint2 p, SnapPoint2 q) {
  const double dx = p.x - q.x, dy = p.y - q.y;
  return std::sqrt(dx * dx + dy * dy);
}

double PointSegmentDistance(SnapPoint2 p, SnapPoint2 a, SnapPoint2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double h = (p.x - a.x) * dx + (p.y - a.y) * dy;
  if (length2 != 0.0 && h >= 0.0 && h <= length2)
    return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::sqrt(length2);
  if (length2 != 0.0 && h > length2) return PointDistance(p, b);
  return PointDistance(p, a);
}

bool SegmentLineIntersection(SnapPoint2 a, SnapPoint2 b, SnapPoint2 p, SnapPoint2 q, SnapPoint2* x) {
  const double u = (q.y - p.y) * (b.x - a.x) - (q.x - p.x) * (b.y - a.y);
  if (u == 0.0) return false;
  const double r = ((q.x - p.x) * (a.y - p.y) - (q.y - p.y) * (a.x - p.x)) / u;
  if (!(r >= 0.0 && r <= 1.0)) return false;
  *x = {a.x + r * (b.x - a.x), a.y + r * (b.y - a.y)};
  return true;
}

bool SnapToSegment(SnapPoint2 p, SnapPoint2 a, SnapPoint2 b, int mode, int tolerance, SnapPoint2* point, int* kind) {
  const double distance = PointSegmentDistance(p, a, b);
  if (!(distance <= tolerance)) return false;
  bool snapped = false;
  double best = std::numeric_limits<double>::max();
  const double phi = Direction(b.x - a.x, b.y - a.y);
  if (mode & kSnapEnd) {
    const double da = PointDistance(p, a), db = PointDistance(p, b);
    if (db <= da) {
      *point = b, best = db;
    } else {
      *point = a, best = da;
    }
    *kind = kSnapEnd;
    snapped = true;
  }
  if (mode & kSnapMiddle) {
    const double half = PointDistance(a, b) / 2.0;
    const SnapPoint2 m{a.x + std::cos(phi) * half, a.y + std::sin(phi) * half};
    if (PointDistance(p, m) < best) {
      *point = m, best = PointDistance(p, m);
      *kind = kSnapMiddle;
      snapped = true;
    }
  }
  if (mode & kSnapNearest) {
    if (distance == 0.0) {
      // The cursor lies on the segment: it is its own nearest point. No perpendicular line can be
      // formed through it, so the intersection below would never find it.
      *point = p;
      *kind = kSnapNearest;
      return true;
    }
    const SnapPoint2 q{p.x + 1.5 * distance * std::cos(phi + kHalfPi), p.y + 1.5 * distance * std::sin(phi + kHalfPi)};
    SnapPoint2 x;
    if (SegmentLineIntersection(a, b, p, q, &x)) {
      *point = x;
      *kind = kSnapNearest;
      snapped = true;
    }
  }
  return snapped;
}

bool SnapToCircle(SnapPoint2 p, const SnapCircle& circle, int mode, double tolerance, SnapPoint2* point, int* kind) {
  const SnapPoint2 c{circle.cx, circle.cy};
  const double to_centre = PointDistance(p, c);
  const bool near_outline = std::fabs(to_centre - circle.r) <= tolerance;
  const bool near_centre = to_centre <= tolerance;
  if (mode & kSnapNearest) {
    bool snapped = false;
    if (near_outline) {
      const double phi = Direction(p.x - c.x, p.y - c.y);
      *point = {c.x + circle.r * std::cos(phi), c.y + circle.r * std::sin(phi)};
      *kind = kSnapNearest;
      snapped = true;
    }
    if (near_centre) {
      *point = c;
      *kind = kSnapNearest;
      snapped = true;
    }
    return snapped;
  }
  if ((mode & kSnapCenter) && (near_outline || near_centre)) {
    *point = c;
    *kind = kSnapCenter;
    return true;
  }
  return false;
}

bool SnapToArc(SnapPoint2 p, const SnapArc& arc, int mode, double tolerance, SnapPoint2* point, int* kind) {
  const double s = arc.start * kRadiansPerDegree;
  const double w = arc.sweep * kRadiansPerDegree;
  const double rho = arc.rotation * kRadiansPerDegree;
  const SnapPoint2 c{arc.cx, arc.cy};
  const SnapPoint2 local = rho != 0.0 ? Turn(p, c, -rho) : p;
  auto back = [&](SnapPoint2 q) { return rho != 0.0 ? Turn(q, c, rho) : q; };
  const bool outline_modes = (mode & (kSnapNearest | kSnapCenter)) != 0;
  bool snapped = false;

  if (outline_modes && PointDistance(local, c) <= tolerance) {
    *point = c;
    *kind = (mode & kSnapCenter) ? kSnapCenter : kSnapNearest;
    snapped = true;
  }
  const double phi = Direction(local.x - c.x, local.y - c.y);
  const bool whole = std::fabs(w) >= kTwoPi;
  bool within = whole;
  if (!whole) {
    const double lo = w < 0 ? s + w : s;
    const double hi = w < 0 ? s : s + w;
    const double d = kTwoPi - lo;
    const double sweep_end = std::fmod(hi + d, kTwoPi);
    double a = std::fmod(phi + d, kTwoPi);
    if (a < 0) a += kTwoPi;
    within = a >= 0.0 && a <= sweep_end;
  }
  if (!outline_modes && (mode & kSnapEnd)) {
    for (double angle : {s, s + w}) {
      const SnapPoint2 e{c.x + arc.hx * std::cos(angle), c.y + arc.hy * std::sin(angle)};
      if (PointDistance(local, e) <= tolerance) {
        *point = back(e);
        *kind = kSnapEnd;
        snapped = true;
      }
    }
  }
  if (outline_modes && within) {
    const double tau = std::tan(phi);
    const double product = arc.hx * arc.hy;
    const double x = product / std::sqrt((arc.hx * tau) * (arc.hx * tau) + arc.hy * arc.hy);
    const double y = product / std::sqrt(arc.hx * arc.hx + (arc.hy / tau) * (arc.hy / tau));
    const SnapPoint2 q{c.x + (std::cos(phi) > 0 ? 1.0 : -1.0) * x, c.y + (std::sin(phi) > 0 ? 1.0 : -1.0) * y};
    if (PointDistance(local, q) <= tolerance) {
      if (mode & kSnapNearest) {
        *point = back(q);
        *kind = kSnapNearest;
      } else {
        *point = c;
        *kind = kSnapCenter;
      }
      snapped = true;
    }
  }
  return snapped;
}

std::array<uint8_t, EntityDescription::kSize> EntityDescription::ToBytes() const {
  std::array<uint8_t, kSize> b{};
  PutU32(&b[0], uint32_t(Found));
  PutU32(&b[4], uint32_t(EntityKind));
  PutU32(&b[8], uint32_t(EntityId));
  PutU32(&b[12], HandleLow);
  PutU32(&b[16], HandleHigh);
  PutU32(&b[20], uint32_t(SnapKind));
  PutF64(&b[24], SnapX);
  PutF64(&b[32], SnapY);
  PutU32(&b[40], uint32_t(Layer));
  PutU32(&b[44], PenColor);
  PutU32(&b[48], FillColor);
  PutU32(&b[52], uint32_t(PenNumber));
  PutU32(&b[56], uint32_t(PenStyle));
  PutF64(&b[60], PenWidth);
  return b;
}

bool EntityDescription::FromBytes(const uint8_t* b, size_t count) {
  if (!b || count < kSize) return false;
  Found = int32_t(U32(b + 0));
  EntityKind = int32_t(U32(b + 4));
  EntityId = int32_t(U32(b + 8));
  HandleLow = U32(b + 12);
  HandleHigh = U32(b + 16);
  SnapKind = int32_t(U32(b + 20));
  SnapX = F64(b + 24);
  SnapY = F64(b + 32);
  Layer = int32_t(U32(b + 40));
  PenColor = U32(b + 44);
  FillColor = U32(b + 48);
  PenNumber = int32_t(U32(b + 52));
  PenStyle = int32_t(U32(b + 56));
  PenWidth = F64(b + 60);
  return true;
}

HRESULT EntityDescription::ToVariant(VARIANT* out) const {
  if (!out) return E_POINTER;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, kSize);
  if (!array) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return E_OUTOFMEMORY;
  }
  const auto bytes = ToBytes();
  std::memcpy(data, bytes.data(), kSize);
  SafeArrayUnaccessData(array);
  VariantInit(out);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
  return S_OK;
}

bool EntityDescription::FromVariant(const VARIANT& in) {
  SAFEARRAY* array = nullptr;
  if (in.vt == (VT_ARRAY | VT_UI1)) {
    array = in.parray;
  } else if (in.vt == (VT_ARRAY | VT_UI1 | VT_BYREF)) {
    array = in.pparray ? *in.pparray : nullptr;
  }
  if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1) return false;
  if (SafeArrayCellCount(array) < kSize) return false;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return false;
  const bool read = FromBytes(static_cast<const uint8_t*>(data), kSize);
  SafeArrayUnaccessData(array);
  return read;
}

}  // namespace lumen::control
