/*
 * Checks the 4 x 4 matrix routines against a plainly written product and against results worked
 * out by hand. Matrices are stored by rows and multiply column vectors, so a translation sits in
 * elements 3, 7 and 11, and in a product a x b the right-hand matrix acts on a point first. Most
 * tests start from one general matrix without symmetry, which exposes swapped rows, columns or
 * factors.
 */
#include "control/content/gl_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace lumen::control {
namespace {

// The product a x b written out plainly, as the reference for the routines.
GLMatrix Product(const GLMatrix& a, const GLMatrix& b) {
  // Must start at zero, since the loops add to each element.
  GLMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
  return r;
}

GLMatrix Translation(double x, double y, double z) {
  GLMatrix t;
  SetIdentityMatrix(t);
  t[3] = x;
  t[7] = y;
  t[11] = z;
  return t;
}

GLMatrix Scaling(double x, double y, double z) {
  GLMatrix s;
  SetIdentityMatrix(s);
  s[0] = x;
  s[5] = y;
  s[10] = z;
  return s;
}

// A matrix with every element set and a fourth row that is not (0, 0, 0, 1), so that rows and
// columns cannot be confused without a test noticing.
GLMatrix General() {
  return {2, -1, 0.5, 3, 0.25, 1.5, -2, 7, 1, 0, 3, -4, 0.1, 0.2, -0.3, 1.25};
}

// A tolerance of 0 asks for equal values, which the test for singular matrices uses to show that
// nothing was written.
void ExpectNear(const GLMatrix& actual, const GLMatrix& expected, double tolerance = 1e-12) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i / 4 << ", " << i % 4;
}

TEST(GLMatrixTest, TranslateAndScaleBeforeOrAfterTheMatrix) {
  struct Case {
    const char* name;
    void (*apply)(bool, GLMatrix&, double, double, double);
    GLMatrix (*make)(double, double, double);
  };
  const Case cases[] = {{"translate", TranslateMatrix, Translation}, {"scale", ScaleMatrix, Scaling}};
  for (const Case& c : cases) {
    for (bool after : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (after ? " after" : " before"));
      GLMatrix m = General();
      c.apply(after, m, 3, -5, 0.5);
      const GLMatrix t = c.make(3, -5, 0.5);
      // With the flag set the new matrix stands on the left and acts on a point after m; otherwise
      // it stands on the right and acts first.
      ExpectNear(m, after ? Product(t, General()) : Product(General(), t));
    }
  }
}

TEST(GLMatrixTest, TranslationBeforeTheMatrixMovesThePointFirst) {
  GLMatrix m;
  SetIdentityMatrix(m);
  ScaleMatrix(true, m, 2, 3, 4);
  GLMatrix moved = m;
  // The point (1, 2, 3) is moved to (11, 22, 33) and then scaled by (2, 3, 4), giving (22, 66,
  // 132). The other order would give (12, 26, 42).
  TranslateMatrix(false, moved, 10, 20, 30);
  double x = 1, y = 2, z = 3;
  TransformPoint(moved, x, y, z);
  double ox = 1 + 10, oy = 2 + 20, oz = 3 + 30;
  TransformPoint(m, ox, oy, oz);
  EXPECT_DOUBLE_EQ(x, ox);
  EXPECT_DOUBLE_EQ(y, oy);
  EXPECT_DOUBLE_EQ(z, oz);
  EXPECT_DOUBLE_EQ(x, 22);
  EXPECT_DOUBLE_EQ(y, 66);
  EXPECT_DOUBLE_EQ(z, 132);
}

TEST(GLMatrixTest, MultiplyPutsTheOtherMatrixFirst) {
  GLMatrix m = General();
  const GLMatrix other = {0, 1, 0, 0, -1, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1};  // zeros are skipped
  MultiplyMatrix(m, other);
  ExpectNear(m, Product(other, General()));
}

TEST(GLMatrixTest, PointsIgnoreTheFourthRow) {
  const GLMatrix m = General();
  double points[6] = {1, 2, 3, -1, 0, 4};
  TransformPoints(m, 2, points);
  // This is 4.5. The fourth row would give w = 0.85 for this point, and dividing by it would give
  // about 5.29, so the test fails if w is applied.
  EXPECT_DOUBLE_EQ(points[0], 2 * 1 - 1 * 2 + 0.5 * 3 + 3);
  EXPECT_DOUBLE_EQ(points[1], 0.25 * 1 + 1.5 * 2 - 2 * 3 + 7);
  EXPECT_DOUBLE_EQ(points[2], 1 * 1 + 0 + 3 * 3 - 4);
  EXPECT_DOUBLE_EQ(points[3], -2 + 0 + 2 + 3);
  double untouched[3] = {1, 2, 3};
  TransformPoints(m, 0, untouched);
  // Zero and negative counts are allowed and must leave the array alone.
  TransformPoints(m, -4, untouched);
  EXPECT_EQ(untouched[0], 1);
}

TEST(GLMatrixTest, TransposeSwapsRowsAndColumns) {
  GLMatrix m = General();
  TransposeMatrix(m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m[4 * r + c], General()[4 * c + r]);
}

TEST(GLMatrixTest, InverseTimesMatrixIsTheIdentity) {
  // The fixed seed gives the same matrices on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-10, 10);
  GLMatrix identity;
  SetIdentityMatrix(identity);
  for (int round = 0; round < 50; ++round) {
    GLMatrix m;
    for (double& v : m) v = value(random);
    GLMatrix inverse;
    ASSERT_TRUE(InvertMatrix(m, inverse));
    ExpectNear(Product(m, inverse), identity, 1e-9);
    ExpectNear(Product(inverse, m), identity, 1e-9);
  }
}

TEST(GLMatrixTest, SingularMatrixHasNoInverseAndLeavesTheResult) {
  GLMatrix rank3 = General();
  // The new row is (2.5, 2, -3.5, 17). These values are exact in binary, so the rows are dependent
  // without any rounding.
  for (int c = 0; c < 4; ++c) rank3[12 + c] = rank3[c] + 2 * rank3[4 + c];  // row 3 from rows 0 and 1
  GLMatrix zero{};
  GLMatrix not_finite = General();
  // Comparisons with NaN are false, so a check that only looks for a small pivot or determinant
  // would let this matrix through.
  not_finite[5] = NAN;
  for (const GLMatrix& m : {rank3, zero, not_finite}) {
    GLMatrix result = General();
    EXPECT_FALSE(InvertMatrix(m, result));
    ExpectNear(result, General(), 0);
  }
}

TEST(GLMatrixTest, BoxOfTheTurnedCorners) {
  // A quarter turn about z (x -> y, y -> -x), then a shift.
  GLMatrix m = {0, -1, 0, 100, 1, 0, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1};
  // The order is minimum and maximum of x, then y, then z. The new x is 100 - y, so y from 10 to
  // 50 becomes x from 90 down to 50, and the two ends must be swapped to keep the minimum first.
  GLBox box = {0, 200, 10, 50, -1, 1};
  TransformBox(m, box);
  const GLBox expected = {50, 90, 0, 200, -6, -4};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(box[i], expected[i]) << i;
}

}  // namespace
}  // namespace lumen::control
