// Non-uniform rational B-splines: planar and space curves (CGNurb2, CGNurb3) evaluated by the
// Cox-de Boor recurrence and stroked span by span, and tensor-product surfaces (CGNurbSurf) evaluated
// at parameter pairs and stroked along iso-parameter segments into an output.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/dgn_element.h"
#include "geometry/dgn_point_array.h"

namespace dgn {

// Stroking halves a step while it is longer than this share of the whole parameter range and the
// chord strays more than this share of its half-length from the curve.
inline constexpr double kNurbStrokeTolerance = 0.025;

inline DgnPoint2 NurbMidpoint(const DgnPoint2& a, const DgnPoint2& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
inline DgnPoint3 NurbMidpoint(const DgnPoint3& a, const DgnPoint3& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

class DgnGeometryOutput;

// The basis workspace holds this many values: the highest order a 5-bit order field gives (31 + 2).
inline constexpr int32_t kMaxNurbOrder = 33;

// A curve of `kAxes` coordinates (2 or 3); control points carry a weight after their coordinates.
template <int kAxes>
class CGNurb {
 public:
  using Point = std::conditional_t<kAxes == 2, DgnPoint2, DgnPoint3>;
  using Array = std::conditional_t<kAxes == 2, DgnPointArray2D, DgnPointArray3D>;
  static constexpr int kStride = kAxes + 1;

  // Null for an order outside 1 to 33, no control points, knots given that are not point count +
  // order values, or default knots that the counts cannot make (fewer points than the order).
  static CGNurb* Create(int32_t order, bool through_point, bool closed, bool rational, std::vector<double> points,
                        const std::vector<double>* knots);
  void Destroy(uint32_t) { delete this; }
  CGNurb* Clone() const { return new CGNurb(*this); }

  void Evaluate(double t, Point* out) const { rational_ ? EvaluateRational(t, out) : EvaluatePolynomial(t, out); }
  void EvaluatePolynomial(double t, Point* out) const;
  void EvaluateRational(double t, Point* out) const;
  // The points between t0 and t1, chord by chord; an empty array when no knot span is longer than
  // 0.00001. Owned by the caller (null when memory runs out).
  Array* Stroke(double t0, double t1, int32_t unused) const;
  double StartParameter() const { return knots_.empty() ? 0.0 : knots_.front(); }
  double EndParameter() const { return knots_.empty() ? 1.0 : knots_.back(); }
  void ControlRange(int64_t low[3], int64_t extent[3]) const;
  void Dump(const DgnLineWriter& write) const;

  int32_t GetOrder() const { return order_; }
  bool IsClosed() const { return closed_; }
  bool IsRational() const { return rational_; }
  int32_t GetPointCount() const { return count_; }
  const std::vector<double>& GetKnots() const { return knots_; }
  const std::vector<double>& GetControlPoints() const { return points_; }

  // Knot vectors made when the element stores none (point count + order values).
  void MakeOpenKnots();
  void MakeClosedKnots();
  int32_t FindSpan(double t) const;
  // The order non-zero basis values at t of the span, into `out`.
  void BasisFunctions(int32_t span, double t, double* out) const;

 private:
  CGNurb() = default;
  int32_t ControlIndex(int32_t span, int32_t i) const;

  int32_t order_ = 3;
  bool closed_ = false, rational_ = false, through_point_ = false;
  int32_t count_ = 0;
  std::vector<double> points_;
  std::vector<double> knots_;
};

using CGNurb2 = CGNurb<2>;
using CGNurb3 = CGNurb<3>;

extern template class CGNurb<2>;
extern template class CGNurb<3>;

// The Cox-de Boor recurrence: the degree + 1 basis values of a span at t.
void dgn_nurb_basis(int32_t span, double t, int32_t degree, const double* knots, double* out);

// A tensor-product surface over R x C control points (x, y, z, w), row by row.
class CGNurbSurf {
 public:
  // Null for degrees outside 1 to 32, point counts that do not exceed the degree, knots that are not
  // degree + point count + 1 values, or fewer than R x C control points.
  static CGNurbSurf* Create(int32_t degree_u, bool closed_u, int32_t count_u, const std::vector<double>* knots_u,
                            int32_t degree_v, bool closed_v, int32_t count_v, const std::vector<double>* knots_v,
                            std::vector<double> points, bool rational);
  void Destroy(uint32_t) { delete this; }
  // The point at (u, v); a closed direction's parameter 1 and beyond wraps round to 0. False, and
  // no point, where the basis values sum to zero (outside the knots' spans, or on an empty one).
  bool Evaluate(double u, double v, DgnPoint3* out) const;
  // The surface curve from (us, vs) to (ue, ve) as one line string; where the surface has no point
  // the curve breaks and each run of points goes as a line string of its own.
  void StrokeSegment(DgnGeometryOutput* output, double us, double ue, double vs, double ve);
  void Dump(const DgnLineWriter& write) const;
  const std::vector<double>& GetKnotsU() const { return knots_u_; }
  const std::vector<double>& GetKnotsV() const { return knots_v_; }

  static void MakeOpenKnots(std::vector<double>* knots, int32_t degree, int32_t count);
  static void MakeClosedKnots(std::vector<double>* knots, int32_t degree, int32_t count);
  static int32_t FindSpan(int32_t knot_count, const double* knots, int32_t degree, double t);

 private:
  CGNurbSurf() = default;
  void StrokeSampled(DgnGeometryOutput* output, double us, double ue, double vs, double ve);

  int32_t degree_u_ = 3, degree_v_ = 3, count_u_ = 0, count_v_ = 0;
  bool closed_u_ = false, closed_v_ = false, rational_ = false;
  std::vector<double> points_;
  std::vector<double> knots_u_, knots_v_;
  std::vector<DgnPoint3> work_;
};

}  // namespace dgn
