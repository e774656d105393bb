#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/oxu_model_views.h"

namespace {

struct Plane {
  IgesParameters pd{};
  IgesEntity entity{};
  Plane(double a, double b, double c, double d) {
    pd.plane[0] = a, pd.plane[1] = b, pd.plane[2] = c, pd.plane[3] = d;
    entity.type = 108;
    entity.pd = &pd;
  }
};

TEST(ModelViews, PlanePointsTakeTheDominantAxis) {
  struct Case {
    double plane[4];
    double point[3];
  } cases[] = {{{2, 2, 0, 4}, {2, 0, 0}}, {{0, -4, 1, 2}, {0, -0.5, 0}}, {{0, 0, 0, 1}, {0, 0, 0}}};
  for (const Case& c : cases) {
    double p[3];
    oxu_plane_point(c.plane, p);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], c.point[i]) << c.plane[0] << c.plane[1] << c.plane[2];
  }
}

TEST(ModelViews, ParallelViewPlanesGoThroughTheViewMatrix) {
  Plane left(1, 0, 0, 2), top(0, 1, 0, 5), back(0, 0, -2, 4);
  IgesParameters move{};
  oxu_matrix_identity(&move.matrix);
  move.matrix.m[0][3] = 1, move.matrix.m[2][3] = 10;
  IgesEntity matrix{};
  matrix.type = 124;
  matrix.pd = &move;
  IgesParameters pd{};
  pd.view_number = 3;
  pd.view_scale = 0;  // not positive: 1
  pd.clip_planes[0] = &left.entity, pd.clip_planes[1] = &top.entity, pd.clip_planes[4] = &back.entity;
  IgesEntity view{};
  view.type = 410;
  view.pd = &pd;
  ViewRecord r{};
  EXPECT_EQ(oxu_view_from_entity(&r, &view), 0);
  EXPECT_EQ(r.view_number, 3);
  EXPECT_EQ(r.scale, 1.0);
  EXPECT_EQ(r.perspective, 0);
  const int32_t flags[6] = {1, 1, -1, -1, 1, -1};
  const double identity_values[6] = {2, 5, 0, 0, -2, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(r.clip_flags[i], flags[i]) << i;
    EXPECT_EQ(r.clip_values[i], identity_values[i]) << i;
  }
  view.matrix = &matrix;
  pd.view_scale = 2.5;
  oxu_view_from_entity(&r, &view);
  EXPECT_EQ(r.scale, 2.5);
  EXPECT_EQ(r.clip_values[0], 3);
  EXPECT_EQ(r.clip_values[1], 5);
  EXPECT_EQ(r.clip_values[4], 8);
}

TEST(ModelViews, PerspectiveViewFrameAndDepthPlanes) {
  IgesParameters pd{};
  auto& p = pd.perspective;
  const double normal[3] = {0, 0, 2}, up[3] = {0, 3, 0}, reference[3] = {1, 2, 3}, centre[3] = {1, 2, 13};
  for (int i = 0; i < 3; ++i) p.normal[i] = normal[i], p.up[i] = up[i], p.reference[i] = reference[i], p.centre[i] = centre[i];
  p.view_plane_distance = 4;
  p.window[0] = -1, p.window[1] = 2, p.window[2] = -3, p.window[3] = 4;
  p.back_distance = -6, p.front_distance = 1;
  IgesEntity view{};
  view.type = 410, view.form = 1, view.pd = &pd;
  struct Case {
    int32_t depth_clipping, back, front;
  } cases[] = {{0, -1, -1}, {1, 1, -1}, {2, -1, 1}, {3, 1, 1}};
  for (const Case& c : cases) {
    p.depth_clipping = c.depth_clipping;
    ViewRecord r{};
    oxu_view_from_entity(&r, &view);
    EXPECT_EQ(r.perspective, 1);
    EXPECT_EQ(r.clip_flags[4], c.back) << c.depth_clipping;
    EXPECT_EQ(r.clip_flags[5], c.front) << c.depth_clipping;
    if (c.back == 1) {
      EXPECT_EQ(r.clip_values[4], -2);
    }
    if (c.front == 1) {
      EXPECT_EQ(r.clip_values[5], 5);
    }
    const double values[4] = {-1, 4, 2, -3};  // left, top, right, bottom from the window
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.clip_values[i], values[i]) << i;
    const double rows[3][4] = {{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -7}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(r.matrix.m[i][j], rows[i][j]) << i << j;
    EXPECT_DOUBLE_EQ(r.projection_centre[2], 6);
  }
}

TEST(ModelViews, NamesAndTheDefaultView) {
  static const DataType pointer{6, 0, sizeof(void*), 0, nullptr};
  IgesParameters first{}, last{};
  char first_text[] = "FRONT";
  std::string long_name(40, 'N');
  first.text = first_text;
  last.text = long_name.data();
  IgesEntity names[2] = {};
  names[0].type = names[1].type = 406;
  names[0].form = names[1].form = 15;
  names[0].pd = &first, names[1].pd = &last;
  DataArray attached{};
  DataArray_init(&attached, &pointer, 1, 0);
  for (IgesEntity& n : names) {
    IgesEntity* e = &n;
    DataArray_append(&attached, &e);
  }
  IgesEntity view{};
  char buffer[30];
  oxu_entity_name(&view, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  view.attached = &attached;
  oxu_entity_name(&view, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), std::string(29, 'N'));  // the last one, cut to the record
  DataArray_free(&attached);

  ViewRecord r;
  std::memset(&r, 0x5a, sizeof r);
  oxu_default_view(&r);
  EXPECT_STREQ(r.name, "DEFAULT VIEW");
  EXPECT_EQ(r.entity, nullptr);
  EXPECT_EQ(r.view_number, -1);
  EXPECT_EQ(r.scale, 1.0);
  EXPECT_EQ(r.reserved, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.clip_flags[i], -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.matrix.m[i][i], 1.0);
}

}  // namespace
