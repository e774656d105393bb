// Grid blocks: header with the column and row sizes, data records of cell fonts, borders, merges and
// fills, and the drawing that compiles them, with the grid lines shown.
#include "control/content/grid_block.h"
#include "control/content/testing/block_input.h"
#include "control/content/tests/block_test_canvas.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lumen::control::CGridBlock;
  static lumen::control::testing::BlockCanvas canvas(64, 48);
  CGridBlock block;
  if (!lumen::testing::content::ReadBlockInput(block, CGridBlock::kDataRecordCode, data, size)) return 0;
  auto params = lumen::control::testing::ParamsFor(canvas);
  params.ShowGrid = 1;
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] { block.Draw(params); });
  return 0;
}
