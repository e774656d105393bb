// CRectTracker: a rectangle with resize handles that the user moves and sizes with the mouse, and the
// rubber band that marks out a new rectangle. Track and TrackRubberBand hold the mouse until the
// button is released (Escape or the right button cancels); derived trackers draw, limit and follow
// the rectangle through their virtual functions.
#pragma once

#include <utility>
#include <vector>

#include "ui/wnd.h"

class CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker();
  CRectTracker(const RECT* rect, UINT style);
  virtual ~CRectTracker() = default;

  CRect m_rect;
  UINT m_nStyle = 0;
  int m_nHandleSize = 4;
  CSize m_sizeMin;

  void Draw(CDC* dc) const;
  void GetTrueRect(LPRECT rect) const;
  BOOL SetCursor(CWnd* wnd, UINT hitTest) const;
  int HitTest(CPoint point) const;
  int NormalizeHit(int handle) const;

  // Moves or sizes m_rect from the handle under `point` (client coordinates of `wnd`); TRUE when the
  // mouse moved and the track was not cancelled.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
  // A new rectangle from `point` to where the button is released.
  BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);

  virtual void DrawTrackerRect(const RECT* rect, CWnd* clipTo, CDC* dc, CWnd* wnd);
  virtual void AdjustRect(int handle, LPRECT rect);
  virtual void OnChangedRect(const CRect& rectOld);
  virtual UINT GetHandleMask() const;

 protected:
  BOOL TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clipTo);
  void GetHandleRect(int handle, CRect* rect) const;
  // The handles shown (none without a resize style) and their rectangles.
  std::vector<std::pair<int, CRect>> ShownHandles() const;
  bool erase_ = false;
  bool finalErase_ = false;
};
