#include "geometry/dgn_range_collector.h"

#include <cmath>
#include <new>

#include "core/dgn_file.h"
#include "fonts/dgn_font.h"
#include "geometry/dgn_stroke.h"

namespace dgn {

DgnRangeCollector::DgnRangeCollector() : stack_(dgn_new_transform_stack()) {}

DgnRangeCollector::~DgnRangeCollector() {
  if (stack_) stack_->Destroy(1);
}

void DgnRangeCollector::Reset() {
  range_ = DgnRangeBlock{{0, 0, 0}, {0, 0, 0}, 0};
  if (stack_) stack_->Reset();
  file_ = nullptr;
  cell_depth_ = 0;
  current_cell_ = nullptr;
  refused_points_ = 0;
}

void DgnRangeCollector::Destroy(uint32_t flags) {
  if (stack_) stack_->Destroy(1);
  stack_ = nullptr;
  if (flags & 1) delete this;
}

// The first point sets both corners; after it, a value below the minimum moves the minimum and only
// one that is not below it can move the maximum. 2D points leave z alone (0 from the first).
void DgnRangeCollector::Add(const double* p, int axes) {
  if (range_.valid == 0) {
    for (int i = 0; i < 3; ++i) range_.low[i] = range_.high[i] = i < axes ? p[i] : 0.0;
    range_.valid = 1;
    return;
  }
  for (int i = 0; i < axes; ++i) {
    if (p[i] < range_.low[i]) {
      range_.low[i] = p[i];
    } else if (p[i] > range_.high[i]) {
      range_.high[i] = p[i];
    }
  }
}

void DgnRangeCollector::Point2D(const DgnPoint2* point) {
  if (stack_ && stack_->IsOverflowed()) {
    ++refused_points_;
    return;
  }
  DgnPoint2 p = *point;
  if (stack_) stack_->TransformPoint2D(&p);
  const double xy[2] = {p.x, p.y};
  Add(xy, 2);
}

void DgnRangeCollector::Point3D(const DgnPoint3* point) {
  if (stack_ && stack_->IsOverflowed()) {
    ++refused_points_;
    return;
  }
  DgnPoint3 p = *point;
  if (stack_) stack_->TransformPoint3D(&p);
  const double xyz[3] = {p.x, p.y, p.z};
  Add(xyz, 3);
}

void DgnRangeCollector::Line2D(const DgnSegment2* s) {
  const DgnPoint2 a{s->x0, s->y0}, b{s->x1, s->y1};
  Point2D(&a);
  Point2D(&b);
}

void DgnRangeCollector::Line3D(const DgnSegment3* s) {
  const DgnPoint3 a{s->x0, s->y0, s->z0}, b{s->x1, s->y1, s->z1};
  Point3D(&a);
  Point3D(&b);
}

void DgnRangeCollector::LineString2D(uint32_t count, const DgnPoint2* points) {
  for (uint32_t i = 0; points && i < count; ++i) Point2D(points + i);
}

void DgnRangeCollector::LineString3D(uint32_t count, const DgnPoint3* points) {
  for (uint32_t i = 0; points && i < count; ++i) Point3D(points + i);
}

void DgnRangeCollector::Shape2D(uint32_t count, const DgnPoint2* points) { LineString2D(count, points); }

void DgnRangeCollector::Shape3D(uint32_t count, const DgnPoint3* points) { LineString3D(count, points); }

namespace {
template <typename Array, typename Send>
void SendAndDestroy(Array* array, Send send) {
  if (!array) return;
  send(array->GetCount(), array->GetPoints());
  array->Destroy(1);
}
}  // namespace

void DgnRangeCollector::Ellipse2D(const DgnEllipseParams2D* e) {
  SendAndDestroy(dgn_stroke_ellipse_2d(e, 0), [&](uint32_t n, const DgnPoint2* p) { LineString2D(n, p); });
}

void DgnRangeCollector::Arc2D(const DgnArcParams2D* a) {
  SendAndDestroy(dgn_stroke_arc_2d(a, 0), [&](uint32_t n, const DgnPoint2* p) { LineString2D(n, p); });
}

void DgnRangeCollector::Ellipse3D(const DgnEllipseParams3D* e) {
  SendAndDestroy(dgn_stroke_ellipse_3d(e, 0), [&](uint32_t n, const DgnPoint3* p) { LineString3D(n, p); });
}

void DgnRangeCollector::Arc3D(const DgnArcParams3D* a) {
  SendAndDestroy(dgn_stroke_arc_3d(a, 0), [&](uint32_t n, const DgnPoint3* p) { LineString3D(n, p); });
}

// A text adds the four corners of its box as its font gives them (the substitute font for a text
// marked wide). Without a file or font the box is the block's width along the rotation and its
// height across it, from the origin.
namespace {
DgnFont* TextFontOf(DgnFile* file, int32_t number, const uint8_t* text) {
  if (!file) return nullptr;
  const bool marked = text && text[0] == 0xFF && (text[1] == 0xFD || text[1] == 0xFE);
  return marked ? file->GetSubstituteFont(number) : file->GetFont(number);
}
}  // namespace

void DgnRangeCollector::Text2D(const DgnTextParams2D* t, const uint8_t* text, int32_t) {
  if (DgnFont* font = TextFontOf(file_, t->font, text)) {
    DgnPoint2 corners[4];
    font->BoxPoints2D(t, text, corners);
    font->Release();
    for (const DgnPoint2& p : corners) Point2D(&p);
    return;
  }
  const double c = std::cos(t->rotation), s = std::sin(t->rotation);
  const double corners[4][2] = {{0, 0}, {t->width, 0}, {t->width, t->height}, {0, t->height}};
  for (const auto& k : corners) {
    const DgnPoint2 p{t->origin.x + k[0] * c - k[1] * s, t->origin.y + k[0] * s + k[1] * c};
    Point2D(&p);
  }
}

void DgnRangeCollector::Text3D(const DgnTextParams3D* t, const uint8_t* text, int32_t) {
  if (DgnFont* font = TextFontOf(file_, t->font, text)) {
    DgnPoint3 corners[4];
    font->BoxPoints3D(t, text, corners);
    font->Release();
    for (const DgnPoint3& p : corners) Point3D(&p);
    return;
  }
  const double corners[4][2] = {{0, 0}, {t->width, 0}, {t->width, t->height}, {0, t->height}};
  for (const auto& k : corners) {
    DgnPoint3 p{k[0], k[1], 0};
    dgn_quaternion_rotate_inverse(&t->rotation, &p);
    p = {p.x + t->origin.x, p.y + t->origin.y, p.z + t->origin.z};
    Point3D(&p);
  }
}

void DgnRangeCollector::Bitmap2D(DgnBitmap*, const DgnPoint2* o, double w, double h) {
  const DgnPoint2 a{o->x, o->y - h}, b{o->x + w, o->y};
  Point2D(&a);
  Point2D(&b);
}

void DgnRangeCollector::Bitmap3D(DgnBitmap*, const DgnPoint3* o, double w, double h) {
  const DgnPoint3 a{o->x, o->y - h, o->z}, b{o->x + w, o->y, o->z};
  Point3D(&a);
  Point3D(&b);
}

void DgnRangeCollector::RasterReference(DgnElement*, const DgnPoint3* o, double w, double h, double a) {
  const DgnPoint3 far{o->x + w * std::cos(a) - h * std::sin(a), o->y + w * std::sin(a) + h * std::cos(a), o->z};
  Point3D(o);
  Point3D(&far);
}

DgnElement* DgnRangeCollector::CurrentCell(DgnElement* cell) {
  if (cell) current_cell_ = cell;
  return current_cell_;
}

}  // namespace dgn

dgn::DgnRangeCollector* dgn_new_range_collector() { return new (std::nothrow) dgn::DgnRangeCollector(); }
