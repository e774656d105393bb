// For tests that drive the control against the test engine: loads the test engine module, registers
// its components in the test's registry and hands out its script, reset for the test.
//
//   lumen::testing::TestEngine engine;
//   engine.script().Set("KvEngineDocument.GetLayoutCount", {.outs = {2}});
//   ... open a document ...
//   EXPECT_THAT(engine.Calls(), Contains("KvEngineDocument.Open(\"a.dgn\")"));
#pragma once

#include <string>
#include <vector>

#include "control/testing/test_engine_script.h"
#include "kernel/wintypes.h"

namespace lumen::testing {

class TestEngine {
 public:
  // Throws std::runtime_error when the module cannot be loaded or registered.
  TestEngine();
  // Resets the script; the module stays loaded for the rest of the process.
  ~TestEngine();
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  engine::Script& script() { return *script_; }
  // The texts of the logged records (engine::Texts of the script's calls).
  std::vector<std::string> Calls() const;
  // The logged records of one method ("KvEngineDocument.Open").
  std::vector<engine::CallRecord> CallsOf(const std::string& call) const;

  static const char* ModulePath();

 private:
  engine::Script* script_ = nullptr;
};

}  // namespace lumen::testing
