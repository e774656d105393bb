// The dimension kinds of 2D models: worked in model XY with the dimension's axes X and Y.
#include <cmath>

#include "elements/dgn_dimension_painter.h"

namespace dgn {

namespace {

constexpr double kPi2 = 3.141592653589793;

DgnPoint2 Plus2(DgnPoint2 a, DgnPoint2 b) { return {a.x + b.x, a.y + b.y}; }
DgnPoint2 Minus2(DgnPoint2 a, DgnPoint2 b) { return {a.x - b.x, a.y - b.y}; }
DgnPoint2 Times2(DgnPoint2 a, double k) { return {a.x * k, a.y * k}; }
DgnPoint2 Mid2(DgnPoint2 a, DgnPoint2 b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double Dist2(DgnPoint2 a, DgnPoint2 b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Angle2(DgnPoint2 a, DgnPoint2 b) { return dgn_normalize_angle(std::atan2(b.y - a.y, b.x - a.x)); }
DgnPoint2 Unit2(DgnPoint2 from, DgnPoint2 to) {
  const double length = Dist2(from, to);
  return length > 0 ? DgnPoint2{(to.x - from.x) / length, (to.y - from.y) / length} : DgnPoint2{0, 0};
}
DgnPoint2 Direction2(double a) { return {std::cos(a), std::sin(a)}; }
DgnPoint2 Polar2(DgnPoint2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

}  // namespace

void DgnDimensionPainter::Linear2D() {
  double h0 = d_.GetPoint(0) ? d_.GetPoint(0)->offset : 0;
  double stepping = type_ == 4 ? StackStep() : 0;
  if (h0 < 0) stepping = -stepping;
  const bool locate = type_ == 3 || type_ == 4;
  const uint32_t mode = (flags_ >> 12) & 3;
  const bool along_x = std::fabs(x_axis_.x) > 0.5;
  for (int32_t i = 1; i < count_; ++i) {
    const DgnPoint2 s = Point2(locate ? 0 : i - 1), p = Point2(i);
    const double value = mode >= 2 ? Dist2(s, p) : along_x ? std::fabs(p.x - s.x) : std::fabs(p.y - s.y);
    const DgnPoint2 b0 = Plus2(Point2(0), Times2(y_axis_, h0));
    DgnPoint2 b1 = Plus2(Point2(i - 1), Times2(y_axis_, h0));
    DgnPoint2 base = locate ? b0 : b1;
    DgnPoint2 q = Plus2(base, Times2(x_axis_, value));
    if (mode < 2) {
      for (DgnPoint2* v : {&base, &q, &b1}) (along_x ? v->y : v->x) = along_x ? b0.y : b0.x;
    }
    const DgnPoint2 w0 = Plus2(s, Times2(y_axis_, gap_)), w1 = Plus2(p, Times2(y_axis_, gap_));
    DgnPoint2 w0_end = Plus2(base, Times2(y_axis_, ext_)), w1_end = Plus2(q, Times2(y_axis_, ext_));
    const DgnPoint2 v = type_ == 4 ? base : b1;
    double angle = std::atan2(x_axis_.y, x_axis_.x);
    if (x_axis_.x < 0 || (x_axis_.x == 0 && x_axis_.y < 0)) angle = std::atan2(-x_axis_.y, -x_axis_.x);
    const std::string text = Number(value / unit_);
    const double w = TextWidth(text);
    DgnPoint2 origin = Mid2(v, q);
    uint16_t justification = 13;
    const DgnPoint2 minus_x{-x_axis_.x, -x_axis_.y};
    if (Dist2(v, q) - 4 * th_ >= w) {
      if (type_ != 3) Terminator2D(v, x_axis_), Terminator2D(q, minus_x);
      Line2(v, q);
    } else {
      const DgnPoint2 u = Unit2(v, q);
      origin = Minus2(v, Times2(u, 2 * th_ + w));
      Line2(v, origin);
      justification = 12;
      Line2(q, Plus2(q, Times2(u, 4 * th_)));
      const DgnPoint2 along = Unit2(w1, w1_end);
      w0_end = Plus2(w0_end, Times2(along, ext_)), w1_end = Plus2(w1_end, Times2(along, ext_));
      if (type_ != 3) Terminator2D(v, minus_x), Terminator2D(q, x_axis_);
    }
    Line2(w0, w0_end);
    Line2(w1, w1_end);
    Text2D(text, origin, angle, justification);
    h0 += stepping;
  }
}

void DgnDimensionPainter::Angular2D() {
  const DgnPoint2 p0 = Stored2(0), p1 = Stored2(1);
  const bool stacked = type_ == 7 || type_ == 8;
  const double stepping = stacked ? StackStep() : 0;
  double r = Dist2(p0, p1) + d_.GetPoint(1)->offset;
  DgnPoint2 previous = p1;
  for (int32_t i = 2; i < count_; ++i) {
    const DgnPoint2 pi = Stored2(i);
    const double a0 = Angle2(p0, previous);
    double sweep = Angle2(p0, pi) - a0;
    if (sweep < 0) sweep += kFullTurn;
    const DgnArcParams2D arc{a0, sweep, r, r, 0, p0.x, p0.y};
    out_->Arc2D(&arc);
    Terminator2D(Polar2(p0, r, a0), Direction2(a0 + kPi2 / 2));
    if (type_ == 50) {
      const DgnPoint2 k = dgn_is_equal(p0.y, p1.y) ? p1 : pi;
      const double vx = k.x < p0.x ? p0.x - r : p0.x + r;
      const double sign = vx <= k.x ? -1 : 1;
      Line2({k.x + sign * gap_, k.y}, {vx + sign * ext_, k.y});
    } else if (type_ == 51) {
      const DgnPoint2 k = dgn_is_equal(p0.x, p1.x) ? p1 : pi;
      const double vy = k.y < p0.y ? p0.y - r : p0.y + r;
      const double sign = vy <= k.y ? -1 : 1;
      Line2({k.x, k.y + sign * gap_}, {k.x, vy + sign * ext_});
    } else if (type_ != 9) {
      Line2(Polar2(p0, r + ext_, a0), Polar2(p0, Dist2(p0, previous) + gap_, a0));
    }
    Terminator2D(Polar2(p0, r, a0 + sweep), Direction2(a0 + sweep - kPi2 / 2));
    if (type_ != 9 && type_ != 50 && type_ != 51)
      Line2(Polar2(p0, r + ext_, a0 + sweep), Polar2(p0, Dist2(p0, pi) + gap_, a0 + sweep));
    double angle = a0 + sweep / 2 - kPi2 / 2;
    Readable2D(&angle);
    Text2D(Number(sweep * kRadToDeg) + "\xB0", Polar2(p0, r, a0 + sweep / 2), angle, 13);
    if (!stacked) previous = pi;
    r += stepping;
  }
}

void DgnDimensionPainter::Radius2D() {
  const DgnPoint2 p0 = Point2(0), p1 = Point2(1), p2 = Point2(2);
  const double r1 = Dist2(p0, p1), r2 = Dist2(p0, p2);
  const DgnPoint2 u = Unit2(p0, p2);
  const DgnPoint2 on_circle = Plus2(p0, Times2(u, r1));
  const bool outside = r2 > r1;
  if (type_ == 17) Line2(p0, outside ? p2 : on_circle);
  else Line2(on_circle, p2);
  Terminator2D(on_circle, outside ? u : Times2(u, -1));
  double angle = std::atan2(u.y, u.x);
  uint16_t justification = outside ? 15 : 11;
  if (Readable2D(&angle)) justification = justification == 15 ? 11 : 15;
  Text2D("R " + Number(r1 / unit_), p2, angle, justification);
}

void DgnDimensionPainter::Diameter2D() {
  const DgnPoint2 p0 = Point2(0), p1 = Point2(1), p2 = Point2(2);
  const double r1 = Dist2(p0, p1), r2 = Dist2(p0, p2);
  const bool inside = r2 <= r1;
  const DgnPoint2 u = Unit2(p0, p2), minus_u = Times2(u, -1);
  const DgnPoint2 on_circle = Plus2(p0, Times2(u, r1));
  const DgnPoint2 opposite = Minus2(p0, Minus2(on_circle, p0));
  if (inside) Line2(on_circle, opposite);
  else if (type_ == 18) Line2(opposite, p2);
  else Line2(on_circle, p2);
  if (inside || type_ == 18) {
    Terminator2D(on_circle, minus_u);
    Terminator2D(opposite, u);
  } else {
    Terminator2D(on_circle, u);
  }
  double angle = std::atan2(u.y, u.x);
  if (inside) {
    if (u.x <= 0) angle += kPi2;
    Text2D(Diameter(2 * r1), p0, angle, 13);
  } else if (u.x > 0) {
    Text2D(Diameter(2 * r1), p2, angle, 15);
  } else {
    Text2D(Diameter(2 * r1), p2, angle + kPi2, 11);
  }
}

void DgnDimensionPainter::DiameterParallel2D() {
  const DgnPoint2 p0 = Point2(0), p1 = Point2(1), p2 = Point2(2);
  const bool horizontal = dgn_is_equal(p1.y, p0.y);
  // Work with the diameter along the first coordinate; a vertical one swaps x and y.
  auto swap = [&](DgnPoint2 p) { return horizontal ? p : DgnPoint2{p.y, p.x}; };
  const DgnPoint2 a = swap(p1), c = swap(p0), h = swap(p2);
  const DgnPoint2 other{2 * c.x - a.x, 2 * c.y - a.y};
  const DgnPoint2 low = a.x <= other.x ? a : other, high = a.x <= other.x ? other : a;
  const double sign = a.y > h.y ? -1 : 1;
  const DgnPoint2 l0{low.x, h.y}, l1{high.x, h.y};
  Terminator2D(swap(l0), swap({1, 0}));
  Terminator2D(swap(l1), swap({-1, 0}));
  Line2(swap(low), swap({low.x, h.y + sign * ext_}));
  Line2(swap(high), swap({high.x, h.y + sign * ext_}));
  Line2(swap(l0), swap(l1));
  Text2D(Diameter(2 * Dist2(p0, p1)), swap(Mid2(l0, l1)), horizontal ? 0 : 1.5707963267948966, 13);
}

void DgnDimensionPainter::Ordinate2D() {
  DgnPoint2 first{0, 0};
  for (int32_t i = 0; i < count_; ++i) {
    const DgnPoint2 p = Stored2(i);
    const DgnPoint2 e = Plus2(p, Times2(x_axis_, d_.GetPoint(i)->offset));
    if (i == 0) first = e;
    Line2(p, e);
    const bool upright = x_axis_.x == 0;
    Text2D(Number(Dist2(first, e) / unit_), e, upright ? 1.5707963267948966 : 0, upright ? 10 : 0);
  }
}

void DgnDimensionPainter::Centre2D() {
  const DgnPoint2 p0 = Stored2(0);
  Line2(Plus2(p0, Times2(y_axis_, cs_)), Minus2(p0, Times2(y_axis_, cs_)));
  Line2(Plus2(p0, Times2(x_axis_, cs_)), Minus2(p0, Times2(x_axis_, cs_)));
}

void DgnDimensionPainter::Label2D() {
  const DgnPoint2 p0 = Stored2(0), p1 = Stored2(1);
  double b = Angle2(p0, p1);
  const double degrees = b * kRadToDeg;
  Readable2D(&b);
  Text2D(Number(Dist2(p0, p1) / unit_), Mid2(p0, p1), b, 13);
  Text2D(Number(degrees) + "\xB0", Mid2(p0, p1), b, 18);
}

void DgnDimensionPainter::Note2D() {
  DgnPoint2 cur = Stored2(0);
  double b = 0;
  for (int32_t i = 1; i < count_; ++i) {
    const DgnDimensionPoint* p = d_.GetPoint(i);
    DgnPoint3 resolved{cur.x, cur.y, 0};
    DgnPoint2 next = Stored2(i);
    if (p->flags & 1) next = NotePoint(&resolved) ? DgnPoint2{resolved.x, resolved.y} : cur;
    Line2(cur, next);
    b = Angle2(cur, next);
    if (i == 1) Terminator2D(cur, Direction2(b));
    cur = next;
  }
  uint16_t justification = 10;
  if (b >= 1.570796327 && b < 4.712388981) justification = 9, b = dgn_normalize_angle(b + kPi2);
  size_t length = 0;
  const char* text = d_.GetNoteText(&length);
  if (text) Text2D(std::string(text, length), cur, b, justification);
}

}  // namespace dgn
