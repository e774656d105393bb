// The system font dialog of the print pages: Qt's font dialog on a screen LOGFONT.
#pragma once

#include "gdi/gdi.h"

namespace lumen::control {

// Shows the dialog initialised from *font; true with the chosen font in *font after OK. A test's modal
// hook sees it as a dialog captioned "Font": result 1 keeps the font as it is, 0 cancels.
bool ChooseScreenFont(HWND owner, LOGFONT* font);

}  // namespace lumen::control
