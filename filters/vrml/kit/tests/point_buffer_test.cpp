#include <vector>

#include "drawing_fixture.h"
#include "kit/oxu_kit_private.h"
#include "step/step_drawlist.h"

namespace {

using PointBufferTest = DrawingTest;

TEST_F(PointBufferTest, LongRunsAreSentInPiecesThatJoin) {
  for (int i = 1; i <= 4001; ++i) oxu_add_point(i, 0, 0);
  EXPECT_EQ(oxu_flush_points(), 0);
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[0].word, 52);
  ASSERT_EQ(log()[0].x.size(), 4000u);
  EXPECT_EQ(log()[0].x.front(), 1);
  EXPECT_EQ(log()[0].x.back(), 4000);
  EXPECT_EQ(log()[1].word, 53);  // two points: one line
  EXPECT_EQ(log()[1].x, (std::vector<double>{4000, 4001}));
  EXPECT_EQ(oxu_flush_points(), 0);  // empty: nothing
  EXPECT_EQ(log().size(), 2u);
}

TEST_F(PointBufferTest, HeldRunsStayWholeAndGrowPastTheRunLength) {
  DrawingState& s = oxu_drawing_state();
  s.flush_suppressed = 1;
  for (int i = 0; i < 10; ++i) oxu_add_point(i, 1, 0);
  EXPECT_EQ(oxu_flush_points(), 0);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(s.point_count, 10);
  s.flush_suppressed = 0;
  oxu_flush_points();
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].x.size(), 10u);

  s.flush_suppressed = 1;
  for (int i = 0; i < 5000; ++i) oxu_add_point(i, 2, 0);  // past the buffer's first 4000 (ASan watches)
  s.flush_suppressed = 0;
  oxu_flush_points();
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[1].x.size(), 5000u);
  EXPECT_EQ(log()[1].x.back(), 4999);

  s.draw_flags = 0;  // output off: the run is dropped
  oxu_add_point(0, 0, 0);
  oxu_add_point(1, 0, 0);
  oxu_flush_points();
  EXPECT_EQ(s.point_count, 0);
  EXPECT_EQ(log().size(), 2u);
}

TEST_F(PointBufferTest, ThreeDimensionalRunsReachTheStepDrawListFirst) {
  DrawingState& s = oxu_drawing_state();
  s.draw_flags = 2 | 16;
  step_drawlist_reset_calls();
  oxu_add_point(0, 0, 0);
  oxu_add_point(1, 1, 1);
  oxu_flush_points();
  EXPECT_EQ(step_drawlist_calls(), 1);
  EXPECT_EQ(log().size(), 1u);
  s.output_mode = 2;
  oxu_add_point(0, 0, 0);
  oxu_add_point(1, 1, 1);
  oxu_flush_points();
  EXPECT_EQ(step_drawlist_calls(), 1);  // 2D runs do not
  EXPECT_EQ(log().back().word, 38);     // a 2D run
}

TEST_F(PointBufferTest, TransformsPerspectiveExtentsAndNormals) {
  DrawingState& s = oxu_drawing_state();
  OxuMatrix m;
  oxu_matrix_identity(&m);
  m.m[0][3] = 10;
  m.m[2][3] = 7;
  oxu_transform_push(&m);
  s.draw_flags = 1 | 16;
  oxu_box_init(&s.extent_box);
  oxu_add_point_2d(1, 2);  // the z translation does not enter
  EXPECT_EQ(s.extent_box.v[4], 0.0);
  EXPECT_EQ(s.extent_box.v[0], 11.0);
  const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
  oxu_add_point_reversed_normal(p, n);
  EXPECT_EQ(oxu_point_normals(2)[1], -1.0);
  EXPECT_EQ(s.extent_box.v[5], 7.0);
  s.point_count = 0;
  oxu_transform_pop();

  double q[3] = {1, 0, 5};
  const double eye[3] = {0, 0, 5};
  oxu_perspective_point(q, eye);
  EXPECT_EQ(q[0], 5e20);  // on the eye's plane: divided by 1e-20
  double x, y, z;
  s.perspective_on = 1;
  s.eye_point[2] = 10;
  oxu_transform_point(2, 2, 5, &x, &y, &z, 0);
  EXPECT_DOUBLE_EQ(x, 4.0);
  EXPECT_EQ(z, 5.0);
}

// Every point and every run sent is charged to the drawing's work; the charge that passes the bound
// fails, sets the abort flag and sends nothing more. Without a bound nothing fails.
TEST_F(PointBufferTest, PointsAndRunsArePaidForUntilTheWorkBoundStopsTheDrawing) {
  DrawingState& s = oxu_drawing_state();
  oxu_clear_abort();
  s.work = 0;
  s.work_limit = 10;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(oxu_add_point(i, 0, 0), OXU_OK);
  EXPECT_EQ(oxu_flush_points(), 0);
  EXPECT_EQ(s.work, 5) << "four points and their polyline";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(oxu_add_point(i, 1, 0), OXU_OK);
  EXPECT_EQ(oxu_add_point(9, 1, 0), OXU_E_RANGE) << "the eleventh";
  EXPECT_TRUE(oxu_work_exceeded());
  EXPECT_NE(oxu_abort_get(), 0);
  EXPECT_EQ(oxu_flush_points(), OXU_E_RANGE);
  EXPECT_EQ(log().size(), 1u) << "the run past the bound is not sent";
  EXPECT_EQ(s.point_count, 0);

  oxu_clear_abort();
  s.work_limit = 0;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(oxu_add_point(i, 2, 0), OXU_OK);
  EXPECT_EQ(oxu_flush_points(), 0);
  EXPECT_FALSE(oxu_work_exceeded());
}

// A device without triangle lists (word 62) gets each triangle of a list as the closed polygon the
// point buffer would send, in world coordinates and in the pen the list was added with; a view that
// clips sends polygons too. A list costs three points a triangle and one primitive.
TEST_F(PointBufferTest, TriangleListsGoAsClosedPolygonsToADeviceWithoutThem) {
  DrawingState& s = oxu_drawing_state();
  s.work = 0;
  OxuMatrix m;
  oxu_matrix_identity(&m);
  m.m[0][3] = 10;
  oxu_transform_push(&m);
  const double p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, n[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  attributes().color = 5;
  ASSERT_EQ(oxu_add_triangle(p, n), OXU_OK);
  ASSERT_EQ(oxu_add_triangle(p, n), OXU_OK);
  oxu_transform_pop();
  EXPECT_TRUE(log().empty()) << "held until the list is sent";
  EXPECT_EQ(s.work, 6);
  attributes().color = 6;
  ASSERT_EQ(oxu_add_triangle(p, n), OXU_OK) << "another pen: the two go first";
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(s.work, 10);
  for (const auto& polygon : log()) {
    EXPECT_EQ(polygon.word, 52);
    EXPECT_EQ(polygon.x, (std::vector<double>{10, 11, 10, 10}));
    EXPECT_EQ(polygon.y, (std::vector<double>{0, 0, 1, 0}));
    EXPECT_EQ(polygon.colour, 5);
  }
  EXPECT_EQ(attributes().color, 6) << "the frame keeps its own pen";
  set_box(0, -100, 100, 100, -100);
  EXPECT_EQ(oxu_flush_triangles(), 0);
  ASSERT_EQ(log().size(), 3u) << "clipped as a polygon";
  EXPECT_EQ(log()[2].colour, 6);
  EXPECT_EQ(oxu_flush_triangles(), 0) << "nothing left";
  EXPECT_EQ(log().size(), 3u);
}

}  // namespace
