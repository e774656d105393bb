// KvPrint3DCom: the engine's KvPrinter3D component.
#include "com/class_factory.h"
#include "component_module.h"
#include "display_components.h"
#include "interfaces/printer_3d.h"

// COM clients find the class by this id and these names; changing them cuts off callers that use
// them.
LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreatePrinter3D, ::lumen::MakeGuid("{9E4B6F28-1C7D-4D53-A6E9-5B2C8F1D3A76}"), "KvPrint3DCom.KvPrinter3D.1", kKvPrinter3DProgId, "KvPrinter3D Class")
