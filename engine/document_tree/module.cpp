// The module VemEngine: the engine's document-tree objects, served by ProgID.
#include "blocks.h"
#include "com/server_module.h"
#include "data_object.h"
#include "kv_document.h"
#include "lists.h"
#include "vem_engine.h"

namespace {

using lumen::FunctionClassFactory;

template <lumen::ObjectCreator Create>
HRESULT ClassObject(REFIID riid, void** object) {
  return FunctionClassFactory::GetClassObject(Create, riid, object);
}

const lumen::ServerClass kClasses[] = {
    {.clsid = vem::kDocumentClsid,
     .progId = "VemEngine.KvDocument.1",
     .versionIndependentProgId = "VemEngine.KvDocument",
     .description = "KvDocument Class",
     .getClassObject = &ClassObject<&lumen::engine::CreateDocument>},
    {.clsid = vem::kLayersClsid,
     .progId = "VemEngine.KvLayers.1",
     .versionIndependentProgId = "VemEngine.KvLayers",
     .description = "KvLayers Class",
     .getClassObject = &ClassObject<&lumen::engine::CreateLayers>},
    {.clsid = vem::kDataObjectClsid,
     .progId = "VemEngine.KvDataObject.1",
     .versionIndependentProgId = "VemEngine.KvDataObject",
     .description = "KvDataObject Class",
     .getClassObject = &ClassObject<&lumen::engine::CreateDataObject>},
    {.clsid = vem::kAttributeClsid,
     .progId = "VemEngine.KvAttribute.1",
     .versionIndependentProgId = "VemEngine.KvAttribute",
     .description = "KvAttribute Class",
     .getClassObject = &ClassObject<&lumen::engine::CreateAttributeSet>},
    {.clsid = vem::kBlockRefsClsid,
     .progId = "VemEngine.KvBlockRefs.1",
     .versionIndependentProgId = "VemEngine.KvBlockRefs",
     .description = "KvBlockRefs Class",
     .getClassObject = &ClassObject<&lumen::engine::CreateBlockRefs>},
    {.clsid = vem::kRasterBlockClsid,
     .progId = "VemEngine.KvRasterBlock.1",
     .versionIndependentProgId = "VemEngine.KvRasterBlock",
     .description = "KvRasterBlock Class",
     .getClassObject = &ClassObject<&lumen::engine::CreateFreeRasterBlock>},
};
const lumen::ServerModule kModule(kClasses);

}  // namespace

LUMEN_SERVER_MODULE_ENTRY_POINTS(kModule)
