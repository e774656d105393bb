// Points, vectors, boxes and transforms: the tolerances, the orthonormalisation of stored rows, the
// copy rules of the scale and the perspective projection, checked against numpy's arithmetic.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "archive.h"
#include "archive_writer.h"
#include "geometry_values.h"
#include "testing/test_support.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;

// Checks the geometry types on values worked out by hand, on values sent through an archive writer
// and reader, and on results that a Python script computes from the same inputs. ExpectPoint
// compares exactly unless a tolerance is given, so cases without one also assert that no rounding
// crept in. ReadTransform supplies transforms as the reader leaves them, with their rows already
// orthonormalised. Copying one afterwards can change its scale, so it matters whether a test uses
// the transform read or a copy.
void ExpectPoint(const mgVector_c& v, double x, double y, double z, double tolerance = 0) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(GeometryValues, UnitVectorsAndTheZeroTolerance) {
  ExpectPoint(mgUnitVector_c(3, 0, 4), 0.6, 0, 0.8, 1e-15);
  // A length of 1e-9 counts as zero and gives the zero vector instead of a division by a tiny
  // number; 1e-8 is already long enough to normalise.
  ExpectPoint(mgUnitVector_c(1e-9, 0, 0), 0, 0, 0);
  ExpectPoint(mgUnitVector_c(1e-8, 0, 0), 1, 0, 0, 1e-15);
  EXPECT_FALSE(mgVector_c(0, 5e-9, 0).IsNonZero());
  EXPECT_TRUE(mgVector_c(0, 1e-8, 0).IsNonZero());
  ExpectPoint(Cross(mgVector_c(1, 0, 0), mgVector_c(0, 1, 0)), 0, 0, 1);
  mgUnitVector_c assigned;
  // Assigning a plain vector copies the components without normalising them, so a unit vector can
  // end up with length 2.
  assigned = mgVector_c(2, 0, 0);
  ExpectPoint(assigned, 2, 0, 0);
  EXPECT_TRUE(mgUnitVector_c(1, 0, 0) == mgUnitVector_c::XAxis());
}

TEST(GeometryValues, BoxesReadAsStored) {
  ArchiveWriter w;
  // `low` is filled from the third triple and the radius from the last double. The other triples
  // are zeros, so `low` lies above them and the box stays invalid: reading does not reorder the
  // corners.
  w.Doubles({0, 0, 0, 0, 0, 0, 1, 1, 1, 0.5});
  ArchiveReader ar(w.bytes());
  mgBBox_c box;
  EXPECT_FALSE(box.IsValid());
  box.Read(ar);
  EXPECT_EQ(box.low.x, 1);
  EXPECT_EQ(box.radius, 0.5);
  EXPECT_FALSE(box.IsValid());
  EXPECT_TRUE(ar.AtEnd());
}

mgXform_c ReadTransform(const std::vector<double>& rows, double tx, double ty, double tz, double scale) {
  ArchiveWriter w;
  w.Transform(rows, tx, ty, tz, scale);
  ArchiveReader ar(w.bytes());
  mgXform_c t;
  t.Read(ar);
  EXPECT_TRUE(ar.AtEnd());
  return t;
}

