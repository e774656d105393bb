// Tests of the control load its module the way a host does: from its file, registered into the
// test's own registry first.
#pragma once

#include <gtest/gtest.h>

#include "com/self_registration.h"
#include "com/unknown.h"
#include "kernel/module.h"

namespace lumen::testing {

// Loads the module at `path` and runs its DllRegisterServer; null, with the test failed, when either
// step fails. The caller frees the module.
inline HMODULE LoadRegisteredModule(const char* path) {
  HMODULE module = LoadLibraryA(path);
  EXPECT_NE(module, nullptr) << lumen::LastLoaderError();
  if (!module) return nullptr;
  const lumen::SelfRegistration done = lumen::CallSelfRegistration(module);
  EXPECT_TRUE(done.found);
  if (!done.found || done.result != S_OK) {
    ADD_FAILURE() << "the module did not register: " << path;
    FreeLibrary(module);
    return nullptr;
  }
  return module;
}

}  // namespace lumen::testing
