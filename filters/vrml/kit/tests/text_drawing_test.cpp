#include <numbers>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "testing/test_support.h"

namespace {


TextLayout layout(double width, double height, double x = 0, double y = 0) {
  TextLayout t{};
  t.box_width = width, t.box_height = height, t.font = 1, t.slant = std::numbers::pi / 2;
  t.start[0] = x, t.start[1] = y;
  return t;
}

class TextDrawing : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_EQ(oxu_fonts_load((std::string(LUMEN_BINARY_DIR) + "/lib/Vezuvov/ETC/win/oxufonts.dat").c_str()), 0);
  }
  void TearDown() override {
    oxu_fonts_release();
    DrawingTest::TearDown();
  }
  std::vector<const oxu_testing::Primitive*> runs() const {
    std::vector<const oxu_testing::Primitive*> found;
    for (const auto& p : log())
      if (p.word == 52 || p.word == 53 || p.word == 39 || p.word == 38) found.push_back(&p);
    return found;
  }
  static double lowest(const oxu_testing::Primitive& p) { return *std::min_element(p.y.begin(), p.y.end()); }
  static double highest(const oxu_testing::Primitive& p) { return *std::max_element(p.y.begin(), p.y.end()); }
};

TEST_F(TextDrawing, PenUpsSplitAGlyphIntoPolylinesAtItsScaledMoves) {
  TextLayout t = layout(18, 21, 5, 1);  // the advance and height of "A": scale 1
  ASSERT_EQ(oxu_draw_text(&t, "A"), 0);
  ASSERT_EQ(log().size(), 4u);
  EXPECT_EQ(log()[0].word, 55);
  EXPECT_EQ(log()[0].text.count, 1);
  EXPECT_STREQ(log()[0].text.text, "A");
  EXPECT_EQ(log()[0].text.width, 18);
  EXPECT_EQ(log()[0].placement.m[0][3], 5);
  // Hershey "A": RF to J[, RF to Z[, MT to WT, left side I.
  const double want[3][4] = {{9, 21, 1, 0}, {9, 21, 17, 0}, {4, 7, 14, 7}};
  auto polylines = runs();
  ASSERT_EQ(polylines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(polylines[i]->x.size(), 2u);
    EXPECT_NEAR(polylines[i]->x[0], want[i][0] + 5, 1e-12);
    EXPECT_NEAR(polylines[i]->y[0], want[i][1] + 1, 1e-12);
    EXPECT_NEAR(polylines[i]->x[1], want[i][2] + 5, 1e-12);
    EXPECT_NEAR(polylines[i]->y[1], want[i][3] + 1, 1e-12);
  }
}

TEST_F(TextDrawing, VerticalStringsStepDownByOneAndAHalfHeights) {
  oxu_testing::SetAnswer(device, 55, 6);  // stroke and box
  TextLayout t = layout(3, 2);
  t.vertical = 1;
  ASSERT_EQ(oxu_draw_text(&t, "ABC"), 0);
  auto polylines = runs();
  ASSERT_GT(polylines.size(), 4u);
  const oxu_testing::Primitive& box = *polylines.back();
  ASSERT_EQ(box.x.size(), 5u);
  EXPECT_DOUBLE_EQ(lowest(box), -6);  // 2 - (4.5 - 0.5) * 2
  EXPECT_DOUBLE_EQ(highest(box), 2);
  EXPECT_DOUBLE_EQ(*std::max_element(box.x.begin(), box.x.end()), 1);  // one cell wide
  bool bands[3] = {false, false, false};
  for (size_t i = 0; i + 1 < polylines.size(); ++i) {
    int band = static_cast<int>(std::floor((2 - highest(*polylines[i])) / 3 + 1e-9));
    ASSERT_TRUE(band >= 0 && band < 3) << i;
    EXPECT_GE(lowest(*polylines[i]), -3.0 * band - 1e-12) << i;
    bands[band] = true;
  }
  EXPECT_TRUE(bands[0] && bands[1] && bands[2]);
}

TEST_F(TextDrawing, TheDeviceAnswerAndTheTextModeChooseWhatIsDrawn) {
  TextLayout t = layout(18, 21);
  oxu_testing::SetAnswer(device, 55, 4);
  ASSERT_EQ(oxu_draw_text(&t, "AB"), 0);
  ASSERT_EQ(log().size(), 2u);  // the offer and the box only
  EXPECT_EQ(log()[1].x.size(), 5u);
  oxu_testing::ClearLog(device);
  oxu_testing::SetAnswer(device, 55, -7);
  EXPECT_EQ(oxu_draw_text(&t, "AB"), -7);
  EXPECT_EQ(log().size(), 1u);
  EXPECT_EQ(oxu_transform_depth(), 0);
  oxu_testing::ClearLog(device);
  oxu_drawing_state().text_mode = 0;
  EXPECT_EQ(oxu_draw_text(&t, "AB"), 0);
  EXPECT_TRUE(log().empty());
}

TEST_F(TextDrawing, ABoxOutsideTheViewCallsNoTextOperation) {
  set_box(0, 100, 200, 200, 100);
  TextLayout t = layout(18, 21);
  ASSERT_EQ(oxu_draw_text(&t, "AB"), 0);
  EXPECT_TRUE(log().empty());
  oxu_drawing_state().clip_slots[0] = ClipSlot{};
}

