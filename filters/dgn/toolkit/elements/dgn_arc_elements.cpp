/*
 * Implements elliptical arcs and ellipses in 2D and 3D around one parameter block per element. The
 * template DgnConicElement does the reading, writing, copying, dumping and drawing, and calls the
 * concrete class for the V7 field order, the dump lines and the curve call. Transforms do not
 * scale the parameters: they move the centre and axis ends through the matrix and measure the new
 * axes and rotation from the moved points. Association points are evaluated from the same block.
 * The free helpers work on plain values, so arcs and ellipses can share them.
 */
#include "elements/dgn_arc_elements.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/dgn_record_io.h"
#include "core/dgn_v7_values.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_linear_elements.h"

namespace dgn {

namespace {

// Both axes above the zero tolerance: a curve that can be drawn.
bool Drawable(double primary, double secondary) {
  // Magnitudes are compared, so a negative axis still counts as drawable; a NaN axis fails the
  // comparison and is not drawn.
  return std::fabs(primary) > kZeroTolerance && std::fabs(secondary) > kZeroTolerance;
}

void WriteDistanceLine(const DgnElement* e, const DgnLineWriter& write, const char* label, double value) {
  // The line lives in this stack buffer, so `write` has to use or copy it before it returns.
  char text[kDumpLineBytes];
  e->FormatDistance(value, label, text);
  write(text);
}

void WriteCentre2D(const DgnElement* e, const DgnLineWriter& write, double x, double y) {
  char text[kDumpLineBytes];
  e->FormatPoint2D({x, y}, "center: ", text);
  write(text);
}

void WriteCentre3D(const DgnElement* e, const DgnLineWriter& write, double x, double y, double z) {
  char text[kDumpLineBytes];
  e->FormatPoint3D({x, y, z}, "center: ", text);
  write(text);
}

void ReadQuaternion(const uint8_t** cursor, DgnQuaternion* q) {
  // Negating x, y and z inverts a quaternion of unit length: (0.5, 0.5, 0.5, 0.5) becomes (0.5,
  // -0.5, -0.5, -0.5).
  double v[4];
  dgn_v7_quaternion(cursor, v);
  // A V7 quaternion turns the view into the element: the element's rotation is its inverse.
  *q = {v[0], -v[1], -v[2], -v[3]};
}

// The 2D placement after a transform: the centre and the ends of both axes are moved, the rotation
// is the direction of the new primary end. The secondary end lies a quarter turn from the primary.
struct Placement2D {
  double primary, secondary, rotation, cx, cy;
};

DgnPoint2 Polar(double cx, double cy, double radius, double angle) {
  return {cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
}

double AngleFrom(const DgnPoint2& centre, const DgnPoint2& p) {
  // If both points coincide, atan2(0, 0) gives 0, so a collapsed axis yields a defined angle.
  return dgn_normalize_angle(std::atan2(p.y - centre.y, p.x - centre.x));
}

// Example with centre (1, 0), axes 2 and 1, rotation 0 and a uniform scale of 3: the centre goes
// to (3, 0), the primary end (3, 0) to (9, 0) and the secondary end (1, 1) to (3, 3), so the axes
// become 6 and 3 and the rotation stays 0. The new axes are distances and so never negative.
Placement2D TransformPlacement(const DgnMatrix* m, const Placement2D& in) {
  DgnPoint2 c{in.cx, in.cy};
  DgnPoint2 p = Polar(in.cx, in.cy, in.primary, in.rotation);
  DgnPoint2 s = Polar(in.cx, in.cy, in.secondary, in.rotation + kQuarterTurn);
  dgn_matrix_transform_point_2d(m, &c);
  dgn_matrix_transform_point_2d(m, &p);
  dgn_matrix_transform_point_2d(m, &s);
  return {dgn_distance_2d(&c, &p), dgn_distance_2d(&c, &s), AngleFrom(c, p), c.x, c.y};
}

// The 3D placement after a transform: centre and axes through the matrix, the rotation turned by it.
void TransformPlacement3D(const DgnMatrix* m, double* primary, double* secondary, DgnQuaternion* q, double* centre) {
  DgnPoint3 c{centre[0], centre[1], centre[2]};
  // In the curve's own plane the axes lie along x and y. They are turned with the old rotation, so
  // this has to happen before dgn_quaternion_transform changes *q.
  DgnPoint3 a{*primary, 0, 0}, b{0, *secondary, 0};
  dgn_quaternion_rotate(q, &a);
  dgn_quaternion_rotate(q, &b);
  // The axis ends are taken as points around the centre, not as bare vectors, so that a
  // translation in the matrix moves all three alike and drops out of the distances.
  DgnPoint3 pa{c.x + a.x, c.y + a.y, c.z + a.z}, pb{c.x + b.x, c.y + b.y, c.z + b.z};
  dgn_matrix_transform_point(m, &c);
  dgn_matrix_transform_point(m, &pa);
  dgn_matrix_transform_point(m, &pb);
  *primary = dgn_distance_3d(&c, &pa);
  *secondary = dgn_distance_3d(&c, &pb);
  dgn_quaternion_transform(m, q);
  DgnQuaternion& r = *q;
  // The quaternion is brought back to unit length after the matrix has acted on it. One of nearly
  // zero length is left as it is, which avoids a division by zero.
  const double norm = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
  if (norm > kZeroTolerance) r = {r.w / norm, r.x / norm, r.y / norm, r.z / norm};
  centre[0] = c.x, centre[1] = c.y, centre[2] = c.z;
}

// The parameter angle of a curve-point association: 0 at key point 2, the sweep at key point 3,
// else the record's angle. Key point 1 is the centre.
double ParameterAngle(const DgnAssociation* a, double sweep) {
  // An ellipse passes a sweep of 0, so for it key points 2 and 3 are the same point, the end of
  // the primary axis.
  const uint16_t key = a->vertex;
  if (key == 2) return 0;
  if (key == 3) return sweep;
  return a->angle;
}

bool AssociationPoint2D(const void* association, DgnPoint3* point, double primary, double secondary,
                        double rotation, double cx, double cy, double sweep) {
  const auto* a = static_cast<const DgnAssociation*>(association);
  // A missing argument or an association of another kind returns false and leaves *point
  // untouched.
  if (!a || !point || a->kind != kAssociationCurvePoint) return false;
  if (a->vertex == 1) {
    *point = {cx, cy, 0};
    return true;
  }
  const double t = ParameterAngle(a, sweep);
  // t is the parameter of the ellipse, not the direction seen from the centre. With axes 4 and 2
  // and t at 45 degrees the point is (2.83, 1.41), which lies at about 26.6 degrees. The rotation
  // is applied before the centre is added, as it turns about the origin.
  double x = primary * std::cos(t), y = secondary * std::sin(t);
  dgn_rotate_vector_2d(rotation, &x, &y);
  *point = {cx + x, cy + y, 0};
  return true;
}

bool AssociationPoint3D(const void* association, DgnPoint3* point, double primary, double secondary,
                        const DgnQuaternion& q, double cx, double cy, double cz, double sweep) {
  const auto* a = static_cast<const DgnAssociation*>(association);
  if (!a || !point || a->kind != kAssociationCurvePoint) return false;
  if (a->vertex == 1) {
    *point = {cx, cy, cz};
    return true;
  }
  const double t = ParameterAngle(a, sweep);
  // The point is built flat in the curve's plane with z at 0; the quaternion then tilts it into
  // space.
  DgnPoint3 local{primary * std::cos(t), secondary * std::sin(t), 0};
  dgn_quaternion_rotate(&q, &local);
  *point = {cx + local.x, cy + local.y, cz + local.z};
  return true;
}

}  // namespace

template <typename Block>
DgnConicElement<Block>::DgnConicElement(DgnFile* file, uint16_t type, bool three_d) : DgnGraphicElement(file) {
  type_ = type;
  // The bits are ORed in, so whatever the base constructor has set stays set.
  display_.properties |= three_d ? (kProperty3D | kPropertyScreen) : kPropertyScreen;
}

template <typename Block>
template <typename Copy>
DgnElement* DgnConicElement<Block>::CloneAs(DgnFile* target, uint32_t flags) {
  auto* copy = NewCopy<Copy>(target);
  if (!copy) return nullptr;
  // The display header and the block are copied here, the rest by CopyInto; both are plain
  // assignments, so the copy shares no block with its source.
  copy->display_ = display_;
  copy->block_ = block_;
  CopyInto(copy, target, flags);
  return copy;
}

template <typename Block>
bool DgnConicElement<Block>::ReadV8(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV8(record) || !record.Has(sizeof(Block))) return false;
  // The values go through the reader one by one and are then copied over the block in a single
  // step. This relies on Block holding nothing but doubles, without padding, in the order of the
  // record; WriteV8 relies on the same.
  double values[kDoubles];
  for (double& v : values) v = record.F64();
  std::memcpy(&block_, values, sizeof block_);
  if (type_ == 15) GetFillInfo();
  return record.IsOk();
}

template <typename Block>
bool DgnConicElement<Block>::ReadV7(DgnRecordReader& record) {
  if (!DgnGraphicElement::ReadV7(record)) return false;
  // Asks for all the V7 bytes at once and gets null if the record is too short, so ReadV7Fields
  // can step through them without checks of its own.
  const uint8_t* cursor = record.Bytes(V7Bytes());
  if (!cursor) return false;
  ReadV7Fields(cursor);
  if (type_ == 15) GetFillInfo();
  return true;
}

template <typename Block>
void DgnConicElement<Block>::Prepare() {
  linkage_offset_ = kLinkageOffsetWords;
  // Linkage bytes are rounded up to whole 16-bit words: 7 bytes take 4 words, and none take 0.
  // Both sizes are set before the base Prepare runs.
  size_ = kLinkageOffsetWords + ((attributes_ ? attributes_->GetSize() : 0) + 1) / 2;
  DgnGraphicElement::Prepare();
}

template <typename Block>
bool DgnConicElement<Block>::WriteV8(DgnRecordWriter& out) {
  linkage_offset_ = kLinkageOffsetWords;  // the linkages follow the block whatever the record said
  WriteCommonHeader(out);
  WriteDisplayHeader(out);
  double values[kDoubles];
  std::memcpy(values, &block_, sizeof block_);
  for (double v : values) out.F64(v);
  // The size can be patched only after the linkages, since it covers them and their written length
  // is known only now.
  if (!WriteLinkages(out)) return false;
  PatchSize(out);
  return out.IsOk();
}

template <typename Block>
void DgnConicElement<Block>::Dump(const DgnLineWriter& write) {
  write(DumpTitle());
  DumpCommon(write);
  DumpDisplayHeader(write);
  DumpFields(write);
  // The null line marks the end of the element's dump.
  write(nullptr);
}

template <typename Block>
void DgnConicElement<Block>::Draw(void* context, DgnGeometryOutput* output) {
  // The symbology has to reach the output before the curve does, so that the curve is drawn with
  // it.
  ApplySymbology(context, output);
  DgnFillInfo* fill = type_ == 15 ? GetFillInfo() : nullptr;
  // Begin and end depend on the same pointer, so they stay paired even when the curve between them
  // is too flat to draw. Arcs never ask for a fill.
  if (fill) output->BeginComplex(fill);
  if (Drawable(block_.primary, block_.secondary)) DrawCurve(output);
  if (fill) output->EndComplex(fill);
}

// The template's members are defined in this file, so other files can link only against the blocks
// instantiated here; a new block type needs a line of its own.
template class DgnConicElement<DgnArcParams2D>;
template class DgnConicElement<DgnArcParams3D>;
template class DgnConicElement<DgnEllipseParams2D>;
template class DgnConicElement<DgnEllipseParams3D>;

// V7 fields.

void DgnArc2D::ReadV7Fields(const uint8_t* cursor) {
  // Each helper moves the cursor past what it read, so these lines are the record layout and must
  // not be reordered.
  DgnArcParams2D& b = block_;
  b.start = dgn_v7_angle_signed(&cursor);
  b.sweep = dgn_v7_angle(&cursor);
  b.primary = dgn_v7_double(&cursor);
  b.secondary = dgn_v7_double(&cursor);
  b.rotation = dgn_v7_angle_signed(&cursor);
  b.cx = dgn_v7_double(&cursor);
  b.cy = dgn_v7_double(&cursor);
}

void DgnArc3D::ReadV7Fields(const uint8_t* cursor) {
  DgnArcParams3D& b = block_;
  b.start = dgn_v7_angle_signed(&cursor);
  b.sweep = dgn_v7_angle(&cursor);
  b.primary = dgn_v7_double(&cursor);
  b.secondary = dgn_v7_double(&cursor);
  // The quaternion takes the place of the single 2D angle, between the axes and the centre.
  ReadQuaternion(&cursor, &b.rotation);
  b.cx = dgn_v7_double(&cursor);
  b.cy = dgn_v7_double(&cursor);
  b.cz = dgn_v7_double(&cursor);
}

void DgnEllipse2D::ReadV7Fields(const uint8_t* cursor) {
  // An ellipse is a closed curve: it has no start or sweep, and its record begins with the axes.
  DgnEllipseParams2D& b = block_;
  b.primary = dgn_v7_double(&cursor);
  b.secondary = dgn_v7_double(&cursor);
  b.rotation = dgn_v7_angle(&cursor);
  b.cx = dgn_v7_double(&cursor);
  b.cy = dgn_v7_double(&cursor);
}

void DgnEllipse3D::ReadV7Fields(const uint8_t* cursor) {
  DgnEllipseParams3D& b = block_;
  b.primary = dgn_v7_double(&cursor);
  b.secondary = dgn_v7_double(&cursor);
  ReadQuaternion(&cursor, &b.rotation);
  b.cx = dgn_v7_double(&cursor);
  b.cy = dgn_v7_double(&cursor);
  b.cz = dgn_v7_double(&cursor);
}

// Transforms.

bool DgnArc2D::Transform(const DgnMatrix* m) {
  DgnArcParams2D& b = block_;
  // The ends of the arc are taken from the old block and have to be computed before the block is
  // overwritten below. Their angles are relative to the primary axis, hence the added rotation.
  DgnPoint2 start = Polar(b.cx, b.cy, b.primary, b.rotation + b.start);
  DgnPoint2 end = Polar(b.cx, b.cy, b.primary, b.rotation + b.start + b.sweep);
  const Placement2D p = TransformPlacement(m, {b.primary, b.secondary, b.rotation, b.cx, b.cy});
  dgn_matrix_transform_point_2d(m, &start);
  dgn_matrix_transform_point_2d(m, &end);
  const DgnPoint2 c{p.cx, p.cy};
  const double old_sweep = b.sweep;
  b.primary = p.primary, b.secondary = p.secondary, b.rotation = p.rotation, b.cx = p.cx, b.cy = p.cy;
  // The start is stored relative to the new primary axis, so the new rotation is taken off again.
  b.start = AngleFrom(c, start) - b.rotation;
  double sweep = AngleFrom(c, end) - b.rotation - b.start;
  // Brings the difference of two angles into one turn: from 350 degrees to 20 degrees is -330,
  // which becomes 30.
  if (sweep < 0) sweep += kFullTurn;
  if (sweep > kFullTurn) sweep -= kFullTurn;
  // A full circle stays whole; a clockwise arc stays clockwise unless the matrix mirrors it.
  const bool mirrored = m->m[0] * m->m[5] - m->m[1] * m->m[4] < 0;
  // The two ends of a full circle coincide, so their angles cannot tell a whole turn from none;
  // the old sweep is kept instead, with its sign reversed by a mirroring matrix.
  if (std::fabs(old_sweep) >= kFullTurn) {
    sweep = mirrored ? -old_sweep : old_sweep;
  } else if ((old_sweep < 0) != mirrored && sweep > 0) {
    // The measured sweep is counterclockwise. A clockwise arc of -90 degrees from 90 to 0 measures
    // 270 here, and 270 - 360 restores -90. An arc of +90 that is mirrored also measures 270 and
    // becomes -90.
    sweep -= kFullTurn;
  }
  b.sweep = sweep;
  return true;
}

bool DgnEllipse2D::Transform(const DgnMatrix* m) {
  DgnEllipseParams2D& b = block_;
  // The whole curve is described by its placement, so there are no end points to follow as there
  // are for an arc.
  const Placement2D p = TransformPlacement(m, {b.primary, b.secondary, b.rotation, b.cx, b.cy});
  b.primary = p.primary, b.secondary = p.secondary, b.rotation = p.rotation, b.cx = p.cx, b.cy = p.cy;
  return true;
}

bool DgnArc3D::Transform(const DgnMatrix* m) {
  // The helper updates axes and rotation in place and takes the centre as an array, hence the copy
  // in and out. The block's start and sweep are not touched.
  double centre[3] = {block_.cx, block_.cy, block_.cz};
  TransformPlacement3D(m, &block_.primary, &block_.secondary, &block_.rotation, centre);
  block_.cx = centre[0], block_.cy = centre[1], block_.cz = centre[2];
  return true;
}

bool DgnEllipse3D::Transform(const DgnMatrix* m) {
  double centre[3] = {block_.cx, block_.cy, block_.cz};
  TransformPlacement3D(m, &block_.primary, &block_.secondary, &block_.rotation, centre);
  block_.cx = centre[0], block_.cy = centre[1], block_.cz = centre[2];
  return true;
}

// Association points.

bool DgnArc2D::GetAssociationPoint(const void* association, DgnPoint3* point) {
  const DgnArcParams2D& b = block_;
  return AssociationPoint2D(association, point, b.primary, b.secondary, b.rotation, b.cx, b.cy, b.sweep);
}

bool DgnEllipse2D::GetAssociationPoint(const void* association, DgnPoint3* point) {
  const DgnEllipseParams2D& b = block_;
  return AssociationPoint2D(association, point, b.primary, b.secondary, b.rotation, b.cx, b.cy, 0);
}

bool DgnArc3D::GetAssociationPoint(const void* association, DgnPoint3* point) {
  const DgnArcParams3D& b = block_;
  return AssociationPoint3D(association, point, b.primary, b.secondary, b.rotation, b.cx, b.cy, b.cz, b.sweep);
}

bool DgnEllipse3D::GetAssociationPoint(const void* association, DgnPoint3* point) {
  const DgnEllipseParams3D& b = block_;
  return AssociationPoint3D(association, point, b.primary, b.secondary, b.rotation, b.cx, b.cy, b.cz, 0);
}

// Dumps.

void DgnArc2D::DumpFields(const DgnLineWriter& write) {
  WriteCentre2D(this, write, block_.cx, block_.cy);
  WriteDistanceLine(this, write, "primary axis: ", block_.primary);
  WriteDistanceLine(this, write, "secondary axis: ", block_.secondary);
  // Angles are held in radians and printed in degrees: a sweep of pi / 2 shows as an arc width of
  // 90.
  WriteLine(write, "starting angle: %g, arc width: %g", block_.start * kRadToDeg, block_.sweep * kRadToDeg);
  WriteLine(write, "rotation angle: %g", block_.rotation * kRadToDeg);
}

void DgnArc3D::DumpFields(const DgnLineWriter& write) {
  const DgnQuaternion& q = block_.rotation;
  WriteCentre3D(this, write, block_.cx, block_.cy, block_.cz);
  WriteDistanceLine(this, write, "primary axis: ", block_.primary);
  WriteDistanceLine(this, write, "secondary axis: ", block_.secondary);
  WriteLine(write, "starting angle: %g, arc width: %g", block_.start * kRadToDeg, block_.sweep * kRadToDeg);
  // The quaternion is printed as stored, w first, with no conversion to angles.
  WriteLine(write, "rotation: %g, %g, %g, %g", q.w, q.x, q.y, q.z);
}

void DgnEllipse2D::DumpFields(const DgnLineWriter& write) {
  WriteCentre2D(this, write, block_.cx, block_.cy);
  WriteDistanceLine(this, write, "primary axis: ", block_.primary);
  WriteDistanceLine(this, write, "secondary axis: ", block_.secondary);
  WriteLine(write, "rotation angle: %g", block_.rotation * kRadToDeg);
}

void DgnEllipse3D::DumpFields(const DgnLineWriter& write) {
  const DgnQuaternion& q = block_.rotation;
  WriteCentre3D(this, write, block_.cx, block_.cy, block_.cz);
  WriteDistanceLine(this, write, "primary axis: ", block_.primary);
  WriteDistanceLine(this, write, "secondary axis: ", block_.secondary);
  WriteLine(write, "rotation: %g, %g, %g, %g", q.w, q.x, q.y, q.z);
}

}  // namespace dgn
