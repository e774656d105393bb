// For tests: registers in-process server modules (the engine, filters) into the test's own registry
// by calling their DllRegisterServer, as regsvr does. The modules stay loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "com/self_registration.h"
#include "com/unknown.h"
#include "kernel/module.h"

namespace lumen::testing {

// `entry` is "DllRegisterServer" or "DllUnregisterServer".
inline HRESULT CallServerEntry(const std::string& module, std::string_view entry) {
  HMODULE handle = LoadLibrary(module.c_str());
  if (!handle) return CO_E_DLLNOTFOUND;
  const SelfRegistration done = CallSelfRegistration(handle, entry == "DllUnregisterServer");
  return done.found ? done.result : CO_E_ERRORINDLL;
}

// Registers each module; a failure fails the test that asked.
inline void RegisterServers(std::initializer_list<std::string> modules) {
  for (const std::string& module : modules)
    ASSERT_EQ(CallServerEntry(module, "DllRegisterServer"), S_OK) << module;
}

}  // namespace lumen::testing
