// CPaneWindow, the window a docking pane of the frame holds: a plain child window, made the first
// time its pane is shown, that is filled from the active document view. The panes' lists are built
// on it; by itself it only remembers what it shows.
#pragma once

#include "ui/wnd.h"

class CDocumentFile;

namespace lumen::control {

class CControlState;
class CPanorelView;

// A column of a pane's list: its title (a text number of section 0, the English fallback) and its
// share of the list's width.
struct PaneColumnSpec {
  int title;
  const char* fallback;
  int share;
};

class CPaneWindow : public CWnd {
 public:
  // Rebuilds the window's content from the view and its document (force: also when they are the same
  // as before). The view and document stay the caller's.
  virtual void Fill(CPanorelView* view, CDocumentFile* document, int force);
  // Empties the window when no document is left.
  virtual void Clear();
  // A window of its own class, whatever the caller names: the panes' own handlers answer its messages.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // Places a child one pixel in from every side of the window, from `top` down (what stands above
  // it takes `top` pixels); nothing while the child has no window.
  void PlaceInset(CWnd* child, int top = 0);
  // The one-pixel shadow line around an inset child, as the pane paints it.
  void FrameInset(CDC* dc, CWnd* child);

  // Given by the frame's attach step.
  CControlState* State = nullptr;
  CPanorelView* View = nullptr;
  CDocumentFile* Document = nullptr;
  // How often the window was filled.
  int Fills = 0;
};

}  // namespace lumen::control
