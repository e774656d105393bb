// The font choice of the print pages: the system font dialog over a screen LOGFONT.
#pragma once

#include "gdi/gdi.h"

namespace lumen::control {

// Shows the dialog initialised from *font; true with the chosen font in *font after OK.
bool ChooseScreenFont(HWND owner, LOGFONT* font);

}  // namespace lumen::control
