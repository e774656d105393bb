// B-spline surfaces: the surface header (type 24) and its boundaries (type 25); the header builds a
// NURBS surface from its rows of poles, weights and knots and draws it as iso-parameter lines.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/dgn_file.h"
#include "core/dgn_record_io.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_bspline_elements.h"
#include "geometry/dgn_geometry_output.h"

namespace dgn {
namespace {

// Counted in 16-bit words, as linkage_offset_ is: the ten 32-bit fields that WriteV8 puts just
// before the linkages take 20 of the 72. A field added there moves this offset too.
constexpr uint32_t kSurfaceLinkageOffset = 72;
// In bytes, not words: ReadV8 subtracts it from LinkageAreaStart() and divides the rest by the 16
// bytes of a point.
constexpr uint32_t kBoundaryFieldsEnd = 44;


// Bits 0 to 3 stay and each higher bit moves up by one, which leaves bit 4 clear and fits the
// five-bit degree field that Build masks with 0x1F. For example 0x00C3 becomes 0x183: 3 in the
// degree field, hence degree 4, with the rational (0x80) and closed (0x100) bits set.
uint32_t UFlagsFromV7(uint16_t v7) {
  uint32_t flags = (v7 & 0x0F) | uint32_t(v7 >> 8) << 9;
  if (v7 & 0x10) flags |= 0x20;
  if (v7 & 0x20) flags |= 0x40;
  if (v7 & 0x40) flags |= 0x80;
  if (v7 & 0x80) flags |= 0x100;
  return flags;
}

// V keeps its closed bit at 0x40, not at 0x100 as U does, so 0x83 becomes 0x43. Bits 0x10 and 0x40
// and the high byte are dropped.
uint32_t VFlagsFromV7(uint16_t v7) { return (v7 & 0x0F) | (v7 & 0x80 ? 0x40u : 0u) | (v7 & 0x20); }

bool Same(const DgnPoint3& a, const DgnPoint3& b) {
  return std::abs(a.x - b.x) <= 1e-11 && std::abs(a.y - b.y) <= 1e-11 && std::abs(a.z - b.z) <= 1e-11;
}

}  // namespace

// Boundaries.

DgnBsplineBoundary::DgnBsplineBoundary(DgnFile* file) : DgnElement(file) {
  type_ = kTypeBsplineBoundary;
  list_ = kListGraphic;
}

DgnElement* DgnBsplineBoundary::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnBsplineBoundary>(target);
  if (!copy) return nullptr;
  copy->number_ = number_;
  copy->points_ = points_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnBsplineBoundary::ReadV8(DgnRecordReader& record) {
  if (!DgnElement::ReadV8(record) || !record.Has(8)) return false;
  number_ = record.U32();
  const uint64_t count = record.U32();
  const uint32_t end = LinkageAreaStart();
  // The count is checked ahead of the resize, so a corrupt one cannot ask for a huge allocation.
  // The first test keeps the unsigned subtraction from wrapping; with end at 76, at most (76 - 44)
  // / 16 = 2 points pass.
  if (end < kBoundaryFieldsEnd || count > (end - kBoundaryFieldsEnd) / 16) return false;
  points_.resize(count);
  // Braced initialisers are evaluated left to right, so x is read before y.
  for (DgnPoint2& p : points_) p = {record.F64(), record.F64()};
  return record.IsOk();
}

bool DgnBsplineBoundary::ReadV7(DgnRecordReader& record) {
  if (!DgnElement::ReadV7(record) || !record.SeekTo(36) || !record.Has(4)) return false;
  number_ = record.U16();
  const uint32_t count = record.U16();
  const uint8_t* cursor = record.Bytes(uint64_t(count) * 8);
  if (!cursor) return false;
  points_.resize(count);
  for (DgnPoint2& p : points_) {
    // V7 integers map to about -1 to 1, with 2147483647 giving exactly 1.0. Each call moves the
    // cursor on, so the first coordinate must be read first.
    const double u = dgn_v7_int32(&cursor) / 2147483647.0;
    p = {u, dgn_v7_int32(&cursor) / 2147483647.0};
  }
  return true;
}

void DgnBsplineBoundary::Prepare() {
  // 20 words for the fixed part and 8 per point of two doubles: three points put the linkages at
  // word 44.
  linkage_offset_ = 20 + 8 * static_cast<uint32_t>(points_.size());
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  DgnElement::Prepare();
}

bool DgnBsplineBoundary::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = 20 + 8 * static_cast<uint32_t>(points_.size());
  WriteCommonHeader(out);
  out.U32(number_);
  out.U32(static_cast<uint32_t>(points_.size()));
  for (const DgnPoint2& p : points_) out.F64(p.x), out.F64(p.y);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnBsplineBoundary::Dump(const DgnLineWriter& write) {
  write(nullptr);
  WriteLine(write, "BSpline Surface Boundary %i - %i points", static_cast<int>(number_), static_cast<int>(points_.size()));
  write(nullptr);
}

// The surface header.

DgnBsplineSurface::DgnBsplineSurface(DgnFile* file) : DgnGraphicElement(file) {
  type_ = kTypeBsplineSurface;
  flags_ |= kFlagGraphics | kFlagComplexHeader;
  display_.properties |= kPropertyScreen;
}

// The built surface and the gathered boundaries are not copied: the boundaries point at this
// header's own components, and Build collects them afresh for the copy.
DgnElement* DgnBsplineSurface::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnBsplineSurface>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->u_flags_ = u_flags_, copy->u_poles_ = u_poles_, copy->u_knots_ = u_knots_, copy->u_rules_ = u_rules_;
  copy->v_flags_ = v_flags_, copy->v_poles_ = v_poles_, copy->v_knots_ = v_knots_, copy->v_rules_ = v_rules_;
  copy->ninth_ = ninth_, copy->component_count_ = component_count_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnBsplineSurface::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(40)) return false;
  component_count_ = record.U32();
  // The order of the fields is the record layout and has to match the list in WriteV8.
  for (uint32_t* field : {&u_flags_, &u_poles_, &u_knots_, &u_rules_, &v_flags_, &v_poles_, &v_knots_, &v_rules_, &ninth_})
    *field = record.U32();
  // Clamped before the cast, so that 0xFFFFFFFF gives 0x7FFFFFFF children and not -1;
  // component_count_ keeps the raw value.
  SetChildCount(static_cast<int32_t>(std::min<uint32_t>(component_count_, 0x7FFFFFFF)));
  return record.IsOk();
}

