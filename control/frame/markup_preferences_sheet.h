// The frame's Markup Preferences sheet and the markup dialogs of the view's layer, user and stamp
// commands, as the frame hands them to the view.
#pragma once

class CWnd;

namespace lumen::control {

class CControlState;
class CPanorelView;

// The sheet of the General, File and Advanced pages; after OK the markup engine takes the
// preferences and the view is drawn anew.
void RunMarkupPreferences(CControlState* state, CWnd* owner, CPanorelView* view);

// Layers, users and the custom stamp sheet for the view's markup_dialog service; false for any other.
bool RunViewMarkupDialog(CControlState* state, CPanorelView* view, int dialog, const char* caption);

}  // namespace lumen::control
