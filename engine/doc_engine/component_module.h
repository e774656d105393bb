// The class table and the four entry points of an engine module that serves one component class:
// one line at the end of the module's source file.
#pragma once

#include "com/class_factory.h"
#include "com/server_module.h"

// The four entry points of a module that serves one component class.
#define LUMEN_ENGINE_COMPONENT_MODULE(creator, class_id, versioned_prog_id, prog_id, description_text)                          \
  namespace {                                                                                                 \
  HRESULT GetComponentClass(REFIID riid, void** object) {                                                     \
    return ::lumen::FunctionClassFactory::GetClassObject(&creator, riid, object);                             \
  }                                                                                                           \
  const ::lumen::ServerClass kComponentClasses[] = {                                                          \
      {.clsid = class_id,                                                                                     \
       .progId = versioned_prog_id,                                                                              \
       .versionIndependentProgId = prog_id,                                                                   \
       .description = description_text,                                                                       \
       .getClassObject = &GetComponentClass},                                                                 \
  };                                                                                                          \
  const ::lumen::ServerModule kComponentModule(kComponentClasses);                                            \
  }                                                                                                           \
  LUMEN_SERVER_MODULE_ENTRY_POINTS(kComponentModule)
