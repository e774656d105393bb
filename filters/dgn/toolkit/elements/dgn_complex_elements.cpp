/*
 * Handles the headers of chains, shapes, surfaces and solids, and the cone, which stands apart
 * from them. The four headers share a base that carries the count, the stored length and the
 * optional kind block between record and fields, and they draw and transform by passing the call
 * on to their components. Offsets and sizes are counted in 16-bit words, a fixed part plus the
 * linkages held, so Prepare has to run again after the linkages change. A chain drawn to a
 * recording output takes a path of its own, which joins the components by lines.
 */
#include "elements/dgn_complex_elements.h"

#include <cmath>
#include <memory>
#include <new>

#include "core/dgn_element_iterator.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_components.h"
#include "elements/dgn_fill_linkages.h"
#include "geometry/dgn_geometry_output.h"

namespace dgn {

namespace {

// The 104 body bytes of a cone fill 52 of these words. The other 52 lie before the body, as in a
// chain header, where 56 words end with a body of 8 bytes, or 4 words.
constexpr uint32_t kConeLinkageWords = 104;

// B-spline poles, knots, weights and boundaries: their B-spline header draws them.
bool IsSplinePart(uint16_t type) { return type == 21 || type == 26 || type == 28 || type == 25; }

}  // namespace

// The header part.

DgnComplexHeader::DgnComplexHeader(DgnFile* file, uint16_t type, bool with_kind)
    : DgnGraphicElement(file), with_kind_(with_kind) {
  type_ = type;
  flags_ |= kFlagGraphics;
  display_.properties |= kPropertyScreen;
  // Both start equal because a new header holds no linkages. LinkageWords reads with_kind_, so
  // that member has to be set in the initialiser list.
  size_ = linkage_offset_ = LinkageWords();
}

// The copy must be of the same class as this element: with_kind_ is not copied, since the copy's
// constructor sets it.
void DgnComplexHeader::CopyHeaderInto(DgnComplexHeader* copy, DgnFile* target, uint32_t flags) {
  copy->display_ = display_;
  copy->stored_length_ = stored_length_;
  copy->kind_ = kind_;
  for (int i = 0; i < 3; ++i) copy->further_[i] = further_[i];
  CopyInto(copy, target, flags);
}

// The body is 8 bytes, two 32-bit values, or 16 with the kind and three further values of 2 bytes
// each. Its length is tested before it is read, so a record too short for it leaves these fields
// as they were.
bool DgnComplexHeader::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(with_kind_ ? 16 : 8)) return false;
  SetChildCount(static_cast<int32_t>(record.U32()));
  stored_length_ = record.U32();
  if (with_kind_) {
    kind_ = static_cast<int16_t>(record.U16());
    for (int16_t& v : further_) v = static_cast<int16_t>(record.U16());
  }
  return record.IsOk();
}

// V7 chains and shapes take just the count from their body; stored_length_ is not touched and
// stays 0 in a new element.
bool DgnComplexHeader::ReadV7Count(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(36)) return false;
  SetChildCount(dgn_read_v7_component_count(record));
  flags_ |= kFlagComplexHeader;
  return record.IsOk();
}

void DgnComplexHeader::SetOffsets() {
  linkage_offset_ = LinkageWords();
  // Linkage bytes are rounded up to whole words: a chain with 11 linkage bytes gets 56 + 6 = 62.
  // Without an attribute list the size equals the linkage offset.
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
}

// Writes the body in the order in which ReadV8 takes it, so the two have to change together.
bool DgnComplexHeader::WriteV8(DgnRecordWriter& out) {
  // Set again before the common header goes out, so that writing does not rely on an earlier
  // Prepare for the offset.
  linkage_offset_ = LinkageWords();
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  out.U32(static_cast<uint32_t>(GetChildCount()));
  out.U32(stored_length_);
  if (with_kind_) {
    out.U16(static_cast<uint16_t>(kind_));
    for (int16_t v : further_) out.U16(static_cast<uint16_t>(v));
  }
  if (!WriteLinkages(out)) return false;
  // The length is final once the linkages are out, so the size is patched in last.
  PatchSize(out);
  return out.IsOk();
}

// The body fields are counts and codes, with no coordinates to move, so the components do all the
// work. The result is true for an empty header too.
bool DgnComplexHeader::Transform(const DgnMatrix* m) { return dgn_transform_components(this, m); }

