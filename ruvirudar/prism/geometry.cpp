#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace prism {

void CopyCamera(Camera* to, const Camera& from) {
  uint32_t keep = to->word;
  *to = from;
  to->word = keep;
}

int CameraHasExtent(const Camera& camera) {
  switch (camera.flags & 7) {
    case 4: return std::fabs(camera.viewportWidth) > 1e-7 && std::fabs(camera.viewportHeight) > 1e-7;
    case 5: return std::fabs(camera.farDepth) > 1e-7;
    default: return 0;
  }
}

Triple Add(const Triple& a, const Triple& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Triple Subtract(const Triple& a, const Triple& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Triple Scale(const Triple& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Triple Divide(const Triple& a, double s) { return Scale(a, 1.0 / s); }
double Length(const Triple& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
double Dot(const Triple& a, const Triple& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

FloatTriple NormaliseFloat(FloatTriple* t) {
  float reciprocal = static_cast<float>(1.0 / std::sqrt(double(t->x) * t->x + double(t->y) * t->y + double(t->z) * t->z));
  t->x *= reciprocal;
  t->y *= reciprocal;
  t->z *= reciprocal;
  return *t;
}

double InverseGuard(double w) { return std::fabs(w) <= 1e-10 ? 1e30 : 1.0 / w; }

Triple TransformPoint(const Matrix& m, const Triple& p) {
  double g = InverseGuard(m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
  return {(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) * g, (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) * g,
          (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) * g};
}

Triple TransformPointColumn(const Matrix& m, const Triple& p) {
  double g = InverseGuard(m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15]);
  return {(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) * g, (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) * g,
          (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) * g};
}

Triple TransformDirection(const Matrix& m, const Triple& d) {
  double g = InverseGuard(m[3] * d.x + m[7] * d.y + m[11] * d.z + m[15]);
  return {(m[0] * d.x + m[4] * d.y + m[8] * d.z) * g, (m[1] * d.x + m[5] * d.y + m[9] * d.z) * g,
          (m[2] * d.x + m[6] * d.y + m[10] * d.z) * g};
}

void TransformPoint2D(const Matrix& m, double* x, double* y) {
  double g = InverseGuard(m[3] * *x + m[7] * *y + m[15]);
  double nx = (m[0] * *x + m[4] * *y + m[12]) * g;
  double ny = (m[1] * *x + m[5] * *y + m[13]) * g;
  *x = nx;
  *y = ny;
}

FloatTriple TransformNormal(const Matrix& m, const FloatTriple& n) {
  return {static_cast<float>(m[0] * n.x + m[4] * n.y + m[8] * n.z),
          static_cast<float>(m[1] * n.x + m[5] * n.y + m[9] * n.z),
          static_cast<float>(m[2] * n.x + m[6] * n.y + m[10] * n.z)};
}

Matrix MatrixFrom(const Rotation& r, double s, const Triple& t) {
  return {s * r[0], s * r[1], s * r[2], 0, s * r[3], s * r[4], s * r[5], 0,
          s * r[6], s * r[7], s * r[8], 0, t.x,      t.y,      t.z,      1};
}

Rotation RotationAbout(const Triple& axis, double k, double s) {
  double a = axis.x, b = axis.y, c = axis.z, q = 1 - k;
  return {k + a * a * q, a * b * q + c * s, a * c * q - b * s, a * b * q - c * s, k + b * b * q,
          a * s + b * c * q, a * c * q + b * s, b * c * q - a * s, k + c * c * q};
}

int RotationThrough(const Triple& axis, const Triple& p, double k, double s, Matrix* out) {
  if (std::fabs(k * k + s * s - 1) > 1e-10) return 2;
  Rotation r = RotationAbout(axis, k, s);
  Triple t{p.x - (p.x * r[0] + p.y * r[3] + p.z * r[6]), p.y - (p.x * r[1] + p.y * r[4] + p.z * r[7]),
           p.z - (p.x * r[2] + p.y * r[5] + p.z * r[8])};
  *out = MatrixFrom(r, 1, t);
  return 0;
}

void BoxUnion(Box* a, const Box& b) {
  for (int i = 0; i < 3; ++i) {
    a->min[i] = std::min(a->min[i], b.min[i]);
    a->max[i] = std::max(a->max[i], b.max[i]);
  }
}

bool BoxEqual(const Box& a, const Box& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a.min[i] - b.min[i]) > 1e-10 || std::fabs(a.max[i] - b.max[i]) > 1e-10) return false;
  return true;
}

std::array<Triple, 8> BoxCorners(const Box& a) {
  const double* lo = a.min;
  const double* hi = a.max;
  return {{{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {lo[0], hi[1], lo[2]},
           {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}}};
}

Box TransformBox(const Box& a, const Matrix& m, bool column_form) {
  Box out;
  bool first = true;
  for (const Triple& corner : BoxCorners(a)) {
    Triple p = column_form ? TransformPointColumn(m, corner) : TransformPoint(m, corner);
    const double v[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      out.min[i] = first ? v[i] : std::min(out.min[i], v[i]);
      out.max[i] = first ? v[i] : std::max(out.max[i], v[i]);
    }
    first = false;
  }
  return out;
}

namespace {

// An eye closer than 1e-6 to its target moves out along the old view direction, to a hundred units.
bool MoveEyeAway(Camera* camera, Triple* d, double* length) {
  Triple direction = *d;
  for (double factor = 1e10; Length(direction) < 1e-6 && factor < 1e300; factor *= 1e10) direction = Scale(*d, factor);
  double l = Length(direction);
  if (!(l >= 1e-6) || !std::isfinite(l)) return false;
  camera->eye = Add(camera->target, Scale(direction, 100.0 / l));
  camera->scale = 1.0;
  camera->nearDepth = 0.0001;
  camera->farDepth = 200;
  *d = Subtract(camera->eye, camera->target);
  *length = Length(*d);
  return true;
}

}  // namespace

HRESULT CameraFrame(Camera* camera, Triple* right, Triple* true_up, Triple* view, double* distance) {
  if (!right && !true_up && !view && !distance) return S_OK;
  Triple d = Subtract(camera->eye, camera->target);
  double l = Length(d);
  if (std::isnan(l)) return kNoViewDirection;
  if (l < 1e-6) {
    if (l <= 2.220446049250313e-16 || !MoveEyeAway(camera, &d, &l)) return kNoViewDirection;
  }
  if (l > 1e12) {
    camera->eye = Add(camera->target, Scale(Divide(d, l), 100));
    camera->scale = 1.0;
    camera->nearDepth = 0.0001;
    camera->farDepth = 200;
    d = Subtract(camera->eye, camera->target);
    l = 100;
  }
  Triple v = Divide(d, l);
  if (view) *view = v;
  if (distance) *distance = l;
  if (right || true_up) {
    Triple r = Cross(camera->up, v);
    double rl = Length(r);
    if (rl < 1.1920928955078125e-7) return kUpParallelToView;
    r = Divide(r, rl);
    if (right) *right = r;
    if (true_up) *true_up = Cross(v, r);
  }
  return S_OK;
}

HRESULT RotateCamera(Camera* camera, const Triple& axis, const Triple& centre, double angle) {
  if (camera->flags & 8) return E_NOTIMPL;
  double l = Length(axis);
  if (l < 1.1920928955078125e-7) return E_INVALIDARG;
  Triple unit = Divide(axis, l);
  Triple up;
  if (FAILED(CameraFrame(camera, nullptr, &up, nullptr, nullptr))) return E_FAIL;
  Matrix m;
  if (RotationThrough(unit, centre, std::cos(angle), std::sin(angle), &m) != 0) return E_FAIL;
  camera->up = TransformDirection(m, up);
  camera->eye = TransformPoint(m, camera->eye);
  camera->target = TransformPoint(m, camera->target);
  return S_OK;
}

HRESULT FitCameraDepth(Camera* camera, const Box& box) {
  Triple lo{box.min[0], box.min[1], box.min[2]}, hi{box.max[0], box.max[1], box.max[2]};
  if (Length(Subtract(hi, lo)) < 1e-7) return E_INVALIDARG;
  Triple view;
  double d = 0;
  if (FAILED(CameraFrame(camera, nullptr, nullptr, &view, &d))) return E_FAIL;
  double far0 = -1e300, near0 = 1e300;
  for (const Triple& corner : BoxCorners(box)) {
    double depth = -Dot(Subtract(corner, camera->eye), view);
    far0 = std::max(far0, depth);
    near0 = std::min(near0, depth);
  }
  double n = near0 > 0 ? near0 * 0.95 : near0 * 1.05;
  double tolerance = d * 1e-6;
  if (tolerance > far0 - n) {
    camera->nearDepth = n - tolerance;
    camera->farDepth = far0 + tolerance;
  } else {
    camera->nearDepth = n;
    camera->farDepth = far0;
    if (far0 - near0 < tolerance) camera->farDepth = far0 + (far0 - n) / 2;
  }
  if (!(camera->flags & 2)) {
    if (d > camera->farDepth) camera->farDepth = d;
    if (camera->nearDepth < 1e-6) camera->nearDepth = 1e-6;
  }
  return S_OK;
}

}  // namespace prism
