// The two markup report templates, printed on a printer DC: for every page of the document's
// current layout a picture of the page on which every listed markup element carries its number,
// and a table of those elements (number, user, type, layer, date and time of their last change).
// The first template puts the picture above the table; the second prints the picture on a page of
// its own, landscape when the page is wider than tall, and the table on portrait pages after it.
// Both take the DC and delete it, load the page that was current again when they end, and answer
// false, with the job aborted, when the printer refused a step.
#pragma once

#include <string>

#include "gdi/gdi.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

// The face of the report's fonts.
inline constexpr const char* kReportFontFace = "Times New Roman";

bool PrintReportDrawingAboveTable(CControlState& state, CDocumentFile& document, HDC dc);
// `mode` is the printer's settings, whose orientation the routine changes between pages.
bool PrintReportDrawingThenTable(CControlState& state, CDocumentFile& document, HDC dc, DEVMODEA* mode);

}  // namespace lumen::control
