// NURBS surfaces: default knots, span search, evaluation at a parameter pair, iso-parameter
// segments stroked into an output, and the dump.
#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_maths.h"
#include "geometry/dgn_nurbs.h"

namespace dgn {
namespace {

constexpr double kMinStep = 0.00001;

}  // namespace

CGNurbSurf* CGNurbSurf::Create(int32_t degree_u, bool closed_u, int32_t count_u, const std::vector<double>* knots_u,
                               int32_t degree_v, bool closed_v, int32_t count_v, const std::vector<double>* knots_v,
                               std::vector<double> points, bool rational) {
  const auto fits = [](int32_t degree, int32_t count, const std::vector<double>* knots) {
    if (degree < 1 || degree >= kMaxNurbOrder || count <= degree) return false;
    return !knots || knots->size() == size_t(degree) + count + 1;
  };
  if (!fits(degree_u, count_u, knots_u) || !fits(degree_v, count_v, knots_v)) return nullptr;
  if (points.size() / 4 < size_t(count_u) * size_t(count_v)) return nullptr;
  auto* surface = new (std::nothrow) CGNurbSurf();
  if (!surface) return nullptr;
  surface->degree_u_ = degree_u, surface->degree_v_ = degree_v;
  surface->count_u_ = count_u, surface->count_v_ = count_v;
  surface->closed_u_ = closed_u, surface->closed_v_ = closed_v, surface->rational_ = rational;
  surface->points_ = std::move(points);
  auto knots = [](const std::vector<double>* given, bool closed, int32_t degree, int32_t count, std::vector<double>* out) {
    if (given) *out = *given;
    else closed ? MakeClosedKnots(out, degree, count) : MakeOpenKnots(out, degree, count);
  };
  knots(knots_u, closed_u, degree_u, count_u, &surface->knots_u_);
  knots(knots_v, closed_v, degree_v, count_v, &surface->knots_v_);
  return surface;
}

void CGNurbSurf::MakeOpenKnots(std::vector<double>* knots, int32_t degree, int32_t count) {
  knots->insert(knots->end(), size_t(degree) + 1, 0.0);
  for (int32_t k = 1; k <= count - degree - 1; ++k) knots->push_back(double(k) / (count - degree));
  knots->insert(knots->end(), size_t(degree) + 1, 1.0);
}

void CGNurbSurf::MakeClosedKnots(std::vector<double>* knots, int32_t degree, int32_t count) {
  const size_t base = knots->size();
  knots->resize(base + size_t(degree) + count + 1);
  const double e = 1.0 / (count - degree);
  for (int32_t i = 0; i <= count; ++i) (*knots)[base + degree + i] = i * e;
  for (int32_t i = degree - 1, k = 1; i >= 0; --i, ++k) (*knots)[base + i] = -k * e;
}

int32_t CGNurbSurf::FindSpan(int32_t knot_count, const double* knots, int32_t degree, double t) {
  const int32_t last = knot_count - degree - 2;
  for (int32_t i = degree; i < last; ++i)
    if (knots[i] <= t && t < knots[i + 1]) return i;
  return std::max(last, degree);
}

namespace {
double Wrapped(double t, bool closed) { return closed && t >= 1 ? t - std::floor(t) : t; }
}  // namespace

bool CGNurbSurf::Evaluate(double u, double v, DgnPoint3* out) const {
  u = Wrapped(u, closed_u_), v = Wrapped(v, closed_v_);
  double nu[kMaxNurbOrder + 1], nv[kMaxNurbOrder + 1], sum[3] = {0, 0, 0}, divisor = 0, basis = 0;
  const int32_t su = FindSpan(static_cast<int32_t>(knots_u_.size()), knots_u_.data(), degree_u_, u);
  const int32_t sv = FindSpan(static_cast<int32_t>(knots_v_.size()), knots_v_.data(), degree_v_, v);
  dgn_nurb_basis(su, u, degree_u_, knots_u_.data(), nu);
  dgn_nurb_basis(sv, v, degree_v_, knots_v_.data(), nv);
  for (int32_t i = 0; i <= degree_v_; ++i) {
    for (int32_t k = 0; k <= degree_u_; ++k) {
      const size_t index = size_t(sv - degree_v_ + i) * count_u_ + size_t(su - degree_u_ + k);
      const double* p = &points_[index * 4];
      const double w = rational_ ? p[3] : 1.0, b = nv[i] * nu[k] * w;
      for (int axis = 0; axis < 3; ++axis) sum[axis] += b * p[axis];
      divisor += b;
      basis += nv[i] * nu[k];
    }
  }
  if (dgn_is_zero(basis) || (rational_ && dgn_is_zero(divisor))) return false;
  if (rational_)
    for (double& value : sum) value /= divisor;
  *out = {sum[0], sum[1], sum[2]};
  return true;
}

void CGNurbSurf::StrokeSegment(DgnGeometryOutput* output, double us, double ue, double vs, double ve) {
  if (!output) return;
  DgnPoint3 start, end;
  if (!Evaluate(us, vs, &start) || !Evaluate(ue, ve, &end)) return StrokeSampled(output, us, ue, vs, ve);
  work_.assign(1, start);
  const double whole_u = std::abs(ue - us), whole_v = std::abs(ve - vs);
  double su = us, sv = vs;
  while (dgn_distance_3d(&work_.back(), &end) != 0) {
    double eu = ue, ev = ve;
    DgnPoint3 next = end, middle;
    // A middle without a point is taken as on the chord.
    const auto deviates = [&] {
      if (!Evaluate((su + eu) / 2, (sv + ev) / 2, &middle)) return false;
      const DgnPoint3 chord = NurbMidpoint(work_.back(), next);
      const double deviation = dgn_distance_3d(&chord, &middle), half = dgn_distance_3d(&chord, &work_.back());
      return deviation != 0 && deviation > kNurbStrokeTolerance * half;
    };
    const auto can_halve = [&] {
      if (std::abs(eu - su) < kMinStep && std::abs(ev - sv) < kMinStep) return false;
      return (whole_u == 0 || std::abs(eu - su) > kNurbStrokeTolerance * whole_u) &&
             (whole_v == 0 || std::abs(ev - sv) > kNurbStrokeTolerance * whole_v);
    };
    while (deviates() && can_halve()) next = middle, eu = (su + eu) / 2, ev = (sv + ev) / 2;
    // Parameters too close to tell apart end the segment rather than loop on it.
    if (eu == su && ev == sv) break;
    work_.push_back(next);
    su = eu, sv = ev;
    if (su == ue && sv == ve) break;
  }
  output->LineString3D(static_cast<uint32_t>(work_.size()), work_.data());
}

// A segment whose ends have no point: evenly spaced samples, each run of points a line string.
void CGNurbSurf::StrokeSampled(DgnGeometryOutput* output, double us, double ue, double vs, double ve) {
  constexpr int kSamples = 32;
  work_.clear();
  const auto flush = [&] {
    if (work_.size() >= 2) output->LineString3D(static_cast<uint32_t>(work_.size()), work_.data());
    work_.clear();
  };
  for (int i = 0; i <= kSamples; ++i) {
    const double f = double(i) / kSamples;
    DgnPoint3 p;
    if (Evaluate(us + (ue - us) * f, vs + (ve - vs) * f, &p)) work_.push_back(p);
    else flush();
  }
  flush();
}

void CGNurbSurf::Dump(const DgnLineWriter& write) const {
  WriteLine(write, "\nCGNurbSurf object: Rational = %i\n", rational_ ? 1 : 0);
  WriteLine(write, " degree U: %i\n closed U: %i\n nPts U: %i\n nKnots U: %i\n", degree_u_, closed_u_ ? 1 : 0,
            count_u_, static_cast<int>(knots_u_.size()));
  WriteLine(write, " degree V: %i\n closed V: %i\n nPts V: %i\n nKnots V: %i\n", degree_v_, closed_v_ ? 1 : 0,
            count_v_, static_cast<int>(knots_v_.size()));
  for (size_t i = 0; i < size_t(count_u_) * count_v_; ++i) {
    const double* p = &points_[i * 4];
    if (rational_) WriteLine(write, "point %i: x=%g, y=%g, z=%g, w=%g", static_cast<int>(i), p[0], p[1], p[2], p[3]);
    else WriteLine(write, "point %i: x=%g, y=%g, z=%g", static_cast<int>(i), p[0], p[1], p[2]);
  }
  write(nullptr);
  for (size_t i = 0; i < knots_u_.size(); ++i) WriteLine(write, "  U knot %i: %g", static_cast<int>(i), knots_u_[i]);
  write(nullptr);
  for (size_t i = 0; i < knots_v_.size(); ++i) WriteLine(write, "  V knot %i: %g", static_cast<int>(i), knots_v_[i]);
  write(nullptr);
}

}  // namespace dgn
