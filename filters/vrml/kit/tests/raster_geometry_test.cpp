#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "kit/oxu_raster.h"
#include "testing/test_support.h"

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


namespace {

class RasterRuns : public DrawingTest {
 protected:
  // 10 x 2 pixels at 1 dpi: row 0 changes colour at columns 2 and 5, row 1 never.
  void SetUp() override {
    DrawingTest::SetUp();
    picture.raster = raster(10, 2, 1.0);
    rows[0] = {2, columns};
    rows[1] = {0, nullptr};
    picture.rows = rows;
  }
  // The rectangles drawn as (first column, last column, top, bottom).
  std::vector<std::vector<double>> rectangles() const {
    std::vector<std::vector<double>> out;
    for (const auto& p : log())
      if (p.word == 47) out.push_back({p.x[0], p.x[1], p.y[0], p.y[1]});
    return out;
  }
  int32_t columns[2] = {2, 5};
  MonoImageRow rows[2];
  MonoImage picture{};
};

TEST_F(RasterRuns, RunsOfColourBecomeRectanglesInsideTheWindow) {
  const OxuMatrix m = identity();
  using Boxes = std::vector<std::vector<double>>;
  struct Case {
    int32_t inverted;
    double window[4];
    Boxes want;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}, Boxes{{2, 5, 0, -1}}},  // no window set: the picture's own area
      {1, {0, 0, 0, 0}, Boxes{{0, 2, 0, -1}, {5, 10, 0, -1}, {0, 10, -1, -2}}},
      {0, {3, -5, 20, 5}, Boxes{{3, 5, 0, -1}}},
      {1, {-5, -1.2, 4, 5}, Boxes{{0, 2, 0, -1}}},  // the second row is outside
  };
  for (const Case& c : cases) {
    oxu_testing::ClearLog(device);
    oxu_raster_window_set(c.window);
    ASSERT_EQ(MonoImage_draw_runs(&picture, 4, c.inverted, &m), 0);
    EXPECT_EQ(rectangles(), c.want) << c.inverted << " " << c.window[0];
  }
  const double none[4] = {0, 0, 0, 0};
  oxu_raster_window_set(none);
}

}  // namespace

namespace {

TEST(MonoImageRuns, InvertingARowGivesTheTransitionsOfItsComplement) {
  using Row = std::vector<int32_t>;
  struct Case {
    Row before, after;
  };
  const Case cases[] = {{Row{}, Row{0, 10}},     {Row{0, 10}, Row{}},     {Row{2, 5}, Row{0, 2, 5, 10}},
                        {Row{0, 2, 5, 10}, Row{2, 5}}, {Row{0, 4}, Row{4, 10}}, {Row{3, 10}, Row{0, 3}},
                        {Row{3}, Row{0, 3, 10}}};
  for (const Case& c : cases) {
    MonoImage picture{};
    picture.raster = raster(10, 1, 1.0);
    MonoImageRow row{static_cast<int32_t>(c.before.size()), nullptr};
    if (!c.before.empty()) {
      row.columns = static_cast<int32_t*>(std::malloc(c.before.size() * sizeof(int32_t)));
      std::copy(c.before.begin(), c.before.end(), row.columns);
    }
    picture.rows = &row;
    ASSERT_EQ(MonoImage_invert_runs(&picture), 0);
    EXPECT_EQ(Row(row.columns, row.columns + row.count), c.after) << c.before.size();
    std::free(row.columns);
  }
}

TEST_F(RasterRuns, TestPageOfARasterDrawnAsRuns) {
  // A ring of 60 x 60 pixels at 10 dpi, its rows as runs.
  const int n = 60;
  std::vector<std::vector<int32_t>> lists(n);
  std::vector<MonoImageRow> ring(n);
  for (int r = 0; r < n; ++r) {
    bool inside = false;
    for (int c = 0; c <= n; ++c) {
      double dx = c + 0.5 - n / 2.0, dy = r + 0.5 - n / 2.0, d = std::sqrt(dx * dx + dy * dy);
      bool now = c < n && d > 18 && d < 28;
      if (now != inside) lists[r].push_back(c), inside = now;
    }
    ring[r] = {static_cast<int32_t>(lists[r].size()), lists[r].data()};
  }
  MonoImage image{};
  image.raster = raster(n, n, 10.0);
  image.rows = ring.data();
  OxuMatrix m = identity();
  m.m[0][3] = 1, m.m[1][3] = 7;
  ASSERT_EQ(MonoImage_draw_runs(&image, 3, 0, &m), 0);
  EXPECT_GT(rectangles().size(), 60u);
  std::string path = lumen::testing::PictureFolder("oxu_kit") + "/raster_test_page.png";
  ASSERT_TRUE(oxu_testing::PaintPng(log(), path, 0, 0, 8, 8, 800, 800));
}

}  // namespace

namespace {

TEST_F(RasterRuns, AMonoImageIsOfferedWholeAndDrawnAsRunsWhenTheDeviceDeclines) {
  const PictureRecord* record = MonoImage_class();
  ASSERT_NE(record, nullptr);
  auto* image = reinterpret_cast<MonoImage*>(record->root.new_object());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->raster.resolution, 200.0);
  EXPECT_EQ(image->colour, -1);
  EXPECT_EQ(record->add_ref(&image->raster.picture), -1);  // no rows yet
  image->raster.width = 10, image->raster.height = 1, image->raster.resolution = 1.0;
  image->rows = static_cast<MonoImageRow*>(std::calloc(1, sizeof(MonoImageRow)));
  image->rows[0].count = 2;
  image->rows[0].columns = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
  image->rows[0].columns[0] = 2, image->rows[0].columns[1] = 5;
  OxuBox box;
  const OxuMatrix m = identity();
  ASSERT_EQ(record->extents(&image->raster.picture, &m, &box), 0);
  EXPECT_DOUBLE_EQ(box.v[1], 10);
  EXPECT_DOUBLE_EQ(box.v[2], -1);
  struct Case {
    int32_t device_answer, result;
    size_t rectangles;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{0, 0, 0}, Case{-3, -3, 0}}) {
    oxu_testing::ClearLog(device);
    oxu_testing::SetAnswer(device, 48, c.device_answer);
    EXPECT_EQ(record->draw(&image->raster.picture, &m), c.result) << c.device_answer;
    EXPECT_EQ(rectangles().size(), c.rectangles) << c.device_answer;
  }
  EXPECT_EQ(record->item_count(&image->raster.picture, 1), -1);
  EXPECT_EQ(record->info(&image->raster.picture, 12), 5);
  image->raster.picture.object.klass->delete_object(&image->raster.picture.object);  // frees the rows
}

}  // namespace
