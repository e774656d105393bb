// Painting of windows: the update region (kept as its bounding rectangle), BeginPaint and EndPaint on
// the back buffer, and scrolling of window contents.
#include <QApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "gdi/qt_device.h"
#include "ui/window_system.h"

using namespace lumen::ui::detail;

namespace {

QRect WidgetRect(const Window* w, const RECT& client) {
  POINT o = ClientOrigin(w);
  return QRect(client.left + o.x, client.top + o.y, client.right - client.left, client.bottom - client.top);
}

}  // namespace

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = Find(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  EnsureBacking(w);
  if (!w->backing) return nullptr;
  HDC dc = lumen::gdi::CreateWindowSurfaceDC(w->backing);
  if (!dc) return nullptr;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT paint;
  IntersectRect(&paint, &w->invalid, &client);
  SetRectEmpty(&w->invalid);
  // Drawing is kept to what needs painting, as the update region clips a paint DC.
  IntersectClipRect(dc, paint.left, paint.top, paint.right, paint.bottom);
  ps->hdc = dc;
  ps->rcPaint = paint;
  w->paintDC = dc;
  if (w->erasePending) {
    w->erasePending = false;
    ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  Window* w = Find(hwnd);
  if (w && w->paintDC == ps->hdc) w->paintDC = nullptr;
  DeleteDC(ps->hdc);
  if (w) ShowBacking(w);
  return TRUE;
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!OnUiThread()) {
    RECT copy = rect ? *rect : RECT{};
    bool whole = rect == nullptr;
    QMetaObject::invokeMethod(
        qApp, [=] { InvalidateRect(hwnd, whole ? nullptr : &copy, erase); }, Qt::QueuedConnection);
    return TRUE;
  }
  if (!hwnd) {
    for (Window* t : TopLevelWindows()) InvalidateRect(t->hwnd, nullptr, erase);
    return TRUE;
  }
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT r = client;
  if (rect && !IntersectRect(&r, rect, &client)) return TRUE;
  UnionRect(&w->invalid, &w->invalid, &r);
  if (erase) w->erasePending = true;
  if (w->widget) w->widget->update(WidgetRect(w, r));
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    SetRectEmpty(&w->invalid);
    return TRUE;
  }
  RECT rest;
  SubtractRect(&rest, &w->invalid, rect);
  w->invalid = rest;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->invalid;
  return IsRectEmpty(&w->invalid) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (IsRectEmpty(&w->invalid) || !IsWindowVisible(hwnd)) return TRUE;
  // The window paints now; Qt shows the result when it next paints.
  SendMessageA(hwnd, WM_PAINT, 0, 0);
  if ((w = Find(hwnd))) {
    w->paintedOnce = true;
    if (w->widget) w->widget->update();
  }
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT box;
  const RECT* area = rect;
  if (!area && region && GetRgnBox(region, &box) != 0) area = &box;
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, area, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, area);
  if (flags & RDW_ALLCHILDREN) {
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND c : kids) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                   UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT area = scroll ? *scroll : client;
  if (clip) IntersectRect(&area, &area, clip);
  IntersectRect(&area, &area, &client);
  RECT exposed{};
  if (w->backing && w->bits && !IsRectEmpty(&area)) {
    // Moves what is drawn inside `area` by dx, dy; what comes into view is invalid.
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT keep;
    IntersectRect(&keep, &moved, &area);
    std::vector<uint32_t> copy(static_cast<const uint32_t*>(w->bits),
                               static_cast<const uint32_t*>(w->bits) + size_t(w->backWidth) * w->backHeight);
    auto* px = static_cast<uint32_t*>(w->bits);
    for (LONG y = keep.top; y < keep.bottom; ++y) {
      if (y < 0 || y >= w->backHeight || y - dy < 0 || y - dy >= w->backHeight) continue;
      for (LONG x = keep.left; x < keep.right; ++x) {
        if (x < 0 || x >= w->backWidth || x - dx < 0 || x - dx >= w->backWidth) continue;
        px[size_t(y) * w->backWidth + x] = copy[size_t(y - dy) * w->backWidth + (x - dx)];
      }
    }
    SubtractRect(&exposed, &area, &keep);
    if (IsRectEmpty(&keep)) exposed = area;
  } else {
    exposed = area;
  }
  if (!scroll || (flags & SW_SCROLLCHILDREN)) {
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids) {
      if (Window* c = Find(k)) {
        SetWindowPos(k, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  if (update) SetRectRgn(update, exposed.left, exposed.top, exposed.right, exposed.bottom);
  if (updateRect) *updateRect = exposed;
  if (flags & SW_INVALIDATE) InvalidateRect(hwnd, &exposed, (flags & SW_ERASE) ? TRUE : FALSE);
  if (w->widget) w->widget->update();
  return IsRectEmpty(&exposed) ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                        SW_INVALIDATE | (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}