bool DgnBsplineSurface::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(40) || !record.Has(18)) return false;
  u_flags_ = UFlagsFromV7(record.U16());
  u_poles_ = record.U16(), u_knots_ = record.U16(), u_rules_ = record.U16();
  v_flags_ = VFlagsFromV7(record.U16());
  v_poles_ = record.U16(), v_knots_ = record.U16(), v_rules_ = record.U16();
  ninth_ = record.U16();
  flags_ |= kFlagComplexHeader;
  return true;
}

void DgnBsplineSurface::Prepare() {
  linkage_offset_ = kSurfaceLinkageOffset;
  size_ = linkage_offset_ + dgn_linkage_words(attributes_);
  // Without an end marker there is no component chain to count, and the count read from the record
  // stays.
  if (GetEndMarker()) component_count_ = static_cast<uint32_t>(GetChildCount());
}

bool DgnBsplineSurface::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kSurfaceLinkageOffset;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  for (uint32_t v : {component_count_, u_flags_, u_poles_, u_knots_, u_rules_, v_flags_, v_poles_, v_knots_, v_rules_, ninth_})
    out.U32(v);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnBsplineSurface::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Complex BSpline Surface Header - #elements: %i", static_cast<int>(component_count_));
  DumpCommon(write);
  DumpDisplayHeader(write);
  // The low five bits hold the order less two: a stored 2 prints as order 4, for which Build uses
  // degree 3.
  WriteLine(write, "U flags: 0x%.8x, U order: %i  U poles: %i, U knots: %i, U rules: %i, closed(%i)", u_flags_,
            static_cast<int>((u_flags_ & 0x1F) + 2), static_cast<int>(u_poles_), static_cast<int>(u_knots_),
            static_cast<int>(u_rules_), (u_flags_ & 0x100) ? 1 : 0);
  WriteLine(write, "V flags: 0x%.8x, V order: %i  V poles: %i, V knots: %i, V rules: %i, closed(%i)", v_flags_,
            static_cast<int>((v_flags_ & 0x1F) + 2), static_cast<int>(v_poles_), static_cast<int>(v_knots_),
            static_cast<int>(v_rules_), (v_flags_ & 0x40) ? 1 : 0);
  write(u_flags_ & kBsplineFullKnots ? "store full knots = true" : "store full knots = false");
  // Build runs anew here, so a dump replaces surface_ and ends the life of a pointer returned
  // earlier.
  if (const CGNurbSurf* surface = Build()) surface->Dump(write);
  else write("m_hNSurf was NULL for this BSplineSurf entity");
  write(nullptr);
}

