// Metafile blocks: the metafile record and the bits of an enhanced or Windows metafile, played into
// the block's frame.
#include "control/content/metafile_block.h"
#include "control/content/testing/block_input.h"
#include "control/content/tests/block_test_canvas.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lumen::control::CMetafileBlock;
  static lumen::control::testing::BlockCanvas canvas(64, 48);
  CMetafileBlock block;
  if (!lumen::testing::content::ReadBlockInput(block, CMetafileBlock::kDataRecordCode, data, size)) return 0;
  auto rotated = lumen::control::testing::ParamsFor(canvas);
  rotated.Rotation = 30;
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] {
    block.Draw(lumen::control::testing::ParamsFor(canvas));
    block.Draw(rotated);
  });
  return 0;
}
