// The active window: asked of, set, and followed as Qt activates the top-level windows.
#include <QApplication>
#include <QWidget>

#include "ui/window_system.h"

using namespace lumen::ui::detail;

namespace {
HWND g_active = nullptr;
}

HWND GetActiveWindow() {
  if (Find(g_active)) return g_active;
  if (QWidget* a = QApplication::activeWindow()) {
    if (Window* w = FindByWidget(a)) return w->hwnd;
  }
  return nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  Window* w = Find(hwnd);
  if (!w) return old;
  while (w->parent) w = w->parent;
  if (w->widget) w->widget->activateWindow();
  if (g_active != w->hwnd) {
    if (Find(g_active)) SendMessageA(g_active, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w->hwnd));
    g_active = w->hwnd;
    SendMessageA(w->hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

namespace lumen::ui::detail {
void NoteActivation(HWND hwnd, bool active) {
  if (active) {
    if (g_active != hwnd) {
      HWND old = g_active;
      g_active = hwnd;
      SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
  } else if (g_active == hwnd) {
    g_active = nullptr;
    SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}
}  // namespace lumen::ui::detail

HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || Find(hwnd) ? TRUE : FALSE; }
