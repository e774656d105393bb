#include <numbers>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "kit/oxu_kit.h"
#include "kit/testing/kit_matrices.h"
#include "testing/test_support.h"

namespace {


using oxu_testing::translation;

TEST(KitGeometry, TranslationThenRotationAboutZ) {
  OxuMatrix t = translation(1, 0, 0), r, out;
  const double z[3] = {0, 0, 1};
  oxu_matrix_rotation(z, std::numbers::pi / 2, &r);
  oxu_matrix_multiply(&t, &r, &out);
  EXPECT_NEAR(out.m[0][3], 0.0, 1e-15);
  EXPECT_NEAR(out.m[1][3], 1.0, 1e-15);
  EXPECT_NEAR(out.m[2][3], 0.0, 1e-15);
}

std::string matrix_text(const OxuMatrix& m) {
  std::ostringstream text;
  text.precision(17);
  for (const auto& row : m.m)
    for (double v : row) text << v << ' ';
  return text.str();
}

// numpy, as an independent reference: 4x4 forms, B after A is B @ A; rotations by Rodrigues' formula.
TEST(KitGeometry, CompositionsRotationsAndInversesAgreeWithNumpy) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-3, 3);
  std::ostringstream input;
  input.precision(17);
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    OxuMatrix a, b, product, rotation, inverse;
    for (auto* m : {&a, &b})
      for (auto& row : m->m)
        for (double& v : row) v = value(random);
    double axis[3] = {value(random), value(random), value(random)}, angle = value(random);
    oxu_matrix_multiply(&a, &b, &product);
    oxu_matrix_rotation(axis, angle, &rotation);
    ASSERT_EQ(oxu_matrix_invert3(&a, &inverse), OXU_OK);
    input << matrix_text(a) << matrix_text(b) << axis[0] << ' ' << axis[1] << ' ' << axis[2] << ' ' << angle << '\n';
    expected += matrix_text(product) + matrix_text(rotation) + matrix_text(inverse) + "\n";
  }
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "in.txt", input.str());
  lumen::testing::WriteText(dir / "expected.txt", expected);
  const char* script = R"(
import sys, numpy as np
def four(v):
    m = np.eye(4); m[:3, :] = np.array(v, dtype=float).reshape(3, 4); return m
worst = 0.0
for line, want in zip(open(sys.argv[1]), open(sys.argv[2])):
    v = [float(x) for x in line.split()]; w = np.array([float(x) for x in want.split()])
    a, b, axis, angle = four(v[:12]), four(v[12:24]), np.array(v[24:27]), v[27]
    u = axis / np.linalg.norm(axis)
    k = np.array([[0, -u[2], u[1]], [u[2], 0, -u[0]], [-u[1], u[0], 0]])
    rot = np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * (k @ k)
    inv = np.zeros((3, 4)); inv[:, :3] = np.linalg.inv(a[:3, :3])
    got = np.concatenate([(b @ a)[:3, :].ravel(), np.hstack([rot, np.zeros((3, 1))]).ravel(), inv.ravel()])
    worst = max(worst, float(np.max(np.abs(got - w) / np.maximum(1.0, np.abs(got)))))
print(worst)
)";
  auto result = lumen::testing::RunCommand({LUMEN_SYSTEM_PYTHON, "-c", script, dir / "in.txt", dir / "expected.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_LT(std::stod(result.out), 1e-9) << result.out;
}

TEST(KitGeometry, AnglesAndRanges) {
  struct Case {
    double a, start, end;
    int32_t expected;
  } cases[] = {{0.5, 6.0, 1.0, 1}, {3.0, 6.0, 1.0, 0}, {4.0, 2.0, 2.0, 1}, {1.5, 1.0, 2.0, 1}, {2.5, 1.0, 2.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(oxu_angle_in_range(c.a, c.start, c.end), c.expected) << c.a;
  double angle = -std::numbers::pi / 2;
  oxu_angle_normalize(&angle);
  EXPECT_NEAR(angle, 3 * std::numbers::pi / 2, 1e-15);
  angle = 7 * std::numbers::pi;
  oxu_angle_normalize(&angle);
  EXPECT_NEAR(angle, std::numbers::pi, 1e-12);
}

TEST(KitGeometry, BoxesMatricesAndSmallSolvers) {
  OxuBox empty, b;
  oxu_box_init(&empty);
  oxu_box_init(&b);
  oxu_box_add(&b, 1, 2, 3);
  oxu_box_add(&b, -1, 0, 5);
  OxuBox u = empty;
  oxu_box_union(&u, &b);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(u.v[i], b.v[i]);
  EXPECT_EQ(empty.v[0], 1e30);
  EXPECT_EQ(empty.v[1], -1e30);
  OxuMatrix t = translation(10, 0, 0), r;
  const double z[3] = {0, 0, 2};
  oxu_matrix_rotation(z, std::numbers::pi / 2, &r);
  OxuBox moved;
  oxu_box_transform(&b, &r, &moved);
  EXPECT_NEAR(moved.v[0], -2, 1e-12);
  EXPECT_NEAR(moved.v[1], 0, 1e-12);
  EXPECT_NEAR(moved.v[2], -1, 1e-12);
  EXPECT_NEAR(moved.v[3], 1, 1e-12);
  oxu_box_transform(&b, &t, &moved);
  EXPECT_EQ(moved.v[0], 9);

  OxuMatrix singular{};
  EXPECT_EQ(oxu_matrix_invert3(&singular, &r), OXU_FAIL);
  EXPECT_EQ(oxu_matrix_normalize3(&singular, &r), OXU_E_ARGUMENT);
  int32_t swap, fx, fy;
  OxuMatrix quarter{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
  oxu_matrix_orientation(&quarter, &swap, &fx, &fy);
  EXPECT_EQ(swap, 1);
  EXPECT_EQ(fx, 1);
  EXPECT_EQ(fy, 1);

  int32_t count = 0;
  double roots[2];
  geom_quadratic_roots(1, -3, 2, &count, roots);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(roots[0], 2.0);
  EXPECT_EQ(roots[1], 1.0);
  geom_quadratic_roots(0, 0, 0, &count, roots);
  EXPECT_EQ(count, -1);
  geom_quadratic_roots(1, 0, 1, &count, roots);
  EXPECT_EQ(count, 0);

  double p[3] = {5, 1, 0}, a[3] = {0, 0, 0}, e[3] = {2, 0, 0}, foot[3], tt;
  EXPECT_EQ(oxu_project_point_segment(p, a, e, &tt, foot), 1);
  EXPECT_EQ(tt, 1.0);
  EXPECT_EQ(foot[0], 2.0);
  EXPECT_NEAR(oxu_distance(0, 0, 0, 1, 2, 2), 3.0, 1e-15);
  double filled[3];
  oxu_fill_doubles(filled, 3, 1.0, 2.0, 3.0);
  EXPECT_EQ(filled[2], 3.0);
}

}  // namespace
