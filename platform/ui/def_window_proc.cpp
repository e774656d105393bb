// The default window procedure: what a window does with a message its own procedure passes on.
#include <QWidget>

#include "ui/window_system.h"

namespace {

HBRUSH ResolveBrush(HBRUSH brush) {
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  if (v > 0 && v <= 31) return GetSysColorBrush(static_cast<int>(v - 1));
  return brush;
}

}  // namespace

using namespace lumen::ui::detail;

namespace {

COLORREF BrushColor(HBRUSH brush, bool* solid) {
  *solid = false;
  brush = ResolveBrush(brush);
  if (!brush) return 0;
  LOGBRUSH lb{};
  if (GetObjectA(brush, sizeof(lb), &lb) != sizeof(lb) || lb.lbStyle != BS_SOLID) return 0;
  *solid = true;
  return lb.lbColor;
}

}  // namespace

namespace lumen::ui::detail {
// The colour a window shows where nothing has been drawn: its class background (dialogs: button face).
bool BackgroundColor(const Window* w, COLORREF* color) {
  bool solid = false;
  *color = BrushColor(w->cls->background, &solid);
  return solid;
}
}  // namespace lumen::ui::detail

namespace {

// What the default procedure does with the messages that take more than a line.

LRESULT DefaultSetText(Window* w, const char* text) {
  w->text = text ? text : "";
  if (!(w->style & WS_CHILD) && w->widget) w->widget->setWindowTitle(QString::fromStdString(w->text));
  return TRUE;
}

// A dialog's close is its Cancel button; any other window goes.
LRESULT DefaultClose(Window* w) {
  HWND hwnd = w->hwnd;
  if (w->cls->kind == ClassKind::kDialog) {
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
    return 0;
  }
  DestroyWindow(hwnd);
  return 0;
}

LRESULT DefaultEraseBackground(Window* w, HDC dc) {
  HBRUSH brush = ResolveBrush(w->cls->background);
  if (!brush) return 0;
  RECT rc;
  GetClientRect(w->hwnd, &rc);
  FillRect(dc, &rc, brush);
  return 1;
}

LRESULT DefaultPaint(Window* w) {
  if (!w->backing) {
    // Nothing of ours was ever drawn here: the widget shows the class background by itself.
    SetRectEmpty(&w->invalid);
    w->erasePending = false;
    return 0;
  }
  PAINTSTRUCT ps;
  BeginPaint(w->hwnd, &ps);
  EndPaint(w->hwnd, &ps);
  return 0;
}

// The parent may choose the cursor first; else the class cursor over the client area.
LRESULT DefaultSetCursor(Window* w, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = w->hwnd;
  if (w->parent && SendMessageA(w->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
  if (LOWORD(lParam) == HTCLIENT) {
    if (Window* again = Find(hwnd)) SetCursor(again->cls->cursor ? again->cls->cursor : LoadCursorA(nullptr, IDC_ARROW));
  }
  return FALSE;
}

LRESULT DefaultMouseActivate(Window* w, WPARAM wParam, LPARAM lParam) {
  if (w->parent) {
    LRESULT r = SendMessageA(w->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

// The right button's release asks for the context menu at that point of the screen.
LRESULT DefaultContextMenuAt(Window* w, LPARAM lParam) {
  HWND hwnd = w->hwnd;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hwnd, &pt);
  SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
  return 0;
}

LRESULT DefaultSetFont(Window* w, HFONT font) {
  w->font = font;
  if (w->widget) ApplyFontToWidget(w->widget, w->font);
  return 0;
}

LRESULT DefaultSetIcon(Window* w, HICON icon) {
  QPixmap pixmap;
  if (w->widget && IconPixmap(icon, &pixmap)) w->widget->setWindowIcon(QIcon(pixmap));
  return 0;
}

// A dialog's default button: its first default push button, else OK.
LRESULT DefaultButtonId(const Window* w) {
  if (w->cls->kind != ClassKind::kDialog) return 0;
  for (Window* c : w->children) {
    if (c->cls->kind == ClassKind::kButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return MAKELONG(static_cast<WORD>(c->id), DC_HASDEFID);
  }
  return MAKELONG(IDOK, DC_HASDEFID);
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (w->control) {
    LRESULT result = 0;
    if (w->control->Handle(message, wParam, lParam, &result)) return result;
    if (!(w = Find(hwnd))) return result;
  }
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: return DefaultSetText(w, reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: return DefaultClose(w);
    case WM_ERASEBKGND: return DefaultEraseBackground(w, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: return DefaultPaint(w);
    case WM_SETCURSOR: return DefaultSetCursor(w, wParam, lParam);
    case WM_MOUSEACTIVATE: return DefaultMouseActivate(w, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      if (w->parent) return SendMessageA(w->parent->hwnd, message, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: return DefaultContextMenuAt(w, lParam);
    case WM_SETFONT: return DefaultSetFont(w, reinterpret_cast<HFONT>(wParam));
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: return DefaultSetIcon(w, reinterpret_cast<HICON>(lParam));
    case WM_NCHITTEST: return HTCLIENT;
    case DM_GETDEFID: return DefaultButtonId(w);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
      return 0;
  }
  return 0;
}
