// The rectangle tracker and its modal mouse loop.
#include "ui/rect_tracker.h"

#include <algorithm>

#include "ui/modal.h"
#include "ui/window_system.h"

// Style 0 shows no handles, so HitTest answers only hitMiddle or hitNothing until m_nStyle is set.
CRectTracker::CRectTracker() = default;

CRectTracker::CRectTracker(const RECT* rect, UINT style) : m_rect(rect), m_nStyle(style) {}

// Bit n stands for the handle with TrackerHit value n: 0x0F is the four corners, 0x50 top and
// bottom, 0xA0 right and left. With handle size 4 an edge pair needs a side over 16, so 17 shows
// it and 16 does not.
UINT CRectTracker::GetHandleMask() const {
  // Corners always; the edge handles only where the rectangle is long enough to hold them.
  UINT mask = 0x0F;
  int size = m_nHandleSize * 3;
  // The sides are compared by size alone, since an inverted rectangle has negative ones.
  if (std::abs(m_rect.Width()) - size > 4) mask |= 0x50;
  if (std::abs(m_rect.Height()) - size > 4) mask |= 0xA0;
  return mask;
}

// Works on the normalized rectangle, so `handle` means a place on screen here. HitTest translates
// it to m_rect's own edges afterwards through NormalizeHit.
void CRectTracker::GetHandleRect(int handle, CRect* rect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int size = m_nHandleSize;
  int x, y;
  switch (handle) {
    case hitTopLeft: x = r.left, y = r.top; break;
    case hitTopRight: x = r.right, y = r.top; break;
    case hitBottomRight: x = r.right, y = r.bottom; break;
    case hitBottomLeft: x = r.left, y = r.bottom; break;
    case hitTop: x = (r.left + r.right) / 2, y = r.top; break;
    case hitRight: x = r.right, y = (r.top + r.bottom) / 2; break;
    case hitBottom: x = (r.left + r.right) / 2, y = r.bottom; break;
    case hitLeft: x = r.left, y = (r.top + r.bottom) / 2; break;
    // hitMiddle and other values give the whole rectangle.
    default: *rect = r; return;
  }
  // Handles sit inside the rectangle or straddle outside it as the style says.
  int offset = (m_nStyle & resizeOutside) ? 0 : size / 2;
  // Inside wins when both resize styles are set.
  if (m_nStyle & resizeInside) offset = size;
  int left = x - size / 2, top = y - size / 2;
  // With size 4 the left handle starts at x - 2. Inside adds 4 - 2, so it covers x to x + 4;
  // outside adds 0 - 2, so it covers x - 4 to x. The right and bottom handles mirror this by
  // subtracting.
  if (handle == hitTopLeft || handle == hitBottomLeft || handle == hitLeft) left += offset - size / 2;
  if (handle == hitTopRight || handle == hitBottomRight || handle == hitRight) left -= offset - size / 2;
  if (handle == hitTopLeft || handle == hitTopRight || handle == hitTop) top += offset - size / 2;
  if (handle == hitBottomLeft || handle == hitBottomRight || handle == hitBottom) top -= offset - size / 2;
  *rect = CRect(left, top, left + size, top + size);
}

void CRectTracker::GetTrueRect(LPRECT rect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  // Outside handles reach one handle size beyond the rectangle on each side.
  if (m_nStyle & (resizeOutside | hatchedBorder)) r.InflateRect(m_nHandleSize, m_nHandleSize);
  *rect = r;
}

// Draw and HitTest both take their handles from here, so a handle that is drawn can also be hit.
// An override of GetHandleMask changes both at once.
std::vector<std::pair<int, CRect>> CRectTracker::ShownHandles() const {
  std::vector<std::pair<int, CRect>> shown;
  if (!(m_nStyle & (resizeInside | resizeOutside))) return shown;
  UINT mask = GetHandleMask();
  for (int h = 0; h < 8; ++h) {
    if (!(mask & (1u << h))) continue;
    CRect r;
    GetHandleRect(h, &r);
    shown.emplace_back(h, r);
  }
  return shown;
}

// Handles are tried before the interior, otherwise those inside the rectangle would count as
// hitMiddle. Corners have the lower numbers and win where handles overlap.
int CRectTracker::HitTest(CPoint point) const {
  for (auto [handle, r] : ShownHandles()) {
    // One pixel of tolerance around each handle.
    r.InflateRect(1, 1);
    if (r.PtInRect(point)) return NormalizeHit(handle);
  }
  CRect r = m_rect;
  r.NormalizeRect();
  return r.PtInRect(point) ? hitMiddle : hitNothing;
}

