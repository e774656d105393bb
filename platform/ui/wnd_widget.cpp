// Qt events of generic windows and dialogs as window messages, packed as Windows packs them.
#include "ui/wnd_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

namespace lumen::ui::detail {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

namespace {

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

POINT GlobalPoint(const QPointF& global) { return {int(std::floor(global.x())), int(std::floor(global.y()))}; }

// The window that receives mouse input aimed at `w`: the capture window when there is one.
Window* MouseTarget(Window* w, const QPointF& global, POINT* client) {
  Window* target = w;
  if (HWND cap = CaptureWindow()) {
    if (Window* c = Find(cap)) target = c;
  }
  POINT p = GlobalPoint(global);
  ScreenToClient(target->hwnd, &p);
  *client = p;
  return target;
}

}  // namespace

WndWidget::WndWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool WndWidget::event(QEvent* e) {
  if (hwnd_ && isWindow()) {
    if (e->type() == QEvent::WindowActivate) NoteActivation(hwnd_, true);
    else if (e->type() == QEvent::WindowDeactivate) NoteActivation(hwnd_, false);
  }
  return QWidget::event(e);
}

void WndWidget::paintEvent(QPaintEvent* e) {
  HWND hwnd = hwnd_;
  Window* w = Find(hwnd);
  if (!w) return;
  QPainter painter(this);
  POINT o = ClientOrigin(w);
  SIZE cs = ClientSize(w);
  // The non-client frame: a border and the corner between two scroll bars.
  Insets in = NonClientInsets(w);
  int border = in.left;
  if (border > 0 && (w->style & WS_CHILD)) {
    painter.setPen(QColor(0, 0, 0));
    painter.drawRect(0, 0, width() - 1, height() - 1);
    if (border >= 2) {
      painter.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
      painter.drawRect(1, 1, width() - 3, height() - 3);
    }
  }
  if (w->hscroll.visible && w->vscroll.visible) {
    painter.fillRect(o.x + cs.cx, o.y + cs.cy, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL),
                     ToQColor(GetSysColor(COLOR_BTNFACE)));
  }
  QRect client(o.x, o.y, cs.cx, cs.cy);
  QRect dirty = e->rect() & client;
  if (dirty.isEmpty()) return;
  // The back buffer keeps what was drawn: the window paints only what it has been told is invalid
  // (and everything the first time), the rest is shown as it is.
  if (!IsRectEmpty(&w->invalid) || !w->paintedOnce) {
    if (!w->paintedOnce) {
      RECT all{0, 0, cs.cx, cs.cy};
      UnionRect(&w->invalid, &w->invalid, &all);
    }
    w->paintEventActive = true;
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    if (!(w = Find(hwnd))) return;
    w->paintEventActive = false;
    w->paintedOnce = true;
    SetRectEmpty(&w->invalid);
  }
  if (w->backing && w->bits) {
    // The reserved byte of DIB pixels is zero, which Qt would take for transparency: the part shown is
    // copied with it set.
    QRect area = dirty.translated(-o.x, -o.y) & QRect(0, 0, w->backWidth, w->backHeight);
    if (!area.isEmpty()) {
      QImage tile(area.size(), QImage::Format_RGB32);
      const auto* bits = static_cast<const uint32_t*>(w->bits);
      for (int y = 0; y < area.height(); ++y) {
        const uint32_t* src = bits + size_t(area.top() + y) * w->backWidth + area.left();
        auto* dst = reinterpret_cast<uint32_t*>(tile.scanLine(y));
        for (int x = 0; x < area.width(); ++x) dst[x] = src[x] | 0xFF000000u;
      }
      painter.drawImage(area.left() + o.x, area.top() + o.y, tile);
    }
  } else {
    COLORREF color;
    if (BackgroundColor(w, &color)) painter.fillRect(dirty, ToQColor(color));
  }
}

void WndWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Window* w = Find(hwnd_);
  if (!w) return;
  if (!(w->style & WS_CHILD)) {
    // The system resized a top-level window.
    QRect g = geometry();
    RECT r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    if (!EqualRect(&r, &w->rect)) {
      w->rect = r;
      LayoutNonClient(w);
      NotifySizeChange(w);
    }
  } else {
    LayoutNonClient(w);
  }
}

void WndWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  Window* w = Find(hwnd_);
  if (!w || (w->style & WS_CHILD)) return;
  QRect g = geometry();
  if (g.left() != w->rect.left || g.top() != w->rect.top) {
    OffsetRect(&w->rect, g.left() - w->rect.left, g.top() - w->rect.top);
    SendMessageA(hwnd_, WM_MOVE, 0, PointParam(w->rect.left, w->rect.top));
  }
}

void WndWidget::Mouse(QMouseEvent* e, UINT message) {
  Window* w = Find(hwnd_);
  if (!w) return;
  e->accept();
  UpdateModifierState(e->modifiers());
  UpdateButtonState(e->buttons());
  NoteCursorPos(GlobalPoint(e->globalPosition()));
  POINT pt;
  Window* target = MouseTarget(w, e->globalPosition(), &pt);
  HWND hwnd = target->hwnd;
  SetMouseWindow(target);
  bool press = message != WM_MOUSEMOVE && message != WM_LBUTTONUP && message != WM_RBUTTONUP &&
               message != WM_MBUTTONUP;
  if (press && !CaptureWindow()) {
    // A click first asks whether it activates, as the system does.
    HWND top = GetAncestor(hwnd, GA_ROOT);
    LRESULT ma = SendMessageA(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(HTCLIENT, message));
    if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    if (!Find(hwnd)) return;
  }
  if (!CaptureWindow()) {
    SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, message));
    if (!Find(hwnd)) return;
  }
  if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK) {
    Window* t = Find(hwnd);
    if (!(t->cls->style & CS_DBLCLKS)) message -= 2;  // ...DBLCLK - 2 is the ...DOWN of the same button
  }
  if (Window* t = Find(hwnd)) DeliverInput(t, message, MouseKeyFlags(), PointParam(pt.x, pt.y));
}

