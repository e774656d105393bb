// The test engine module: every viewer component as a scripted object (test_engine_script.h), served
// under the ProgIDs and class ids the control creates them by. Built without registration: tests
// register it into their own registry.
#include "control/testing/test_engine_components.h"
#include "interfaces/converter.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/engine.h"
#include "interfaces/engine_document.h"
#include "interfaces/load_settings.h"
#include "interfaces/local_engine.h"
#include "interfaces/printer.h"
#include "interfaces/printer_3d.h"
#include "interfaces/text.h"

namespace lumen::testing::engine {
namespace {

// The components the control creates by ProgID get class ids of this module's own.
const ServerClass kClasses[] = {
    {.clsid = MakeGuid("{5E98BC60-8466-4CC3-9E18-38B64AC3ED96}"),
     .progId = kKvEngineProgId,
     .description = "Lumen test engine",
     .getClassObject = &KvEngineClassObject},
    {.clsid = CLSID_KvEngineDocument,
     .description = "Lumen test engine document",
     .getClassObject = &KvEngineDocumentClassObject},
    {.clsid = MakeGuid("{D8C9DD50-2B39-48B1-8F2D-FB6CEA9FB0A9}"),
     .progId = kKvDisplayProgId,
     .description = "Lumen test display",
     .getClassObject = &KvDisplayClassObject},
    {.clsid = MakeGuid("{378363E4-7CFE-4827-A20B-954FDA3AF6A5}"),
     .progId = kKvDisplay3DProgId,
     .description = "Lumen test 3D display",
     .getClassObject = &KvDisplay3DClassObject},
    {.clsid = MakeGuid("{9B96255C-9043-43D1-8DF5-14E2C081FAB3}"),
     .progId = kKvPrinterProgId,
     .description = "Lumen test printer",
     .getClassObject = &KvPrinterClassObject},
    {.clsid = MakeGuid("{1789461D-BA70-435F-A7B2-FBF96A0B3BFA}"),
     .progId = kKvPrinter3DProgId,
     .description = "Lumen test 3D printer",
     .getClassObject = &KvPrinter3DClassObject},
    {.clsid = MakeGuid("{906AD3D1-ABA4-4A4A-8114-6A392BDA6D64}"),
     .progId = kKvTextProgId,
     .description = "Lumen test text",
     .getClassObject = &KvTextClassObject},
    {.clsid = MakeGuid("{49BF58C7-E2D4-4635-9A23-5493EBF5C0B8}"),
     .progId = kKvLoadSettingsProgId,
     .description = "Lumen test load settings",
     .getClassObject = &KvLoadSettingsClassObject},
    {.clsid = MakeGuid("{F637D6B0-3051-4416-BD20-F2FE46B8F0E2}"),
     .progId = kKvConverterProgId,
     .description = "Lumen test converter",
     .getClassObject = &KvConverterClassObject},
    {.clsid = CLSID_KvLocalEngine,
     .description = "Lumen test markup component",
     .getClassObject = &KvLocalEngineClassObject},
};
const ServerModule kModule(kClasses);

}  // namespace
}  // namespace lumen::testing::engine

using lumen::testing::engine::kModule;

LUMEN_SERVER_MODULE_ENTRY_POINTS(kModule)

LUMEN_EXPORT lumen::testing::engine::Script* LumenTestEngineScript() {
  return &lumen::testing::engine::ScriptState::Get();
}