int CRectTracker::NormalizeHit(int handle) const {
  if (handle == hitMiddle || handle == hitNothing) return handle;
  // An inverted rectangle swaps its handles.
  bool flipX = m_rect.Width() < 0, flipY = m_rect.Height() < 0;
  // Indexed by the place on screen, giving the edge of m_rect found there. With a negative width,
  // the top left on screen is hitTopRight. If the height is negative too, kFlipY turns that into
  // hitBottomRight.
  static const int kFlipX[] = {hitTopRight, hitTopLeft, hitBottomLeft, hitBottomRight, hitTop, hitLeft, hitBottom, hitRight};
  static const int kFlipY[] = {hitBottomLeft, hitBottomRight, hitTopRight, hitTopLeft, hitBottom, hitRight, hitTop, hitLeft};
  if (flipX) handle = kFlipX[handle];
  if (flipY) handle = kFlipY[handle];
  return handle;
}

BOOL CRectTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
  if (!wnd || hitTest != HTCLIENT) return FALSE;
  CPoint p;
  ::GetCursorPos(&p);
  wnd->ScreenToClient(&p);
  int hit = HitTest(p);
  // Off the tracker, the cursor is left to the caller.
  if (hit < 0) return FALSE;
  // Indexed by TrackerHit, so the order must match the enum, with hitMiddle as the ninth entry.
  LPCSTR shapes[] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEWE, IDC_SIZEALL};
  ::SetCursor(::LoadCursorA(nullptr, shapes[hit]));
  return TRUE;
}

void CRectTracker::Draw(CDC* dc) const {
  if (!dc) return;
  CRect r = m_rect;
  r.NormalizeRect();
  int saved = dc->SaveDC();
  // m_rect is in device pixels, so the caller's mapping and origin are set aside until RestoreDC.
  dc->SetMapMode(MM_TEXT);
  dc->SetViewportOrg(0, 0);
  if (m_nStyle & (solidLine | dottedLine)) {
    HPEN pen = ::CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
    HGDIOBJ oldPen = dc->SelectObject(pen);
    HGDIOBJ oldBrush = dc->SelectStockObject(NULL_BRUSH);
    // Rectangle leaves out its right and bottom edges, hence the + 1. The null brush keeps the
    // inside untouched.
    dc->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
    // The pen must be out of the device context before it is deleted.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    ::DeleteObject(pen);
  }
  for (const auto& [handle, hr] : ShownHandles()) dc->FillSolidRect(&hr, RGB(0, 0, 0));
  dc->RestoreDC(saved);
}

void CRectTracker::DrawTrackerRect(const RECT* rect, CWnd* clipTo, CDC* dc, CWnd*) {
  CRect r(rect);
  r.NormalizeRect();
  if (clipTo) {
    CRect clip;
    clipTo->GetClientRect(&clip);
    r.IntersectRect(&r, &clip);
  }
  // The focus rectangle inverts what is under it, so drawing it twice puts back the picture.
  dc->DrawFocusRect(&r);
}

// Called with the proposed rectangle before it is stored, so whatever an override changes is what
// gets compared, stored and drawn.
void CRectTracker::AdjustRect(int, LPRECT) {}

// Called after m_rect has changed, with the rectangle before the change, and once more when a
// cancelled drag puts the old one back.
void CRectTracker::OnChangedRect(const CRect&) {}

// A cancelled or unmoved drag returns FALSE and is not normalized. Dragging the right edge of
// 10..50 to -5 gives 10..-5, which becomes -5..10 unless allowInvert is set.
BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo) {
  int hit = HitTest(point);
  if (hit < 0) return FALSE;
  BOOL ok = TrackHandle(hit, wnd, point, clipTo);
  if (ok && !allowInvert) m_rect.NormalizeRect();
  return ok;
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert) {
  // The former rectangle is dropped before the drag starts, so a cancel leaves an empty rectangle
  // at `point`. Dragging the bottom right corner from (10, 10) to (4, 30) gives a width of -6,
  // kept when allowInvert is TRUE.
  m_rect = CRect(point, point);
  BOOL ok = TrackHandle(hitBottomRight, wnd, point, nullptr);
  if (ok && !allowInvert) m_rect.NormalizeRect();
  return ok;
}