// Walks the components in order, collects a net of four doubles per pole (x, y, z, weight) row by
// row, completes the knots and hands everything to CGNurbSurf. The result belongs to surface_ and
// lasts only until the next Build, which Draw past its range branch, DrawShaded and Dump also
// call.
const CGNurbSurf* DgnBsplineSurface::Build() {
  surface_.reset();
  boundaries_.clear();
  refused_boundaries_ = 0;
  const int32_t du = static_cast<int32_t>(u_flags_ & 0x1F) + 1, dv = static_cast<int32_t>(v_flags_ & 0x1F) + 1;
  const bool u_closed = u_flags_ & 0x100, v_closed = v_flags_ & 0x40;
  // Counts beyond what a record can describe make no surface.
  if (u_poles_ < 1 || v_poles_ < 1 || u_poles_ > 0x10000 || v_poles_ > 0x10000) return nullptr;
  const auto nu = static_cast<int32_t>(u_poles_), nv = static_cast<int32_t>(v_poles_);
  // A closed direction repeats as many poles as its degree: 4 poles of degree 3 make rows of 7.
  // From here on the net is addressed with these extended lengths, not with the stored counts.
  const int32_t row_length = nu + (u_closed ? du : 0), rows = nv + (v_closed ? dv : 0);
  std::vector<double> net;
  std::vector<double> knots;
  int32_t rows_read = 0;
  // With no end marker the body never runs, so rows_read stays 0 and the build ends in null.
  for (DgnNode* node = GetNext(); GetEndMarker() && node && node != GetEndMarker(); node = node->GetLast()->GetNext()) {
    if (node->GetNodeKind() != kElementNode) continue;
    auto* e = static_cast<DgnElement*>(node);
    if (auto* poles = dynamic_cast<const DgnBsplinePoles3D*>(e)) {
      // Rows beyond the V pole count would fall outside the net; a short row makes no surface.
      if (rows_read == nv) continue;
      const auto& p = poles->GetPoints();
      if (p.size() < size_t(nu)) return nullptr;
      // A closed row may already repeat its first pole at the end; the wrap then starts at the
      // second pole, so that the pole is not doubled again. With 5 poles, the last equal to the
      // first, and degree 3, the indices run 0 to 4, then 1, 2, 3. The modulo keeps them in range
      // when the degree exceeds the pole count.
      const int32_t start = u_closed && Same(p[nu - 1], p[0]) ? 1 : 0;
      for (int32_t i = 0; i < row_length; ++i) {
        const DgnPoint3& q = p[i < nu ? i : (start + i - nu) % nu];
        // Weight 1 stands unless a weights element after this row overwrites it.
        net.insert(net.end(), {q.x, q.y, q.z, 1.0});
      }
      ++rows_read;
    } else if (auto* values = dynamic_cast<const DgnBsplineValues*>(e); values && e->GetType() == kTypeBsplineWeights) {
      // Weights go to the last row kept so far, so they have to follow their row; those before the
      // first row are skipped. The row's address is taken afresh because inserting a row may move
      // the net. With rows of 7 poles, the third starts at double 2 * 7 * 4 = 56.
      if (rows_read == 0) continue;
      double* row = &net[size_t(rows_read - 1) * row_length * 4];
      for (int32_t i = 0; i < row_length && size_t(i % nu) < values->GetValues().size(); ++i)
        row[i * 4 + 3] = values->GetValues()[i < nu ? i : i - nu];
    } else if (values && e->GetType() == kTypeBsplineKnots) {
      knots = values->GetValues();
    } else if (auto* boundary = dynamic_cast<const DgnBsplineBoundary*>(e)) {
      // The pointers are borrowed from the component chain, so they are good only while those
      // components exist.
      if (boundaries_.size() < size_t(kMaxBoundaries)) boundaries_.push_back(boundary);
      else ++refused_boundaries_;
    }
  }
  if (rows_read < nv) return nullptr;
  if (v_closed)
    for (int32_t r = 0; r < dv; ++r) net.insert(net.end(), net.begin() + size_t(r % nv) * row_length * 4, net.begin() + size_t(r % nv + 1) * row_length * 4);
  // Stored knots too few for both directions are set aside for the surface's own.
  std::vector<double> ku, kv;
  // One knots element serves both directions, the U values first: counts of 8 and 6 need 14
  // values, and values beyond those are ignored. The size_t cast keeps the sum of two file counts
  // from wrapping.
  if (knots.size() >= size_t(u_knots_) + v_knots_ && (u_knots_ || v_knots_)) {
    ku.assign(knots.begin(), knots.begin() + u_knots_);
    kv.assign(knots.begin() + u_knots_, knots.begin() + u_knots_ + v_knots_);
  }
  const auto complete = [](std::vector<double>* k, bool closed, int32_t degree, int32_t count) {
    if (k->empty()) return;
    // A nonzero first knot lowers both end counts of the closed completion by one, from 4 to 3 for
    // degree 3.
    const int32_t a = (*k)[0] != 0 ? 1 : 0;
    if (closed) {
      if (!dgn_bspline_closed_completion(k, degree + 1, degree + 1 - a, degree + 1 - a)) k->clear();
    } else {
      dgn_bspline_open_completion(k, degree + 1, count);
    }
    // A knot vector needs degree + poles + 1 values, for example 3 + 7 + 1 = 11. One of another
    // length is dropped, and Create then gets null for that direction.
    if (k->size() != size_t(degree) + count + 1) k->clear();
  };
  complete(&ku, u_closed, du, row_length);
  complete(&kv, v_closed, dv, rows);
  // The rational bit is taken from the U flags alone and covers the whole surface.
  surface_.reset(CGNurbSurf::Create(du, u_closed, row_length, ku.empty() ? nullptr : &ku, dv, v_closed, rows,
                                    kv.empty() ? nullptr : &kv, std::move(net), u_flags_ & 0x80));
  return surface_.get();
}

