// KvDocCom: the document engine and its engine documents.
#include "com/class_factory.h"
#include "com/server_module.h"
#include "interfaces/engine.h"
#include "interfaces/engine_document.h"
#include "kv_engine.h"

namespace {

// Registers two COM classes, the engine and its document: the entry points work on kModule, built
// from the kClasses table, where each row's getClassObject gets a class factory around the
// matching create function.
HRESULT GetEngineClass(REFIID riid, void** object) {
  return lumen::FunctionClassFactory::GetClassObject(&lumen::engine::CreateEngine, riid, object);
}
HRESULT GetDocumentClass(REFIID riid, void** object) {
  return lumen::FunctionClassFactory::GetClassObject(&lumen::engine::CreateEngineDocument, riid, object);
}

// Clients create the engine by kKvEngineProgId but a document by CLSID_KvEngineDocument, so those
// two entries must keep matching the interface headers.
const lumen::ServerClass kClasses[] = {
    {.clsid = lumen::MakeGuid("{B3D5B0E1-4F2A-4C57-9E36-0A7C2D81F4B2}"),
     .progId = "KvDocCom.KvEngine.1",
     .versionIndependentProgId = kKvEngineProgId,
     .description = "KvEngine Class",
     .getClassObject = &GetEngineClass},
    {.clsid = CLSID_KvEngineDocument,
     .progId = "KvDocCom.KvEngineDocument.1",
     .versionIndependentProgId = "KvDocCom.KvEngineDocument",
     .description = "KvEngineDocument Class",
     .getClassObject = &GetDocumentClass},
};
// Must stay below kClasses, since objects in one source file are initialized in order of
// definition.
const lumen::ServerModule kModule(kClasses);

}  // namespace

LUMEN_SERVER_MODULE_ENTRY_POINTS(kModule)
