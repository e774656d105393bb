// The page of a small 3D model for the tests of windows that show models: a blue box face 200 by
// 100 units at height 50, in a model box 200 by 100 by 50.
#pragma once

#include <vector>

#include "control/content/testing/content_stream_writer.h"
#include "control/content/tests/triangle_records.h"

namespace lumen::control::testing {

inline lumen::testing::content::Page BoxModelPage() {
  namespace cs = lumen::testing::content;
  cs::Page page;
  page.name = "model";
  page.model_box = {0, 0, 0, 200, 100, 50};
  TriangleRecords records;
  records.Color(0x0000FF);
  records.Primitive(5, {{0, 0, 50}, {200, 0, 50}, {0, 100, 50}, {200, 100, 50}}, std::vector<Vec3>(4, {0, 0, 1}));
  page.records = {cs::TriangleBlock("box"), cs::Data(22, records.Take())};
  return page;
}

}  // namespace lumen::control::testing
