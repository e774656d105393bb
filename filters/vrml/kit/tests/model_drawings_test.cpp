#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "kit/oxu_drawing.h"
#include "kit/oxu_kit_private.h"
#include "kit/oxu_model_levels.h"
#include "kit/oxu_model_views.h"
#include "test_classes.h"

namespace {

using oxu_test::kPointer;
const DataType kPair{3, 0, 2 * sizeof(double), 0, nullptr};

// A model built entity by entity; entities and their parameters live as long as the model.
struct TestModel {
  IgesModel model{};
  std::deque<IgesEntity> entities;
  std::deque<IgesParameters> parameters;
  std::deque<DataArray> lists;
  TestModel() { DataArray_init(&model.entities, &kPointer, 1, 0); }
  ~TestModel() {
    for (IgesParameters& p : parameters)
      for (DataArray* a : {&p.views, &p.view_origins, &p.annotations}) DataArray_free(a);
    for (DataArray& a : lists) DataArray_free(&a);
    DataArray_free(&model.entities);
  }
  IgesEntity* add(int32_t type, int32_t form = 0, bool in_model = true) {
    IgesEntity& e = entities.emplace_back();
    e.type = type, e.form = form, e.model = &model;
    e.de_number = 2 * static_cast<int32_t>(entities.size()) - 1;
    e.pd = &parameters.emplace_back();
    for (DataArray* a : {&e.pd->views, &e.pd->annotations}) DataArray_init(a, &kPointer, 1, 0);
    DataArray_init(&e.pd->view_origins, &kPair, 1, 0);
    IgesEntity* p = &e;
    if (in_model) DataArray_append(&model.entities, &p);
    return p;
  }
  void attach(IgesEntity* to, IgesEntity* property) {
    if (to->attached == nullptr) {
      to->attached = &lists.emplace_back();
      DataArray_init(to->attached, &kPointer, 1, 0);
    }
    DataArray_append(to->attached, &property);
  }
  void name(IgesEntity* to, const char* text) {
    IgesEntity* p = add(406, 15, false);
    p->pd->text = const_cast<char*>(text);
    attach(to, p);
  }
};

class ModelDrawingsTest : public ::testing::Test {
 protected:
  void SetUp() override { oxu_drawing_state_start(); }
  void TearDown() override {
    oxu_fail_allocations_after(-1);
    oxu_model_free_drawings(&drawings);
  }
  ModelDrawings drawings{};
};

TEST_F(ModelDrawingsTest, AModelWithoutViewsAndDrawingsGetsTheDefaults) {
  TestModel m;
  m.model.global = {2, 15, 2.54};
  m.add(110);
  drawings.model = &m.model;
  LevelTable levels;
  std::memset(&levels, 0x5a, sizeof levels);
  ASSERT_EQ(oxu_model_setup_drawings(&drawings, &levels), 1);
  EXPECT_GT(levels.time_stamp, 0);  // started
  EXPECT_EQ(levels.levels, nullptr);
  ASSERT_EQ(drawings.view_count, 1);
  EXPECT_STREQ(drawings.views[0]->name, "DEFAULT VIEW");
  EXPECT_EQ(drawings.views[0]->view_number, -1);
  const DrawingRecord& d = *drawings.drawings[0];
  EXPECT_STREQ(d.name, "DEFAULT DRAWING");
  EXPECT_EQ(d.entity, nullptr);
  EXPECT_EQ(d.units_flag, 2);
  EXPECT_EQ(d.units_factor, 25.4);
  ASSERT_EQ(d.view_count, 1);
  EXPECT_EQ(d.placed_views[0].view_index, 0);
  EXPECT_EQ(d.placed_views[0].origin_x, 0);
  const DrawingState& s = oxu_drawing_state();
  EXPECT_EQ(s.model_unit_scale, 25.4);
  EXPECT_EQ(s.line_weight_gradations, 15);
  EXPECT_NEAR(s.max_line_width, 0.1, 1e-15);
}

TEST_F(ModelDrawingsTest, DrawingsPlaceTheirListedViewsAndStringTablesAreCut) {
  TestModel m;
  m.model.global.unit_flag = 1;
  IgesEntity* front = m.add(410);
  front->pd->view_number = 1;
  m.name(front, "FRONT");
  IgesEntity* top = m.add(410);
  top->pd->view_number = 2;
  IgesEntity* stray = m.add(410, 0, false);  // listed by the drawing, not in the model
  IgesEntity* sheet = m.add(404);
  m.name(sheet, "SHEET 1");
  IgesEntity* size = m.add(406, 16, false);
  size->pd->drawing_size[0] = 11, size->pd->drawing_size[1] = 8.5;
  IgesEntity* units = m.add(406, 17, false);
  units->pd->drawing_units = 2;
  m.attach(sheet, size), m.attach(sheet, units);
  const double origins[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  IgesEntity* listed[3] = {top, stray, front};
  for (int i = 0; i < 3; ++i) {
    DataArray_append(&sheet->pd->views, &listed[i]);
    DataArray_append(&sheet->pd->view_origins, origins[i]);
  }
  DataArray_append(&sheet->pd->annotations, &stray);
  IgesEntity* table = m.add(406, 8303);
  std::vector<std::string> texts;
  for (int i = 0; i < 70; ++i) texts.push_back("string " + std::to_string(i) + (i == 3 ? " that runs long" : ""));
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers[5] = nullptr;
  table->pd->strings = pointers.data();
  table->pd->string_count = 70;
  table->pd->string_integers[0] = 7, table->pd->string_integers[2] = 9;
  drawings.model = &m.model;

  ASSERT_EQ(oxu_model_setup_drawings(&drawings, nullptr), 1);
  ASSERT_EQ(drawings.view_count, 2);
  EXPECT_STREQ(drawings.views[0]->name, "FRONT");
  EXPECT_EQ(drawings.views[1]->view_number, 2);
  const DrawingRecord& d = *drawings.drawings[0];
  EXPECT_STREQ(d.name, "SHEET 1");
  EXPECT_EQ(d.width, 11);
  EXPECT_EQ(d.height, 8.5);
  EXPECT_EQ(d.units_flag, 2);
  EXPECT_EQ(d.units_factor, 25.4);
  EXPECT_EQ(d.annotation_count, 1);
  ASSERT_EQ(d.view_count, 2);  // the stray view is skipped
  EXPECT_EQ(d.placed_views[0].view_index, 1);
  EXPECT_EQ(d.placed_views[0].origin_x, 1);
  EXPECT_EQ(d.placed_views[1].view_index, 0);
  EXPECT_EQ(d.placed_views[1].origin_y, 6);
  ASSERT_EQ(drawings.string_table_count, 1);
  const StringTableRecord& t = drawings.string_tables[0];
  EXPECT_EQ(t.integers[0], 7);
  EXPECT_EQ(t.integers[2], 9);
  EXPECT_STREQ(t.strings[3], "string 3 that ru");
  EXPECT_STREQ(t.strings[5], "");
  EXPECT_STREQ(t.strings[63], "string 63");
}

TEST_F(ModelDrawingsTest, RecordsWithoutMemoryGiveMinusOneAndNoCounts) {
  TestModel m;
  m.add(410);
  m.add(404);
  drawings.model = &m.model;
  for (int32_t allowed : {0, 1, 3}) {
    oxu_fail_allocations_after(allowed);
    EXPECT_EQ(oxu_model_setup_drawings(&drawings, nullptr), -1) << allowed;
    oxu_fail_allocations_after(-1);
    EXPECT_EQ(drawings.view_count + drawings.drawing_count, 0);
    EXPECT_EQ(drawings.views, nullptr);
  }
}

}  // namespace
