// B-spline curves: the curve header (type 27) and its components, poles (21, 2D or 3D), knots (26)
// and weights (28). The header gathers its components, builds a NURBS curve from them and draws it.
#pragma once

#include <memory>
#include <vector>

#include "geometry/dgn_graphic_element.h"
#include "geometry/dgn_nurbs.h"
#include "geometry/dgn_point_array.h"

namespace dgn {

inline constexpr uint16_t kTypeBsplinePoles = 21, kTypeBsplineSurface = 24, kTypeBsplineBoundary = 25,
                          kTypeBsplineKnots = 26, kTypeBsplineCurve = 27, kTypeBsplineWeights = 28;

// Curve flags.
inline constexpr uint32_t kBsplineDrawCurve = 0x20, kBsplineDrawPolygon = 0x40, kBsplineRational = 0x80,
                          kBsplineClosed = 0x100, kBsplineCurveKind = 0x1E0000, kBsplineFullKnots = 0x8000000;

template <typename Array>
class DgnBsplinePoles : public DgnGraphicElement {
 public:
  using Point = std::remove_pointer_t<decltype(std::declval<Array>().GetPoints())>;
  static constexpr int kAxes = sizeof(Point) / sizeof(double);

  explicit DgnBsplinePoles(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  bool Transform(const DgnMatrix* m) override;
  const std::vector<Point>& GetPoints() const { return points_; }

 private:
  std::vector<Point> points_;
  uint32_t stored_ = 0;
};

using DgnBsplinePoles2D = DgnBsplinePoles<DgnPointArray2D>;
using DgnBsplinePoles3D = DgnBsplinePoles<DgnPointArray3D>;
extern template class DgnBsplinePoles<DgnPointArray2D>;
extern template class DgnBsplinePoles<DgnPointArray3D>;

// Knots (26) or weights (28): an array of doubles, without a display header.
class DgnBsplineValues : public DgnElement {
 public:
  DgnBsplineValues(DgnFile* file, uint16_t type);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  const std::vector<double>& GetValues() const { return values_; }

 private:
  std::vector<double> values_;
};

class DgnBsplineCurve : public DgnGraphicElement {
 public:
  explicit DgnBsplineCurve(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;

  uint32_t GetFlags32() const { return flags32_; }
  void SetFlags32(uint32_t flags) { flags32_ = flags, curve2_.reset(), curve3_.reset(); }
  // The components found by the last gathering (null when absent).
  void Gather();
  const DgnBsplinePoles2D* GetPoles2D() { return Gather(), poles2_; }
  const DgnBsplinePoles3D* GetPoles3D() { return Gather(), poles3_; }
  const DgnBsplineValues* GetWeights() { return Gather(), weights_; }
  const DgnBsplineValues* GetKnots() { return Gather(), knots_; }
  // The curve built from the components, kept once built; null without poles of that dimension or
  // with counts no curve can have.
  const CGNurb2* BuildCurve2D();
  const CGNurb3* BuildCurve3D();
  // The knot vector the curve is built with, from the stored knots; empty when none are stored.
  std::vector<double> CompleteKnots(int32_t order, int32_t control_count) const;

 private:
  template <typename Curve, typename Poles>
  Curve* Build(const Poles* poles);
  template <typename Curve>
  void DrawCurve(const Curve* curve, DgnGeometryOutput* output, void* context);

  uint32_t flags32_ = kBsplineDrawCurve;
  uint32_t pole_count_ = 0, knot_count_ = 0, component_count_ = 0;
  const DgnBsplinePoles2D* poles2_ = nullptr;
  const DgnBsplinePoles3D* poles3_ = nullptr;
  const DgnBsplineValues* weights_ = nullptr;
  const DgnBsplineValues* knots_ = nullptr;
  std::unique_ptr<CGNurb2, void (*)(CGNurb2*)> curve2_{nullptr, [](CGNurb2* c) { c->Destroy(1); }};
  std::unique_ptr<CGNurb3, void (*)(CGNurb3*)> curve3_{nullptr, [](CGNurb3* c) { c->Destroy(1); }};
};

// One boundary of a surface in its parameter space (type 25, no display header).
class DgnBsplineBoundary : public DgnElement {
 public:
  explicit DgnBsplineBoundary(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  uint32_t GetNumber() const { return number_; }
  void SetNumber(uint32_t number) { number_ = number; }
  const std::vector<DgnPoint2>& GetPoints() const { return points_; }
  bool IsHole() const { return false; }

 private:
  uint32_t number_ = 0;
  std::vector<DgnPoint2> points_;
};

// A surface header (type 24, 3D): U and V flags, pole, knot and rule counts; its components are rows
// of poles, their weights, the knots of both directions and boundaries.
class DgnBsplineSurface : public DgnGraphicElement {
 public:
  static constexpr int32_t kMaxBoundaries = 128;
  // Iso-lines per direction at most: the counts come from the file.
  static constexpr uint32_t kMaxRules = 1024;

  explicit DgnBsplineSurface(DgnFile* file);
  DgnElement* Clone(DgnFile* target, uint32_t flags) override;
  bool ReadV8(DgnRecordReader& record) override;
  bool ReadV7(DgnRecordReader& record) override;
  bool WriteV8(DgnRecordWriter& out) override;
  void Prepare() override;
  void Dump(const DgnLineWriter& write) override;
  void Draw(void* context, DgnGeometryOutput* output) override;
  // Builds the surface from the components anew; null when they cannot make one (a row shorter than
  // the U pole count, no rows, counts no surface can have). Boundaries past 128 are refused.
  const CGNurbSurf* Build();
  // Draws the surface as filled quadrilaterals: one shape of five points (the first repeated) per
  // pair of parameter steps, 1 / V rules along the first parameter and 1 / U rules along the
  // second, inside the fill brackets when the surface has fill information.
  void DrawShaded(void* context, DgnGeometryOutput* output);
  int32_t GetBoundaryCount() const { return static_cast<int32_t>(boundaries_.size()); }
  int32_t GetRefusedBoundaries() const { return refused_boundaries_; }

 private:
  uint32_t u_flags_ = 0, u_poles_ = 0, u_knots_ = 0, u_rules_ = 10;
  uint32_t v_flags_ = 0, v_poles_ = 0, v_knots_ = 0, v_rules_ = 10, ninth_ = 0, component_count_ = 0;
  std::vector<const DgnBsplineBoundary*> boundaries_;
  int32_t refused_boundaries_ = 0;
  std::unique_ptr<CGNurbSurf, void (*)(CGNurbSurf*)> surface_{nullptr, [](CGNurbSurf* s) { s->Destroy(1); }};
};

// The knot completions of a stored knot vector (on copies).
void dgn_bspline_open_completion(std::vector<double>* knots, int32_t order, int32_t pole_count);
// False when the vector cannot be completed (too short, or its values out of the expected order).
bool dgn_bspline_closed_completion(std::vector<double>* knots, int32_t k, int32_t front, int32_t back);

}  // namespace dgn
