#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "geometry.h"
#include "testing/test_support.h"

namespace prism {
namespace {

// numpy's answers for the same rotation, transform and box, one number a line.
std::vector<double> NumpyAnswers() {
  const char* script = R"(
import numpy as np
a = np.array([1.0, 2.0, 2.0]) / 3.0
t = 0.7
K = np.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
R = (np.cos(t) * np.eye(3) + np.sin(t) * K + (1 - np.cos(t)) * np.outer(a, a)).T  # row-vector form
M = np.eye(4); M[:3, :3] = 2.5 * R; M[3, :3] = [1.0, -2.0, 0.5]
pts = np.array([[0, 0, 0, 1], [1, 2, 3, 1], [-4, 0.5, 2, 1]], dtype=float) @ M
lo = np.array([0.0, 0.0, 0.0]); hi = np.array([1.0, 2.0, 3.0])
corners = np.array([[x, y, z, 1.0] for x, y, z in [
    (lo[0], lo[1], lo[2]), (hi[0], lo[1], lo[2]), (hi[0], hi[1], lo[2]), (lo[0], hi[1], lo[2]),
    (lo[0], lo[1], hi[2]), (hi[0], lo[1], hi[2]), (hi[0], hi[1], hi[2]), (lo[0], hi[1], hi[2])]]) @ M
for v in list(R.flatten()) + list(pts[:, :3].flatten()) + list(corners[:, :3].min(0)) + list(corners[:, :3].max(0)):
    print(repr(float(v)))
)";
  // The system's Python, which has python3-numpy.
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  auto result = lumen::testing::RunCommand({python, "-c", script});
  std::vector<double> values;
  std::istringstream lines(result.out);
  for (double v; lines >> v;) values.push_back(v);
  return values;
}

TEST(GeometryTest, RotationsTransformsAndBoxesAgreeWithNumpy) {
  std::vector<double> expected = NumpyAnswers();
  ASSERT_EQ(expected.size(), 9u + 9 + 6) << "python3-numpy is needed";
  Triple axis{1.0 / 3, 2.0 / 3, 2.0 / 3};
  Rotation r = RotationAbout(axis, std::cos(0.7), std::sin(0.7));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(r[i], expected[i], 1e-12) << i;
  Matrix m = MatrixFrom(r, 2.5, {1.0, -2.0, 0.5});
  const Triple points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 2}};
  for (int i = 0; i < 3; ++i) {
    Triple p = TransformPoint(m, points[i]);
    EXPECT_NEAR(p.x, expected[9 + 3 * i], 1e-12);
    EXPECT_NEAR(p.y, expected[10 + 3 * i], 1e-12);
    EXPECT_NEAR(p.z, expected[11 + 3 * i], 1e-12);
  }
  Box box;
  box.max[0] = 1;
  box.max[1] = 2;
  box.max[2] = 3;
  auto corners = BoxCorners(box);
  EXPECT_EQ(corners[1].x, 1);
  EXPECT_EQ(corners[2].y, 2);
  EXPECT_EQ(corners[2].z, 0);
  Box moved = TransformBox(box, m, false);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(moved.min[i], expected[18 + i], 1e-12);
    EXPECT_NEAR(moved.max[i], expected[21 + i], 1e-12);
  }
}

TEST(GeometryTest, GuardsAndRotationCases) {
  Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Triple p = TransformPoint(identity, {3, 4, 5});
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.z, 5);
  Matrix vanishing = identity;
  vanishing[15] = 0;
  vanishing[12] = 2;
  EXPECT_EQ(InverseGuard(0), 1e30);
  EXPECT_EQ(TransformPoint(vanishing, {0, 0, 0}).x, 2e30);
  Rotation quarter = RotationAbout({0, 0, 1}, 0, 1);
  Matrix m = MatrixFrom(quarter, 1, {0, 0, 0});
  Triple turned = TransformPoint(m, {1, 0, 0});
  EXPECT_NEAR(turned.x, 0, 1e-15);
  EXPECT_NEAR(turned.y, 1, 1e-15);
  Matrix untouched = identity;
  EXPECT_EQ(RotationThrough({0, 0, 1}, {1, 1, 0}, 1, 1, &untouched), 2);
  EXPECT_EQ(untouched, identity);
  ASSERT_EQ(RotationThrough({0, 0, 1}, {1, 1, 0}, 0, 1, &m), 0);
  Triple centre = TransformPoint(m, {1, 1, 0});
  EXPECT_NEAR(centre.x, 1, 1e-12);  // the point on the axis stays
  EXPECT_NEAR(centre.y, 1, 1e-12);
  FloatTriple f{3, 0, 4};
  NormaliseFloat(&f);
  EXPECT_FLOAT_EQ(f.x, 0.6f);
}

TEST(GeometryTest, CameraFrameAndDepthFit) {
  Camera camera;
  camera.eye = {0, 0, 0};
  camera.target = {0, 0, -1};
  camera.up = {0, 1, 0};
  Box box;
  box.min[0] = -1, box.min[1] = -1, box.min[2] = -20;
  box.max[0] = 1, box.max[1] = 1, box.max[2] = -10;
  ASSERT_EQ(FitCameraDepth(&camera, box), S_OK);
  EXPECT_DOUBLE_EQ(camera.nearDepth, 9.5);
  EXPECT_DOUBLE_EQ(camera.farDepth, 20);
  camera.eye = {0, 0, 30};  // the eye is farther than the box: far becomes the eye distance
  ASSERT_EQ(FitCameraDepth(&camera, box), S_OK);
  EXPECT_DOUBLE_EQ(camera.farDepth, 50);
  Box flat;
  EXPECT_EQ(FitCameraDepth(&camera, flat), E_INVALIDARG);

  Triple right, up, view;
  double distance = 0;
  camera.eye = {0, 0, 5};
  camera.target = {0, 0, 0};
  ASSERT_EQ(CameraFrame(&camera, &right, &up, &view, &distance), S_OK);
  EXPECT_DOUBLE_EQ(distance, 5);
  EXPECT_DOUBLE_EQ(right.x, 1);
  EXPECT_DOUBLE_EQ(up.y, 1);
  camera.up = {0, 0, 1};
  EXPECT_EQ(CameraFrame(&camera, &right, nullptr, nullptr, nullptr), kUpParallelToView);
  camera.eye = camera.target;
  EXPECT_EQ(CameraFrame(&camera, nullptr, nullptr, &view, nullptr), kNoViewDirection);
  camera.eye = {0, 0, 1e-7};
  camera.up = {0, 1, 0};
  ASSERT_EQ(CameraFrame(&camera, nullptr, nullptr, &view, &distance), S_OK);
  EXPECT_NEAR(distance, 100, 1e-9);
  EXPECT_NEAR(view.z, 1, 1e-12);
  camera.flags = 8;
  EXPECT_EQ(RotateCamera(&camera, {0, 1, 0}, {0, 0, 0}, 1), E_NOTIMPL);
  camera.flags = 0;
  camera.eye = {0, 0, 5};
  ASSERT_EQ(RotateCamera(&camera, {0, 1, 0}, {0, 0, 0}, M_PI / 2), S_OK);
  EXPECT_NEAR(camera.eye.x, 5, 1e-12);  // row vectors: +90 degrees about y takes +z to +x
  EXPECT_NEAR(camera.up.y, 1, 1e-12);
  EXPECT_EQ(RotateCamera(&camera, {0, 0, 0}, {0, 0, 0}, 1), E_INVALIDARG);
}

}  // namespace
}  // namespace prism
