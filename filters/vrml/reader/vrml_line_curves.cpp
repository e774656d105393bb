// The curve queries of the indexed line sets: their coordIndex read as one curve whose parameter is
// the position in the list, polylines apart where an entry is negative or names no point. The VRML97
// node takes the points of its coord child, the VRML 1.0 node those of the Coordinate3 before it.
#include <cmath>

#include "geometry/geom.h"
#include "vrml_face_set_draw.h"
#include "vrml_node_class.h"

namespace {
struct LineCurve {
  VrmlIndexList index;
  VrmlVectorList points;
  const double* at(int32_t k) const { return points.at(index.at(k)); }
  int32_t last() const {
    for (int32_t k = index.count - 1; k >= 0; --k)
      if (at(k) != nullptr) return k;
    return -1;
  }
};

LineCurve curve_of(const VRMLNode* coordinates, const DataArray& coord_index) {
  LineCurve c;
  c.index = VrmlIndexList(coord_index);
  if (coordinates != nullptr) c.points = VrmlVectorList(reinterpret_cast<const VRMLCoordinate*>(coordinates)->point);
  return c;
}

// 0 with the range and its length; -1 (an empty range) for a set without any point to draw.
int32_t curve_range(const LineCurve& c, double* t0, double* t1, double* length) {
  const int32_t last = c.last();
  *t0 = 0.0, *t1 = last > 0 ? last : 0.0;
  double sum = 0.0;
  for (int32_t k = 0; k < last; ++k) {
    const double *a = c.at(k), *b = c.at(k + 1);
    if (a != nullptr && b != nullptr) sum += oxu_distance(a[0], a[1], a[2], b[0], b[1], b[2]);
  }
  if (length != nullptr) *length = sum;
  return last >= 0 ? 0 : -1;
}

int32_t curve_point(const LineCurve& c, const OxuMatrix* placement, double t, double point[3]) {
  if (!std::isfinite(t) || t < -1.0 || t > c.index.count + 1.0) return -1;
  auto i = static_cast<int32_t>(std::floor(t));
  double u = t - i;
  if (c.at(i + 1) == nullptr && u < 1e-6) i -= 1, u += 1.0;  // the end of the segment before
  const double *a = c.at(i), *b = c.at(i + 1);
  if (a == nullptr || b == nullptr) return -1;
  const double p[3] = {a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1]), a[2] + u * (b[2] - a[2])};
  if (placement == nullptr) return point[0] = p[0], point[1] = p[1], point[2] = p[2], 0;
  geom_transform_xyz(p[0], p[1], p[2], placement, &point[0], &point[1], &point[2]);
  return 0;
}
}  // namespace

int32_t vrml_line_curve_range(const VRMLNode* coordinates, const DataArray& coord_index, double* t0, double* t1,
                              double* length) {
  return curve_range(curve_of(coordinates, coord_index), t0, t1, length);
}

int32_t vrml_line_curve_point(const VRMLNode* coordinates, const DataArray& coord_index,
                              const OxuMatrix* placement, double t, double point[3]) {
  return curve_point(curve_of(coordinates, coord_index), placement, t, point);
}

int32_t vrml_line_curve_centre(const VRMLNode* coordinates, const DataArray& coord_index,
                               const OxuMatrix* placement, double point[3]) {
  const LineCurve c = curve_of(coordinates, coord_index);
  double t0 = 0, t1 = 0;
  if (curve_range(c, &t0, &t1, nullptr) != 0) return -1;
  return curve_point(c, placement, (t0 + t1) / 2, point);
}
