// Where windows stand: the non-client frame, the client area's size and origin, the Qt widget's
// placement and the size notifications; showing, enabling, moving and sizing windows, mapping
// points between them, and the relations of parents, owners and siblings.
#include <QMenuBar>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "ui/window_system.h"

namespace lumen::ui::detail {

Insets NonClientInsets(const Window* w) {
  Insets in;
  if (w->cls->kind != ClassKind::kGeneric && w->cls->kind != ClassKind::kDialog) return in;
  int border = 0;
  if (w->style & WS_CHILD) {
    if (w->style & WS_BORDER) border += 1;
    if (w->exStyle & WS_EX_CLIENTEDGE) border += 2;
    if (w->exStyle & WS_EX_STATICEDGE) border += 1;
  }
  in.left = in.top = in.right = in.bottom = border;
  if (w->menuBar) in.top += w->menuBar->sizeHint().height();
  if (w->vscroll.visible) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (w->hscroll.visible) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}

SIZE ClientSize(const Window* w) {
  Insets in = NonClientInsets(w);
  LONG cx = w->rect.right - w->rect.left - in.left - in.right;
  LONG cy = w->rect.bottom - w->rect.top - in.top - in.bottom;
  return {std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

POINT ClientOrigin(const Window* w) {
  Insets in = NonClientInsets(w);
  return {in.left, in.top};
}

void LayoutNonClient(Window* w) {
  if (w->cls->kind != ClassKind::kGeneric && w->cls->kind != ClassKind::kDialog) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  int border = 0;
  if (w->style & WS_CHILD) {
    if (w->style & WS_BORDER) border += 1;
    if (w->exStyle & WS_EX_CLIENTEDGE) border += 2;
    if (w->exStyle & WS_EX_STATICEDGE) border += 1;
  }
  int menuHeight = 0;
  if (w->menuBar) {
    menuHeight = w->menuBar->sizeHint().height();
    w->menuBar->setGeometry(border, border, std::max(width - 2 * border, 0), menuHeight);
  }
  int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
  int top = border + menuHeight;
  int innerW = std::max(width - 2 * border, 0), innerH = std::max(height - border - top, 0);
  if (w->vscroll.bar) {
    w->vscroll.bar->setVisible(w->vscroll.visible);
    int h = innerH - (w->hscroll.visible ? sbh : 0);
    w->vscroll.bar->setGeometry(border + innerW - sbw, top, sbw, std::max(h, 0));
  }
  if (w->hscroll.bar) {
    w->hscroll.bar->setVisible(w->hscroll.visible);
    int ww = innerW - (w->vscroll.visible ? sbw : 0);
    w->hscroll.bar->setGeometry(border, top + innerH - sbh, std::max(ww, 0), sbh);
  }
}

void ApplyGeometry(Window* w) {
  if (!w->widget) return;
  QRect r(w->rect.left, w->rect.top, std::max<LONG>(w->rect.right - w->rect.left, 0),
          std::max<LONG>(w->rect.bottom - w->rect.top, 0));
  if (w->cls->kind == ClassKind::kComboBox) {
    // The list drops down over other windows: the control itself is one line high.
    int h = w->widget->sizeHint().height();
    r.setHeight(h);
    w->rect.bottom = w->rect.top + h;
  }
  if (w->parent) {
    POINT o = ClientOrigin(w->parent);
    r.translate(o.x, o.y);
  }
  if (w->widget->geometry() != r) w->widget->setGeometry(r);
  LayoutNonClient(w);
}

void NotifySizeChange(Window* w, bool force) {
  SIZE s = ClientSize(w);
  if (!force && s.cx == w->sentClientSize.cx && s.cy == w->sentClientSize.cy) return;
  w->sentClientSize = s;
  // A new size makes the whole client area invalid, as the class library's windows redraw then.
  w->invalid = {0, 0, s.cx, s.cy};
  w->erasePending = true;
  HWND hwnd = w->hwnd;
  // Children sit in the client area, which a change of the non-client area moves.
  for (Window* c : w->children) ApplyGeometry(c);
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.cx, s.cy));
  if (Window* again = Find(hwnd)) {
    if (again->widget) again->widget->update();
  }
}

}  // namespace lumen::ui::detail

using namespace lumen::ui::detail;

