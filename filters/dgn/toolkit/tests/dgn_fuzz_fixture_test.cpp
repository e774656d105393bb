// Inputs that once broke the record readers run through them again.
#include <gtest/gtest.h>

#include <filesystem>

#include "dgn_record_exercise.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

TEST(DgnFuzzFixtureTest, InputsThatOnceBrokeTheReadersRunClean) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(DGN_TEST_SCRIPTS) + "/fuzz_fixtures")) {
    const std::vector<uint8_t> bytes = lumen::testing::ReadBytes(entry.path().string());
    testing::ExerciseRecords(bytes.data(), bytes.size());
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace dgn
