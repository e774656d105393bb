// The font choice of the print pages: the system font dialog over a screen LOGFONT.
#pragma once

#include <string>

#include "gdi/gdi.h"

namespace lumen::control {

// Shows the dialog initialised from *font; true with the chosen font in *font after OK.
bool ChooseScreenFont(HWND owner, LOGFONT* font);
// Shows the dialog over a copy of *stored, owned by the page `page`. After OK the choice replaces
// *stored and its face name goes into *face and into the page's control `faceLabel`; a cancelled
// dialog changes nothing.
void ChooseStoredFont(HWND page, LOGFONT* stored, std::string* face, int faceLabel);

}  // namespace lumen::control
