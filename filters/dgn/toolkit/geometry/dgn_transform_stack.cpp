#include "geometry/dgn_transform_stack.h"

#include <cmath>
#include <new>

namespace dgn {
namespace {
DgnMatrix Scaling(double sx, double sy, double sz) {
  DgnMatrix m;
  dgn_matrix_identity(&m);
  m.m[0] = sx, m.m[5] = sy, m.m[10] = sz;
  return m;
}
DgnMatrix Translation(double tx, double ty, double tz) {
  DgnMatrix m;
  dgn_matrix_identity(&m);
  m.m[12] = tx, m.m[13] = ty, m.m[14] = tz;
  return m;
}
DgnMatrix Skew(double a1, double a2) {
  DgnMatrix m;
  dgn_matrix_identity(&m);
  m.m[4] = std::sin(a1), m.m[1] = std::sin(a2);
  return m;
}
}  // namespace

DgnTransformStack::DgnTransformStack() { dgn_matrix_identity(&matrices_[0]); }

void DgnTransformStack::Reset() {
  level_ = refused_pushes_ = 0;
  dgn_matrix_identity(&matrices_[0]);
}

void DgnTransformStack::Destroy(uint32_t flags) {
  if (flags & 1) delete this;
}

bool DgnTransformStack::Push() {
  if (refused_pushes_ > 0 || level_ >= kLevels - 1) {
    ++refused_pushes_;
    return false;
  }
  matrices_[level_ + 1] = matrices_[level_];
  ++level_;
  return true;
}

int32_t DgnTransformStack::Pop() {
  if (refused_pushes_ > 0) {
    --refused_pushes_;
  } else if (level_ > 0) {
    --level_;
  }
  return level_;
}

void DgnTransformStack::MultiplyPost(const DgnMatrix* m) {
  if (!IsOverflowed()) dgn_matrix_multiply(&matrices_[level_], m, &matrices_[level_]);
}

void DgnTransformStack::MultiplyPre(const DgnMatrix* m) {
  if (!IsOverflowed()) dgn_matrix_multiply(m, &matrices_[level_], &matrices_[level_]);
}

void DgnTransformStack::LoadIdentity() {
  if (!IsOverflowed()) dgn_matrix_identity(&matrices_[level_]);
}

void DgnTransformStack::LoadMatrix(const DgnMatrix* m) {
  if (!IsOverflowed()) matrices_[level_] = *m;
}

void DgnTransformStack::GetMatrix(DgnMatrix* m) const { *m = matrices_[level_]; }

void DgnTransformStack::TranslatePost(double tx, double ty, double tz) {
  const DgnMatrix m = Translation(tx, ty, tz);
  MultiplyPost(&m);
}
void DgnTransformStack::TranslatePre(double tx, double ty, double tz) {
  const DgnMatrix m = Translation(tx, ty, tz);
  MultiplyPre(&m);
}
void DgnTransformStack::ScalePost(double sx, double sy, double sz) {
  const DgnMatrix m = Scaling(sx, sy, sz);
  MultiplyPost(&m);
}
void DgnTransformStack::ScalePre(double sx, double sy, double sz) {
  const DgnMatrix m = Scaling(sx, sy, sz);
  MultiplyPre(&m);
}
void DgnTransformStack::RotateZPost(double a) {
  const DgnMatrix m = dgn_rotation_z(a);
  MultiplyPost(&m);
}
void DgnTransformStack::RotateZPre(double a) {
  const DgnMatrix m = dgn_rotation_z(a);
  MultiplyPre(&m);
}
void DgnTransformStack::RotateXPost(double a) {
  const DgnMatrix m = dgn_rotation_x(a);
  MultiplyPost(&m);
}
void DgnTransformStack::RotateXPre(double a) {
  const DgnMatrix m = dgn_rotation_x(a);
  MultiplyPre(&m);
}
void DgnTransformStack::RotateYPost(double a) {
  const DgnMatrix m = dgn_rotation_y(a);
  MultiplyPost(&m);
}
void DgnTransformStack::RotateYPre(double a) {
  const DgnMatrix m = dgn_rotation_y(a);
  MultiplyPre(&m);
}
void DgnTransformStack::SkewPost(double a1, double a2) {
  const DgnMatrix m = Skew(a1, a2);
  MultiplyPost(&m);
}
void DgnTransformStack::SkewPre(double a1, double a2) {
  const DgnMatrix m = Skew(a1, a2);
  MultiplyPre(&m);
}

void DgnTransformStack::TransformPoint3D(DgnPoint3* p) const {
  if (level_ > 0) dgn_matrix_transform_point(&matrices_[level_], p);
}

void DgnTransformStack::TransformPoint2D(DgnPoint2* p) const {
  if (level_ > 0) dgn_matrix_transform_point_2d(&matrices_[level_], p);
}

}  // namespace dgn

dgn::DgnTransformStack* dgn_new_transform_stack() { return new (std::nothrow) dgn::DgnTransformStack(); }
