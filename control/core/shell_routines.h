// The control's routines over the desktop: the keyboard state and the shell's folder chooser.
#pragma once

#include "ui/winuser.h"

namespace lumen::control {

// True while a Shift key is held.
bool IsShiftDown();
// Shows the folder chooser (file-system folders only, no title, no root) over `owner`. When a folder
// is chosen its full path is in `path` (a buffer of MAX_PATH bytes) and the result is true; when the
// user cancels, or the folder does not fit the buffer, `path` stays as it was.
bool BrowseForFolder(HWND owner, char* path);

}  // namespace lumen::control
