// NURBS curves: basis functions, span search, evaluation, default knots, stroking and the dump.
#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/dgn_maths.h"
#include "geometry/dgn_nurbs.h"

namespace dgn {
namespace {

constexpr double kMinSpan = 0.00001;

double Distance(const DgnPoint2& a, const DgnPoint2& b) { return dgn_distance_2d(&a, &b); }
double Distance(const DgnPoint3& a, const DgnPoint3& b) { return dgn_distance_3d(&a, &b); }

void SetCoordinates(const double* v, DgnPoint2* out) { *out = {v[0], v[1]}; }
void SetCoordinates(const double* v, DgnPoint3* out) { *out = {v[0], v[1], v[2]}; }

DgnPointArray2D* NewArray(const std::vector<DgnPoint2>& p) {
  return dgn_new_point_array_2d(static_cast<uint32_t>(p.size()), p.data());
}
DgnPointArray3D* NewArray(const std::vector<DgnPoint3>& p) {
  return dgn_new_point_array_3d(static_cast<uint32_t>(p.size()), p.data());
}

}  // namespace

void dgn_nurb_basis(int32_t span, double t, int32_t degree, const double* knots, double* out) {
  double left[kMaxNurbOrder + 1], right[kMaxNurbOrder + 1];
  out[0] = 1.0;
  for (int32_t j = 1; j <= degree; ++j) {
    left[j] = t - knots[span + 1 - j];
    right[j] = knots[span + j] - t;
    double saved = 0.0;
    for (int32_t r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      const double temp = dgn_is_zero(d) ? out[r] : out[r] / d;
      out[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    out[j] = saved;
  }
}

template <int kAxes>
CGNurb<kAxes>* CGNurb<kAxes>::Create(int32_t order, bool through_point, bool closed, bool rational,
                                     std::vector<double> points, const std::vector<double>* knots) {
  const auto count = static_cast<int32_t>(std::min<size_t>(points.size() / kStride, 0x7FFFFFFF));
  if (order < 1 || order > kMaxNurbOrder || count < 1) return nullptr;
  // Default knots divide by the points beyond the order: there must be some.
  if (!knots && count < order) return nullptr;
  const size_t knot_count = size_t(count) + order;
  if (knots && knots->size() != knot_count) return nullptr;
  auto* curve = new (std::nothrow) CGNurb();
  if (!curve) return nullptr;
  curve->order_ = order;
  curve->through_point_ = through_point;
  curve->closed_ = closed;
  curve->rational_ = rational;
  curve->count_ = count;
  points.resize(size_t(count) * kStride);
  curve->points_ = std::move(points);
  if (knots) {
    curve->knots_ = *knots;
  } else {
    curve->knots_.resize(knot_count);
    closed ? curve->MakeClosedKnots() : curve->MakeOpenKnots();
  }
  return curve;
}

template <int kAxes>
void CGNurb<kAxes>::MakeOpenKnots() {
  const int32_t m = static_cast<int32_t>(knots_.size()), interior = m - 2 * order_;
  for (int32_t i = 0; i < m; ++i) {
    if (i < order_) knots_[i] = 0.0;
    else if (i >= m - order_) knots_[i] = 1.0;
    else knots_[i] = static_cast<float>(dgn_round_decimals(5, double(i - order_ + 1) / (interior + 1)));
  }
}

template <int kAxes>
void CGNurb<kAxes>::MakeClosedKnots() {
  const int32_t m = static_cast<int32_t>(knots_.size());
  const double b = 1.0 / (m - 2 * order_ + 1);
  for (int32_t i = order_ - 1; i < m; ++i)
    knots_[i] = static_cast<float>(dgn_round_decimals(5, (i - order_ + 1) * b));
  for (int32_t i = order_ - 2, k = 1; i >= 0; --i, ++k) knots_[i] = static_cast<float>(dgn_round_decimals(5, -k * b));
}

template <int kAxes>
int32_t CGNurb<kAxes>::FindSpan(double t) const {
  const int32_t last = static_cast<int32_t>(knots_.size()) - order_ - 1;
  if (order_ - 1 >= last) return std::max(order_ - 1, 0);
  for (int32_t i = order_ - 1; i < last; ++i)
    if (knots_[i] <= t && t < knots_[i + 1]) return i;
  return last;
}

template <int kAxes>
void CGNurb<kAxes>::BasisFunctions(int32_t span, double t, double* out) const {
  dgn_nurb_basis(span, t, order_ - 1, knots_.data(), out);
}

template <int kAxes>
int32_t CGNurb<kAxes>::ControlIndex(int32_t span, int32_t i) const {
  const int32_t k = span - order_ + 1 + i;
  if (closed_) return ((k % count_) + count_) % count_;
  return std::clamp(k, 0, count_ - 1);
}

template <int kAxes>
void CGNurb<kAxes>::EvaluatePolynomial(double t, Point* out) const {
  double basis[kMaxNurbOrder], sum[3] = {0, 0, 0};
  const int32_t span = FindSpan(t);
  BasisFunctions(span, t, basis);
  for (int32_t i = 0; i < order_; ++i) {
    const double* p = &points_[size_t(ControlIndex(span, i)) * kStride];
    for (int axis = 0; axis < kAxes; ++axis) sum[axis] += basis[i] * p[axis];
  }
  SetCoordinates(sum, out);
}

template <int kAxes>
void CGNurb<kAxes>::EvaluateRational(double t, Point* out) const {
  double basis[kMaxNurbOrder], sum[3] = {0, 0, 0}, divisor = 0;
  const int32_t span = FindSpan(t);
  BasisFunctions(span, t, basis);
  for (int32_t i = 0; i < order_; ++i) {
    const double* p = &points_[size_t(ControlIndex(span, i)) * kStride];
    // A planar curve takes a weight that is not above 0 as 1.
    const double w = (kAxes == 2 && !(p[kAxes] > 0)) ? 1.0 : p[kAxes];
    for (int axis = 0; axis < kAxes; ++axis) sum[axis] += w * basis[i] * p[axis];
    divisor += w * basis[i];
  }
  // Where the weighted basis sums to nothing the sum itself is the point (no division by zero).
  if ((kAxes == 2 && !(divisor > 0)) || dgn_is_zero(divisor)) divisor = 1.0;
  for (double& v : sum) v /= divisor;
  SetCoordinates(sum, out);
}

template <int kAxes>
typename CGNurb<kAxes>::Array* CGNurb<kAxes>::Stroke(double t0, double t1, int32_t) const {
  std::vector<Point> points;
  auto at = [this](double t) {
    Point p;
    Evaluate(t, &p);
    return p;
  };
  for (size_t i = 1; i < knots_.size(); ++i) {
    const double length = knots_[i] - knots_[i - 1];
    double s = knots_[i - 1];
    const double end = s + length;
    if (!(length > kMinSpan) || s < t0 || end > t1) continue;
    // The span's start is the last point written so far.
    if (points.empty()) points.push_back(at(s));
    else points.back() = at(s);
    while (s < t1 && end - s > kNurbStrokeTolerance * length) {
      double e = end, m = (s + e) / 2;
      Point next = at(e), middle = at(m);
      Point chord = NurbMidpoint(points.back(), next);
      double deviation = Distance(chord, middle), half = Distance(chord, points.back());
      while (deviation != 0 && e - s > kNurbStrokeTolerance * length && deviation > kNurbStrokeTolerance * half) {
        next = middle, e = m, m = (s + e) / 2, middle = at(m);
        chord = NurbMidpoint(points.back(), next);
        deviation = Distance(chord, middle), half = Distance(chord, points.back());
      }
      // Parameters too close to tell apart end the span rather than loop on it.
      if (!(e > s)) break;
      points.push_back(next);
      s = e;
    }
    // A remainder shorter than the smallest step still reaches the span's end.
    if (s < end) points.push_back(at(end));
  }
  return NewArray(points);
}

template <int kAxes>
void CGNurb<kAxes>::ControlRange(int64_t low[3], int64_t extent[3]) const {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int32_t i = 0; i < count_; ++i) {
    for (int axis = 0; axis < kAxes; ++axis) {
      const double v = points_[size_t(i) * kStride + axis];
      lo[axis] = i == 0 ? v : std::min(lo[axis], v);
      hi[axis] = i == 0 ? v : std::max(hi[axis], v);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = static_cast<int64_t>(std::clamp(lo[axis], -9.2e18, 9.2e18));
    extent[axis] = static_cast<int64_t>(std::clamp(hi[axis] - lo[axis], -9.2e18, 9.2e18));
  }
}

template <int kAxes>
void CGNurb<kAxes>::Dump(const DgnLineWriter& write) const {
  WriteLine(write, "\nCGNurb%i object: Rational = %i\n", kAxes, rational_ ? 1 : 0);
  WriteLine(write, " degree: %i\n closed: %i\n nPts: %i\n m_nKnots: %i\n", order_, closed_ ? 1 : 0, count_,
            static_cast<int>(knots_.size()));
  for (int32_t i = 0; i < count_; ++i) {
    const double* p = &points_[size_t(i) * kStride];
    if (kAxes == 2 && rational_) WriteLine(write, "point %i: x=%f, y=%f, w=%f", i, p[0], p[1], p[2]);
    else if (kAxes == 2) WriteLine(write, "point %i: x=%f, y=%f", i, p[0], p[1]);
    else if (rational_) WriteLine(write, "point %i: x=%f, y=%f, z=%f, w=%f", i, p[0], p[1], p[2], p[3]);
    else WriteLine(write, "point %i: x=%f, y=%f, z=%f", i, p[0], p[1], p[2]);
  }
  write(nullptr);
  for (size_t i = 0; i < knots_.size(); ++i) WriteLine(write, "  knot %i: %f", static_cast<int>(i), knots_[i]);
  write(nullptr);
}

template class CGNurb<2>;
template class CGNurb<3>;

}  // namespace dgn
