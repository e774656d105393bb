// The drawing layer set up as a draw pass leaves it: a recording device as the current device, one
// root attribute frame, the standard colours.
#pragma once

#include <gtest/gtest.h>

#include "kit/oxu_drawing.h"
#include "kit/testing/recording_device.h"

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oxu_drawing_state_start();
    ASSERT_EQ(oxu_attributes_pool_init(), OXU_OK);
    ASSERT_EQ(oxu_color_table_reset(), OXU_OK);
    device = oxu_testing::NewRecordingDevice();
    ASSERT_NE(device, nullptr);
    DrawingState& s = oxu_drawing_state();
    s.current_device = &device->device;
    s.draw_flags = 16;
    s.output_mode = 3;
    s.device_dimension = 3;
    oxu_attributes_push(&s.current_attributes);
    oxu_attributes_init(s.current_attributes);
  }
  void TearDown() override {
    DrawingState& s = oxu_drawing_state();
    s.flush_suppressed = 0;
    s.point_count = 0;
    oxu_attributes_pop(&s.current_attributes);
    oxu_transform_pop_to(0);
    s.current_device = nullptr;
    oxu_testing::RecordingDevice_class()->release(&device->device);
    oxu_attributes_pool_free();
    oxu_color_table_free();
  }
  const std::vector<oxu_testing::Primitive>& log() const { return oxu_testing::Log(device); }
  DrawAttributes& attributes() { return *oxu_drawing_state().current_attributes; }
  // Planes of a slot: left, top, right, bottom (and back, front when given).
  static void set_box(int slot, double left, double top, double right, double bottom) {
    ClipSlot& c = oxu_drawing_state().clip_slots[slot];
    const double values[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i) c.flags[i] = 1, c.values[i] = values[i];
  }
  oxu_testing::RecordingDevice* device = nullptr;
};
