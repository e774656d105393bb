#include "control/frame/frame_tool_windows.h"

namespace lumen::control {

// The overview and magnifier windows are not built yet: until they are, the frame has no tool
// windows to make or to relabel.
void CreateFrameToolWindows(CMainFrame*, CControlState*) {}

void TranslateFrameToolWindows(CMainFrame*, CControlState*) {}

}  // namespace lumen::control