// Chains.

DgnComplexChain::DgnComplexChain(DgnFile* file) : DgnComplexHeader(file, 12, false) { flags_ |= kFlagComplexHeader; }

DgnElement* DgnComplexChain::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnComplexChain>(target);
  if (copy) CopyHeaderInto(copy, target, flags);
  return copy;
}

bool DgnComplexChain::ReadV7(DgnRecordReader& record) { return ReadV7Count(record); }

void DgnComplexChain::Prepare() {
  SetOffsets();
  DgnGraphicElement::Prepare();
}

void DgnComplexChain::Dump(const DgnLineWriter& write) {
  write("Complex Path (String)");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, "Number of elements: %i", GetChildCount());
  write(nullptr);
}

void DgnComplexChain::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  // Other kinds of output get the components as they are, with gaps left open.
  if (output->GetOutputKind() != kOutputRecording) return dgn_draw_components(this, context, output);
  DrawBridged(context, output);
}

// Walks the components itself because the bridges go in between them, and therefore takes its own
// nesting level, which dgn_draw_components would otherwise count. The end points are asked from
// the full output, so without one nothing is drawn.
void DgnComplexChain::DrawBridged(void* context, DgnGeometryOutput* output) {
  DgnFullOutput* full = AsFullOutput(output);
  DgnComponentDepth depth;
  if (!full || !depth.Allowed()) return;
  std::unique_ptr<DgnElementIterator> it(NewIterator(static_cast<const DgnElementIterator*>(context)));
  if (!it) return;
  it->GraphicsOnly();
  bool first = true;
  DgnPoint3 previous_end{0, 0, 0};
  for (DgnNode* node = it->Next(); node; node = it->Next()) {
    auto* component = dynamic_cast<DgnElement*>(node);
    if (!component || IsSplinePart(component->GetType())) continue;
    component->Draw(it.get(), output);
    const DgnPoint3* start = full->GetFirstPoint();
    const DgnPoint3* end = full->GetLastPoint();
    // A component that leaves no points does not touch previous_end, so the next bridge starts at
    // the last component that had some.
    if (!start || !end) continue;
    // Copied before Line3D goes through the same output, so the end kept for the next round does
    // not depend on what that call does to the output's points.
    const DgnPoint3 start_point = *start, end_point = *end;
    if (!first) {
      // A bridge is drawn after the component it leads to, because the start is known only then.
      // Components running 0 to 1, 1 to 2 and 5 to 6 on a line give the bridges 1 to 1 and 2 to 5;
      // one of no length is not left out.
      const DgnSegment3 bridge{previous_end.x, previous_end.y, previous_end.z, start_point.x, start_point.y, start_point.z};
      output->Line3D(&bridge);
    }
    first = false;
    previous_end = end_point;
  }
}

// Shapes.

DgnComplexShape::DgnComplexShape(DgnFile* file) : DgnComplexHeader(file, 14, false) { flags_ |= kFlagComplexHeader; }

DgnElement* DgnComplexShape::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnComplexShape>(target);
  if (copy) CopyHeaderInto(copy, target, flags);
  return copy;
}

bool DgnComplexShape::ReadV7(DgnRecordReader& record) { return ReadV7Count(record); }

void DgnComplexShape::Prepare() {
  SetOffsets();
  DgnGraphicElement::Prepare();
}

void DgnComplexShape::Dump(const DgnLineWriter& write) {
  write("Complex Polygon");
  DumpCommon(write);
  DumpDisplayHeader(write);
  WriteLine(write, "Nr. elements: %i", GetChildCount());
  write(nullptr);
}

void DgnComplexShape::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  DgnFillInfo* fill = GetFillInfo();
  // Begin and end hang on the same pointer, so they stay paired; an unfilled shape draws its
  // components with no bracket.
  if (fill) output->BeginComplex(fill);
  dgn_draw_components(this, context, output);
  if (fill) output->EndComplex(fill);
}

// Surface and solid headers.

DgnSurfaceHeader::DgnSurfaceHeader(DgnFile* file, uint16_t type) : DgnComplexHeader(file, type, true) {
  display_.properties |= kProperty3D;
}

DgnElement* DgnSurfaceHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnSurfaceHeader>(target);
  if (copy) CopyHeaderInto(copy, target, flags);
  return copy;
}

