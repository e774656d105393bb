// Panorel3DCom: the engine's KvDisplay3D component.
#include "com/class_factory.h"
#include "component_module.h"
#include "display_components.h"
#include "interfaces/display_3d.h"

LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreateDisplay3D, ::lumen::MakeGuid("{5D9A3C71-8E2B-4A64-B1F7-3C6E8D2A4B95}"), "Panorel3DCom.KvDisplay3D.1", kKvDisplay3DProgId, "KvDisplay3D Class")