void WndWidget::MouseButton(QMouseEvent* e, UINT left, UINT right, UINT middle) {
  switch (e->button()) {
    case Qt::LeftButton: Mouse(e, left); break;
    case Qt::RightButton: Mouse(e, right); break;
    case Qt::MiddleButton: Mouse(e, middle); break;
    default: e->ignore(); break;
  }
}

void WndWidget::mousePressEvent(QMouseEvent* e) { MouseButton(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN); }

void WndWidget::mouseReleaseEvent(QMouseEvent* e) { MouseButton(e, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP); }

void WndWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  MouseButton(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
}

void WndWidget::mouseMoveEvent(QMouseEvent* e) { Mouse(e, WM_MOUSEMOVE); }

void WndWidget::wheelEvent(QWheelEvent* e) {
  Window* w = Find(hwnd_);
  if (!w) return;
  e->accept();
  UpdateModifierState(e->modifiers());
  UpdateButtonState(e->buttons());
  int delta = e->angleDelta().y();
  if (delta == 0) delta = e->angleDelta().x();
  if (delta == 0) return;
  POINT screen = GlobalPoint(e->globalPosition());
  NoteCursorPos(screen);
  // The wheel goes to the window with the focus when it is this one or inside it, else here.
  HWND target = hwnd_;
  if (HWND f = GetFocus(); f && (f == hwnd_ || IsChild(hwnd_, f))) target = f;
  if (Window* t = Find(target)) {
    DeliverInput(t, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<short>(delta))),
                 PointParam(screen.x, screen.y));
  }
}

bool WndWidget::DialogKey(QKeyEvent* e) {
  Window* w = Find(hwnd_);
  if (!w || w->cls->kind != ClassKind::kDialog) return false;
  const bool dialog_key = e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // A dialog inside another (a property sheet's page) leaves Enter and Escape to the dialog around it,
  // whose OK and Cancel they press.
  if (dialog_key && (w->style & WS_CHILD)) {
    e->ignore();
    return true;
  }
  if (e->key() == Qt::Key_Escape) {
    HWND cancel = GetDlgItem(hwnd_, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) return true;
    SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    return true;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    LRESULT def = SendMessageA(hwnd_, DM_GETDEFID, 0, 0);
    int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    HWND button = GetDlgItem(hwnd_, id);
    if (button && !IsWindowEnabled(button)) return true;
    SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
  }
  return false;
}

void WndWidget::keyPressEvent(QKeyEvent* e) {
  Window* w = Find(hwnd_);
  if (!w) return;
  e->accept();
  UpdateModifierState(e->modifiers());
  UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
  if (vk) UpdateKeyState(vk, true);
  if (DialogKey(e)) return;
  bool alt = e->modifiers() & Qt::AltModifier;
  UINT message = (alt || vk == VK_F1 + 9) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  LPARAM lp = 1 | (e->isAutoRepeat() ? (1 << 30) : 0) | (alt ? (1 << 29) : 0);
  HWND hwnd = hwnd_;
  if (vk) DeliverInput(w, message, vk, lp);
  // The characters the key typed, as TranslateMessage would make them.
  QString text = e->text();
  for (QChar c : text) {
    Window* again = Find(hwnd);
    if (!again) return;
    if (c.unicode() == 0x7F) continue;
    DeliverInput(again, alt ? WM_SYSCHAR : WM_CHAR, c.unicode(), lp);
  }
}

void WndWidget::keyReleaseEvent(QKeyEvent* e) {
  Window* w = Find(hwnd_);
  if (!w) return;
  e->accept();
  UpdateModifierState(e->modifiers());
  UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
  if (vk) UpdateKeyState(vk, false);
  if (w->cls->kind == ClassKind::kDialog &&
      (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
    return;
  bool alt = e->modifiers() & Qt::AltModifier;
  LPARAM lp = static_cast<LPARAM>(0xC0000001u) | (alt ? (1 << 29) : 0);
  if (vk) DeliverInput(w, alt ? WM_SYSKEYUP : WM_KEYUP, vk, lp);
}

void WndWidget::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (hwnd_) NoteFocus(hwnd_);
}

void WndWidget::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  // Focus that moves to another of our windows is noted by that window.
  if (hwnd_ && e->reason() != Qt::PopupFocusReason) {
    QWidget* next = QApplication::focusWidget();
    if (!next || !FindByWidget(next)) NoteFocusLost(hwnd_);
  }
}

void WndWidget::contextMenuEvent(QContextMenuEvent* e) {
  // A click asks for the menu through WM_RBUTTONUP; only the keyboard asks here.
  e->accept();
  if (e->reason() != QContextMenuEvent::Keyboard) return;
  if (Window* w = Find(hwnd_)) {
    DeliverInput(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), static_cast<LPARAM>(static_cast<DWORD>(-1)));
  }
}

void WndWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (Find(hwnd_)) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
}

}  // namespace lumen::ui::detail
