// The entry of the view's element and consolidation commands into the frame's markup dialogs.
#pragma once

#include "control/view/view_services.h"

class CWnd;

namespace lumen::control {

class CControlState;

// Runs the dialog over `parent`: Markup Edit, one of the two Markup Properties dialogs or one of the
// consolidation dialogs.
// False for a dialog that is not one of these (nothing runs then).
bool RunMarkupElementDialog(CControlState* state, CWnd* parent, MarkupDialog dialog);

}  // namespace lumen::control
