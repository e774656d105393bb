// The toolkit's geometric ground floor: 4 x 4 matrices acting on row vectors, unit quaternions
// (w first) and the small 2D and 3D functions the elements, the strokers and the DGN filter use.
// Everything is in doubles; points and blocks are passed by address.
#pragma once

#include <cstdint>

#include "core/dgn_element.h"

namespace dgn {

inline constexpr double kZeroTolerance = 1e-11;
inline constexpr double kFullTurn = 6.283185307;
inline constexpr double kQuarterTurn = 1.570796327;
inline constexpr double kRadToDeg = 57.29577951471995;
inline constexpr double kDegToRad = 0.017453292519444445;

// Row order m0 .. m15; a point (x, y, z) maps to x' = x m0 + y m4 + z m8 + m12 and so on. A product
// A x B applies A first.
struct DgnMatrix {
  double m[16];
};

struct DgnQuaternion {
  double w, x, y, z;
};

struct DgnSegment2 {
  double x0, y0, x1, y1;
};
struct DgnSegment3 {
  double x0, y0, z0, x1, y1, z1;
};

// The parameter blocks of ellipses and arcs; angles in radians, the sweep signed (positive counter-
// clockwise).
struct DgnEllipseParams2D {
  double primary, secondary, rotation, cx, cy;
};
struct DgnArcParams2D {
  double start, sweep, primary, secondary, rotation, cx, cy;
};
struct DgnEllipseParams3D {
  double primary, secondary;
  DgnQuaternion rotation;
  double cx, cy, cz;
};
struct DgnArcParams3D {
  double start, sweep, primary, secondary;
  DgnQuaternion rotation;
  double cx, cy, cz;
};

}  // namespace dgn

// Matrices.
void dgn_matrix_identity(dgn::DgnMatrix* m);
void dgn_matrix_multiply(const dgn::DgnMatrix* a, const dgn::DgnMatrix* b, dgn::DgnMatrix* out);
void dgn_matrix_transform_point(const dgn::DgnMatrix* m, dgn::DgnPoint3* p);
void dgn_matrix_transform_vector(const dgn::DgnMatrix* m, dgn::DgnPoint3* v);
void dgn_matrix_transform_point_2d(const dgn::DgnMatrix* m, dgn::DgnPoint2* p);
// M = M x the rotation (or translation).
void dgn_matrix_rotate_z(dgn::DgnMatrix* m, double angle);
void dgn_matrix_rotate_x(dgn::DgnMatrix* m, double angle);
void dgn_matrix_rotate_y(dgn::DgnMatrix* m, double angle);
void dgn_matrix_translate(dgn::DgnMatrix* m, double tx, double ty, double tz);
// The single-axis matrices the stack multiplies by.
dgn::DgnMatrix dgn_rotation_z(double angle);
dgn::DgnMatrix dgn_rotation_x(double angle);
dgn::DgnMatrix dgn_rotation_y(double angle);

// Quaternions.
void dgn_quaternion_identity(dgn::DgnQuaternion* q);
void dgn_quaternion_multiply(const dgn::DgnQuaternion* a, const dgn::DgnQuaternion* b, dgn::DgnQuaternion* out);
// v' = q* v q.
void dgn_quaternion_rotate_inverse(const dgn::DgnQuaternion* q, dgn::DgnPoint3* v);
// v' = q v q*.
void dgn_quaternion_rotate(const dgn::DgnQuaternion* q, dgn::DgnPoint3* v);
// The matrix that maps v to q* v q under the row-vector convention.
void dgn_quaternion_to_matrix(const dgn::DgnQuaternion* q, dgn::DgnMatrix* m);
void dgn_matrix_to_quaternion(const dgn::DgnMatrix* m, dgn::DgnQuaternion* q);
void dgn_quaternion_from_axis_angle(double angle, const dgn::DgnPoint3* axis, dgn::DgnQuaternion* q);
// Rotation about z by e[0], then x by e[1], then y by e[2].
void dgn_quaternion_from_euler(const double e[3], dgn::DgnQuaternion* q);
void dgn_quaternion_to_euler(const dgn::DgnQuaternion* q, double e[3]);
void dgn_euler_from_axes(const dgn::DgnPoint3* x_axis, const dgn::DgnPoint3* z_axis, double e[3]);
// q becomes the rotation of q followed by the rotation part of M.
void dgn_quaternion_transform(const dgn::DgnMatrix* m, dgn::DgnQuaternion* q);

// Utilities.
bool dgn_is_zero(double x);
bool dgn_is_equal(double a, double b);
double dgn_distance_2d(const dgn::DgnPoint2* p, const dgn::DgnPoint2* q);
double dgn_distance_3d(const dgn::DgnPoint3* p, const dgn::DgnPoint3* q);
// Into [0, 6.283185307]; a value in that range is answered unchanged, and one that is not finite
// answers 0.
double dgn_normalize_angle(double a);
double dgn_angle_2d(const dgn::DgnPoint2* p, const dgn::DgnPoint2* q);
double dgn_angle_xy(double x0, double y0, double x1, double y1);
double dgn_rad_to_deg(double a);
double dgn_deg_to_rad(double a);
void dgn_direction_2d(const dgn::DgnPoint2* p, const dgn::DgnPoint2* q, double* dx, double* dy);
void dgn_polar_point(double x, double y, double angle, double distance, dgn::DgnPoint2* out);
void dgn_offset_point(double x, double y, double dx, double dy, double factor, dgn::DgnPoint2* out);
void dgn_rotate_vector_2d(double angle, double* x, double* y);
void dgn_copy_point_2d(const dgn::DgnPoint2* src, dgn::DgnPoint2* dst);
bool dgn_normalize_3d(dgn::DgnPoint3* v);
void dgn_cross_3d(const dgn::DgnPoint3* a, const dgn::DgnPoint3* b, dgn::DgnPoint3* out);
void dgn_point_on_segment_2d(const dgn::DgnSegment2* s, double t, dgn::DgnPoint2* out);
void dgn_point_on_segment_3d(const dgn::DgnSegment3* s, double t, dgn::DgnPoint3* out);
double dgn_segment_parameter_2d(const dgn::DgnSegment2* s, const dgn::DgnPoint2* p);
double dgn_segment_parameter_3d(const dgn::DgnSegment3* s, const dgn::DgnPoint3* p);
void dgn_foot_of_perpendicular_2d(const dgn::DgnSegment2* s, const dgn::DgnPoint2* p, dgn::DgnPoint2* out);
bool dgn_intersect_lines_2d(const dgn::DgnSegment2* a, const dgn::DgnSegment2* b, dgn::DgnPoint2* out);
double dgn_closest_parameter_3d(const dgn::DgnSegment3* s, const dgn::DgnSegment3* t);
bool dgn_intersect_lines_3d(const dgn::DgnSegment3* s, const dgn::DgnSegment3* t, dgn::DgnPoint3* out);
bool dgn_circle_through_points(const dgn::DgnPoint2* a, const dgn::DgnPoint2* b, const dgn::DgnPoint2* c,
                               dgn::DgnEllipseParams2D* out);
bool dgn_arc_through_points(const dgn::DgnPoint2* start, const dgn::DgnPoint2* middle, const dgn::DgnPoint2* end,
                            dgn::DgnArcParams2D* out);
bool dgn_arc_from_bulge(const dgn::DgnPoint2* p, const dgn::DgnPoint2* q, double bulge, dgn::DgnArcParams2D* out);
// The value rounded to `decimals` decimals (truncated to a whole number), then to single precision;
// negative decimals leave it unchanged.
double dgn_round_decimals(double decimals, double value);
