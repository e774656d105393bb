// PanorelCom: the engine's KvDisplay component.
#include "com/class_factory.h"
#include "component_module.h"
#include "display_components.h"
#include "interfaces/display.h"

LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreateDisplay, ::lumen::MakeGuid("{8F1C2A4B-6D3E-4B7A-9C15-2E4F6A8B0C1D}"), "PanorelCom.KvDisplay.1", kKvDisplayProgId, "KvDisplay Class")
