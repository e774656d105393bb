#include "control/testing/test_engine_client.h"

#include <stdexcept>

#include "com/self_registration.h"
#include "com/unknown.h"
#include "kernel/module.h"

namespace lumen::testing {

namespace {

// Loaded once and never unloaded, so the script outlives every object the control holds, even after
// the COM library has let go of the module.
HMODULE Module() {
  static HMODULE module = LoadLibrary(TestEngine::ModulePath());
  return module;
}

}  // namespace

const char* TestEngine::ModulePath() { return LUMEN_TEST_ENGINE_MODULE; }

TestEngine::TestEngine() {
  HMODULE module = Module();
  if (!module) throw std::runtime_error(std::string("cannot load ") + ModulePath());
  auto get = reinterpret_cast<engine::ScriptGetter>(GetProcAddress(module, engine::kScriptExport));
  if (!get) throw std::runtime_error(std::string("not a test engine: ") + ModulePath());
  const SelfRegistration registered = CallSelfRegistration(module);
  if (!registered.found) throw std::runtime_error(std::string("not a test engine: ") + ModulePath());
  if (FAILED(registered.result)) throw std::runtime_error("the test engine cannot register its classes");
  script_ = get();
  script_->Reset();
}

TestEngine::~TestEngine() { script_->Reset(); }

std::vector<std::string> TestEngine::Calls() const { return engine::Texts(script_->Calls()); }

std::vector<engine::CallRecord> TestEngine::CallsOf(const std::string& call) const {
  std::vector<engine::CallRecord> found;
  for (const engine::CallRecord& c : script_->Calls())
    if (c.component + "." + c.method == call) found.push_back(c);
  return found;
}

}  // namespace lumen::testing
