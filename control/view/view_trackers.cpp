#include "control/view/view_trackers.h"

#include "control/view/panorel_view.h"

namespace lumen::control {

CMarkupTracker::CMarkupTracker(CPanorelView* view) : View(view) { m_sizeMin = CSize(0, 0); }

// Turning the model is all the feedback the drag needs.
void CMarkupTracker::DrawTrackerRect(const RECT*, CWnd*, CDC*, CWnd*) {}

void CMarkupTracker::OnChangedRect(const CRect& previous) {
  if (!Active || !View) return;
  const int dx = m_rect.Width() - previous.Width();
  const int dy = m_rect.Height() - previous.Height();
  if (m_rect.Width() != 0 || m_rect.Height() != 0) moved_ = true;
  if (dx != 0 || dy != 0) View->Rotate3D(dx, dy);
}

void CSectionLineTracker::DrawTrackerRect(const RECT* rect, CWnd* clipTo, CDC* dc, CWnd* wnd) {
  CRect line(rect);
  // The clipping window, when there is one, has client coordinates of its own.
  if (clipTo && wnd && clipTo != wnd) wnd->MapWindowPoints(clipTo, &line);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = dc->SelectObject(pen);
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  dc->MoveTo(line.left, line.top);
  dc->LineTo(line.right, line.bottom);
  dc->SetROP2(rop);
  dc->SelectObject(old);
  DeleteObject(pen);
  last_ = CRect(rect);
}

}  // namespace lumen::control
