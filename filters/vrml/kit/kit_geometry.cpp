// OxuMatrix and OxuBox, distances, the projection of a point on a segment, quadratic roots and angles.
#include <numbers>
#include <cmath>

#include "geometry/geom.h"
#include "oxu_kit_private.h"

namespace {
}

// Does the kit's affine matrix, bounding box and small numeric work, without shared state. A
// matrix has three rows of four: the left 3x3 part turns and scales a column vector, and the
// fourth column is then added as the translation. A box holds a minimum and a maximum for each
// axis in turn, starts inside out and grows by points. Matrix results are built in a local and
// copied out at the end, so input and output may be the same object.
void oxu_matrix_identity(OxuMatrix* m) {
  *m = OxuMatrix{};
  for (int i = 0; i < 3; ++i) m->m[i][i] = 1.0;
}

// Rotation about an axis through the origin, which is normalized in a copy. With axis z and a
// quarter turn, the first column becomes (0, 1, 0): x turns towards y.
void oxu_matrix_rotation(const double axis[3], double angle, OxuMatrix* m) {
  double u[3] = {axis[0], axis[1], axis[2]};
  geom_normalize(u);
  double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  double x = u[0], y = u[1], z = u[2];
  *m = OxuMatrix{{{t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0.0},
                  {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0.0},
                  {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0.0}}};
}

// The result is b times a: it applies a first, then b. The fourth column starts from b's
// translation and adds a's translation as turned by b.
void oxu_matrix_multiply(const OxuMatrix* a, const OxuMatrix* b, OxuMatrix* out) {
  OxuMatrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = j == 3 ? b->m[i][3] : 0.0;
      for (int k = 0; k < 3; ++k) sum += b->m[i][k] * a->m[k][j];
      r.m[i][j] = sum;
    }
  }
  *out = r;
}

double oxu_determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Inverts the 3x3 part and sets the translation to 0. A determinant below 1e-10 in size counts as
// singular and leaves *out alone; a uniform scale of 0.0001, with 1e-12, is already refused.
int32_t oxu_matrix_invert3(const OxuMatrix* m, OxuMatrix* out) {
  const auto& a = m->m;
  double det = oxu_determinant3(a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2]);
  if (std::fabs(det) < 1e-10) return OXU_FAIL;
  OxuMatrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Taking the indices in a cycle gives each cofactor its sign without a separate factor, and
      // swapping i and j transposes in the same step.
      int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      r.m[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
    }
  }
  *out = r;
  return OXU_OK;
}

// Undoing p' = Rp + t gives p = R'p' - R't with R' the inverse of R, so the new translation is
// -R't.
int32_t oxu_matrix_invert(const OxuMatrix* m, OxuMatrix* out) {
  OxuMatrix r;
  if (oxu_matrix_invert3(m, &r) != OXU_OK) return OXU_FAIL;
  for (int i = 0; i < 3; ++i)
    r.m[i][3] = -(r.m[i][0] * m->m[0][3] + r.m[i][1] * m->m[1][3] + r.m[i][2] * m->m[2][3]);
  *out = r;
  return OXU_OK;
}

// Divides the 3x3 part by the length of its first row, which removes a uniform scale: twice the
// identity becomes the identity. Rows of unequal length keep their ratio, and the translation is
// dropped.
int32_t oxu_matrix_normalize3(const OxuMatrix* m, OxuMatrix* out) {
  double length = std::sqrt(m->m[0][0] * m->m[0][0] + m->m[0][1] * m->m[0][1] + m->m[0][2] * m->m[0][2]);
  if (length < 1e-10) return OXU_E_ARGUMENT;
  OxuMatrix r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m->m[i][j] / length;
  *out = r;
  return OXU_OK;
}

void oxu_matrix_orientation(const OxuMatrix* m, int32_t* swap, int32_t* flip_x, int32_t* flip_y) {
  *swap = std::fabs(m->m[0][0]) < std::fabs(m->m[0][1]) ? 1 : 0;
  if (*swap) {
    *flip_x = m->m[0][1] < 0 ? 1 : 0;
    *flip_y = m->m[1][0] > 0 ? 1 : 0;
  } else {
    *flip_x = m->m[0][0] < 0 ? 1 : 0;
    *flip_y = m->m[1][1] < 0 ? 1 : 0;
  }
}

// Each extra argument must be a double; a plain 1 instead of 1.0 is undefined behaviour. There
// must be at least n of them.
double* oxu_fill_doubles(double* out, int32_t n, ...) {
  va_list arguments;
  va_start(arguments, n);
  for (int32_t i = 0; i < n; ++i) out[i] = va_arg(arguments, double);
  va_end(arguments);
  return out;
}

