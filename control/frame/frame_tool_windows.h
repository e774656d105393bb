// The frame's two tool windows, the overview and the magnifier: top-level windows owned by the frame
// and made by the attach step. The attach step reaches them only through these two calls, so that the
// frame does not depend on how the windows are built.
#pragma once

namespace lumen::control {

class CControlState;
class CMainFrame;

// Makes the overview window (at the state's overview rectangle, which the attach step has put on
// the screen) and the magnifier window (at its own rectangle), both owned by the frame, and hands
// each the control state.
void CreateFrameToolWindows(CMainFrame* frame, CControlState* state);

// Sets the captions of the tool windows: text 0-80 for the overview, 0-81 for the magnifier, each
// only when the translation table has it.
void TranslateFrameToolWindows(CMainFrame* frame, CControlState* state);

}  // namespace lumen::control
