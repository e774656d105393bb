#include <numbers>
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geom.h"
#include "kit/oxu_kit.h"
#include "kit/oxu_kit_private.h"

namespace {


// A test circle of radius `radius` in the xy plane, parameter 0..2 pi; optionally a group of two
// placements of itself (kind-1 children) to test the sampling cache.
struct Circle {
  GraphicsEntity entity;
  double radius;
  int32_t children;
  OxuMatrix child_placements[2];
};
GraphicsEntityRecord circle_record;
const GraphicsEntityRecord* circle_class() {
  static bool ready = false;
  if (ready) return &circle_record;
  oxu_class_begin(circle_record, GraphicsEntity_class(), "TestCircle", sizeof(Circle));
  circle_record.root.new_object = [] { return oxu_object_new(&circle_class()->root); };
  circle_record.root.init = [](OxuObject* o) {
    int32_t rc = GraphicsEntity_class()->root.init(o);
    oxu_object_set_class(o, &circle_record.root);
    reinterpret_cast<Circle*>(o)->radius = 1.0;
    return rc;
  };
  circle_record.param_range = [](GraphicsEntity*, double* t0, double* t1, double* s) {
    *t0 = 0;
    *t1 = 2 * std::numbers::pi;
    *s = 1;
    return 0;
  };
  circle_record.point_at = [](GraphicsEntity* e, const OxuMatrix* m, double t, double p[3]) {
    double r = reinterpret_cast<Circle*>(e)->radius;
    double local[3] = {r * std::cos(t), r * std::sin(t), 0};
    geom_transform_point(local, m, p);
    return 0;
  };
  circle_record.info = [](GraphicsEntity* e, int32_t code) { return code == 26 && reinterpret_cast<Circle*>(e)->children == 0 ? 4 : 0; };
  circle_record.child_count = [](GraphicsEntity* e, int32_t kind) { return kind == 1 ? reinterpret_cast<Circle*>(e)->children : 0; };
  circle_record.child = [](GraphicsEntity* e, int32_t, int32_t index, GraphicsEntity** child, OxuMatrix* placement) {
    static Circle* leaf = nullptr;
    if (leaf == nullptr) leaf = reinterpret_cast<Circle*>(circle_class()->root.new_object());
    *child = &leaf->entity;
    *placement = reinterpret_cast<Circle*>(e)->child_placements[index];
    return 0;
  };
  ready = true;
  return &circle_record;
}

Circle* new_circle(double radius = 1.0) {
  auto* c = reinterpret_cast<Circle*>(circle_class()->root.new_object());
  c->radius = radius;
  return c;
}

TEST(Entities, TangentByCentralDifferenceAndOneSidedAtTheStart) {
  Circle* c = new_circle(2.0);
  OxuMatrix identity;
  oxu_matrix_identity(&identity);
  double p[3], t[3];
  EXPECT_EQ(circle_class()->point_tangent_at(&c->entity, &identity, std::numbers::pi / 2, p, t), 1);
  EXPECT_NEAR(p[1], 2.0, 1e-12);
  EXPECT_NEAR(t[0], -2.0, 1e-4);
  EXPECT_NEAR(t[1], 0.0, 1e-9);
  circle_class()->point_tangent_at(&c->entity, &identity, 0.0, p, t);
  double dt = 2 * std::numbers::pi * 0.001;
  EXPECT_NEAR(t[0], (2 * std::cos(dt) - 2) / dt, 1e-12);  // between t0 and t0 + dt
  EXPECT_NEAR(t[1], 2 * std::sin(dt) / dt, 1e-12);
  EXPECT_EQ(GraphicsEntity_class()->point_tangent_at(&c->entity, &identity, 0, p, t), 1);  // the subclass's range
  GraphicsEntity* plain = reinterpret_cast<GraphicsEntity*>(GraphicsEntity_class()->root.new_object());
  EXPECT_EQ(GraphicsEntity_class()->point_tangent_at(plain, &identity, 0, p, t), OXU_E_ARGUMENT);
  OxuObject_delete(&plain->object);
  OxuObject_delete(&c->entity.object);
}

TEST(Entities, ClosestPointByNewtonStepsWithinTheLimits) {
  Circle* c = new_circle();
  OxuMatrix identity;
  oxu_matrix_identity(&identity);
  const double p[3] = {3, 4, 0};
  double t = 0, q[3];
  EXPECT_EQ(circle_record.closest_point(&c->entity, p, 0.9, &identity, 1, 0, &t, q), 1);  // limits ignored
  EXPECT_NEAR(t, std::atan2(4, 3), 1e-6);
  EXPECT_NEAR(q[0], 0.6, 1e-6);
  EXPECT_NEAR(q[1], 0.8, 1e-6);
  circle_record.closest_point(&c->entity, p, 50.0, &identity, 0, 0.5, &t, q);  // start outside: the middle
  EXPECT_NEAR(t, 0.5, 1e-9);  // the nearest point within 0..0.5 is its end
  OxuObject_delete(&c->entity.object);
}

TEST(Entities, PictureAndEntityBases) {
  auto* picture = reinterpret_cast<Picture*>(Picture_class()->root.new_object());
  OxuMatrix m;
  oxu_matrix_identity(&m);
  m.m[0][0] = 2;
  m.m[1][3] = 5;
  OxuBox box;
  EXPECT_EQ(Picture_class()->extents(picture, &m, &box), 0);
  const double want[6] = {0, 2, 5, 6, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box.v[i], want[i]);
  EXPECT_EQ(Picture_class()->item_count(picture, 1), -1);
  EXPECT_EQ(Picture_class()->device_supported(picture, FitOutput_class()), 1);
  EXPECT_EQ(Picture_class()->draw(picture, &m), -1);
  Picture_class()->add_ref(picture);
  Picture_class()->release(picture);

  Circle* c = new_circle();
  int32_t kind;
  intptr_t value;
  EXPECT_EQ(circle_record.property_first(&c->entity, &kind, &value), OXU_NO_MORE);
  EXPECT_EQ(circle_record.property_next(&c->entity, &kind, &value), OXU_NO_MORE);
  EXPECT_EQ(circle_record.property_add(&c->entity, 1, 1), OXU_NOT_PROVIDED);
  EXPECT_EQ(circle_record.centre_point(&c->entity, &m, box.v), OXU_E_ARGUMENT);
  EXPECT_EQ(circle_record.reserved32(&c->entity), -1);
  OxuObject_delete(&c->entity.object);
}

TEST(Entities, SamplingCacheKeepsDistinctPlacementsOnly) {
  Circle* group = new_circle();
  group->children = 2;
  oxu_matrix_identity(&group->child_placements[0]);
  group->child_placements[1] = group->child_placements[0];
  group->child_placements[1].m[0][3] = 5e-7;  // the same placement within 1e-6
  OxuMatrix identity;
  oxu_matrix_identity(&identity);
  CurveCache cache{nullptr};
  ASSERT_EQ(oxu_curve_samples_collect(&group->entity, &identity, &cache), OXU_OK);
  ASSERT_NE(cache.head, nullptr);
  const CurveSample* sample = cache.head;
  EXPECT_EQ(sample->placement_count, 1);
  EXPECT_NEAR(sample->points[24][0], 1.0, 1e-15);  // exactly t1
  oxu_curve_samples_free(&cache);

  group->child_placements[1].m[0][3] = 5.0;
  Circle* other = new_circle();
  CurveSide a{&group->entity, 0, 0, {0, 0, 0}}, b{&other->entity, 0, 0, {0, 0, 0}};
  double clearance = 0, pa[3], pb[3];
  ASSERT_EQ(oxu_curve_clearance(&a, &b, &clearance, pa, pb, 1), OXU_OK);
  EXPECT_NEAR(clearance, 0.0, 1e-9);  // the unit circle at the origin lies on the other
  CurveSide far{&other->entity, 0, 0, {0, 0, 0}};
  Circle* moved = new_circle();
  moved->children = 1;
  oxu_matrix_identity(&moved->child_placements[0]);
  moved->child_placements[0].m[0][3] = 5.0;
  CurveSide m{&moved->entity, 0, 0, {5, 0, 0}};
  ASSERT_EQ(oxu_curve_clearance(&far, &m, &clearance, pa, pb, 1), OXU_OK);
  EXPECT_NEAR(clearance, 3.0, 1e-6);
  EXPECT_NEAR(pa[0], 1.0, 1e-4);
  EXPECT_NEAR(pb[0], 4.0, 1e-4);
  for (Circle* c : {group, other, moved}) OxuObject_delete(&c->entity.object);
}

}  // namespace
