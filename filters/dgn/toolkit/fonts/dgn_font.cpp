#include "fonts/dgn_font.h"

#include <cmath>

#include "elements/dgn_text_style_linkage.h"
#include "geometry/dgn_transform_stack.h"

namespace dgn {

namespace {

// Shares of the width along x (A), of the height along y (B, D) and of the height along x (C).
struct JustificationFactors {
  double a, b, c, d;
};
constexpr JustificationFactors kJustification[21] = {
    {0, 1.0, 0, 0},        {-0.5, 1.0, 0, 0},     {-1.0, 1.0, 0, 0},      {0, 0.6, 0, 0},
    {-0.5, 0.6, 0, 0},     {-1.0, 0.6, 0, 0},     {0, 0, 0, 0},           {-0.5, 0, 0, 0},
    {-1.0, 0, 0, 0},       {0, 0.6, 0.2, 0},      {-1.0, 0.6, -0.2, 0},   {0, 1.0, 0.2, 0.25},
    {0, 1.0, 0, 0.25},     {-0.5, 1.0, 0, 0.25},  {-1.0, 1.0, 0, 0.25},   {-1.0, 1.0, -0.2, 0.25},
    {0, 0, 0.2, -0.2},     {0, 0, 0, -0.2},       {-0.5, 0, 0, -0.2},     {-1.0, 0, 0, -0.2},
    {-1.0, 0, -0.2, -0.2},
};
constexpr uint16_t kCodeToIndex[26] = {6, 3, 0, 0, 0, 0, 7, 4, 1, 0, 0, 0, 8, 5, 2, 0, 12, 0, 0, 0, 13, 0, 0, 0, 14, 0};

const JustificationFactors& Factors(uint32_t index) { return kJustification[index < 21 ? index : 0]; }

size_t CharacterCount(const uint8_t* text) { return text ? MarkedCharCount(text) : 0; }

// The box a text's points are taken on: vertical text is one height wide and 0.6 height a character
// high.
void BoxSize(const void* style, const uint8_t* text, double* width, double* height) {
  if (!dgn_text_style_values(style).vertical) return;
  const double h = *height;
  *width = h;
  *height = static_cast<double>(CharacterCount(text)) * h * 0.6;
}

DgnPoint3 Place3D(const DgnTextParams3D* p, const DgnPoint2& offset) {
  DgnPoint3 v{offset.x, offset.y, 0};
  dgn_quaternion_rotate_inverse(&p->rotation, &v);
  return {p->origin.x + v.x, p->origin.y + v.y, p->origin.z + v.z};
}

}  // namespace

uint16_t dgn_justification_index(uint32_t code) { return code < 26 ? kCodeToIndex[code] : 0; }

DgnTextStyleValues dgn_text_style_values(const void* style) {
  DgnTextStyleValues v;
  const auto* s = static_cast<const DgnTextStyleAttribute*>(style);
  if (!s) return v;
  const uint16_t f = s->GetFlags();
  v.has_spacing = (f & 0x0001) != 0;
  v.spacing = v.has_spacing ? s->GetSpacing() : 0;
  v.slanted = (f & 0x0008) != 0;
  v.slant = v.slanted ? s->GetSlant() : 0;
  v.vertical = s->IsVertical();
  return v;
}

void DgnFont::Release() {
  if (use_count_ > 0) --use_count_;
  if (use_count_ == 0) delete this;
}

DgnPoint2 DgnFont::JustificationOffset(double w, double h, uint32_t from, uint32_t to) {
  const JustificationFactors& j = Factors(from);
  const JustificationFactors& k = Factors(to);
  return {w * (j.a - k.a) + h * (j.c - k.c), h * (j.b + j.d - k.b - k.d)};
}

DgnPoint2 DgnFont::JustificationPoint2D(const DgnTextParams2D* p, double w, double h, uint32_t index) const {
  DgnPoint2 o = JustificationOffset(w, h, p->justification_index, index);
  const double c = std::cos(p->rotation), s = std::sin(p->rotation);
  return {p->origin.x + o.x * c - o.y * s, p->origin.y + o.x * s + o.y * c};
}

DgnPoint3 DgnFont::JustificationPoint3D(const DgnTextParams3D* p, double w, double h, uint32_t index) const {
  return Place3D(p, JustificationOffset(w, h, p->justification_index, index));
}

void DgnFont::BaselinePoints2D(const DgnTextParams2D* p, const uint8_t* text, DgnPoint2 out[2]) {
  double w = MeasureText2D(nullptr, p, text), h = p->height;
  BoxSize(p->style, text, &w, &h);
  out[0] = JustificationPoint2D(p, w, h, 0);
  out[1] = JustificationPoint2D(p, w, h, 2);
}

void DgnFont::BaselinePoints3D(const DgnTextParams3D* p, const uint8_t* text, DgnPoint3 out[2]) {
  double w = MeasureText3D(nullptr, p, text), h = p->height;
  BoxSize(p->style, text, &w, &h);
  out[0] = JustificationPoint3D(p, w, h, 0);
  out[1] = JustificationPoint3D(p, w, h, 2);
}

void DgnFont::BoxPoints2D(const DgnTextParams2D* p, const uint8_t* text, DgnPoint2 out[4]) {
  double w = p->width, h = p->height;
  BoxSize(p->style, text, &w, &h);
  const uint32_t indices[4] = {0, 2, 8, 6};
  for (int i = 0; i < 4; ++i) out[i] = JustificationPoint2D(p, w, h, indices[i]);
}

void DgnFont::BoxPoints3D(const DgnTextParams3D* p, const uint8_t* text, DgnPoint3 out[4]) {
  double w = p->width, h = p->height;
  BoxSize(p->style, text, &w, &h);
  const uint32_t indices[4] = {0, 2, 8, 6};
  for (int i = 0; i < 4; ++i) out[i] = JustificationPoint3D(p, w, h, indices[i]);
}

void DgnFont::MarginBoxPoints2D(const DgnTextParams2D* p, const uint8_t* text, DgnPoint2 out[4]) {
  double w = MeasureText2D(nullptr, p, text), h = p->height;
  BoxSize(p->style, text, &w, &h);
  const uint32_t indices[4] = {11, 15, 20, 16};
  for (int i = 0; i < 4; ++i) out[i] = JustificationPoint2D(p, w, h, indices[i]);
}

void DgnFont::MarginBoxPoints3D(const DgnTextParams3D* p, const uint8_t* text, DgnPoint3 out[4]) {
  double w = p->width, h = p->height;
  BoxSize(p->style, text, &w, &h);
  const uint32_t indices[4] = {11, 15, 20, 16};
  for (int i = 0; i < 4; ++i) out[i] = JustificationPoint3D(p, w, h, indices[i]);
}

DgnPoint2 DgnFont::GetJustifiedPoint2D(const DgnTextParams2D* p) const {
  return JustificationPoint2D(p, p->width, p->height, dgn_justification_index(p->justification));
}

void DgnFont::SetFromJustifiedPoint2D(DgnTextParams2D* p, const DgnPoint2& point) const {
  const DgnPoint2 at = GetJustifiedPoint2D(p);
  p->origin = {p->origin.x + point.x - at.x, p->origin.y + point.y - at.y};
}

DgnPoint3 DgnFont::GetJustifiedPoint3D(const DgnTextParams3D* p) const {
  return JustificationPoint3D(p, p->width, p->height, dgn_justification_index(p->justification));
}

void DgnFont::SetFromJustifiedPoint3D(DgnTextParams3D* p, const DgnPoint3& point) const {
  const DgnPoint3 at = GetJustifiedPoint3D(p);
  p->origin = {p->origin.x + point.x - at.x, p->origin.y + point.y - at.y, p->origin.z + point.z - at.z};
}

// Glyph fonts.

void DgnGlyphFont::SetScales(double height, double length_multiplier, double height_multiplier) {
  const double cell = CellHeight();
  y_scale_ = cell > 0 ? height / cell : 0;
  x_scale_ = std::fabs(height_multiplier) > 0 ? y_scale_ * length_multiplier / height_multiplier : y_scale_;
}

double DgnGlyphFont::MeasureUnits(const uint8_t* text) {
  double units = 0;
  ForEachCode(text, [&](uint32_t code) { units += GlyphWidth(code); });
  return units;
}

double DgnGlyphFont::MeasureText2D(DgnGeometryOutput*, const DgnTextParams2D* p, const uint8_t* text) {
  if (std::fabs(p->height_multiplier) <= 0) return 0;
  SetScales(p->height, p->length_multiplier, p->height_multiplier);
  return MeasureUnits(text) * x_scale_;
}

double DgnGlyphFont::MeasureText3D(DgnGeometryOutput*, const DgnTextParams3D* p, const uint8_t* text) {
  if (std::fabs(p->height_multiplier) <= 0) return 0;
  SetScales(p->height, p->length_multiplier, p->height_multiplier);
  return MeasureUnits(text) * x_scale_;
}

void DgnGlyphFont::ApplyStyle(const void* style, double height) {
  const DgnTextStyleValues v = dgn_text_style_values(style);
  style_spacing_ = v.spacing;
  vertical_ = v.vertical;
  line_advance_ = vertical_ ? height : 0;
  if (v.slanted) stack_->SkewPre(v.slant, 0);
}

void DgnGlyphFont::DrawCharacters(const uint8_t* text) {
  pen_x_ = pen_y_ = 0;
  ForEachCode(text, [&](uint32_t code) { DrawGlyph(code); });
}

void DgnGlyphFont::DrawText2D(DgnGeometryOutput* output, const DgnTextParams2D* p, const uint8_t* text) {
  if (!output || !p || !text || !(stack_ = output->GetTransformStack())) return;
  output_ = output;
  three_d_ = false;
  const double width = MeasureText2D(output, p, text);
  DgnPoint2 offset = JustificationOffset(width, p->height, p->justification_index, 0);
  const DgnTextStyleValues style = dgn_text_style_values(p->style);
  if (style.vertical) offset = {0, -p->height};
  stack_->Push();
  stack_->TranslatePre(p->origin.x, p->origin.y, 0);
  stack_->RotateZPre(p->rotation);
  stack_->TranslatePre(offset.x, offset.y, 0);
  ApplyStyle(p->style, p->height);
  DrawCharacters(text);
  stack_->Pop();
  output_ = nullptr;
}

void DgnGlyphFont::DrawText3D(DgnGeometryOutput* output, const DgnTextParams3D* p, const uint8_t* text) {
  if (!output || !p || !text || !(stack_ = output->GetTransformStack())) return;
  output_ = output;
  three_d_ = true;
  const double width = MeasureText3D(output, p, text);
  DgnPoint2 offset = JustificationOffset(width, p->height, p->justification_index, 0);
  const DgnTextStyleValues style = dgn_text_style_values(p->style);
  if (style.vertical) offset = {0, -p->height};
  DgnMatrix rotation;
  dgn_quaternion_to_matrix(&p->rotation, &rotation);
  stack_->Push();
  stack_->TranslatePre(p->origin.x, p->origin.y, p->origin.z);
  stack_->MultiplyPre(&rotation);
  stack_->TranslatePre(offset.x, offset.y, 0);
  ApplyStyle(p->style, p->height);
  DrawCharacters(text);
  stack_->Pop();
  output_ = nullptr;
}

void DgnGlyphFont::Segment(double x0, double y0, double x1, double y1) {
  const DgnSegment2 s{x0, y0, x1, y1};
  if (!three_d_) return output_->Line2D(&s);
  if (DgnFullOutput* full = AsFullOutput(output_)) return full->Line(&s);
  const DgnSegment3 s3{x0, y0, 0, x1, y1, 0};
  output_->Line3D(&s3);
}

void DgnGlyphFont::Polyline(uint32_t count, const DgnPoint2* points) {
  if (!three_d_) return output_->LineString2D(count, points);
  points_3d_.resize(count);
  for (uint32_t i = 0; i < count; ++i) points_3d_[i] = {points[i].x, points[i].y, 0};
  output_->LineString3D(count, points_3d_.data());
}

void DgnGlyphFont::StrokedArc(uint32_t count, const DgnPoint2* points) {
  if (!three_d_) return output_->LineString2D(count, points);
  if (DgnFullOutput* full = AsFullOutput(output_)) return full->StrokedPoints(count, points);
  Polyline(count, points);
}

void DgnGlyphFont::Arc(double cx, double cy, double radius, double start, double sweep) {
  const DgnArcParams2D arc{start, sweep, radius, radius, 0, cx, cy};
  output_->Arc2D(&arc);
}

}  // namespace dgn
