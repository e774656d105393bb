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
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      if (!(w->style & WS_CHILD) && w->widget) w->widget->setWindowTitle(QString::fromStdString(w->text));
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      if (w->cls->kind == ClassKind::kDialog) {
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
      }
      DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH brush = ResolveBrush(w->cls->background);
      if (!brush) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_PAINT:
      if (!w->backing) {
        // Nothing of ours was ever drawn here: the widget shows the class background by itself.
        SetRectEmpty(&w->invalid);
        w->erasePending = false;
        return 0;
      } else {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
      }
      return 0;
    case WM_SETCURSOR: {
      if (w->parent && SendMessageA(w->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        if (Window* again = Find(hwnd)) {
          SetCursor(again->cls->cursor ? again->cls->cursor : LoadCursorA(nullptr, IDC_ARROW));
        }
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (w->parent) {
        LRESULT r = SendMessageA(w->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      if (w->parent) return SendMessageA(w->parent->hwnd, message, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->widget) ApplyFontToWidget(w->widget, w->font);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      QPixmap pixmap;
      if (w->widget && IconPixmap(reinterpret_cast<HICON>(lParam), &pixmap)) w->widget->setWindowIcon(QIcon(pixmap));
      return 0;
    }
    case WM_NCHITTEST: return HTCLIENT;
    case DM_GETDEFID:
      if (w->cls->kind == ClassKind::kDialog) {
        for (Window* c : w->children) {
          if (c->cls->kind == ClassKind::kButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return MAKELONG(static_cast<WORD>(c->id), DC_HASDEFID);
        }
        return MAKELONG(IDOK, DC_HASDEFID);
      }
      return 0;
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