TEST(GeometryValues, StoredTransformsAndTheirCopies) {
  mgPoint_c p;
  ReadTransform({}, 1, 2, 3, 1.0).TransformPoint(&p);
  EXPECT_EQ((std::vector<double>{p.x, p.y, p.z}), (std::vector<double>{1, 2, 3}));

  const mgXform_c stretched = ReadTransform({2, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 0, 1.0);
  // The correction is a single step, not a division by the length: the row is multiplied by 1 + (1
  // - 4) / 2 = -0.5, which turns (2, 0, 0) into (-1, 0, 0).
  ExpectPoint(stretched.Row(0), -1, 0, 0);
  // The cross product of the first two rows is (0, 0, -1) here. It is flipped because it points
  // against the stored third row.
  ExpectPoint(stretched.Row(2), 0, 0, 1);
  EXPECT_FALSE(stretched.IsIdentity());

  // Unit axes up to 1e-16 (too little for the orthonormalisation to touch) count as the identity, yet
  // points still go through the matrix.
  const mgXform_c nearly = ReadTransform({1, 1e-16, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 0, 1.0);
  EXPECT_TRUE(nearly.IsIdentity());
  mgPoint_c q(1, 0, 0);
  nearly.TransformPoint(&q);
  EXPECT_EQ(q.y, 1e-16);

  // Both extremes survive reading but are replaced by 1 in a copy, whether constructed or
  // assigned. An ordinary scale such as the 2.5 used further down is kept.
  for (double scale : {0.0, 1e20}) {
    const mgXform_c read = ReadTransform({}, 0, 0, 0, scale);
    EXPECT_EQ(read.Scale(), scale);
    EXPECT_EQ(mgXform_c(read).Scale(), 1.0);
    mgXform_c assigned;
    assigned = read;
    EXPECT_EQ(assigned.Scale(), 1.0);
  }
}

TEST(GeometryValues, PerspectiveProjectsPointsAwayFromTheEyeDepth) {
  mgXform_c t;
  auto persp = std::make_unique<mgPerspInfo_c>(mgPoint_c(0, 0, 0), 10);
  t.SetPerspective(std::move(persp));
  mgPoint_c p(1, 2, 5);
  t.TransformPoint(&p);
  // The eye is at depth 0 and the distance is 10, so x and y are multiplied by 10 / 5 = 2 while z
  // keeps its value.
  EXPECT_EQ((std::vector<double>{p.x, p.y, p.z}), (std::vector<double>{2, 4, 5}));
  // A depth of 5e-9 from the eye is within the zero tolerance, so the point is left as it is
  // instead of being divided by almost nothing.
  mgPoint_c atEye(1, 2, 5e-9);
  t.TransformPoint(&atEye);
  EXPECT_EQ(atEye.x, 1);
  auto off = std::make_unique<mgPerspInfo_c>(mgPoint_c(0, 0, 0), 10);
  // A second distance of 0 switches the projection off while the perspective part stays attached,
  // as the copy below shows.
  off->secondDistance_ = 0;
  t.SetPerspective(std::move(off));
  mgPoint_c unchanged(1, 2, 5);
  t.TransformPoint(&unchanged);
  EXPECT_EQ(unchanged.x, 1);
  // Copies never share the perspective part.
  mgXform_c copy(t);
  ASSERT_NE(copy.Perspective(), nullptr);
  EXPECT_NE(copy.Perspective(), t.Perspective());
  EXPECT_TRUE(copy.Perspective()->IsOff());
  mgModelPerspInfo_c model(mgPoint_c(1, 1, 1), 2);
  model.direction_ = mgUnitVector_c(1, 0, 0);
  // The target lies the distance along the direction from the point: 1 + 2 * 1 = 3.
  EXPECT_EQ(model.TargetPoint().x, 3);
}

// numpy works out the orthonormalised rows and the mapped, projected point for the same inputs.
TEST(GeometryValues, OrthonormalisationAndProjectionAgreeWithNumpy) {
  // The product of `a` and `b` is taken before either is rescaled, and that order affects the
  // digits. The third row only decides the sign of the normal, and these inputs make it flip.
  // Points are row vectors, multiplied from the left.
  const std::string script = R"(
import numpy as np
rows = np.array([[0.9, 0.1, 0.05], [0.2, 1.1, -0.1], [0.0, -0.1, -0.8]])
a, b, c = rows
ea, eb = 1 - a @ a, 1 - b @ b
dab = a @ b
a = a * (1 + ea / 2)
b = b * (1 + eb / 2)
b = b - dab * a
n = np.cross(a, b)
if n @ c < 0: n = -n
m = np.array([a, b, n])
p = np.array([0.3, -0.7, 2.0]) @ m * 2.5 + np.array([0.1, 0.2, 3.0])
eye, d = np.array([0.5, 0.5, -1.0]), 4.0
p[:2] = eye[:2] + (p[:2] - eye[:2]) * d / (p[2] - eye[2])
print(' '.join(repr(float(v)) for v in list(m.flatten()) + list(p)))
)";
  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "check.py", script);
  const auto run = lumen::testing::RunCommand({"/usr/bin/python3", dir / "check.py"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream in(run.out);
  std::vector<double> expected;
  for (double v; in >> v;) expected.push_back(v);
  // Nine matrix entries followed by the three coordinates of the point; extraction stops at the
  // first word that is not a number, so a short or garbled output fails here.
  ASSERT_EQ(expected.size(), 12u);

  const mgXform_c t = ReadTransform({0.9, 0.1, 0.05, 0.2, 1.1, -0.1, 0.0, -0.1, -0.8}, 0.1, 0.2, 3.0, 2.5);
  for (int i = 0; i < 3; ++i) ExpectPoint(t.Row(i), expected[3 * i], expected[3 * i + 1], expected[3 * i + 2], 1e-12);
  // The assignment must carry the scale of 2.5 over, because the expected point includes it.
  mgXform_c projected = t;
  auto persp = std::make_unique<mgPerspInfo_c>(mgPoint_c(0.5, 0.5, -1.0), 4.0);
  projected.SetPerspective(std::move(persp));
  mgPoint_c p(0.3, -0.7, 2.0);
  projected.TransformPoint(&p);
  EXPECT_NEAR(p.x, expected[9], 1e-12);
  EXPECT_NEAR(p.y, expected[10], 1e-12);
  EXPECT_NEAR(p.z, expected[11], 1e-12);
}

}  // namespace
}  // namespace lumen::solidworks
