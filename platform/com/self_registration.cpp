#include "com/self_registration.h"

#include "registry/registry.h"

namespace lumen {

SelfRegistration CallSelfRegistration(HMODULE module, bool unregister) {
  SelfRegistration done;
  if (!module) return done;
  auto call = reinterpret_cast<PFN_DllRegisterServer>(
      GetProcAddress(module, unregister ? "DllUnregisterServer" : "DllRegisterServer"));
  if (!call) return done;
  done.found = true;
  registry::WriteBatch batch;
  done.result = call();
  const LONG saved = batch.End();
  if (SUCCEEDED(done.result) && saved != ERROR_SUCCESS) done.result = HRESULT_FROM_WIN32(saved);
  return done;
}

}  // namespace lumen
