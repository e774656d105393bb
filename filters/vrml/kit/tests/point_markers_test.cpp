#include <numbers>
#include <cmath>
#include <vector>

#include "drawing_fixture.h"

namespace {


using MarkerTest = DrawingTest;

TEST_F(MarkerTest, ArcDirectionChoosesWhichAngleStarts) {
  struct Case {
    int32_t direction;
    double first[2], last[2];
    size_t points;
  } cases[] = {{0, {1, 4}, {3, 2}, 51}, {1, {3, 2}, {1, 4}, 20}};  // 3/4 turn from π/2 (50 segments); 1/4 turn from 0 (19)
  for (const Case& c : cases) {
    oxu_testing::ClearLog(device);
    EXPECT_EQ(oxu_draw_arc(0.5, 1, 2, 2, 0, std::numbers::pi / 2, c.direction), 0);
    ASSERT_EQ(log().size(), 1u);
    const oxu_testing::Primitive& run = log()[0];
    ASSERT_EQ(run.x.size(), c.points) << c.direction;
    EXPECT_NEAR(run.x.front(), c.first[0], 1e-12);
    EXPECT_NEAR(run.y.front(), c.first[1], 1e-12);
    EXPECT_NEAR(run.x.back(), c.last[0], 1e-12);
    EXPECT_NEAR(run.y.back(), c.last[1], 1e-12);
    EXPECT_EQ(run.z.front(), 0.5);
  }
}

TEST_F(MarkerTest, CrossesOnDevicesWithoutPointMarkers) {
  struct Case {
    int32_t kind;
    std::vector<double> x, y;  // both lines' ends
  } cases[] = {{0, {2.06, 1.94, 2, 2}, {3, 3, 3.06, 2.94}}, {1, {2.03, 1.97, 2.03, 1.97}, {3.03, 2.97, 2.97, 3.03}}};
  oxu_drawing_state().device_dimension = 2;
  oxu_testing::SetAnswer(device, 37, 1);
  for (const Case& c : cases) {
    oxu_testing::ClearLog(device);
    EXPECT_EQ(oxu_draw_points(c.kind, 2, 3, 0), 0);
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0].word, 37);
    EXPECT_EQ(log()[0].code, c.kind);
    for (int line = 0; line < 2; ++line) {
      const oxu_testing::Primitive& p = log()[1 + line];
      EXPECT_EQ(p.word, 38);
      for (int end = 0; end < 2; ++end) {
        EXPECT_NEAR(p.x[end], c.x[2 * line + end], 1e-12) << c.kind << line << end;
        EXPECT_NEAR(p.y[end], c.y[2 * line + end], 1e-12) << c.kind << line << end;
      }
    }
  }
  oxu_testing::ClearLog(device);
  EXPECT_EQ(oxu_draw_points(2, 2, 3, 0), 1);  // other kinds: the device's answer, no cross
  EXPECT_EQ(log().size(), 1u);
}

TEST_F(MarkerTest, PointsOffOutsideOrDrawnByTheDevice) {
  EXPECT_EQ(oxu_draw_points(0, 1, 1, 1), 0);  // a 3D device that draws the point
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].word, 56);
  oxu_testing::ClearLog(device);
  oxu_drawing_state().screen_points = 0;
  EXPECT_EQ(oxu_draw_points(0, 1, 1, 1), 1);
  oxu_drawing_state().screen_points = 1;
  set_box(0, 0, 5, 5, 0);
  EXPECT_EQ(oxu_draw_points(0, 6, 1, 0), 0);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(oxu_draw_points(0, 4, 1, 0), 0);
  EXPECT_EQ(log().size(), 1u);
  oxu_drawing_state().clip_slots[0] = ClipSlot{};
}

}  // namespace