void DgnBsplineSurface::Draw(void*, DgnGeometryOutput* output) {
  if (!output) return;
  // A range collector gets the rows of poles and no surface is built. With positive weights a
  // NURBS surface lies within the hull of its poles, so the range encloses it but may be larger.
  if (output->GetOutputKind() == kOutputRangeCollector) {
    for (DgnNode* node = GetNext(); GetEndMarker() && node && node != GetEndMarker(); node = node->GetLast()->GetNext()) {
      auto* poles = dynamic_cast<const DgnBsplinePoles3D*>(node);
      if (poles && !poles->GetPoints().empty())
        output->LineString3D(static_cast<uint32_t>(poles->GetPoints().size()), poles->GetPoints().data());
    }
    return;
  }
  CGNurbSurf* surface = const_cast<CGNurbSurf*>(Build());
  if (!surface) return;
  output->SetColorIndex(display_.color);
  output->SetWeight(display_.weight);
  output->SetLineStyle(display_.line_style);
  const uint32_t nu = std::clamp<uint32_t>(u_rules_, 1, kMaxRules), nv = std::clamp<uint32_t>(v_rules_, 1, kMaxRules);
  // Each U rule fixes the second parameter and is stroked in V-rule steps along the first; the
  // loops below do the reverse. Both ends are included: 2 U rules and 4 V rules give 3 lines of 4
  // segments, then 5 lines of 2.
  for (uint32_t i = 0; i <= nu; ++i)
    for (uint32_t j = 0; j < nv; ++j)
      surface->StrokeSegment(output, double(j) / nv, double(j + 1) / nv, double(i) / nu, double(i) / nu);
  for (uint32_t i = 0; i <= nv; ++i)
    for (uint32_t j = 0; j < nu; ++j)
      surface->StrokeSegment(output, double(i) / nv, double(i) / nv, double(j) / nu, double(j + 1) / nu);
}

// The steps are counted, not summed, so that rounding adds no step; rule counts are bounded as for
// the iso-lines, since they come from the file (a count of 0 would step by infinity).
void DgnBsplineSurface::DrawShaded(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  CGNurbSurf* surface = const_cast<CGNurbSurf*>(Build());
  if (!surface) return;
  ApplySymbology(context, output);
  const uint32_t nu = std::clamp<uint32_t>(u_rules_, 1, kMaxRules), nv = std::clamp<uint32_t>(v_rules_, 1, kMaxRules);
  const bool u_closed = u_flags_ & 0x100, v_closed = v_flags_ & 0x40;
  DgnFillInfo* fill = GetFillInfo();
  // Opened only after the returns above, so that each BeginComplex meets its EndComplex.
  if (fill) output->BeginComplex(fill);
  for (uint32_t i = 0; i < nu; ++i) {
    const double b = double(i) / nu;
    double b1 = double(i + 1) / nu;
    // In a closed direction the far edge at 1 is evaluated at 0, so the last strip ends on the
    // very points where the first begins. With 4 U rules, i = 3 gives b = 0.75 and b1 = 0.
    if (v_closed && b1 >= 1) b1 -= 1;
    for (uint32_t j = 0; j < nv; ++j) {
      const double a = double(j) / nv;
      double a1 = double(j + 1) / nv;
      if (u_closed && a1 >= 1) a1 -= 1;
      // A quadrilateral with a corner where the surface has no point is left out.
      DgnPoint3 quad[5];
      // The corners go round the edge of the patch; another order would make the outline cross
      // itself.
      if (!surface->Evaluate(a, b, &quad[0]) || !surface->Evaluate(a1, b, &quad[1]) ||
          !surface->Evaluate(a1, b1, &quad[2]) || !surface->Evaluate(a, b1, &quad[3]))
        continue;
      quad[4] = quad[0];
      output->Shape3D(5, quad);
    }
  }
  if (fill) output->EndComplex(fill);
}

}  // namespace dgn