// The word count at 36, the stored length at 38, the kind byte at 40 and the three further values
// at the odd offsets 41, 43 and 45.
bool DgnSurfaceHeader::ReadV7(DgnRecordReader& record) {
  // The 11 bytes are 2 for the word count, 2 for the length, 1 for the kind and 6 for the further
  // values.
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(36) || !record.Has(11)) return false;
  // Has to come first: it moves the reader by the two bytes of the word count, which puts the next
  // read at the stored length.
  SetChildCount(dgn_read_v7_component_count(record));
  flags_ |= kFlagComplexHeader;
  stored_length_ = record.U16();
  // One unsigned byte here, so 0 to 255, while a V8 record gives a signed 16-bit kind.
  kind_ = record.U8();
  for (int16_t& v : further_) v = static_cast<int16_t>(record.U16());
  return record.IsOk();
}

void DgnSurfaceHeader::Prepare() { SetOffsets(); }

void DgnSurfaceHeader::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Complex Surface Header - Nr elements: %i", GetChildCount());
  write(nullptr);
}

void DgnSurfaceHeader::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  dgn_draw_components(this, context, output);
}

DgnSolidHeader::DgnSolidHeader(DgnFile* file) : DgnSurfaceHeader(file, 19) {}

// Needed beside the surface's Clone, which would make a DgnSurfaceHeader and so lose the solid's
// own Prepare and Dump.
DgnElement* DgnSolidHeader::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnSolidHeader>(target);
  if (copy) CopyHeaderInto(copy, target, flags);
  return copy;
}

void DgnSolidHeader::Prepare() {
  DgnGraphicElement::Prepare();
  // Runs last, so the offset and size worked out here are the ones that stand.
  SetOffsets();
}

void DgnSolidHeader::Dump(const DgnLineWriter& write) {
  WriteLine(write, "Complex Solid Header - Nr elements: %i", GetChildCount());
  DumpCommon(write);
  DumpDisplayHeader(write);
  static const char* const kSolidTypes[] = {"Solid Type: DGN_SOLID_PROJECTION", "Solid Type: DGN_SOLID_REVOLUTION",
                                            "Solid Type: DGN_SOLID_BOUNDELEMS"};
  // The kind comes unchecked from the record and can be negative or large, so both bounds guard
  // the table. Its order follows kProjection, kRevolution and kBoundedByElements; another kind
  // prints no type line.
  if (kind_ >= 0 && kind_ <= 2) write(kSolidTypes[kind_]);
  write(nullptr);
}

// Cones.

DgnCone::DgnCone(DgnFile* file) : DgnGraphicElement(file) {
  type_ = 23;
  flags_ |= kFlagGraphics;
  display_.properties |= kProperty3D;
  size_ = linkage_offset_ = kConeLinkageWords;
}

DgnElement* DgnCone::Clone(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<DgnCone>(target);
  if (!copy) return nullptr;
  copy->display_ = display_;
  copy->cone_ = cone_;
  CopyInto(copy, target, flags);
  return copy;
}

bool DgnCone::ReadV8(DgnRecordReader& record) {
  // 8 bytes of values, 32 of quaternion and twice 32 for a centre with its radius make 104.
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(104)) return false;
  for (int16_t& v : cone_.values) v = static_cast<int16_t>(record.U16());
  DgnQuaternion& q = cone_.rotation;
  q.w = record.F64(), q.x = record.F64(), q.y = record.F64(), q.z = record.F64();
  // Each centre is followed by its own radius in the record, so the pointer comparison picks the
  // radius that belongs to the centre just read.
  for (DgnPoint3* c : {&cone_.centre1, &cone_.centre2}) {
    c->x = record.F64(), c->y = record.F64(), c->z = record.F64();
    (c == &cone_.centre1 ? cone_.radius1 : cone_.radius2) = record.F64();
  }
  return record.IsOk();
}

