// Curve and surface geometry that the exchange kit draws with: 3x4 affine transforms of points and
// directions, vector helpers, entity matrices and the segment count of stroked curves.
#pragma once

#include <cstdint>

struct OxuMatrix;
struct IgesEntity;

void geom_transform_point(const double point[3], const OxuMatrix* m, double out[3]);
void geom_transform_xyz(double x, double y, double z, const OxuMatrix* m, double* ox, double* oy, double* oz);
void geom_transform_vector(const double vector[3], const OxuMatrix* m, double out[3]);
void geom_transform_xyz_vector(double x, double y, double z, const OxuMatrix* m, double* ox, double* oy, double* oz);
void geom_cross(const double a[3], const double b[3], double out[3]);
void geom_normalize(double vector[3]);
double geom_length(const double vector[3]);
double geom_length_squared(const double vector[3]);
// The matrix of a transformation-matrix entity (type 124); a null entity gives the identity.
void geom_entity_matrix(const IgesEntity* entity, OxuMatrix* out);
// the drawing state's segment_density x length, raised to minimum, lowered to maximum, rounded.
int32_t geom_segment_count(double length, int32_t minimum, int32_t maximum);
void geom_free_cache();
