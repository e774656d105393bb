// KvPrintCom: the engine's KvPrinter component.
#include "com/class_factory.h"
#include "component_module.h"
#include "display_components.h"
#include "interfaces/printer.h"

// The class id and program ids are what COM callers hold on to, so they must stay stable.
LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreatePrinter, ::lumen::MakeGuid("{2B7E9D13-5A4C-4F86-8E21-7C3D5B9A1F04}"), "KvPrintCom.KvPrinter.1", kKvPrinterProgId, "KvPrinter Class")
