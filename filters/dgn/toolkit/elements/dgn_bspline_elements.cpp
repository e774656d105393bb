#include "elements/dgn_bspline_elements.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_record_io.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "geometry/dgn_geometry_output.h"

namespace dgn {
namespace {

constexpr uint32_t kPolesFieldsEnd = 116;  // headers, pole count and the stored value
constexpr uint32_t kCurveLinkageOffset = 60;
constexpr double kV7Fraction = 1.0 / 2147483647.0;


void Transform(const DgnMatrix* m, DgnPoint2* p) { dgn_matrix_transform_point_2d(m, p); }
void Transform(const DgnMatrix* m, DgnPoint3* p) { dgn_matrix_transform_point(m, p); }

void Draw(DgnGeometryOutput* out, const std::vector<DgnPoint2>& p) {
  out->LineString2D(static_cast<uint32_t>(p.size()), p.data());
}
void Draw(DgnGeometryOutput* out, const std::vector<DgnPoint3>& p) {
  out->LineString3D(static_cast<uint32_t>(p.size()), p.data());
}
void DrawPoint(DgnGeometryOutput* out, const DgnPoint2& p) { out->Point2D(&p); }
void DrawPoint(DgnGeometryOutput* out, const DgnPoint3& p) { out->Point3D(&p); }

DgnPoint3 As3D(const DgnPoint2& p) { return {p.x, p.y, 0}; }
DgnPoint3 As3D(const DgnPoint3& p) { return p; }

// The V7 curve flags in the V8 layout.
uint32_t FlagsFromV7(uint16_t v7) {
  uint32_t flags = (v7 & 0x0F) | uint32_t(v7 & 0x0F) << 10;
  if (v7 & 0x10) flags |= kBsplineDrawCurve;
  if (v7 & 0x20) flags |= kBsplineDrawPolygon;
  if (v7 & 0x40) flags |= kBsplineRational;
  if (v7 & 0x80) flags |= kBsplineClosed;
  return flags;
}

}  // namespace

// Poles.

template <typename Array>
DgnBsplinePoles<Array>::DgnBsplinePoles(DgnFile* file) : DgnGraphicElement(file) {
  type_ = kTypeBsplinePoles;
  flags_ |= kFlagGraphics;
  display_.properties |= kPropertyScreen | (kAxes == 3 ? kProperty3D : 0);
}

template <typename Array>
DgnElement* DgnBsplinePoles<Array>::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnBsplinePoles>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->points_ = points_;
  copy->stored_ = stored_;
  CopyInto(copy, target, flags);
  return copy;
}

template <typename Array>
bool DgnBsplinePoles<Array>::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(8)) return false;
  const uint64_t count = record.U32();
  stored_ = record.U32();
  // The poles lie between the fields and the linkages.
  const uint32_t end = LinkageAreaStart();
  if (end < kPolesFieldsEnd || count > (end - kPolesFieldsEnd) / sizeof(Point)) return false;
  points_.resize(count);
  for (Point& p : points_) {
    double* v = &p.x;
    for (int axis = 0; axis < kAxes; ++axis) v[axis] = record.F64();
  }
  return record.IsOk();
}

template <typename Array>
bool DgnBsplinePoles<Array>::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record)) return false;
  const uint8_t* cursor = record.Bytes(2);
  if (!cursor) return false;
  const uint32_t count = dgn_v7_uint16(&cursor);
  if (!record.Has(uint64_t(count) * 4 * kAxes)) return false;
  cursor = record.Bytes(uint64_t(count) * 4 * kAxes);
  points_.resize(count);
  for (Point& p : points_) {
    double* v = &p.x;
    for (int axis = 0; axis < kAxes; ++axis) v[axis] = dgn_v7_int32(&cursor);
  }
  return true;
}

template <typename Array>
void DgnBsplinePoles<Array>::Prepare() {
  linkage_offset_ = (kPolesFieldsEnd - 4 + static_cast<uint32_t>(points_.size() * sizeof(Point))) / 2;
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnGraphicElement::Prepare();
}

template <typename Array>
bool DgnBsplinePoles<Array>::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = (kPolesFieldsEnd - 4 + static_cast<uint32_t>(points_.size() * sizeof(Point))) / 2;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(static_cast<uint32_t>(points_.size()));
  out.U32(stored_);
  for (const Point& p : points_) {
    const double* v = &p.x;
    for (int axis = 0; axis < kAxes; ++axis) out.F64(v[axis]);
  }
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

