// The face name of a LOGFONT as a string and back, and the system font dialog as the markup dialogs
// open it: over a copy of the font, shown in the markup colour, TrueType screen fonts of the current
// scripts only.
#pragma once

#include <string>
#include <string_view>

#include "ui/winuser.h"

namespace lumen::control {

std::string FaceName(const LOGFONT& font);
// Cut to the 31 bytes a face name holds.
void SetFaceName(LOGFONT* font, std::string_view face);
// The font changes only when the user confirms.
bool ChooseMarkupFont(HWND owner, LOGFONT* font, COLORREF colour);

}  // namespace lumen::control
