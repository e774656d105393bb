// Raster blocks: the raster record with its colour table and clip outlines, then raster data
// records (rows, flags, stored and unpacked size, bytes) holding plain or zlib rows, Group 4 lines
// or JPEG images, and the drawing.
#include "control/content/raster_block.h"
#include "control/content/testing/block_input.h"
#include "control/content/tests/block_test_canvas.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumen::control;
  static lumen::control::testing::BlockCanvas canvas(64, 48);
  CRasterBlock block;
  MemoryRecordSource source(data, size);
  if (FAILED(block.ReadHeader(source))) return 0;
  lumen::testing::content::ForEachDataRecord(
      data + source.Position(), size - source.Position(), CRasterBlock::kDataHeaderSize, 8,
      [&](const uint8_t* record, size_t length) { block.AddDataRecord(CRasterBlock::kDataRecordCode, record, length); });
  auto rotated = lumen::control::testing::ParamsFor(canvas);
  rotated.Rotation = 90;
  rotated.FlipY = 1;
  lumen::fuzz::DrawKeepingState(canvas.dc(), [&] {
    block.Draw(lumen::control::testing::ParamsFor(canvas));
    block.Draw(rotated);
  });
  return 0;
}
