// For tests: registers in-process server modules (the engine, filters) into the test's own registry
// by calling their DllRegisterServer, as regsvr does. The modules stay loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com/unknown.h"
#include "kernel/module.h"

namespace lumen::testing {

inline HRESULT CallServerEntry(const std::string& module, const char* entry) {
  HMODULE handle = LoadLibrary(module.c_str());
  if (!handle) return CO_E_DLLNOTFOUND;
  auto call = reinterpret_cast<PFN_DllRegisterServer>(GetProcAddress(handle, entry));
  return call ? call() : CO_E_ERRORINDLL;
}

// Registers each module; a failure fails the test that asked.
inline void RegisterServers(std::initializer_list<std::string> modules) {
  for (const std::string& module : modules)
    ASSERT_EQ(CallServerEntry(module, "DllRegisterServer"), S_OK) << module;
}

}  // namespace lumen::testing
