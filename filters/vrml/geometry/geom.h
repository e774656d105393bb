// Curve and surface geometry that the exchange kit draws with: 3x4 affine transforms of points and
// directions, vector helpers, entity matrices and the segment count of stroked curves.
#pragma once

#include <cmath>
#include <cstdint>

struct OxuMatrix;
struct IgesEntity;

void geom_transform_point(const double point[3], const OxuMatrix* m, double out[3]);
void geom_transform_xyz(double x, double y, double z, const OxuMatrix* m, double* ox, double* oy, double* oz);
void geom_transform_vector(const double vector[3], const OxuMatrix* m, double out[3]);
void geom_transform_xyz_vector(double x, double y, double z, const OxuMatrix* m, double* ox, double* oy, double* oz);
// The vector helpers are inline: face sets call them for every corner of a model.
inline void geom_cross(const double a[3], const double b[3], double out[3]) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}
inline double geom_length_squared(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
inline double geom_length(const double v[3]) { return std::sqrt(geom_length_squared(v)); }
inline void geom_normalize(double v[3]) {
  const double length = geom_length(v);
  if (length == 0.0) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}
// The matrix of a transformation-matrix entity (type 124); a null entity gives the identity.
void geom_entity_matrix(const IgesEntity* entity, OxuMatrix* out);
// the drawing state's segment_density x length, raised to minimum, lowered to maximum, rounded.
int32_t geom_segment_count(double length, int32_t minimum, int32_t maximum);
void geom_free_cache();
