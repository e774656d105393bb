#include <deque>

#include "drawing_fixture.h"
#include "test_classes.h"
#include "iges/iges_model.h"

namespace {

using oxu_test::kPointer;
const DataType kViewEntry{3, 0, sizeof(IgesViewEntry), 0, nullptr};

class EntityAttributesTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    model.global = {1, 10, 0.1};
    attributes().hierarchy = 1;  // the pass's root frame lets top-level entities keep their own
  }
  void TearDown() override {
    while (pushed-- > 0) oxu_attributes_pop(&oxu_drawing_state().current_attributes);
    for (DataArray& a : lists) DataArray_free(&a);
    for (IgesParameters& p : parameters) DataArray_free(&p.view_entries);
    DrawingTest::TearDown();
  }
  IgesEntity* entity(int32_t colour, int32_t weight, int32_t hierarchy = 1) {
    IgesEntity& e = entities.emplace_back();
    e.type = 110, e.model = &model;
    e.de.colour = {0, colour};
    e.de.line_weight = weight;
    e.de.line_font = {0, 1};
    e.de.hierarchy = hierarchy;
    return &e;
  }
  IgesEntity* property(int32_t type, int32_t form) {
    IgesEntity* p = entity(0, 0);
    p->type = type, p->form = form;
    p->pd = &parameters.emplace_back();
    return p;
  }
  void attach(IgesEntity* to, IgesEntity* p) {
    to->attached = &lists.emplace_back();
    DataArray_init(to->attached, &kPointer, 1, 0);
    DataArray_append(to->attached, &p);
  }
  const DrawAttributes& begin(IgesEntity* e) {
    EXPECT_EQ(oxu_entity_attributes_begin(e), 0);
    ++pushed;
    return *oxu_drawing_state().current_attributes;
  }
  IgesModel model{};
  std::deque<IgesEntity> entities;
  std::deque<IgesParameters> parameters;
  std::deque<DataArray> lists;
  int pushed = 0;
};

TEST_F(EntityAttributesTest, OwnColoursWeightsAndWidths) {
  EXPECT_EQ(oxu_entity_attributes_begin(nullptr), -1);
  const DrawAttributes& a = begin(entity(9, 5));
  EXPECT_EQ(a.color, 0);  // out of range
  EXPECT_EQ(a.line_weight, 5);
  EXPECT_NEAR(a.line_width, 0.05, 1e-15);
  EXPECT_EQ(a.line_font, 0);
  EXPECT_EQ(a.transform_depth, 0);
  const DrawAttributes& b = begin(entity(2, 14));
  EXPECT_EQ(b.color, oxu_color_map(1, 0));
  EXPECT_EQ(b.line_weight, 10);  // at most the gradations
  model.global.unit_flag = 2;  // millimetres: widths in inches
  EXPECT_NEAR(begin(entity(2, 5)).line_width, 0.05 / 25.4, 1e-15);
  oxu_drawing_state().line_weights_on = 0;
  const DrawAttributes& c = begin(entity(2, 5));
  EXPECT_EQ(c.line_weight, 0);
  EXPECT_EQ(c.line_width, 0.0);
  oxu_drawing_state().line_weights_on = 1;
  oxu_drawing_state().fixed_color = 6;
  EXPECT_EQ(begin(entity(2, 5)).color, 6);
  oxu_drawing_state().fixed_color = -1;
}

TEST_F(EntityAttributesTest, InheritanceByTheParentsHierarchy) {
  begin(entity(5, 2, 0));  // hierarchy 0: everything from the parent
  const DrawAttributes& child = begin(entity(3, 7));
  EXPECT_EQ(child.color, 4);
  EXPECT_EQ(child.line_weight, 2);

  IgesEntity* parent = entity(5, 2, 2);
  IgesEntity* switches = property(406, 10);
  const int32_t values[7] = {6, 1, 1, 1, 1, 1, 0};  // colour from the parent, the rest its own
  for (int i = 0; i < 7; ++i) switches->pd->switches[i] = values[i];
  attach(parent, switches);
  begin(parent);
  const DrawAttributes& mixed = begin(entity(3, 7));
  EXPECT_EQ(mixed.color, 4);
  EXPECT_EQ(mixed.line_weight, 7);

  begin(entity(5, 2, 1));  // hierarchy 1: the child's own
  EXPECT_EQ(begin(entity(3, 7)).color, 2);
}

TEST_F(EntityAttributesTest, ViewEntriesForTheCurrentView) {
  IgesEntity* front = entity(0, 0);
  IgesEntity* other = entity(0, 0);
  IgesEntity* visible = property(402, 4);
  DataArray_init(&visible->pd->view_entries, &kViewEntry, 1, 0);
  IgesViewEntry entries[2] = {{other, 3, nullptr, {0, 7}, 9}, {front, 0, nullptr, {0, 8}, 4}};
  for (IgesViewEntry& e : entries) DataArray_append(&visible->pd->view_entries, &e);
  IgesEntity* e = entity(2, 1);
  e->de.line_font = {0, 3};
  e->de.view = visible;
  oxu_drawing_state().current_view = front;
  const DrawAttributes& a = begin(e);
  EXPECT_EQ(a.line_font, 0);  // the entry's font 0 without a definition: solid
  EXPECT_EQ(a.color, 7);
  EXPECT_EQ(a.line_weight, 4);
  oxu_drawing_state().current_view = nullptr;  // no entry: the entity's own
  const DrawAttributes& b = begin(e);
  EXPECT_EQ(b.line_font, 2);
  EXPECT_EQ(b.color, 1);
}

}  // namespace
