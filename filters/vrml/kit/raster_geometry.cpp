// The geometry raster pictures share: their extents under a placement, quarter turns and flips of
// their orientation, the inverse of a similarity placement and the scale of fixed-point raster
// coordinates.
#include <cmath>
#include <initializer_list>

#include "oxu_drawing.h"
#include "oxu_raster.h"

int32_t RasterImage_extents(const RasterImage* picture, const OxuMatrix* placement, OxuBox* box) {
  const int32_t* o = picture->orientation;
  const double w = picture->width / picture->resolution, h = -picture->height / picture->resolution;
  const double u = o[0] * w + o[1] * h, v = o[2] * w + o[3] * h;
  OxuBox local = {{std::fmin(0.0, u), std::fmax(0.0, u), std::fmin(0.0, v), std::fmax(0.0, v), 0, 0}};
  oxu_box_transform(&local, placement, box);
  return 0;
}

void RasterImage_flip(RasterImage* picture, int32_t axis) {
  int32_t* o = picture->orientation;
  const int first = axis == 1 ? 1 : 0;  // axis 1: the second column (m01, m11)
  o[first] = -o[first];
  o[first + 2] = -o[first + 2];
}

void RasterImage_rotate(RasterImage* picture, int32_t direction) {
  int32_t* o = picture->orientation;
  const int32_t turned[4] = {o[1], -o[0], o[3], -o[2]};
  for (int i = 0; i < 4; ++i) o[i] = direction == -1 ? -turned[i] : turned[i];
}

void oxu_matrix_invert_similarity(double scale, const OxuMatrix* m, OxuMatrix* inverse) {
  const double s2 = scale * scale;
  OxuMatrix r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m->m[j][i] / s2;
  for (int i = 0; i < 3; ++i)
    r.m[i][3] = -(r.m[i][0] * m->m[0][3] + r.m[i][1] * m->m[1][3] + r.m[i][2] * m->m[2][3]);
  *inverse = r;
}

int32_t oxu_raster_fixed_scale(double x0, double y0, double x1, double y1, const OxuMatrix* m, int32_t* scale) {
  constexpr double kLimit = 33554432.0;  // 2 to the 25th
  const double a = m->m[0][0], b = m->m[0][1], tx = m->m[0][3], c = m->m[1][0], d = m->m[1][1], ty = m->m[1][3];
  double largest = 0;
  for (double v : {a, b, tx, c, d, ty, x0 * a - y0 * b + tx, x0 * c - y0 * d + ty, x1 * a - y1 * b + tx,
                   x1 * c - y1 * d + ty})
    largest = std::fmax(largest, std::fabs(v));
  const double q = kLimit / largest;  // +inf for an all-zero matrix
  if (q >= kLimit) return *scale = static_cast<int32_t>(kLimit), 0;
  if (q >= 0.5) return *scale = static_cast<int32_t>(q + 0.5), 0;
  *scale = 1;
  return -1;
}