template <typename Array>
void DgnBsplinePoles<Array>::Dump(const DgnLineWriter& write) {
  write(kAxes == 3 ? "3d B-Spline poles" : "2d B-Spline poles");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, " Number of poles: %i", static_cast<int>(points_.size()));
  char text[kDumpLineBytes];
  for (size_t i = 0; i < points_.size(); ++i) {
    FormatPoint3D(As3D(points_[i]), nullptr, text);
    WriteLine(write, "pole: %i, at: %s", static_cast<int>(i + 1), text);
  }
  write(nullptr);
}

template <typename Array>
void DgnBsplinePoles<Array>::Draw(void*, DgnGeometryOutput* output) {
  if (!output || output->GetOutputKind() == kOutputRecording || points_.empty()) return;
  dgn::Draw(output, points_);
}

template <typename Array>
bool DgnBsplinePoles<Array>::Transform(const DgnMatrix* m) {
  for (Point& p : points_) dgn::Transform(m, &p);
  return true;
}

template class DgnBsplinePoles<DgnPointArray2D>;
template class DgnBsplinePoles<DgnPointArray3D>;

// Knots and weights.

DgnBsplineValues::DgnBsplineValues(DgnFile* file, uint16_t type) : DgnElement(file) {
  type_ = type;
  list_ = kListGraphic;
  DgnBsplineValues::Prepare();
}

DgnElement* DgnBsplineValues::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = new (std::nothrow) DgnBsplineValues(target ? target : file_, type_);
  if (!copy) return nullptr;
  copy->values_ = values_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnBsplineValues::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record)) return false;
  const uint32_t count = (LinkageAreaStart() - kCommonHeaderBytes) / 8;
  values_.resize(count);
  for (double& v : values_) v = record.F64();
  return record.IsOk();
}

bool DgnBsplineValues::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record)) return false;
  const uint32_t end = std::min<uint32_t>(record.GetLength(), uint32_t{lumen::little_endian::U16(record.GetData() + 2)} * 2 + 4);
  const uint32_t count = end > 36 ? (end - 36) / 4 : 0;
  if (!record.SeekTo(36)) return count == 0;
  const uint8_t* cursor = record.Bytes(uint64_t(count) * 4);
  if (!cursor) return false;
  values_.resize(count);
  for (double& v : values_) v = dgn_v7_int32(&cursor) * kV7Fraction;
  return true;
}

void DgnBsplineValues::Prepare() {
  linkage_offset_ = 16 + 4 * static_cast<uint32_t>(values_.size());
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnElement::Prepare();
}

bool DgnBsplineValues::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = 16 + 4 * static_cast<uint32_t>(values_.size());
  WriteCommonHeader(out);
  for (double v : values_) out.F64(v);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnBsplineValues::Dump(const DgnLineWriter& write) {
  const bool knots = type_ == kTypeBsplineKnots;
  write(knots ? "B-Spline Knots" : "B-Spline Weights");
  DumpCommon(write);
  for (size_t i = 0; i < values_.size(); ++i)
    WriteLine(write, knots ? "index:%i  knot:%g" : "index:%i  weight:%g", static_cast<int>(i), values_[i]);
  write(nullptr);
}

// The curve header.

DgnBsplineCurve::DgnBsplineCurve(DgnFile* file) : DgnGraphicElement(file) {
  type_ = kTypeBsplineCurve;
  flags_ |= kFlagGraphics | kFlagComplexHeader;
  display_.properties |= kPropertyScreen;
}

DgnElement* DgnBsplineCurve::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnBsplineCurve>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->flags32_ = flags32_;
  copy->pole_count_ = pole_count_, copy->knot_count_ = knot_count_, copy->component_count_ = component_count_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnBsplineCurve::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(16)) return false;
  component_count_ = record.U32();
  flags32_ = record.U32();
  pole_count_ = record.U32();
  knot_count_ = record.U32();
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(component_count_, 0x7FFFFFFF)));
  return record.IsOk();
}

bool DgnBsplineCurve::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(40) || !record.Has(6)) return false;
  flags32_ = FlagsFromV7(record.U16());
  pole_count_ = record.U16();
  knot_count_ = record.U16();
  flags_ |= kFlagComplexHeader;
  return true;
}

void DgnBsplineCurve::Prepare() {
  linkage_offset_ = kCurveLinkageOffset;
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnGraphicElement::Prepare();
  if (GetEndMarker()) component_count_ = static_cast<uint32_t>(GetChildCount());
}