namespace {

// `saved` moved or sized by `handle` as far as the mouse went from `start` to `p`.
CRect HandleDraggedRect(int handle, CRect r, CPoint start, CPoint p) {
  // Measured from the start of the drag, not from the last move, so limits applied by AdjustRect
  // do not add up along the way.
  int dx = p.x - start.x, dy = p.y - start.y;
  switch (handle) {
    case CRectTracker::hitMiddle: r.OffsetRect(dx, dy); break;
    case CRectTracker::hitTopLeft: r.left += dx, r.top += dy; break;
    case CRectTracker::hitTopRight: r.right += dx, r.top += dy; break;
    case CRectTracker::hitBottomRight: r.right += dx, r.bottom += dy; break;
    case CRectTracker::hitBottomLeft: r.left += dx, r.bottom += dy; break;
    case CRectTracker::hitTop: r.top += dy; break;
    case CRectTracker::hitRight: r.right += dx; break;
    case CRectTracker::hitBottom: r.bottom += dy; break;
    case CRectTracker::hitLeft: r.left += dx; break;
  }
  return r;
}

// One drag of a tracker's handle: the rectangle drawn on screen last and how the drag ends.
struct TrackerDrag {
  CRectTracker* tracker;
  int handle;
  CWnd* wnd;
  // Kept apart from `wnd` so that IsWindow can tell whether the window was destroyed during the
  // drag.
  HWND hwnd;
  CPoint start;
  CWnd* clipTo;
  CRect saved;
  // A copy of what was drawn, because only the very same outline takes itself off the screen.
  CRect drawn{};
  bool haveDrawn = false;
  bool done = false, cancelled = false, moved = false;

  // Takes the last outline off and draws `next`, if any; the outline inverts, so twice is nothing.
  void Redraw(const CRect* next) {
    CClientDC dc(CWnd::FromHandle(hwnd));
    if (haveDrawn) tracker->DrawTrackerRect(&drawn, clipTo, &dc, wnd);
    haveDrawn = next != nullptr;
    if (!next) return;
    drawn = *next;
    tracker->DrawTrackerRect(&drawn, clipTo, &dc, wnd);
  }

  void Follow(CPoint p) {
    CRect old = tracker->m_rect;
    CRect r = HandleDraggedRect(handle, saved, start, p);
    tracker->AdjustRect(handle, &r);
    // A move that AdjustRect cancels out neither redraws nor counts as movement.
    if (r == tracker->m_rect) return;
    tracker->m_rect = r;
    moved = true;
    Redraw(&tracker->m_rect);
    tracker->OnChangedRect(old);
  }

  void End(bool cancel) {
    done = true;
    cancelled = cancelled || cancel;
    // `done` is only a flag; the waiting loop has to wake up to see it.
    lumen::ui::WakeModalLoop();
  }

  // The mouse and the keyboard belong to the drag while it lasts.
  bool OnMessage(const MSG* msg) {
    switch (msg->message) {
      case WM_MOUSEMOVE:
        // The coordinates are signed, since a captured mouse can be left of or above the window.
        Follow(CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)));
        return true;
      case WM_LBUTTONUP:
        // The release point may differ from the last move, so it is followed before the drag ends.
        Follow(CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)));
        End(false);
        return true;
      case WM_RBUTTONDOWN: End(true); return true;
      case WM_KEYDOWN:
        if (msg->wParam == VK_ESCAPE) End(true);
        return true;
      case WM_LBUTTONDOWN:
      case WM_KEYUP:
      case WM_CHAR: return true;
    }
    // Painting and other messages are not claimed by the drag.
    return false;
  }

  // Holds the mouse until the drag ends, the window goes, or the capture is taken away.
  void Run() {
    ::SetCapture(hwnd);
    // The hook holds `this`, a drag on TrackHandle's stack, so it has to be removed before Run
    // returns.
    lumen::ui::detail::SetTrackingHook([this](MSG* msg) { return OnMessage(msg); });
    lumen::ui::ModalRequest request;
    request.kind = lumen::ui::ModalKind::kTracker;
    request.window = hwnd;
    lumen::ui::RunModalLoop(
        request, [this] { return done || !::IsWindow(hwnd) || ::GetCapture() != hwnd; },
        [this](const lumen::ui::ModalAnswer&) { cancelled = done = true; });
    lumen::ui::detail::SetTrackingHook(nullptr);
    // The last outline comes off only if the window still exists, and the capture is released only
    // if it is still held here.
    if (::IsWindow(hwnd)) {
      Redraw(nullptr);
      if (::GetCapture() == hwnd) ::ReleaseCapture();
    }
    if (!done) cancelled = true;  // the capture was taken away
  }
};

}  // namespace

BOOL CRectTracker::TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clipTo) {
  if (!wnd || !wnd->m_hWnd) return FALSE;
  TrackerDrag drag{this, handle, wnd, wnd->m_hWnd, point, clipTo, m_rect};
  drag.Run();
  if (drag.cancelled) {
    // OnChangedRect calls made during the drag announced rectangles that no longer hold, so going
    // back is announced as well.
    CRect old = m_rect;
    m_rect = drag.saved;
    if (old != m_rect) OnChangedRect(old);
    return FALSE;
  }
  return drag.moved ? TRUE : FALSE;
}