double oxu_distance_squared(double x1, double y1, double z1, double x2, double y2, double z2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1);
}
double oxu_distance(double x1, double y1, double z1, double x2, double y2, double z2) {
  return std::sqrt(oxu_distance_squared(x1, y1, z1, x2, y2, z2));
}
double oxu_distance_squared_2d(double x1, double y1, double x2, double y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}
double oxu_distance_2d(double x1, double y1, double x2, double y2) {
  return std::sqrt(oxu_distance_squared_2d(x1, y1, x2, y2));
}

// Inside out on purpose: the first point added becomes both minimum and maximum, and a union with
// such a box changes nothing for ordinary coordinates.
void oxu_box_init(OxuBox* box) { *box = OxuBox{{1e30, -1e30, 1e30, -1e30, 1e30, -1e30}}; }

void oxu_box_add(OxuBox* box, double x, double y, double z) {
  const double p[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    if (p[i] < box->v[2 * i]) box->v[2 * i] = p[i];
    // No else here, since the first point has to set both ends.
    if (p[i] > box->v[2 * i + 1]) box->v[2 * i + 1] = p[i];
  }
}

// Bounds the eight transformed corners, so the box can grow: a unit square turned by 45 degrees
// about z needs a width of about 1.414.
void oxu_box_transform(const OxuBox* box, const OxuMatrix* m, OxuBox* out) {
  OxuBox result;
  oxu_box_init(&result);
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner choose minimum or maximum for x, y and z: corner 5 is x maximum, y
    // minimum, z maximum.
    double p[3] = {box->v[corner & 1], box->v[2 + ((corner >> 1) & 1)], box->v[4 + ((corner >> 2) & 1)]};
    geom_transform_point(p, m, p);
    oxu_box_add(&result, p[0], p[1], p[2]);
  }
  *out = result;
}

void oxu_box_union(OxuBox* destination, const OxuBox* source) {
  for (int i = 0; i < 3; ++i) {
    destination->v[2 * i] = std::fmin(destination->v[2 * i], source->v[2 * i]);
    destination->v[2 * i + 1] = std::fmax(destination->v[2 * i + 1], source->v[2 * i + 1]);
  }
}

// Boxes that do not meet leave a minimum above its maximum, which is how the caller can tell.
void oxu_box_intersect(OxuBox* destination, const OxuBox* source) {
  for (int i = 0; i < 3; ++i) {
    destination->v[2 * i] = std::fmax(destination->v[2 * i], source->v[2 * i]);
    destination->v[2 * i + 1] = std::fmin(destination->v[2 * i + 1], source->v[2 * i + 1]);
  }
}

// Returns 1 if the nearest point of the line lay outside the segment and t was clamped. From
// (0,0,0) to (10,0,0), the point (12,3,0) gives 1.2, so t = 1, foot (10,0,0) and 1. A segment
// shorter than 0.001 counts as the point a, with t = 0 and result 0.
int32_t oxu_project_point_segment(const double p[3], const double a[3], const double b[3], double* t, double foot[3]) {
  double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double length2 = geom_length_squared(d);
  *t = length2 < 1e-6 ? 0.0 : ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / length2;
  int32_t rc = 0;
  if (*t < 0.0) {
    *t = 0.0;
    rc = 1;
  } else if (*t > 1.0) {
    *t = 1.0;
    rc = 1;
  }
  for (int i = 0; i < 3; ++i) foot[i] = a[i] + *t * d[i];
  return rc;
}

// Falls back to the linear equation when a is 0. A count of -1 means that every x is a solution,
// as all three coefficients are 0. Just the first *count roots are written. For 1, -3, 2 they are
// 2 and 1; a negative a puts the smaller first.
void geom_quadratic_roots(double a, double b, double c, int32_t* count, double roots[2]) {
  if (a != 0.0) {
    double d = b * b - 4.0 * a * c;
    if (d > 0.0) {
      *count = 2;
      roots[0] = (-b + std::sqrt(d)) / (2.0 * a);
      roots[1] = (-b - std::sqrt(d)) / (2.0 * a);
    } else if (d == 0.0) {
      *count = 1;
      roots[0] = -b / (2.0 * a);
    } else {
      *count = 0;
    }
  } else if (b != 0.0) {
    *count = 1;
    roots[0] = -c / b;
  } else {
    *count = c == 0.0 ? -1 : 0;
  }
}

void oxu_angle_normalize(double* angle) {
  *angle = std::fmod(*angle, (2 * std::numbers::pi));
  // fmod keeps the sign of its argument, so a negative angle needs one more turn: -90 degrees
  // becomes 270.
  if (*angle < 0.0) *angle += (2 * std::numbers::pi);
}

// Expects angles normalized alike. Equal ends mean the full circle, and an end below the start
// means a range through 0: from 5.5 to 0.5, 6.0 is inside and 3.0 is not.
int32_t oxu_angle_in_range(double a, double start, double end) {
  if (std::fabs(end - start) < 1e-7) return 1;
  if (end >= start) return start <= a && a <= end ? 1 : 0;
  return a >= start || a <= end ? 1 : 0;
}
