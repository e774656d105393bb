// The trackers of the view's 3D tools, over the class library's rectangle tracker: one that draws
// nothing and turns the model as the mouse moves, and one that shows the section line being dragged.
#pragma once

#include "ui/rect_tracker.h"

namespace lumen::control {

class CPanorelView;

class CMarkupTracker : public CRectTracker {
 public:
  explicit CMarkupTracker(CPanorelView* view);
  void DrawTrackerRect(const RECT* rect, CWnd* clipTo, CDC* dc, CWnd* wnd) override;
  // The tracker's corner follows the mouse: each change of size is the mouse's movement since the last.
  void OnChangedRect(const CRect& previous) override;
  // The mouse moved during the drag: the tracked corner left the starting point.
  bool Moved() const { return moved_; }

  CPanorelView* View;
  bool Active = true;

 private:
  bool moved_ = false;
};

class CSectionLineTracker : public CRectTracker {
 public:
  // A line in not-XOR mode from the drag start to the cursor: drawn twice it is gone again, which is
  // how the base erases the previous one.
  void DrawTrackerRect(const RECT* rect, CWnd* clipTo, CDC* dc, CWnd* wnd) override;
  const CRect& LastRect() const { return last_; }

 private:
  CRect last_;
};

}  // namespace lumen::control