BOOL IsWindowVisible(HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
  return Find(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  for (Window* p = w ? w->parent : nullptr; p; p = p->parent) {
    if (p->hwnd == parent) return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (w->widget) w->widget->setEnabled(enable != FALSE);
  if (!enable && GetCapture() == hwnd) ReleaseCapture();
  SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool show = command != SW_HIDE;
  if (show == bool(wasVisible)) {
    if (show && !(w->style & WS_CHILD) && w->widget) {
      if (command == SW_SHOWMAXIMIZED) w->widget->showMaximized();
    }
    return wasVisible;
  }
  SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!(w = Find(hwnd))) return wasVisible;
  if (show) {
    w->style |= WS_VISIBLE;
    SIZE cs = ClientSize(w);
    w->invalid = {0, 0, cs.cx, cs.cy};
    w->erasePending = true;
    if (w->widget) {
      w->widget->setVisible(true);
      if (!(w->style & WS_CHILD) && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
          command != SW_SHOWMINNOACTIVE)
        w->widget->activateWindow();
    }
  } else {
    w->style &= ~WS_VISIBLE;
    if (w->widget) w->widget->setVisible(false);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT old = w->rect;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) pos.x = old.left, pos.y = old.top;
  if (flags & SWP_NOSIZE) pos.cx = old.right - old.left, pos.cy = old.bottom - old.top;
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Find(hwnd))) return FALSE;
  pos.cx = std::max(pos.cx, 0);
  pos.cy = std::max(pos.cy, 0);
  if (!(w->style & WS_CHILD)) LimitToMaxTrackSize(&pos.cx, &pos.cy);
  w->rect = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  ApplyGeometry(w);
  if (!(flags & SWP_NOZORDER) && w->widget) {
    std::vector<Window*>* siblings = w->parent ? &w->parent->children : nullptr;
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
      w->widget->raise();
      if (siblings) std::erase(*siblings, w), siblings->insert(siblings->begin(), w);
    } else if (insertAfter == HWND_BOTTOM) {
      w->widget->lower();
      if (siblings) std::erase(*siblings, w), siblings->push_back(w);
    } else if (Window* after = Find(insertAfter); after && siblings && after->parent == w->parent) {
      w->widget->stackUnder(after->widget);
      std::erase(*siblings, w);
      siblings->insert(std::find(siblings->begin(), siblings->end(), after) + 1, w);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!(w = Find(hwnd))) return TRUE;
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Find(hwnd))) return TRUE;
  if (old.left != w->rect.left || old.top != w->rect.top) {
    // WM_MOVE carries where the client area now starts.
    Insets in = NonClientInsets(w);
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + in.left, w->rect.top + in.top));
  }
  if ((w = Find(hwnd))) NotifySizeChange(w);
  if ((w = Find(hwnd)) && !(flags & SWP_NOREDRAW) && w->widget) w->widget->update();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  SIZE s = ClientSize(w);
  *rect = {0, 0, s.cx, s.cy};
  return TRUE;
}

namespace {
// The screen position of the window rectangle's top-left corner, for a top-level window.
POINT ScreenOfTopLevel(const Window* w) {
  if (w->embedded && w->widget) {
    QPoint global = w->widget->mapToGlobal(QPoint(0, 0));
    return {global.x(), global.y()};
  }
  return {w->rect.left, w->rect.top};
}

// The screen position of the client origin.
POINT ScreenOfClient(const Window* w) {
  POINT p = w->parent ? POINT{w->rect.left, w->rect.top} : ScreenOfTopLevel(w);
  Insets in = NonClientInsets(w);
  p.x += in.left;
  p.y += in.top;
  if (w->parent) {
    POINT pp = ScreenOfClient(w->parent);
    p.x += pp.x;
    p.y += pp.y;
  }
  return p;
}
}  // namespace

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  if (w->parent) {
    POINT o = ScreenOfClient(w->parent);
    OffsetRect(rect, o.x, o.y);
  } else if (w->embedded) {
    POINT o = ScreenOfTopLevel(w);
    OffsetRect(rect, o.x - w->rect.left, o.y - w->rect.top);
  }
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ScreenOfClient(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ScreenOfClient(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (Window* f = Find(from)) a = ScreenOfClient(f);
  if (Window* t = Find(to)) b = ScreenOfClient(t);
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  return w->parent ? w->parent->hwnd : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  Window* w = Find(child);
  Window* p = Find(newParent);
  if (!w || (newParent && !p) || !(w->style & WS_CHILD)) return nullptr;
  for (Window* a = p; a; a = a->parent) {
    if (a == w) return nullptr;  // a window cannot become its own descendant
  }
  HWND old = w->parent ? w->parent->hwnd : nullptr;
  if (!p) return nullptr;
  std::erase(w->parent->children, w);
  w->parent = p;
  p->children.push_back(w);
  if (w->widget) {
    bool visible = w->widget->isVisibleTo(w->widget->parentWidget());
    w->widget->setParent(p->widget);
    ApplyGeometry(w);
    w->widget->setVisible(visible);
  }
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (flags == GA_PARENT) return w->parent ? w->parent->hwnd : nullptr;
  while (w->parent) w = w->parent;
  if (flags == GA_ROOTOWNER) {
    while (Window* o = Find(w->owner)) w = o;
  }
  return w->hwnd;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->hwnd;
  if (relation == GW_OWNER) return w->owner;
  const std::vector<Window*> list = w->parent ? w->parent->children : TopLevelWindows();
  auto it = std::find(list.begin(), list.end(), w);
  if (it == list.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return list.front()->hwnd;
    case GW_HWNDLAST: return list.back()->hwnd;
    case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return it == list.begin() ? nullptr : (*(it - 1))->hwnd;
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) {
    const std::vector<Window*> tops = TopLevelWindows();
    return tops.empty() ? nullptr : tops.front()->hwnd;
  }
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = Find(dialog);
  if (!w) return nullptr;
  for (Window* c : w->children) {
    if (static_cast<int>(c->id) == id) return c->hwnd;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

HWND GetDesktopWindow() { return nullptr; }

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* w = Find(parent);
  if (!w) return nullptr;
  SIZE s = ClientSize(w);
  if (pt.x < 0 || pt.y < 0 || pt.x >= s.cx || pt.y >= s.cy) return nullptr;
  for (Window* c : w->children) {
    if (PtInRect(&c->rect, pt)) return c->hwnd;
  }
  return parent;
}

HWND WindowFromPoint(POINT pt) {
  std::vector<Window*> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = *it;
    if (!(w->style & WS_VISIBLE) || !PtInRect(&w->rect, pt)) continue;
    // Descend to the deepest visible child under the point.
    for (;;) {
      POINT c = pt;
      ScreenToClient(w->hwnd, &c);
      Window* hit = nullptr;
      for (Window* ch : w->children) {
        if ((ch->style & WS_VISIBLE) && PtInRect(&ch->rect, c)) {
          hit = ch;
          break;
        }
      }
      if (!hit) return w->hwnd;
      w = hit;
    }
  }
  return nullptr;
}
