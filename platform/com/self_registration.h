// Calling a loaded server module's DllRegisterServer or DllUnregisterServer, as regsvr does and as
// hosts and tests that register a module in their own process do.
#pragma once

#include "com/unknown.h"
#include "kernel/module.h"

namespace lumen {

struct SelfRegistration {
  bool found = false;      // the module exports the entry point
  HRESULT result = E_FAIL; // what the call answered, or the save of its changes when the call succeeded
};

// Runs the module's DllRegisterServer (with `unregister`, DllUnregisterServer). The registry changes the
// call makes are saved together when it returns, each hive written once in place of once per value,
// so that other processes see the module's registration whole or not at all.
SelfRegistration CallSelfRegistration(HMODULE module, bool unregister = false);

}  // namespace lumen
