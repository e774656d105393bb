// The entry of the view's element commands into the frame's markup element dialogs.
#pragma once

#include "control/view/view_services.h"

class CWnd;

namespace lumen::control {

class CControlState;

// Runs the element dialog over `parent`: Markup Edit, or one of the two Markup Properties dialogs.
// False for a dialog that is not one of these (nothing runs then).
bool RunMarkupElementDialog(CControlState* state, CWnd* parent, MarkupDialog dialog);

}  // namespace lumen::control
