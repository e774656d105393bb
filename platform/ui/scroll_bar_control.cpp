// Scroll bar controls (the "ScrollBar" class) over Qt widgets, with the messages and notifications of
// their Win32 class.
#include <QScrollBar>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// Wraps a Qt scroll bar and answers the SBM_ messages for it. The setters and SBM_GETSCROLLINFO go
// through the public scroll functions with SB_CTL, while position and range reads come straight
// from the state kept here. ControlScrollState lends that same state out by pointer, so both ways
// work on one copy.
class ScrollBarControl : public Control {
 public:
  ScrollBarControl(Window* w, QWidget* parent) {
    state.bar = new QScrollBar((w->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    state.visible = true;
    ConnectScrollBar(state.bar, w->hwnd, SB_CTL);
    SyncScrollBar(state);
    hwnd_ = w->hwnd;
  }
  QWidget* widget() override { return state.bar; }
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case SBM_SETSCROLLINFO: *result = SetScrollInfo(hwnd_, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam)); return true;
      case SBM_GETSCROLLINFO: *result = GetScrollInfo(hwnd_, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam)); return true;
      case SBM_SETPOS: *result = SetScrollPos(hwnd_, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam)); return true;
      case SBM_GETPOS: *result = state.info.nPos; return true;
      case SBM_SETRANGE: *result = SetScrollRange(hwnd_, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE); return true;
      // Either pointer may be null, and that bound is then left out.
      case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = state.info.nMin;
        if (lParam) *reinterpret_cast<int*>(lParam) = state.info.nMax;
        *result = 0;
        return true;
    }
    return false;
  }
  ScrollBarState state;

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace

std::unique_ptr<Control> CreateScrollBarControl(Window* w, QWidget* parent) { return std::make_unique<ScrollBarControl>(w, parent); }

// Gives null for a window without a control as well as for one of another class, since
// dynamic_cast turns both into null. The pointer is borrowed and is good only while the control
// lives.
ScrollBarState* ControlScrollState(Window* w) {
  auto* c = dynamic_cast<ScrollBarControl*>(w->control.get());
  return c ? &c->state : nullptr;
}

}  // namespace lumen::ui::detail
