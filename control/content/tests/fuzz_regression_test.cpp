// Inputs the fuzz targets found faults with, replayed through the reader they broke and drawn: each
// must give a clean result, and no reader may allocate more than its input can justify. The fixtures lie in
// tests/fuzz_fixtures/<reader>/, one folder per reader, so that a new one needs no new code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "control/content/grid_block.h"
#include "control/content/metafile_block.h"
#include "control/content/testing/block_input.h"
#include "control/content/tests/allocation_watch.h"
#include "control/content/tests/block_test_canvas.h"
#include "control/content/text_block.h"
#include "control/content/triangle_block.h"
#include "control/content/vector_block.h"
#include "testing/test_support.h"

namespace content_test {
namespace {

namespace fs = std::filesystem;
using lumen::testing::content::ReadBlockInput;

using lumen::control::testing::BlockCanvas;
using lumen::control::testing::ParamsFor;

// Reads the block as a page would and draws it, the way the block's fuzz target does.
template <class Block>
void Replay(Block& block, int32_t code, const std::vector<uint8_t>& bytes) {
  BlockCanvas canvas(64, 48);
  if (ReadBlockInput(block, code, bytes.data(), bytes.size())) block.Draw(ParamsFor(canvas));
}

// The readers by fixture folder; the vector target's first byte picks the block type.
const std::map<std::string, std::function<void(const std::vector<uint8_t>&)>>& Readers() {
  using namespace lumen::control;
  static const std::map<std::string, std::function<void(const std::vector<uint8_t>&)>> readers = {
      {"grid_block", [](const auto& b) { CGridBlock block; Replay(block, CGridBlock::kDataRecordCode, b); }},
      {"text_block", [](const auto& b) { CTextBlock block; Replay(block, CTextBlock::kDataRecordCode, b); }},
      {"triangle_block",
       [](const auto& b) { CTriangleBlock block; Replay(block, CTriangleBlock::kDataRecordCode, b); }},
      {"metafile_block",
       [](const auto& b) {
         CMetafileBlock block;
         BlockCanvas canvas(64, 48);
         if (!ReadBlockInput(block, CMetafileBlock::kDataRecordCode, b.data(), b.size())) return;
         block.Draw(ParamsFor(canvas));
         auto rotated = ParamsFor(canvas);  // turned off the axes, as the target draws it too
         rotated.Rotation = 30;
         block.Draw(rotated);
       }},
      {"vector_block",
       [](const auto& b) {
         if (b.empty()) return;
         CVectorBlock block(b[0] & 1 ? kPreciseVectorBlockType : kVectorBlockType);
         BlockCanvas canvas(64, 48);
         if (ReadBlockInput(block, block.DataRecordCode(), b.data() + 1, b.size() - 1)) block.Draw(ParamsFor(canvas));
       }},
  };
  return readers;
}

// Deflate unpacks at most 1032 bytes per stored byte; a reader may hold that much and a little more.
size_t AllocationBound(size_t input_size) { return (size_t(1) << 20) + 1100 * input_size; }

TEST(FuzzRegressionTest, EveryFixtureReadsWithinItsBound) {
  const fs::path folder = fs::path(LUMEN_SOURCE_DIR) / "control/content/tests/fuzz_fixtures";
  int replayed = 0;
  for (const auto& reader_folder : fs::directory_iterator(folder)) {
    const std::string reader = reader_folder.path().filename().string();
    auto found = Readers().find(reader);
    ASSERT_NE(found, Readers().end()) << "no reader for the fixtures of " << reader;
    for (const auto& fixture : fs::directory_iterator(reader_folder.path())) {
      SCOPED_TRACE(reader + "/" + fixture.path().filename().string());
      const std::vector<uint8_t> bytes = lumen::testing::ReadBytes(fixture.path().string());
      StartWatching();
      found->second(bytes);
      EXPECT_LE(StopWatching(), AllocationBound(bytes.size()));
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace content_test
