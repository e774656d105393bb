/*
 * Reads vectors, boxes and transforms, and applies a transform to a point. SetRows cleans up the
 * stored rows and sets the identity flag from them; copying goes by that flag, while
 * TransformPoint compares the rows themselves. Copying also tidies: a negligible translation
 * becomes zero and an extreme scale becomes 1, so a copy can differ slightly from its source.
 */
#include "geometry_values.h"

#include <cmath>

#include "archive.h"

namespace lumen::solidworks {

namespace {

constexpr double kNonZero = 1e-8;
constexpr double kUnitEqual = 1e-12;
// Scales at or beyond these are taken as 1 when a transform is copied.
constexpr double kHugeScale = 6e12;
const double kTinyScale = std::nextafter(1e-13, 1.0);

bool NearAxis(const mgVector_c& row, const mgVector_c& axis) {
  return std::fabs(row.x - axis.x) < kUnitEqual && std::fabs(row.y - axis.y) < kUnitEqual &&
         std::fabs(row.z - axis.z) < kUnitEqual;
}

// The negated test also catches zero, negative values and NaN: 0, -2 and 7e12 all become 1, while
// 0.5 stays.
double CopiedScale(double s) { return s >= kHugeScale || !(s > kTinyScale) ? 1.0 : s; }

}  // namespace

bool mgVector_c::IsNonZero() const {
  return std::fabs(x) >= kNonZero || std::fabs(y) >= kNonZero || std::fabs(z) >= kNonZero;
}

void mgVector_c::Read(ArchiveReader& ar) {
  x = ar.ReadDouble();
  y = ar.ReadDouble();
  z = ar.ReadDouble();
}

void mgPoint_c::Read(ArchiveReader& ar) {
  x = ar.ReadDouble();
  y = ar.ReadDouble();
  z = ar.ReadDouble();
}

mgUnitVector_c::mgUnitVector_c(double px, double py, double pz) {
  const double s = px * px + py * py + pz * pz;
  // The limit is on the squared length, so vectors shorter than about 3.2e-9 are not scaled and
  // the components keep their initial values. 3, 0, 4 becomes 0.6, 0, 0.8.
  if (s >= 1e-17) {
    const double k = 1.0 / std::sqrt(s);
    x = px * k, y = py * k, z = pz * k;
  }
}

bool mgUnitVector_c::operator==(const mgUnitVector_c& o) const {
  return std::fabs(x - o.x) < kUnitEqual && std::fabs(y - o.y) < kUnitEqual && std::fabs(z - o.z) < kUnitEqual;
}

const mgUnitVector_c& mgUnitVector_c::XAxis() {
  static const mgUnitVector_c axis(1, 0, 0);
  return axis;
}
const mgUnitVector_c& mgUnitVector_c::YAxis() {
  static const mgUnitVector_c axis(0, 1, 0);
  return axis;
}
const mgUnitVector_c& mgUnitVector_c::ZAxis() {
  static const mgUnitVector_c axis(0, 0, 1);
  return axis;
}

void mgBBox_c::Read(ArchiveReader& ar) {
  // The stream's order, with the high corner before the low one.
  centre.Read(ar);
  high.Read(ar);
  low.Read(ar);
  radius = ar.ReadDouble();
}

mgXform_c::mgXform_c(const mgXform_c& t) : kind_(t.kind_), scale_(CopiedScale(t.scale_)) {
  // For an identity the rows are left at their initial values, so small deviations within the
  // tolerance are not carried over.
  if (!t.identity_) {
    for (int i = 0; i < 3; ++i) rows_[i] = t.rows_[i];
    identity_ = false;
  }
  if (t.translation_.IsNonZero()) translation_ = t.translation_;
  if (t.perspective_) {
    perspective_ = std::make_unique<mgPerspInfo_c>(t.perspective_->eye_, t.perspective_->distance_);
    perspective_->secondValue_ = t.perspective_->secondValue_;
    perspective_->secondDistance_ = t.perspective_->secondDistance_;
  }
}

mgXform_c& mgXform_c::operator=(const mgXform_c& t) {
  if (this == &t) return *this;
  if (t.identity_) {
    // Writes exact ones and zeros, so TransformPoint can skip the rotation even if the source's
    // rows were off by less than 1e-12.
    rows_[0] = {1, 0, 0}, rows_[1] = {0, 1, 0}, rows_[2] = {0, 0, 1};
  } else {
    for (int i = 0; i < 3; ++i) rows_[i] = t.rows_[i];
  }
  identity_ = t.identity_;
  translation_ = t.translation_.IsNonZero() ? t.translation_ : mgVector_c();
  scale_ = CopiedScale(t.scale_);
  kind_ = t.kind_;
  if (t.perspective_) {
    if (!perspective_) perspective_ = std::make_unique<mgPerspInfo_c>();
    perspective_->eye_ = t.perspective_->eye_;
    perspective_->distance_ = t.perspective_->distance_;
    perspective_->secondValue_ = t.perspective_->secondValue_;
    perspective_->secondDistance_ = t.perspective_->secondDistance_;
  }
  return *this;
}

void mgXform_c::SetRows(const mgVector_c& a0, const mgVector_c& b0, const mgVector_c& c) {
  mgVector_c a = a0, b = b0;
  const double ea = 1 - Dot(a, a), eb = 1 - Dot(b, b), ec = 1 - Dot(c, c);
  const double dab = Dot(a, b), dac = Dot(a, c), dbc = Dot(b, c);
  mgVector_c third = c;
  // Sums how far the rows are from unit length and from right angles; rows that are exact to
  // rounding are stored untouched.
  if (std::fabs(ea) + std::fabs(eb) + std::fabs(ec) + std::fabs(dab) + std::fabs(dac) + std::fabs(dbc) >= 1e-15) {
    // One correction step without a square root, good only for rows already close to unit length:
    // a length of 1.001 gives a factor of 0.9989995 and a new length of about 0.9999985.
    a *= 1 + ea / 2;
    b *= 1 + eb / 2;
    // Takes out of b its part along a, which makes the two perpendicular to first order.
    b += -(dab * a);
    third = Cross(a, b);
    // The cross product always gives a right-handed set; turning it to the side of the stored
    // third row keeps a mirroring transform mirrored.
    if (Dot(third, c) < 0) third = -third;
  }
  rows_[0] = a, rows_[1] = b, rows_[2] = third;
  identity_ = NearAxis(a, mgUnitVector_c::XAxis()) && NearAxis(b, mgUnitVector_c::YAxis()) &&
              NearAxis(third, mgUnitVector_c::ZAxis());
}

void mgXform_c::Read(ArchiveReader& ar) {
  // The byte tells whether rows are stored. Without them the present rows stay, which are the
  // initial ones in a new object.
  if (ar.ReadByte() != 0) {
    mgVector_c r[3];
    for (auto& row : r) row.Read(ar);
    SetRows(r[0], r[1], r[2]);
  }
  translation_.Read(ar);
  scale_ = ar.ReadDouble();
  ar.ReadByte();
}

void mgXform_c::TransformPoint(mgPoint_c* p) const {
  const bool exactIdentity = rows_[0].x == 1.0 && rows_[0].y == 0.0 && rows_[0].z == 0.0 && rows_[1].x == 0.0 &&
                             rows_[1].y == 1.0 && rows_[1].z == 0.0 && rows_[2].x == 0.0 && rows_[2].y == 0.0 &&
                             rows_[2].z == 1.0;
  if (!exactIdentity) {
    // The old coordinates are kept because each result needs all three. The point multiplies the
    // rows from the left, so each row is the image of one axis.
    const double x = p->x, y = p->y, z = p->z;
    p->x = x * rows_[0].x + y * rows_[1].x + z * rows_[2].x;
    p->y = x * rows_[0].y + y * rows_[1].y + z * rows_[2].y;
    p->z = x * rows_[0].z + y * rows_[1].z + z * rows_[2].z;
  }
  // Scaling comes before the translation: x = 3 with scale 2 and a shift of 1 gives 7, not 8.
  if (std::fabs(scale_ - 1) > 1e-8) p->x *= scale_, p->y *= scale_, p->z *= scale_;
  p->x += translation_.x, p->y += translation_.y, p->z += translation_.z;
  if (!perspective_ || perspective_->IsOff()) return;
  const double d = perspective_->ProjectionDistance();
  const mgPoint_c& e = perspective_->eye_;
  const double depth = p->z - e.z;
  // A point level with the eye has no projection, and dividing by its depth would blow up, so it
  // stays as transformed.
  if (std::fabs(depth) <= 1e-8) return;
  // With the eye at 0, 0, 10 and d = 5, the point 2, 0, 20 has depth 10 and lands at x = 1. z
  // keeps its value.
  p->x = e.x + (p->x - e.x) * d / depth;
  p->y = e.y + (p->y - e.y) * d / depth;
}

}  // namespace lumen::solidworks
