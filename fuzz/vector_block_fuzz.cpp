// Vector display lists: the first byte picks the block type (int32 or double records), the rest is
// the block header and its data records; the block is drawn, its text extracted and searched.
#include <string>

#include "control/content/vector_block.h"
#include "control/content/testing/block_input.h"
#include "control/content/tests/block_test_canvas.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumen::control;
  static lumen::control::testing::BlockCanvas canvas(64, 48);
  if (size < 1) return 0;
  const bool precise = data[0] & 1;
  CVectorBlock block(precise ? kPreciseVectorBlockType : kVectorBlockType);
  if (!lumen::testing::content::ReadBlockInput(block, block.DataRecordCode(), data + 1, size - 1)) return 0;
  auto params = lumen::control::testing::ParamsFor(canvas);
  params.FillPolygons = data[0] & 2;
  params.GeometricPens = data[0] & 4;
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] {
    if (precise)
      block.DrawPrecise(params);
    else
      block.Draw(params);
  });
  std::string text;
  block.ExtractText(&text);
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  block.FindText("*", false, false, &x1, &y1, &x2, &y2);
  return 0;
}
