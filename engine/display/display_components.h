// The display and printer components of our engine: the 2D display (PanorelCom.KvDisplay), the 2D
// printer (KvPrintCom.KvPrinter), the 3D display (Panorel3DCom.KvDisplay3D) and the 3D printer
// (KvPrint3DCom.KvPrinter3D). Each keeps the options the control sets and draws through
// page_drawing.h; each module serves one of them.
#pragma once

#include "com/unknown.h"

namespace lumen::engine {

HRESULT CreateDisplay(REFIID riid, void** object);
HRESULT CreatePrinter(REFIID riid, void** object);
HRESULT CreateDisplay3D(REFIID riid, void** object);
HRESULT CreatePrinter3D(REFIID riid, void** object);

}  // namespace lumen::engine
