// The whole current page with its markups as an enhanced metafile of about 5000 units on its longer
// side (Edit > Copy to Clipboard > Copy Whole Drawing), and the text the frame's scale box shows for a
// view's drawing scale.
#pragma once

#include <string>

#include "gdi/gdi.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;

// The metafile's picture size for a drawing extent (document units, turned already): scale =
// min(4999 / width, 4999 / height), each side (side x scale + 0.9) truncated.
SIZE WholeDrawingSize(double width, double height, double* scale);

// The page and its markups recorded with description "Lumener": null when the metafile cannot be made.
// The caller owns the handle.
HENHMETAFILE RecordWholeDrawing(CDocumentFile& document, HDC reference, double width, double height,
                                COLORREF background);

// Puts the metafile on the clipboard as CF_ENHMETAFILE through `owner`; false (the clipboard as it
// was, the metafile deleted) when the clipboard cannot be opened or emptied.
bool PutMetafileOnClipboard(HWND owner, HENHMETAFILE metafile);

// The name of the first scale whose factor equals `factor` exactly, else the factor as "%2.5f".
std::string ScaleDisplayText(const CControlState& state, double factor);

}  // namespace lumen::control
