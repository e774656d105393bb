// The controls of a dialog's group boxes placed clear of the group's caption.
#pragma once

#include "ui/winuser.h"

namespace lumen::ui::detail {

// Templates place a group's first control about one and a half lines below the group's top, room
// enough for a caption drawn across the frame's top line. The Qt styles draw the caption above that
// line, so the controls of each group of `dialog` (those lying inside its rectangle) go down
// together until the first clears the caption and the frame, where a layout inside a QGroupBox
// would start them; a group whose last control then reaches its bottom frame grows to hold it.
// Outer groups go first, so that a nested group moves with its controls before it is placed.
void PlaceGroupContents(HWND dialog);

}  // namespace lumen::ui::detail
