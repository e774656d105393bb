// The control's tool windows: the overview, the magnifier and the tooltip bubble of the views. The
// control state owns them (CControlState::ToolWindows); the frame's attach step makes their windows
// through CreateToolWindows, and the view reaches them through the services installed here.
#pragma once

#include <array>

#include "control/frame/birdseye_wnd.h"
#include "control/frame/bubble_wnd.h"
#include "control/frame/magnifier_wnd.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;
struct ViewServices;

class CToolWindows {
 public:
  CBirdseye Birdseye;
  CMagnifierWnd Magnifier;
  CBubble Bubble;
};

// Makes the state's tool windows, hidden, owned by its frame, at the places the preferences keep;
// nothing without a frame window, and nothing again once they exist.
void CreateToolWindows(CControlState* state);
// Sets the captions of the tool windows: text 0-80 for the overview, 0-81 for the magnifier, each
// only when the translation table has it.
void TranslateToolWindows(CControlState* state);
// The state's tool windows, or null before CreateToolWindows.
CToolWindows* ToolWindowsOf(CControlState* state);
// Hands the overview and the magnifier the active document and its view (both may be null).
void ShowDocumentInToolWindows(CControlState* state, CDocumentFile* document, CPanorelView* view);
// A document about to be deleted: the tool windows that show it show nothing.
void ForgetDocumentInToolWindows(CControlState* state, CDocumentFile* document);
// The screen rectangle of a tool window as the preferences keep it (left, top, right, bottom).
std::array<int, 4> ScreenRectOf(const CWnd& window);
// The view's services for these windows: showing and hiding them, the magnifier's cursor position,
// the overview's re-rendering and the bubble.
void InstallToolWindowServices(ViewServices* services);

}  // namespace lumen::control
