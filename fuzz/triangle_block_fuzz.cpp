// Triangle blocks: header, data records of colours and primitives, drawn into an OpenGL context.
#include "control/content/tests/gl_test_canvas.h"
#include "control/content/triangle_block.h"
#include "control/content/testing/block_input.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lumen::control::CTriangleBlock;
  static lumen::control::testing::GLTestCanvas canvas(32, 32);
  CTriangleBlock block;
  if (!lumen::testing::content::ReadBlockInput(block, CTriangleBlock::kDataRecordCode, data, size)) return 0;
  lumen::control::BlockDrawParams params;
  params.Dc = canvas.dc();
  params.Width = params.Height = 32;
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] { block.Draw(params); });
  return 0;
}
