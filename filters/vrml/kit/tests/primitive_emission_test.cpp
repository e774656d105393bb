#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "testing/test_support.h"

namespace {

class EmissionTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    oxu_drawing_state().device_dimension = 2;
  }
  int32_t emit(std::vector<double> x, std::vector<double> y) {
    return oxu_emit_run(static_cast<int32_t>(x.size()) - 1, x.data(), y.data(), nullptr);
  }
  std::vector<std::pair<double, double>> dashes() const {  // along x
    std::vector<std::pair<double, double>> out;
    for (const auto& p : log())
      if (p.word == 38 && p.font == 0) out.emplace_back(p.x[0], p.x[1]);
    return out;
  }
};

TEST_F(EmissionTest, DashedRunStretchedToFit) {
  oxu_testing::DeclineLineFonts(device, 1);
  attributes().line_font = 1;
  attributes().line_width = 1.0;
  EXPECT_EQ(emit({0, 4, 9}, {0, 0, 0}), 0);
  auto d = dashes();
  ASSERT_EQ(d.size(), 4u);  // the second dash is drawn in two pieces, across the run's corner point
  EXPECT_NEAR(d[0].first, 0, 1e-12);
  EXPECT_NEAR(d[0].second, 1.8, 1e-12);
  EXPECT_NEAR(d[1].first, 3.6, 1e-12);
  EXPECT_NEAR(d[1].second, 4.0, 1e-12);
  EXPECT_NEAR(d[2].second, 5.4, 1e-12);
  EXPECT_NEAR(d[3].first, 7.2, 1e-12);
  EXPECT_NEAR(d[3].second, 9.0, 1e-12);
}

TEST_F(EmissionTest, ShortRunsAreSolidAndZeroWidthUsesTheSmallestUnit) {
  oxu_testing::DeclineLineFonts(device, 1);
  attributes().line_font = 1;
  attributes().line_width = 1.0;
  emit({0, 2.5}, {0, 0});
  auto d = dashes();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].second, 2.5);
  oxu_testing::ClearLog(device);
  attributes().line_width = 0.0;
  emit({0, 1}, {0, 0});  // (1 / 0.02 - 2) / 4 + 0.5 = 12.5: 12 repeats
  EXPECT_EQ(dashes().size(), 13u);
  // A run of a million million widths is drawn solid, as are runs of no finite length.
  for (double end : {1e12, HUGE_VAL}) {
    oxu_testing::ClearLog(device);
    emit({0, end}, {0, 0});
    ASSERT_EQ(dashes().size(), 1u) << end;
    EXPECT_EQ(dashes()[0].second, end);
  }
}

TEST_F(EmissionTest, FallbackOrderOnDevicesThatDecline) {
  EXPECT_EQ(emit({0, 1, 2}, {0, 1, 0}), 0);
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].word, 39);
  oxu_testing::ClearLog(device);
  emit({0, 1}, {0, 0});
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].word, 38);  // one segment: straight to the line

  oxu_testing::ClearLog(device);
  oxu_testing::SetAnswer(device, 39, 1);
  emit({0, 1, 2}, {0, 1, 0});
  ASSERT_EQ(log().size(), 3u);
  EXPECT_EQ(log()[1].word, 38);
  EXPECT_EQ(log()[2].x, (std::vector<double>{1, 2}));

  oxu_testing::ClearLog(device);
  oxu_testing::SetAnswer(device, 38, 2);
  EXPECT_EQ(emit({0, 1, 2}, {0, 1, 0}), 1);  // the software font declines the solid font; no retry
  EXPECT_EQ(log().size(), 2u);
  oxu_testing::SetAnswer(device, 39, -7);
  EXPECT_EQ(emit({0, 1, 2}, {0, 1, 0}), -7);

  oxu_testing::ClearLog(device);
  EXPECT_EQ(emit({0, 1e-7, 2e-7}, {0, 0, 0}), 0);  // within the spacing of the first point
  EXPECT_TRUE(log().empty());
}

// A page for a person to look at: every line font at three widths, runs clipped by a box drawn
// beside them, and the standard colours each with its NEGATIVE complement.
TEST_F(EmissionTest, TestPagePicture) {
  oxu_testing::DeclineLineFonts(device, 1);
  for (int font = 0; font <= 4; ++font) {
    for (int w = 0; w < 3; ++w) {
      attributes().line_font = font;
      attributes().line_width = 0.05 * (w + 1);
      attributes().color = 0;
      double y = 10 - font * 1.0 - w * 0.3;
      emit({0.5, 6}, {y, y});
    }
  }
  attributes().line_font = 0;
  attributes().line_width = 0.03;
  attributes().color = 3;
  oxu_drawing_state().device_dimension = 2;
  emit({7, 9.5, 9.5, 7, 7}, {9.5, 9.5, 7, 7, 9.5});  // the box
  set_box(0, 7, 9.5, 9.5, 7);
  attributes().color = 1;
  for (int k = 0; k < 6; ++k) {
    std::vector<double> x = {6.5, 10.0, 6.5}, y = {6.5 + k * 0.6, 7.5 + k * 0.6, 9.8}, z(3, 0.0);
    oxu_clip_polyline_2d(0, 3, x.data(), y.data(), z.data());
  }
  oxu_drawing_state().clip_slots[0] = ClipSlot{};
  attributes().line_width = 0.3;
  for (int c = 0; c < 8; ++c) {
    attributes().color = c;
    emit({0.5 + c * 1.2, 1.3 + c * 1.2}, {4, 4});
    attributes().color = oxu_color_map(c, 5);
    emit({0.5 + c * 1.2, 1.3 + c * 1.2}, {3, 3});
  }
  std::string path = lumen::testing::PictureFolder("oxu_kit") + "/drawing_test_page.png";
  ASSERT_TRUE(oxu_testing::PaintPng(log(), path, 0, 2, 11, 11, 1100, 900));
  EXPECT_GT(lumen::testing::ReadBytes(path).size(), 1000u);
}

}  // namespace
