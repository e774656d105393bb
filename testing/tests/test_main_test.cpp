// The exit status of a test program as the runner reads it: a run of skipped tests alone is told
// apart from one that passed, and a failure is never hidden by a skip beside it. The runs are of this
// program itself, choosing among the disabled tests below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_main.h"
#include "testing/test_support.h"

namespace lumen::testing {
namespace {

TEST(DISABLED_Outcome, Passes) {}
TEST(DISABLED_Outcome, IsSkipped) { GTEST_SKIP() << "on purpose"; }
TEST(DISABLED_Outcome, Fails) { ADD_FAILURE() << "on purpose"; }

TEST(TestProgramStatus, TellsSkippedRunsApartAndNeverHidesAFailure) {
  const struct {
    std::vector<std::string> tests;  // of the disabled suite above
    int status;
  } cases[] = {
      {{"Passes"}, 0},
      {{"IsSkipped"}, kEveryTestSkipped},
      {{"IsSkipped", "Passes"}, 0},
      {{"IsSkipped", "Fails"}, 1},
      {{"Fails"}, 1},
      {{"NoSuchTest"}, 0},
  };
  for (const auto& c : cases) {
    std::string filter = "--gtest_filter=";
    for (const std::string& name : c.tests) filter += "DISABLED_Outcome." + name + ":";
    SCOPED_TRACE(filter);
    EXPECT_EQ(RunCommand({"/proc/self/exe", "--gtest_also_run_disabled_tests", filter}).status, c.status);
  }
}

}  // namespace
}  // namespace lumen::testing