TEST_F(TextDrawing, TwoDimensionalRecordsCarryTheProjectedBaselineAndUpwardSide) {
  oxu_drawing_state().device_dimension = 2;
  struct Case {
    double slant, rotation;
    int32_t mirror;
    double want_rotation, want_slant;
    int32_t want_mirror;
  };
  for (const Case& c : {Case{std::numbers::pi / 2, 0, 0, 0, std::numbers::pi / 2, 0}, Case{std::numbers::pi / 2, std::numbers::pi / 2, 0, std::numbers::pi / 2, std::numbers::pi / 2, 0},
                        Case{std::numbers::pi / 2, 0, 2, 0, std::numbers::pi / 2, 2}, Case{std::numbers::pi / 2, 0, 1, std::numbers::pi, std::numbers::pi / 2, 2},
                        Case{std::numbers::pi / 3, 0, 0, 0, std::numbers::pi / 3, 0}}) {
    oxu_testing::ClearLog(device);
    TextLayout t = layout(18, 21, 50, 50);
    t.slant = c.slant, t.rotation = c.rotation, t.mirror = c.mirror;
    ASSERT_EQ(oxu_draw_text(&t, "A"), 0);
    ASSERT_FALSE(log().empty());
    const TextRecord& r = log()[0].text;
    EXPECT_EQ(log()[0].word, 44);
    EXPECT_EQ(r.count, 1);
    EXPECT_NEAR(r.width, 18, 1e-12);
    EXPECT_NEAR(r.height, 21, 1e-12);
    EXPECT_NEAR(r.rotation, c.want_rotation, 1e-12) << c.rotation << " " << c.mirror;
    EXPECT_NEAR(log()[0].placement.m[0][0], c.want_rotation, 1e-12);
    EXPECT_NEAR(r.slant, c.want_slant, 1e-12) << c.rotation << " " << c.mirror;
    EXPECT_EQ(r.mirror, c.want_mirror) << c.rotation << " " << c.mirror;
  }
  // Partly inside: a record without text, and the kit strokes it clipped.
  oxu_testing::ClearLog(device);
  set_box(0, 0, 30, 10, 0);
  TextLayout t = layout(18, 21);
  ASSERT_EQ(oxu_draw_text(&t, "A"), 0);
  ASSERT_GT(log().size(), 1u);
  EXPECT_EQ(log()[0].text.count, 0);
  EXPECT_NEAR(log()[0].text.width, 18, 1e-12);
  for (const auto* p : runs())
    for (double x : p->x) EXPECT_LE(x, 10 + 1e-9);
  oxu_drawing_state().clip_slots[0] = ClipSlot{};
}

TEST_F(TextDrawing, LongStringsReachTheDeviceCutTo511Bytes) {
  std::string text(600, 'x');
  TextLayout t = layout(600, 1);
  oxu_testing::SetAnswer(device, 55, 0);
  ASSERT_EQ(oxu_draw_text(&t, text.c_str()), 0);
  EXPECT_EQ(log()[0].text.count, 511);
  EXPECT_EQ(std::string(log()[0].text.text), std::string(511, 'x'));
}

TEST_F(TextDrawing, TestPageOfTheStandardFont) {
  oxu_testing::SetAnswer(device, 55, 6);
  const double h = 2.0;
  auto line = [&](const std::string& text, double x, double y, double slant, double rotation, int32_t mirror) {
    TextLayout t = layout(oxu_text_width(text.c_str(), h, 1.0, 0.0, 1), h, x, y);
    t.slant = slant, t.rotation = rotation, t.mirror = mirror;
    ASSERT_EQ(oxu_draw_text(&t, text.c_str()), 0);
  };
  std::string all;
  for (int c = 32; c <= 126; ++c) all += static_cast<char>(c);
  attributes().color = 0;
  line(all.substr(0, 48), 2, 56, std::numbers::pi / 2, 0, 0);
  line(all.substr(48), 2, 52, std::numbers::pi / 2, 0, 0);
  attributes().color = 3;
  line("Slanted 60 degrees", 2, 46, std::numbers::pi / 3, 0, 0);
  line("Rotated 15 degrees", 2, 36, std::numbers::pi / 2, std::numbers::pi / 12, 0);
  attributes().color = 5;
  line("Mirrored across the upright", 62, 30, std::numbers::pi / 2, 0, 1);
  line("Mirrored across the baseline", 42, 24, std::numbers::pi / 2, 0, 2);
  TextLayout v = layout(8 * 1.6, h, 94, 56);  // cells of 1.6
  v.vertical = 1;
  ASSERT_EQ(oxu_draw_text(&v, "VERTICAL"), 0);
  std::string path = lumen::testing::PictureFolder("oxu_kit") + "/text_test_page.png";
  ASSERT_TRUE(oxu_testing::PaintPng(log(), path, 0, 0, 100, 60, 1500, 900));
  EXPECT_GT(lumen::testing::ReadBytes(path).size(), 1000u);
}

}  // namespace