bool DgnBsplineCurve::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kCurveLinkageOffset;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  for (uint32_t v : {component_count_, flags32_, pole_count_, knot_count_}) out.U32(v);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnBsplineCurve::Dump(const DgnLineWriter& write) {
  write(flags32_ & kBsplineCurveKind ? "B-Spline through-point interpolation curve" : "B-Spline NURB curve");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, "elements: %i, flags: 0x%08x", static_cast<int>(component_count_), flags32_);
  WriteLine(write, "nr. poles: %i, nr. knots: %i  order: %i", static_cast<int>(pole_count_),
            static_cast<int>(knot_count_), static_cast<int>((flags32_ & 0x1F) + 2));
  write(flags32_ & kBsplineFullKnots ? "store full knots = true" : "store full knots = false");
  if (Is3D() && BuildCurve3D()) curve3_->Dump(write);
  if (!Is3D() && BuildCurve2D()) curve2_->Dump(write);
  write(nullptr);
}

void DgnBsplineCurve::Gather() {
  poles2_ = nullptr, poles3_ = nullptr, weights_ = nullptr, knots_ = nullptr;
  flags32_ &= ~kBsplineRational;
  if (!GetEndMarker()) return;
  for (DgnNode* node = GetNext(); node && node != GetEndMarker(); node = node->GetLast()->GetNext()) {
    if (node->GetNodeKind() != kElementNode) continue;
    auto* e = static_cast<DgnElement*>(node);
    if (auto* p3 = dynamic_cast<const DgnBsplinePoles3D*>(e)) poles3_ = p3;
    else if (auto* p2 = dynamic_cast<const DgnBsplinePoles2D*>(e)) poles2_ = p2;
    else if (auto* values = dynamic_cast<const DgnBsplineValues*>(e); values && e->GetType() == kTypeBsplineKnots)
      knots_ = values;
    else if (values && e->GetType() == kTypeBsplineWeights) weights_ = values, flags32_ |= kBsplineRational;
  }
}

void dgn_bspline_open_completion(std::vector<double>* knots, int32_t order, int32_t pole_count) {
  if (knots->empty() || order < 1) return;
  const int64_t count = static_cast<int64_t>(knots->size());
  if (pole_count == count + 1) {
    const double first = knots->front(), last = knots->back();
    const auto front = std::find_if(knots->begin(), knots->end(), [&](double v) { return v != first; }) - knots->begin();
    if (front < order) knots->insert(knots->begin(), size_t(order - front), first);
    const auto back = std::find_if(knots->rbegin(), knots->rend(), [&](double v) { return v != last; }) - knots->rbegin();
    if (back < order) knots->insert(knots->end(), size_t(order - back), last);
  } else if (count == int64_t{pole_count} - order) {
    knots->insert(knots->begin(), size_t(order), 0.0);
    knots->insert(knots->end(), size_t(order), 1.0);
  }
}

bool dgn_bspline_closed_completion(std::vector<double>* knots, int32_t k, int32_t front, int32_t back) {
  const int32_t m = static_cast<int32_t>(knots->size());
  if (m < 2 || k < 1 || k > kMaxNurbOrder + 2) return false;
  std::vector<double>& K = *knots;
  int32_t a = 0;
  double s = 0;
  if (K[0] != 0) {
    s = K[1] - K[0], a = 1;
  } else {
    for (int32_t i = 1; i < m && s == 0; ++i)
      if (K[i] - K[i - 1] > 0.00001) s = K[i] - K[i - 1];
  }
  const auto positive = std::find_if(K.begin(), K.end(), [](double v) { return v > 0; });
  const int32_t c = positive != K.end() ? k - static_cast<int32_t>(positive - K.begin()) : k - a;
  if (c < 0 || c > 2 * k) return false;
  K.resize(size_t(m) + 2 * k, 0.0);
  std::move_backward(K.begin(), K.begin() + m, K.begin() + m + c);
  double value = 0;
  for (int32_t i = c - a, n = 0; i >= 0; --i, ++n) K[i] = value = n < front ? 0.0 : value - s;
  for (int32_t i = m + c + a - 1, n = 0; i < m + 2 * k; ++i, ++n)
    if (i >= 0) K[i] = value = n < back ? 1.0 : value + s;
  return true;
}

std::vector<double> DgnBsplineCurve::CompleteKnots(int32_t order, int32_t control_count) const {
  if (!knots_ || knots_->GetValues().empty()) return {};
  std::vector<double> k = knots_->GetValues();
  if ((flags32_ & (kBsplineFullKnots | kBsplineCurveKind)) != 0) return k;
  if (flags32_ & kBsplineClosed) {
    const int32_t a = k[0] != 0 ? 1 : 0;
    if (!dgn_bspline_closed_completion(&k, order + 2, order - 1 - a, order - a)) return {};
    return k;
  }
  const double first = k.front(), front = first <= 0.0001 ? first : 0.0;
  k.insert(k.begin(), size_t(order), front);
  k.insert(k.end(), size_t(order), front < 0.0001 ? 1.0 : k.back());
  dgn_bspline_open_completion(&k, order + 1, control_count);
  return k;
}

