#include <gtest/gtest.h>

#include <cmath>

#include "kit/oxu_raster.h"

namespace {

RasterImage raster(int32_t width, int32_t height, double resolution) {
  RasterImage r{};
  r.width = width, r.height = height, r.resolution = resolution;
  r.orientation[0] = 1, r.orientation[3] = 1;
  return r;
}

OxuMatrix identity() {
  OxuMatrix m;
  oxu_matrix_identity(&m);
  return m;
}

TEST(RasterGeometry, ExtentsSpanTheImageInInchesBelowItsTopEdge) {
  RasterImage r = raster(200, 100, 200.0);
  r.origin_x = 5;  // the origin does not enter
  OxuMatrix m = identity();
  OxuBox box;
  ASSERT_EQ(RasterImage_extents(&r, &m, &box), 0);
  const double want[6] = {0, 1, -0.5, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(box.v[i], want[i]) << i;
  RasterImage_rotate(&r, 1);  // (0, -1, 1, 0): u = -1 * -0.5, v = 1 * 1
  ASSERT_EQ(RasterImage_extents(&r, &m, &box), 0);
  EXPECT_DOUBLE_EQ(box.v[0], 0);
  EXPECT_DOUBLE_EQ(box.v[1], 0.5);
  EXPECT_DOUBLE_EQ(box.v[2], 0);
  EXPECT_DOUBLE_EQ(box.v[3], 1);
}

TEST(RasterGeometry, QuarterTurnsAndFlipsOfTheOrientation) {
  struct Case {
    const char* steps;  // r: rotate 1, l: rotate -1, f: flip axis 1, g: flip axis 0
    int32_t want[4];
  };
  for (const Case& c : {Case{"rr", {-1, 0, 0, -1}}, Case{"f", {1, 0, 0, -1}}, Case{"g", {-1, 0, 0, 1}},
                        Case{"r", {0, -1, 1, 0}}, Case{"l", {0, 1, -1, 0}}, Case{"rl", {1, 0, 0, 1}},
                        Case{"rrrr", {1, 0, 0, 1}}}) {
    RasterImage r = raster(1, 1, 1);
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'r' || *s == 'l') RasterImage_rotate(&r, *s == 'r' ? 1 : -1);
      if (*s == 'f' || *s == 'g') RasterImage_flip(&r, *s == 'f' ? 1 : 0);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.orientation[i], c.want[i]) << c.steps << " " << i;
  }
}

TEST(RasterGeometry, TheSimilarityInverseUndoesTheRotatedScaledPlacement) {
  const double axis[3] = {1, 2, 2};
  OxuMatrix m, inverse, product;
  oxu_matrix_rotation(axis, 0.7, &m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] *= 2.5;
  m.m[0][3] = 3, m.m[1][3] = -4, m.m[2][3] = 7;
  oxu_matrix_invert_similarity(2.5, &m, &inverse);
  oxu_matrix_multiply(&m, &inverse, &product);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1 : 0, 1e-12) << i << j;
}

TEST(RasterGeometry, FixedPointScaleKeepsTheLargestImageWithinTwoToThe25th) {
  struct Case {
    double factor;
    int32_t scale, answer;
  };
  for (const Case& c : {Case{1, 33554432, 0}, Case{1000, 33554, 0}, Case{5e7, 1, 0}, Case{1e8, 1, -1}}) {
    OxuMatrix m = identity();
    m.m[0][0] = m.m[1][1] = c.factor;
    int32_t scale = 0;
    EXPECT_EQ(oxu_raster_fixed_scale(0, 0, 0.5, 0.5, &m, &scale), c.answer) << c.factor;
    EXPECT_EQ(scale, c.scale) << c.factor;
  }
}

}  // namespace
