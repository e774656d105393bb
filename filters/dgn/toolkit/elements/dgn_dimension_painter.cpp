/*
 * Draws a dimension as lines, terminators and texts sent to a geometry output. DgnDimension::Draw
 * passes symbology and file to the output, then builds a painter for this one drawing; its
 * constructor copies distances, text sizes and rotation out of the dimension's block, and its Draw
 * picks a method by type and by 2D or 3D. The 3D methods work in local coordinates and come back
 * through World, after which Line3, Terminator3D and Text3D emit model coordinates. The painter
 * keeps a reference to the dimension and the output pointer, so both must outlive it.
 */
#include "elements/dgn_dimension_painter.h"

#include <cmath>
#include <cstdio>

#include "core/dgn_file.h"

namespace dgn {

namespace {
namespace db = dimension_block;
constexpr double kHalfTurn = 3.141592653589793;
}  // namespace

void DgnDimension::Draw(void* context, DgnGeometryOutput* output) {
  if (!output) return;
  ApplySymbology(context, output);
  output->SetFile(file_);
  DgnDimensionPainter(*this, output).Draw();
}

DgnDimensionPainter::DgnDimensionPainter(DgnDimension& dimension, DgnGeometryOutput* output)
    : d_(dimension), out_(output), type_(dimension.GetDimensionType()), count_(dimension.GetPointCount()) {
  unit_ = d_.GetUnitDivisor();
  // Written as a negation so that NaN fails along with zero and negative numbers; infinity is
  // caught by the second test. Values are divided by unit_ later on.
  if (!(unit_ > 0) || !std::isfinite(unit_)) unit_ = 1;
  gap_ = d_.BlockDouble(db::kWitnessOffset), ext_ = d_.BlockDouble(db::kWitnessExtension);
  tw_ = d_.BlockDouble(db::kTerminatorWidth), th_ = d_.BlockDouble(db::kTerminatorHeight);
  step_ = d_.BlockDouble(db::kStackOffset), cs_ = d_.BlockDouble(db::kCentreSize);
  text_width_ = d_.BlockDouble(db::kTextWidth), text_height_ = d_.BlockDouble(db::kTextHeight);
  text_color_ = static_cast<int32_t>(d_.BlockU32(db::kTextColor));
  flags_ = d_.BlockU32(db::kFlags);
  const uint32_t r = db::kRotation;
  rotation_ = {d_.BlockDouble(r), d_.BlockDouble(r + 8), d_.BlockDouble(r + 16), d_.BlockDouble(r + 24)};
  // The same four doubles are read twice: as a quaternion for 3D, and as a 2 x 2 matrix stored by
  // rows for 2D, whose columns are the axes. Which reading holds depends on IsThreeD.
  x_axis_ = {d_.BlockDouble(r), d_.BlockDouble(r + 16)};
  y_axis_ = {d_.BlockDouble(r + 8), d_.BlockDouble(r + 24)};
}

// Each kind reads only the points it has: one with fewer than it needs draws nothing.
void DgnDimensionPainter::Draw() {
  const bool three_d = d_.IsThreeD();
  switch (type_) {
    case 1: case 2: case 3: case 4: case 15: return three_d ? Linear3D() : Linear2D();
    case 5: case 6: case 7: case 8: case 9: case 50: case 51:
      if (count_ >= 3) three_d ? Angular3D() : Angular2D();
      return;
    case 11: case 17:
      if (count_ >= 3) three_d ? Radius3D() : Radius2D();
      return;
    case 12: case 18:
      if (count_ >= 3) three_d ? Diameter3D() : Diameter2D();
      return;
    case 13:
      if (count_ >= 3) three_d ? DiameterParallel3D() : DiameterParallel2D();
      return;
    case 14:
      if (count_ >= 3) three_d ? DiameterParallel3D() : Diameter2D();
      return;
    case 16: return three_d ? Ordinate3D() : Ordinate2D();
    case 19:
      if (count_ >= 1) three_d ? Centre3D() : Centre2D();
      return;
    case 52:
      if (count_ >= 2) three_d ? Label3D() : Label2D();
      return;
    case 53:
      if (count_ >= 1) three_d ? Note3D() : Note2D();
      return;
    default: return;
  }
}

// A pure rotation about the model's origin, with no shift. It therefore suits directions as well
// as points, keeps distances, and is undone by World.
DgnPoint3 DgnDimensionPainter::Local(DgnPoint3 p) const {
  dgn_quaternion_rotate(&rotation_, &p);
  return p;
}

DgnPoint3 DgnDimensionPainter::World(DgnPoint3 p) const {
  dgn_quaternion_rotate_inverse(&rotation_, &p);
  return p;
}

// Takes the coordinates as stored, whereas LocalPoint goes through GetDrawPoint, which adds the
// first point to flagged ones. A missing point gives zeros.
DgnPoint3 DgnDimensionPainter::LocalStored(int32_t i) const {
  const DgnDimensionPoint* p = d_.GetPoint(i);
  return p ? Local({p->x, p->y, p->z}) : DgnPoint3{0, 0, 0};
}

DgnPoint2 DgnDimensionPainter::Point2(int32_t i) const {
  const DgnPoint3 p = d_.GetDrawPoint(i);
  return {p.x, p.y};
}

DgnPoint2 DgnDimensionPainter::Stored2(int32_t i) const {
  const DgnDimensionPoint* p = d_.GetPoint(i);
  return p ? DgnPoint2{p->x, p->y} : DgnPoint2{0, 0};
}

void DgnDimensionPainter::Line3(DgnPoint3 a, DgnPoint3 b) {
  const DgnSegment3 s{a.x, a.y, a.z, b.x, b.y, b.z};
  out_->Line3D(&s);
}

void DgnDimensionPainter::Line2(DgnPoint2 a, DgnPoint2 b) {
  const DgnSegment2 s{a.x, a.y, b.x, b.y};
  out_->Line2D(&s);
}

// The tip is at p and the two strokes run backwards from it: with a = 0, tw_ 20 and th_ 10 they
// end at (-20, 5) and (-20, -5) in the plane. The offsets alone are turned by World and then added
// to p, which is already a model point.
void DgnDimensionPainter::Terminator3D(double a, DgnPoint3 p) {
  const double c = std::cos(a), s = std::sin(a);
  auto at = [&](double x, double y) {
    const DgnPoint3 v = World({x * c - y * s, x * s + y * c, 0});
    return DgnPoint3{p.x + v.x, p.y + v.y, p.z + v.z};
  };
  if (type_ == 2) return Line3(at(th_, -th_ / 2), at(-th_, th_ / 2));
  Line3(p, at(-tw_, th_ / 2));
  Line3(p, at(-tw_, -th_ / 2));
}

void DgnDimensionPainter::Terminator2D(DgnPoint2 p, DgnPoint2 dir) {
  // n is dir turned a quarter counterclockwise.
  const DgnPoint2 n{-dir.y, dir.x};
  if (type_ == 2) {
    // Type 2 gets a slanting stroke through p: dir (1, 0) and th_ 10 give a line from (10, 10) to
    // (-10, -10) around it.
    const DgnPoint2 k{th_ * (dir.x + n.x), th_ * (dir.y + n.y)};
    return Line2({p.x + k.x, p.y + k.y}, {p.x - k.x, p.y - k.y});
  }
  // The strokes end on the side dir points to, so dir leads from the tip back along the line, the
  // reverse of the angle Terminator3D takes.
  Line2(p, {p.x + tw_ * dir.x - th_ / 2 * n.x, p.y + tw_ * dir.y - th_ / 2 * n.y});
  Line2(p, {p.x + tw_ * dir.x + th_ / 2 * n.x, p.y + tw_ * dir.y + th_ / 2 * n.y});
}

// Tests the text's up direction and then its reading direction as the view shows them, and makes a
// half turn for each that is wrong. The first turn is about the text's x axis and leaves the
// reading direction alone; the second is about its y axis and leaves up alone, so neither undoes
// the other.
bool DgnDimensionPainter::Readable3D(DgnQuaternion* t) {
  DgnPoint3 up{0, 1, 0};
  dgn_quaternion_rotate_inverse(t, &up);
  out_->ModelToViewDirection(&up);
  // When up lies level in the view its y says nothing, and the sign of x decides instead.
  if (up.y < 0 || (dgn_is_zero(up.y) && up.x > 0)) {
    const DgnPoint3 axis{1, 0, 0};
    DgnQuaternion q1{}, turned{};
    dgn_quaternion_from_axis_angle(kHalfTurn, &axis, &q1);
    dgn_quaternion_multiply(&q1, t, &turned);
    *t = turned;
  }
  DgnPoint3 reading{1, 0, 0};
  dgn_quaternion_rotate_inverse(t, &reading);
  out_->ModelToViewDirection(&reading);
  if (!(reading.x < 0 || (dgn_is_zero(reading.x) && reading.y < 0))) return false;
  const DgnPoint3 axis{0, 1, 0};
  DgnQuaternion q2{}, turned{};
  dgn_quaternion_from_axis_angle(kHalfTurn, &axis, &q2);
  dgn_quaternion_multiply(&q2, t, &turned);
  *t = turned;
  return true;
}

bool DgnDimensionPainter::Readable2D(double* angle) {
  // The up direction is a quarter turn ahead of the text: angles from -90° to 90° stay as they
  // are, while 120° has up at 210° and becomes 300°.
  const double up = *angle + kHalfTurn / 2;
  if (up >= 0 && up <= kHalfTurn) return false;
  *angle += kHalfTurn;
  return true;
}

// The turn by a is made within the dimension's plane, about its normal; a = 0 leaves the plane's
// own rotation.
DgnQuaternion DgnDimensionPainter::TextRotation(double a) const {
  const DgnPoint3 axis{0, 0, 1};
  DgnQuaternion q{}, out{};
  dgn_quaternion_from_axis_angle(a, &axis, &q);
  dgn_quaternion_multiply(&q, &rotation_, &out);
  return out;
}

void DgnDimensionPainter::Text3D(const std::string& text, DgnPoint3 origin, const DgnQuaternion& rotation,
                                 uint16_t justification) {
  DgnTextParams3D params;
  params.length = static_cast<uint16_t>(text.size());
  params.length_multiplier = params.height_multiplier = 1.0;
  params.width = text_width_, params.height = text_height_;
  params.rotation = rotation;
  params.origin = origin;
  params.justification_index = justification;
  // The text colour is handed to the output before the text it belongs to.
  out_->SetSecondSymbologyValue(text_color_);
  // The pointer leads into text, often a caller's temporary, so it holds only for the duration of
  // this call.
  out_->Text3D(&params, reinterpret_cast<const uint8_t*>(text.c_str()), 1);
}

void DgnDimensionPainter::Text2D(const std::string& text, DgnPoint2 origin, double angle, uint16_t justification) {
  DgnTextParams2D params;
  params.length = static_cast<uint16_t>(text.size());
  params.length_multiplier = params.height_multiplier = 1.0;
  params.width = text_width_, params.height = text_height_;
  params.rotation = angle;
  params.origin = origin;
  params.justification_index = justification;
  out_->SetSecondSymbologyValue(text_color_);
  out_->Text2D(&params, reinterpret_cast<const uint8_t*>(text.c_str()), 1);
}

// Until fonts measure texts, a character is as wide as the dimension's text width.
double DgnDimensionPainter::TextWidth(const std::string& text) const {
  // Linear3D decides with this whether a text fits: "12.5" at a text width of 10 counts as 40.
  return static_cast<double>(text.size()) * text_width_;
}

double DgnDimensionPainter::StackStep() const { return dgn_is_zero(step_) ? 2.5 * text_height_ : step_; }

std::string DgnDimensionPainter::Number(double value) const {
  char text[64];
  // %g keeps six significant digits and drops trailing zeros: 12.50 prints as 12.5 and 1234567 as
  // 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The diameter sign of code page 1252, a blank and the value.
std::string DgnDimensionPainter::Diameter(double value) const { return "\xD8 " + Number(value / unit_); }

}  // namespace dgn