bool DgnCone::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record) || !record.SeekTo(36) || !record.Has(82)) return false;
  cone_.values[0] = static_cast<int16_t>(record.U16());
  // V7 records have a single value here; the others are cleared so that WriteV8 puts out zeros for
  // them.
  cone_.values[1] = cone_.values[2] = cone_.values[3] = 0;
  // The test for 82 bytes covers the value and these 80, and the cursor then runs through them
  // with no further test here. Eight doubles of 8 bytes take 64, which leaves 16 for the
  // quaternion.
  const uint8_t* cursor = record.Bytes(80);
  double q[4];
  dgn_v7_quaternion(&cursor, q);
  cone_.rotation = {q[0], q[1], q[2], q[3]};
  for (DgnPoint3* c : {&cone_.centre1, &cone_.centre2}) {
    c->x = dgn_v7_double(&cursor), c->y = dgn_v7_double(&cursor), c->z = dgn_v7_double(&cursor);
    (c == &cone_.centre1 ? cone_.radius1 : cone_.radius2) = dgn_v7_double(&cursor);
  }
  return record.IsOk();
}

void DgnCone::Prepare() {
  linkage_offset_ = kConeLinkageWords;
  size_ = linkage_offset_ + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnGraphicElement::Prepare();
}

bool DgnCone::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kConeLinkageWords;
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  for (int16_t v : cone_.values) out.U16(static_cast<uint16_t>(v));
  const DgnQuaternion& q = cone_.rotation;
  for (double v : {q.w, q.x, q.y, q.z}) out.F64(v);
  for (double v : {cone_.centre1.x, cone_.centre1.y, cone_.centre1.z, cone_.radius1, cone_.centre2.x, cone_.centre2.y,
                   cone_.centre2.z, cone_.radius2})
    out.F64(v);
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

void DgnCone::Dump(const DgnLineWriter& write) {
  write("3d Cone");
  DumpCommon(write);
  DumpDisplayHeader(write);
  char distance[kDumpLineBytes], point[kDumpLineBytes];
  FormatDistance(cone_.radius1, "radius 1: ", distance, 100);
  FormatPoint3D(cone_.centre1, "center 1: ", point, 140);
  WriteLine(write, "%s, %s", distance, point);
  FormatDistance(cone_.radius2, "radius 2: ", distance, 100);
  FormatPoint3D(cone_.centre2, "center 2: ", point, 140);
  WriteLine(write, "%s, %s", distance, point);
  const DgnQuaternion& q = cone_.rotation;
  WriteLine(write, "rotation: %g, %g, %g, %g", q.w, q.x, q.y, q.z);
  write(nullptr);
}

void DgnCone::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  const DgnConeParams& c = cone_;
  const DgnEllipseParams3D circle1{c.radius1, c.radius1, c.rotation, c.centre1.x, c.centre1.y, c.centre1.z};
  const DgnEllipseParams3D circle2{c.radius2, c.radius2, c.rotation, c.centre2.x, c.centre2.y, c.centre2.z};
  output->Ellipse3D(&circle1);
  output->Ellipse3D(&circle2);
  DgnPoint3 a = c.centre1, b = c.centre2;
  output->ModelToViewPoint(&a);
  output->ModelToViewPoint(&b);
  // The silhouette lines start at right angles to the axis as seen in the view, so the angle is
  // taken from the projected centres, less a quarter turn. An axis seen end on gives atan2(0, 0),
  // which is 0, and still yields a usable direction.
  const double angle = std::atan2(b.y - a.y, b.x - a.x) - kQuarterTurn;
  DgnPoint3 d{std::cos(angle), std::sin(angle), 0};
  // Taken back to model space, because the lines are built from the model centres.
  output->ViewToModelDirection(&d);
  for (double side : {1.0, -1.0}) {
    // With radii 2 and 1, centres at x 0 and 10 and a view aligned with the model, d is (0, -1,
    // 0). The lines run from (0, -2) to (10, -1) and from (0, 2) to (10, 1). A radius of 0 brings
    // both to the centre, the tip of the cone.
    const double r1 = side * c.radius1, r2 = side * c.radius2;
    const DgnSegment3 line{c.centre1.x + r1 * d.x, c.centre1.y + r1 * d.y, c.centre1.z + r1 * d.z,
                           c.centre2.x + r2 * d.x, c.centre2.y + r2 * d.y, c.centre2.z + r2 * d.z};
    output->Line3D(&line);
  }
}

bool DgnCone::Transform(const DgnMatrix* m) {
  dgn_matrix_transform_point(m, &cone_.centre1);
  dgn_matrix_transform_point(m, &cone_.centre2);
  return true;
}

}  // namespace dgn
