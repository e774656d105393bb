// Text blocks: header, data records, drawing, text extraction and search.
#include <string>

#include "control/content/text_block.h"
#include "control/content/testing/block_input.h"
#include "control/content/tests/block_test_canvas.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lumen::control::CTextBlock;
  static lumen::control::testing::BlockCanvas canvas(64, 48);
  CTextBlock block;
  if (!lumen::testing::content::ReadBlockInput(block, CTextBlock::kDataRecordCode, data, size)) return 0;
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] { block.Draw(lumen::control::testing::ParamsFor(canvas)); });
  std::string text;
  block.ExtractText(text);
  int32_t l = 0, t = 0, r = 0, b = 0;
  block.FindText("*", false, false, &l, &t, &r, &b);
  return 0;
}
