// The transform stack, point arrays, matrix and quaternion functions, the 2D utilities and the
// stroking and placement of ellipses, arcs and texts, against figures worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "geometry/dgn_maths.h"
#include "geometry/dgn_point_array.h"
#include "geometry/dgn_stroke.h"
#include "geometry/dgn_transform_stack.h"
#include "dgn_owned.h"

namespace dgn {
namespace {

// Tolerance for figures that pass through trigonometry or division. Results that must come out bit
// for bit use EXPECT_EQ instead, and a few checks state a looser bound of their own.
constexpr double kEps = 1e-9;

using testing::Owned;

// Takes the point by value, so a caller can pass a braced literal and its own point is never
// changed.
DgnPoint3 Through(DgnTransformStack& stack, DgnPoint3 p) {
  stack.TransformPoint3D(&p);
  return p;
}

TEST(DgnTransformStackTest, LevelZeroNeverTransforms) {
  Owned<DgnTransformStack> stack(dgn_new_transform_stack());
  // A pop at level 0 stays at 0 rather than going negative.
  EXPECT_EQ(stack->Pop(), 0);
  DgnMatrix shift;
  dgn_matrix_identity(&shift);
  shift.m[12] = 5;
  // The matrix is stored at level 0 although points there pass unchanged. It shows only after
  // Push, which starts the new level from it: 1 + 5 + 10 = 16 below.
  stack->LoadMatrix(&shift);
  DgnPoint2 p{1, 2};
  stack->TransformPoint2D(&p);
  EXPECT_EQ(p.x, 1);
  stack->Push();
  stack->TranslatePre(10, 0, 0);
  EXPECT_NEAR(Through(*stack, {1, 2, 0}).x, 16, kEps);  // the loaded shift was copied up
  EXPECT_EQ(stack->Pop(), 0);
  EXPECT_EQ(Through(*stack, {1, 2, 0}).x, 1);
}

TEST(DgnTransformStackTest, PreAndPostMultiplicationDiffer) {
  struct Case {
    bool scale_pre;
    double x;
  } cases[] = {{false, 22}, {true, 12}};
  // Points are row vectors, so a post-multiplied step acts after those already on the stack and a
  // pre-multiplied one before them. Post gives (1 + 10) * 2 = 22, pre gives 1 * 2 + 10 = 12.
  for (const Case& c : cases) {
    DgnTransformStack stack;
    stack.Push();
    stack.TranslatePost(10, 0, 0);
    c.scale_pre ? stack.ScalePre(2, 2, 2) : stack.ScalePost(2, 2, 2);
    EXPECT_NEAR(Through(stack, {1, 0, 0}).x, c.x, kEps) << c.scale_pre;
  }
  DgnTransformStack stack;
  stack.Push();
  stack.RotateZPost(M_PI / 2);
  const DgnPoint3 turned = Through(stack, {1, 0, 0});
  EXPECT_NEAR(turned.x, 0, kEps);
  EXPECT_NEAR(turned.y, 1, kEps);
}

TEST(DgnTransformStackTest, PushesBeyondTheTopAreRefusedAndKeepThePlacement) {
  DgnTransformStack stack;
  // Levels run from 0 to 63, so 63 pushes from a new stack reach the top.
  for (int i = 0; i < 63; ++i) EXPECT_TRUE(stack.Push());
  stack.TranslatePost(1, 0, 0);
  EXPECT_EQ(stack.GetLevel(), 63);
  EXPECT_FALSE(stack.Push());
  EXPECT_EQ(stack.GetLevel(), 63);
  EXPECT_TRUE(stack.IsOverflowed());
  // What the refused level would have placed changes nothing below it.
  stack.TranslatePost(100, 0, 0);
  // The refused push is still counted, so its matching pop only clears the overflow and answers
  // 63. Callers can therefore pair each Push with a Pop whatever Push returned, and the offset
  // stays 1, not 101.
  EXPECT_EQ(stack.Pop(), 63);
  EXPECT_FALSE(stack.IsOverflowed());
  EXPECT_NEAR(Through(stack, {0, 0, 0}).x, 1, kEps);
  EXPECT_EQ(stack.Pop(), 62);
}

TEST(DgnPointArrayTest, GrowsExactlyAndChecksIndexes) {
  Owned<DgnPointArray2D> empty(dgn_new_point_array_2d_empty());
  EXPECT_EQ(empty->GetCapacity(), 16u);
  EXPECT_EQ(empty->GetCount(), 0u);
  Owned<DgnPointArray3D> pair(dgn_new_point_array_3d_default());
  EXPECT_EQ(pair->GetCount(), 2u);
  const DgnPoint2 four[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  Owned<DgnPointArray2D> array(dgn_new_point_array_2d(4, four));
  // Index 4 is one past the last of four points. Both the setter and the getter answer null there
  // instead of growing the array.
  EXPECT_EQ(array->SetPointXY(4, 9, 9), nullptr);
  EXPECT_EQ(array->At(4), nullptr);
  // A count running past the end is cut to the points held. The result is not simply the number
  // left: 4 comes back here with two points remaining, while an index past the end gives 0.
  EXPECT_EQ(array->Remove(2, 5), 4u);
  EXPECT_EQ(array->GetCount(), 2u);
  EXPECT_EQ(array->Remove(5, 1), 0u);
  // Opens two slots at index 1, so the point (1, 1) that stood there moves to index 3.
  DgnPoint2* inserted = array->Insert(1, 2);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(array->GetCount(), 4u);
  EXPECT_EQ(array->At(3)->x, 1);
  EXPECT_EQ(array->Insert(9, 1), nullptr);
  EXPECT_EQ(array->Remove(0, 1), 3u);
  EXPECT_TRUE(array->Resize(40));
  EXPECT_EQ(array->GetCapacity(), 40u);
  // Shrinking drops the points but keeps the storage, so capacity stays at 40 while the clone has
  // a count of 0.
  EXPECT_TRUE(array->Resize(0));
  EXPECT_EQ(array->GetCapacity(), 40u);
  Owned<DgnPointArray2D> copy(array->Clone());
  EXPECT_EQ(copy->GetCount(), 0u);
}

// An array in an arena grows into the heap with its points; it and the arena go in either order.
TEST(DgnPointArrayTest, AnArrayInAnArenaGrowsIntoTheHeap) {
  DgnElementArena* arena = DgnElementArena::Create();
  ASSERT_NE(arena, nullptr);
  auto* array = new (arena, std::nothrow) DgnPointArray2D(3, 3, arena);
  ASSERT_NE(array, nullptr);
  for (uint32_t i = 0; i < 3; ++i) array->SetPointXY(i, i, 10.0 * i);
  const DgnPoint2* in_arena = array->GetPoints();
  // Growth moves the points to new storage, so a pointer taken earlier from GetPoints no longer
  // refers to the array's current points. Old points are carried over and the added ones start at
  // zero.
  ASSERT_TRUE(array->Resize(5000));
  EXPECT_NE(array->GetPoints(), in_arena);
  EXPECT_EQ(array->At(2)->y, 20);
  EXPECT_EQ(array->At(4999)->x, 0);
  // One slot opened at the front shifts all points up by one: the old point 2 is read at index 3,
  // and the old point 0 at index 1.
  ASSERT_NE(array->Insert(0, 1), nullptr);
  EXPECT_EQ(array->At(3)->x, 2);
  arena->RemoveUser();  // the array still holds the arena
  EXPECT_EQ(array->At(1)->x, 0);
  array->Destroy(1);
}

TEST(DgnQuaternionTest, IdentityAndMatrixRoundTrips) {
  DgnQuaternion q;
  dgn_quaternion_identity(&q);
  DgnMatrix m, identity;
  dgn_quaternion_to_matrix(&q, &m);
  dgn_matrix_identity(&identity);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], identity.m[i]);
  DgnQuaternion back;
  dgn_matrix_to_quaternion(&identity, &back);
  EXPECT_EQ(back.w, 1);
  EXPECT_EQ(back.x, 0);
  // A turn about z by 90 degrees: q* v q takes x to y, and the matrix does the same to row vectors.
  const DgnPoint3 axis{0, 0, 1};
  dgn_quaternion_from_axis_angle(M_PI / 2, &axis, &q);
  DgnPoint3 v{1, 0, 0};
  dgn_quaternion_rotate_inverse(&q, &v);
  EXPECT_NEAR(v.x, 0, kEps);
  EXPECT_NEAR(v.y, 1, kEps);
  dgn_quaternion_to_matrix(&q, &m);
  DgnPoint3 w{1, 0, 0};
  dgn_matrix_transform_vector(&m, &w);
  EXPECT_NEAR(w.y, 1, kEps);
  dgn_quaternion_rotate(&q, &v);
  EXPECT_NEAR(v.x, 1, kEps);
  dgn_matrix_to_quaternion(&m, &back);
  // q and -q describe the same turn and the conversion may return either. So w is compared by
  // magnitude, and z after scaling by the ratio of the two w values, which cancels a flipped sign.
  EXPECT_NEAR(std::fabs(back.w), std::fabs(q.w), kEps);
  EXPECT_NEAR(back.z * q.w / back.w, q.z, kEps);
  // Euler angles and back give the same turn.
  double e[3];
  // The axis has unit length: 0.36 + 0.64 = 1.
  const DgnPoint3 tilted{0.6, 0, 0.8};
  dgn_quaternion_from_axis_angle(0.7, &tilted, &q);
  dgn_quaternion_to_euler(&q, e);
  dgn_quaternion_from_euler(e, &back);
  DgnPoint3 a{0.3, -1, 2}, b = a;
  // The turns are compared by their effect on one vector, because the quaternions themselves may
  // differ in sign.
  dgn_quaternion_rotate_inverse(&q, &a);
  dgn_quaternion_rotate_inverse(&back, &b);
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(DgnMathsTest, AnglesToleranceAndRounding) {
  // The full turn used is 6.283185307, not 2 * M_PI, hence 6.283185307 - 0.5. Both ends of the
  // range can occur: an exact full turn stays a full turn and is not folded to 0.
  EXPECT_NEAR(dgn_normalize_angle(-0.5), 5.783185307, 1e-12);
  EXPECT_EQ(dgn_normalize_angle(6.283185307), 6.283185307);
  EXPECT_NEAR(dgn_normalize_angle(2 * 6.283185307 + 1), 1, 1e-9);
  EXPECT_EQ(dgn_normalize_angle(2 * 6.283185307), 6.283185307);
  // Huge and infinite angles answer at once instead of looping.
  const double huge = dgn_normalize_angle(1e300);
  EXPECT_GE(huge, 0);
  EXPECT_LE(huge, 6.283185307);
  EXPECT_EQ(dgn_normalize_angle(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(dgn_normalize_angle(std::nan("")), 0);
  EXPECT_TRUE(dgn_is_zero(1e-11));
  EXPECT_FALSE(dgn_is_zero(1.1e-11));
  // The expected figure is 3.14 as a single-precision float, so the rounded value carries only
  // about seven digits. A negative number of places, or 400, whose power of ten overflows a
  // double, returns the input unchanged.
  EXPECT_EQ(dgn_round_decimals(2, 3.14159), 3.1400001049041748);
  EXPECT_EQ(dgn_round_decimals(-1, 3.14159), 3.14159);
  EXPECT_EQ(dgn_round_decimals(400, 2.5), 2.5);
  // Equals 3.1415926535 / 180, with pi cut to ten decimals, so M_PI / 180 would not match exactly.
  EXPECT_EQ(dgn_deg_to_rad(1), 0.017453292519444445);
}

TEST(DgnMathsTest, CirclesArcsAndLines) {
  DgnEllipseParams2D circle;
  const DgnPoint2 a{1, 0}, b{0, 1}, c{-1, 0}, down{0, -1};
  ASSERT_TRUE(dgn_circle_through_points(&a, &b, &c, &circle));
  EXPECT_NEAR(circle.cx, 0, kEps);
  EXPECT_NEAR(circle.cy, 0, kEps);
  EXPECT_NEAR(circle.primary, 1, kEps);
  const DgnPoint2 l0{0, 0}, l1{0, 1}, l2{0, 2};
  EXPECT_FALSE(dgn_circle_through_points(&l0, &l1, &l2, &circle));
  DgnArcParams2D arc;
  ASSERT_TRUE(dgn_arc_through_points(&a, &b, &c, &arc));
  EXPECT_NEAR(arc.start, 0, kEps);
  EXPECT_NEAR(arc.sweep, M_PI, 1e-6);
  // The middle point chooses the side: through (0, -1) the same ends are joined clockwise, which
  // gives a negative sweep.
  ASSERT_TRUE(dgn_arc_through_points(&a, &down, &c, &arc));
  EXPECT_NEAR(arc.start, 0, kEps);
  EXPECT_LT(arc.sweep, 0);
  // A bulge of 1 is a half circle to the right of the chord.
  const DgnPoint2 p{-1, 0}, q{1, 0};
  ASSERT_TRUE(dgn_arc_from_bulge(&p, &q, 1, &arc));
  EXPECT_NEAR(arc.primary, 1, 1e-6);
  DgnPoint2 hit;
  // s1 and s2 cross at (1, 1). s3 lies on the same line as s1, so there is no single crossing and
  // the answer is false.
  const DgnSegment2 s1{0, 0, 2, 2}, s2{0, 2, 2, 0}, s3{1, 1, 3, 3};
  ASSERT_TRUE(dgn_intersect_lines_2d(&s1, &s2, &hit));
  EXPECT_NEAR(hit.x, 1, kEps);
  EXPECT_FALSE(dgn_intersect_lines_2d(&s1, &s3, &hit));
  DgnPoint3 hit3;
  const DgnSegment3 t1{0, 0, 0, 2, 0, 0}, t2{1, -1, 5, 1, 1, 5}, t3{1, -1, 0, 1, 1, 0};
  EXPECT_FALSE(dgn_intersect_lines_3d(&t1, &t2, &hit3));  // skew lines
  ASSERT_TRUE(dgn_intersect_lines_3d(&t1, &t3, &hit3));
  EXPECT_NEAR(hit3.x, 1, 1e-9);
}

TEST(DgnStrokeTest, SegmentCounts) {
  const DgnEllipseParams2D ellipse{2, 2, 0, 5, 5};
  struct {
    uint32_t count;
    uint32_t points;
  } ellipses[] = {{0, 65}, {10, 17}, {100, 101}};
  // There is one point more than segments, as the last point closes the curve. A count of 0 means
  // 64 segments, and 10 is raised to the minimum of 16.
  for (const auto& c : ellipses) {
    Owned<DgnPointArray2D> points(dgn_stroke_ellipse_2d(&ellipse, c.count));
    EXPECT_EQ(points->GetCount(), c.points) << c.count;
  }
  struct {
    double sweep;
    uint32_t points;
  } arcs[] = {{M_PI, 33}, {0.5, 17}, {0, 17}, {-M_PI, 33}, {1e12, 65}, {-1e300, 65}, {std::nan(""), 0}};
  // Arcs use 64 segments per full turn, held between 16 and 64: pi gives 32, while 0.5 would give
  // about 5 and is raised to 16. The cap bounds huge sweeps, and NaN yields an empty array, not
  // null.
  for (const auto& c : arcs) {
    const DgnArcParams2D arc{0.25, c.sweep, 1, 1, 0, 0, 0};
    Owned<DgnPointArray2D> points(dgn_stroke_arc_2d(&arc, 0));
    EXPECT_EQ(points->GetCount(), c.points) << c.sweep;
  }
}

TEST(DgnStrokeTest, PointsOfCirclesArcsAndTilts) {
  const DgnEllipseParams2D circle{2, 2, 0, 5, 5};
  Owned<DgnPointArray2D> points(dgn_stroke_ellipse_2d(&circle, 0));
  EXPECT_NEAR(points->At(0)->x, 7, kEps);
  EXPECT_NEAR(points->At(16)->x, 5, 1e-9);
  EXPECT_NEAR(points->At(16)->y, 7, 1e-9);
  EXPECT_NEAR(points->At(64)->x, 7, 1e-8);
  EXPECT_NEAR(points->At(64)->y, 5, 1e-8);
  // Only a zero secondary axis is replaced by the other one. With a zero primary axis x stays at
  // the centre, 1.
  const DgnEllipseParams2D flat{2, 0, 0, 0, 0}, point{0, 2, 0, 1, 1};
  points.reset(dgn_stroke_ellipse_2d(&flat, 0));
  EXPECT_NEAR(points->At(16)->y, 2, 1e-9);  // secondary 0: a circle
  points.reset(dgn_stroke_ellipse_2d(&point, 0));
  EXPECT_EQ(points->At(20)->x, 1);
  const DgnArcParams2D still{0.5, 0, 1, 1, 0, 0, 0};
  points.reset(dgn_stroke_arc_2d(&still, 0));
  EXPECT_NEAR(points->At(16)->x, std::cos(0.5), kEps);
  // A quarter turn takes 16 segments, so index 16 is the end point (0, -1).
  const DgnArcParams2D clockwise{0, -M_PI / 2, 1, 1, 0, 0, 0};
  points.reset(dgn_stroke_arc_2d(&clockwise, 0));
  EXPECT_LT(points->At(1)->y, 0);
  EXPECT_NEAR(points->At(16)->y, -1, 1e-9);
  const DgnEllipseParams3D level{1, 1, {1, 0, 0, 0}, 0, 0, 4};
  Owned<DgnPointArray3D> solid(dgn_stroke_ellipse_3d(&level, 0));
  for (uint32_t i = 0; i < solid->GetCount(); ++i) EXPECT_EQ(solid->At(i)->z, 4);
}

TEST(DgnStrokeTest, PlacementTransforms) {
  DgnMatrix m;
  dgn_matrix_identity(&m);
  m.m[0] = m.m[5] = m.m[10] = 2;
  // The shift is 3 - 2 * 3 = -3, which keeps (3, 3) in place while both axes double.
  m.m[12] = -3, m.m[13] = -3;  // a scale of 2 about (3, 3)
  DgnEllipseParams2D e{2, 1, 0.4, 3, 3};
  dgn_transform_ellipse_2d(&m, &e);
  EXPECT_NEAR(e.primary, 4, kEps);
  EXPECT_NEAR(e.secondary, 2, kEps);
  EXPECT_NEAR(e.rotation, 0.4, kEps);
  EXPECT_NEAR(e.cx, 3, kEps);
  // Turned by 0.3 about its centre.
  DgnMatrix turn;
  dgn_matrix_identity(&turn);
  dgn_matrix_rotate_z(&turn, 0.3);
  DgnArcParams2D arc{0.5, 1, 3, 2, 0, 0, 0};
  dgn_transform_arc_2d(&turn, &arc);
  EXPECT_NEAR(arc.rotation, 0.3, kEps);
  EXPECT_NEAR(arc.start, 0.5, kEps);
  EXPECT_NEAR(arc.sweep, 1, kEps);
  // A clockwise arc stays clockwise; a mirror flips its direction and keeps its points.
  DgnArcParams2D back{0.5, -1, 1, 1, 0, 0, 0};
  dgn_transform_arc_2d(&turn, &back);
  EXPECT_NEAR(back.sweep, -1, kEps);
  DgnMatrix mirror;
  dgn_matrix_identity(&mirror);
  mirror.m[0] = -1;
  DgnArcParams2D mirrored{0.5, 1, 2, 1, 0, 0, 0};
  dgn_transform_arc_2d(&mirror, &mirrored);
  EXPECT_NEAR(mirrored.sweep, -1, kEps);
  const DgnArcParams2D before{0.5, 1, 2, 1, 0, 0, 0};
  // A sweep of 1 gives the minimum of 16 segments, so indexes 0 and 16 are the arc's two ends.
  Owned<DgnPointArray2D> want(dgn_stroke_arc_2d(&before, 0)), got(dgn_stroke_arc_2d(&mirrored, 0));
  EXPECT_NEAR(got->At(0)->x, -want->At(0)->x, 1e-9);
  EXPECT_NEAR(got->At(16)->y, want->At(16)->y, 1e-9);
  // A shear keeps the stroked curve: each stroked point of the old ellipse, sheared, lies on the new.
  DgnMatrix shear;
  dgn_matrix_identity(&shear);
  // Adds half of y to x. The new axes are not the old ones sheared, so the check tests the curve,
  // not the parameters.
  shear.m[4] = 0.5;
  DgnEllipseParams2D sheared{2, 1, 0, 0, 0};
  const DgnEllipseParams2D original = sheared;
  dgn_transform_ellipse_2d(&shear, &sheared);
  Owned<DgnPointArray2D> old_points(dgn_stroke_ellipse_2d(&original, 0));
  for (uint32_t i = 0; i < old_points->GetCount(); i += 8) {
    DgnPoint2 p = *old_points->At(i);
    dgn_matrix_transform_point_2d(&shear, &p);
    // Brings the point into the new ellipse's own frame, centre removed and rotation undone, where
    // x²/a² + y²/b² must be 1.
    double x = p.x - sheared.cx, y = p.y - sheared.cy;
    dgn_rotate_vector_2d(-sheared.rotation, &x, &y);
    EXPECT_NEAR(x * x / (sheared.primary * sheared.primary) + y * y / (sheared.secondary * sheared.secondary), 1,
                1e-9);
  }
  DgnTextParams2D text;
  text.height = 2, text.rotation = 0.2, text.origin = {1, 1};
  DgnMatrix move;
  dgn_matrix_identity(&move);
  move.m[12] = 10;
  dgn_transform_text_placement_2d(&move, &text);
  EXPECT_NEAR(text.origin.x, 11, kEps);
  EXPECT_NEAR(text.height, 2, kEps);
  EXPECT_NEAR(text.rotation, 0.2, kEps);
  // The primary axis is the shorter one here and stays first after scaling; the two are not
  // swapped.
  DgnEllipseParams3D solid{1, 2, {1, 0, 0, 0}, 1, 1, 1};
  dgn_transform_ellipse_3d(&m, &solid);
  EXPECT_NEAR(solid.primary, 2, kEps);
  EXPECT_NEAR(solid.secondary, 4, kEps);
  EXPECT_NEAR(solid.rotation.w, 1, kEps);
}

}  // namespace
}  // namespace dgn