template <typename Curve, typename Poles>
Curve* DgnBsplineCurve::Build(const Poles* poles) {
  if (!poles || poles->GetPoints().empty()) return nullptr;
  const auto& p = poles->GetPoints();
  const int32_t order = static_cast<int32_t>(flags32_ & 0x1F) + 2, n = static_cast<int32_t>(p.size());
  const bool closed = flags32_ & kBsplineClosed, through = flags32_ & kBsplineCurveKind;
  const bool full = flags32_ & kBsplineFullKnots;
  // A closed curve repeats its first order - 1 poles from pole 0, also when its last pole already
  // repeats the first: begun at pole 1 instead, the curve would end one pole away from its start.
  const bool wraps = closed && !full && !through;
  const int32_t count = wraps ? n + order - 1 : n;
  const std::vector<double>* w = weights_ ? &weights_->GetValues() : nullptr;
  std::vector<double> points;
  auto add = [&](int32_t i, bool weighted) {
    const double* v = &p[i].x;
    points.insert(points.end(), v, v + Curve::kStride - 1);
    points.push_back(weighted && w && size_t(i) < w->size() ? (*w)[i] : 1.0);
  };
  if (through && n >= 2) {
    add(n - 2, false);
    for (int32_t i = 0; i < n - 2; ++i) add(i, false);
    add(n - 1, false);
  } else {
    for (int32_t i = 0; i < n; ++i) add(i, true);
    for (int32_t i = 0; i < count - n; ++i) add(i % n, true);
  }
  const std::vector<double> knots = CompleteKnots(order, count);
  // Stored knots that do not fit the control count are set aside for the curve's own.
  const bool fits = knots.size() == size_t(count) + order;
  return Curve::Create(order, through, closed, w != nullptr, std::move(points), fits ? &knots : nullptr);
}

const CGNurb2* DgnBsplineCurve::BuildCurve2D() {
  Gather();
  if (!curve2_) curve2_.reset(Build<CGNurb2>(poles2_));
  return curve2_.get();
}

const CGNurb3* DgnBsplineCurve::BuildCurve3D() {
  Gather();
  if (!curve3_) curve3_.reset(Build<CGNurb3>(poles3_));
  return curve3_.get();
}

template <typename Curve>
void DgnBsplineCurve::DrawCurve(const Curve* curve, DgnGeometryOutput* output, void* context) {
  const bool full = flags32_ & kBsplineFullKnots;
  auto* stroked = curve->Stroke(full ? curve->StartParameter() : 0.0, full ? curve->EndParameter() : 1.0,
                                static_cast<int32_t>(pole_count_));
  if (!stroked) return;
  using Point = typename Curve::Point;
  if ((flags32_ & kBsplineDrawCurve) && stroked->GetCount()) {
    dgn::Draw(output, std::vector<Point>(stroked->GetPoints(), stroked->GetPoints() + stroked->GetCount()));
  }
  stroked->Destroy(1);
  const auto* poles = [&] {
    if constexpr (Curve::kStride == 3) return poles2_;
    else return poles3_;
  }();
  if (!(flags32_ & kBsplineDrawPolygon) || !poles) return;
  std::vector<Point> polygon = poles->GetPoints();
  if ((flags32_ & kBsplineCurveKind) && polygon.size() >= 2) polygon.resize(polygon.size() - 2);
  if ((flags32_ & kBsplineClosed) && !polygon.empty()) polygon.push_back(polygon.front());
  output->SetLineStyle(2);
  dgn::Draw(output, polygon);
  for (const Point& point : polygon) {
    output->SetLineStyle(0);
    output->SetWeight(10);
    DrawPoint(output, point);
  }
  ApplySymbology(context, output);
}

void DgnBsplineCurve::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  if (output->GetOutputKind() == kOutputRangeCollector) {
    Gather();
    if (poles2_ && !poles2_->GetPoints().empty()) dgn::Draw(output, poles2_->GetPoints());
    else if (poles3_ && !poles3_->GetPoints().empty()) dgn::Draw(output, poles3_->GetPoints());
    return;
  }
  ApplySymbology(context, output);
  if (Is3D()) {
    if (const CGNurb3* curve = BuildCurve3D()) DrawCurve(curve, output, context);
  } else if (const CGNurb2* curve = BuildCurve2D()) {
    DrawCurve(curve, output, context);
  }
}

}  // namespace dgn
