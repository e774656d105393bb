// Scroll bars of windows and scroll-bar controls. As on Windows the bar itself never moves the
// position: the window is told what the user did and sets the position it wants.
#include <QScrollBar>

#include <algorithm>

#include "ui/window_system.h"

namespace lumen::ui::detail {

ScrollBarState* ControlScrollState(Window* w);

ScrollBarState* ScrollState(HWND hwnd, int which) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (which == SB_HORZ) return &w->hscroll;
  if (which == SB_VERT) return &w->vscroll;
  if (which == SB_CTL) return ControlScrollState(w);
  return nullptr;
}

namespace {

int MaxPos(const SCROLLINFO& i) { return std::max(i.nMin, i.nMax - std::max<int>(int(i.nPage) - 1, 0)); }

// The window that hears of a bar's actions, the message and the lParam it gets.
bool Route(HWND hwnd, int which, HWND* target, UINT* message, LPARAM* control) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (which == SB_CTL) {
    if (!w->parent) return false;
    *target = w->parent->hwnd;
    *message = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    *control = reinterpret_cast<LPARAM>(hwnd);
  } else {
    *target = hwnd;
    *message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    *control = 0;
  }
  return true;
}

}  // namespace

void SyncScrollBar(ScrollBarState& s) {
  if (!s.bar) return;
  QSignalBlocker block(s.bar);
  s.bar->setRange(s.info.nMin, MaxPos(s.info));
  s.bar->setPageStep(std::max<int>(int(s.info.nPage), 1));
  s.bar->setSingleStep(1);
  if (!s.bar->isSliderDown()) s.bar->setSliderPosition(s.info.nPos);
  s.bar->setValue(s.info.nPos);
  s.bar->setEnabled(s.enabled && s.info.nMax > s.info.nMin);
}

bool ScrollCodeOfAction(int action, UINT* code) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: *code = SB_LINEDOWN; return true;
    case QAbstractSlider::SliderSingleStepSub: *code = SB_LINEUP; return true;
    case QAbstractSlider::SliderPageStepAdd: *code = SB_PAGEDOWN; return true;
    case QAbstractSlider::SliderPageStepSub: *code = SB_PAGEUP; return true;
    case QAbstractSlider::SliderToMinimum: *code = SB_TOP; return true;
    case QAbstractSlider::SliderToMaximum: *code = SB_BOTTOM; return true;
    case QAbstractSlider::SliderMove: *code = SB_THUMBTRACK; return true;
    default: return false;
  }
}

void ConnectScrollBar(QScrollBar* bar, HWND hwnd, int which) {
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, hwnd, which](int action) {
    UINT code;
    if (!ScrollCodeOfAction(action, &code)) return;
    HWND target;
    UINT message;
    LPARAM control;
    if (!Route(hwnd, which, &target, &message, &control)) return;
    int track = bar->sliderPosition();
    if (ScrollBarState* s = ScrollState(hwnd, which)) s->info.nTrackPos = track;
    WPARAM wp = MAKEWPARAM(code, code == SB_THUMBTRACK ? static_cast<WORD>(track) : 0);
    SendMessageA(target, message, wp, control);
    if (code != SB_THUMBTRACK) SendMessageA(target, message, MAKEWPARAM(SB_ENDSCROLL, 0), control);
    // The thumb shows the position the window chose, not the one the bar proposed.
    if (ScrollBarState* s = ScrollState(hwnd, which); s && code != SB_THUMBTRACK) bar->setSliderPosition(s->info.nPos);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, hwnd, which] {
    HWND target;
    UINT message;
    LPARAM control;
    if (!Route(hwnd, which, &target, &message, &control)) return;
    int track = bar->sliderPosition();
    SendMessageA(target, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(track)), control);
    SendMessageA(target, message, MAKEWPARAM(SB_ENDSCROLL, 0), control);
    if (ScrollBarState* s = ScrollState(hwnd, which)) {
      QSignalBlocker block(bar);
      bar->setSliderPosition(s->info.nPos);
    }
  });
}

namespace {

// Shows or hides a window's own bar; the client area changes with it.
void SetBarVisible(Window* w, int which, bool visible) {
  ScrollBarState& s = which == SB_VERT ? w->vscroll : w->hscroll;
  if (visible && !s.bar && w->widget) {
    s.bar = new QScrollBar(which == SB_VERT ? Qt::Vertical : Qt::Horizontal, w->widget);
    ConnectScrollBar(s.bar, w->hwnd, which);
    SyncScrollBar(s);
  }
  if (s.visible == visible) return;
  s.visible = visible;
  DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (visible) w->style |= bit;
  else w->style &= ~bit;
  LayoutNonClient(w);
  NotifySizeChange(w);
}

}  // namespace

}  // namespace lumen::ui::detail

using namespace lumen::ui::detail;

int SetScrollInfo(HWND hwnd, int which, const SCROLLINFO* info, BOOL redraw) {
  if (!info) return 0;
  ScrollBarState* s = ScrollState(hwnd, which);
  if (!s) return 0;
  SCROLLINFO& i = s->info;
  if (info->fMask & SIF_RANGE) {
    i.nMin = info->nMin;
    i.nMax = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) i.nPage = std::min<UINT>(info->nPage, UINT(i.nMax - i.nMin + 1));
  if (info->fMask & SIF_POS) i.nPos = info->nPos;
  i.nPos = std::clamp(i.nPos, i.nMin, MaxPos(i));
  if (which == SB_CTL) {
    SyncScrollBar(*s);
    return i.nPos;
  }
  Window* w = Find(hwnd);
  // A bar with nothing to scroll goes away unless asked to stay disabled.
  bool needed = i.nMax > i.nMin && (i.nPage == 0 || int(i.nPage) <= i.nMax - i.nMin);
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    if (needed) SetBarVisible(w, which, true);
    else if (info->fMask & SIF_DISABLENOSCROLL) s->enabled = false;
    else SetBarVisible(w, which, false);
    if (needed) s->enabled = true;
  }
  if ((w = Find(hwnd))) {
    ScrollBarState* again = ScrollState(hwnd, which);
    SyncScrollBar(*again);
    (void)redraw;
    return again->info.nPos;
  }
  return 0;
}

BOOL GetScrollInfo(HWND hwnd, int which, LPSCROLLINFO info) {
  if (!info) return FALSE;
  ScrollBarState* s = ScrollState(hwnd, which);
  if (!s) return FALSE;
  UINT mask = info->fMask;
  if (mask & SIF_RANGE) info->nMin = s->info.nMin, info->nMax = s->info.nMax;
  if (mask & SIF_PAGE) info->nPage = s->info.nPage;
  if (mask & SIF_POS) info->nPos = s->info.nPos;
  if (mask & SIF_TRACKPOS) info->nTrackPos = s->info.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw) {
  ScrollBarState* s = ScrollState(hwnd, which);
  if (!s) return 0;
  int old = s->info.nPos;
  SCROLLINFO i{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, which, &i, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int which) {
  ScrollBarState* s = ScrollState(hwnd, which);
  return s ? s->info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int which, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO i{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  return ScrollState(hwnd, which) ? (SetScrollInfo(hwnd, which, &i, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int which, LPINT minPos, LPINT maxPos) {
  ScrollBarState* s = ScrollState(hwnd, which);
  if (!s || !minPos || !maxPos) return FALSE;
  *minPos = s->info.nMin;
  *maxPos = s->info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int which, BOOL show) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (which == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (which == SB_HORZ || which == SB_BOTH) SetBarVisible(w, SB_HORZ, show != FALSE);
  if ((w = Find(hwnd)) && (which == SB_VERT || which == SB_BOTH)) SetBarVisible(w, SB_VERT, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT which, UINT arrows) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  auto set = [&](ScrollBarState* s) {
    if (!s) return;
    s->enabled = arrows != ESB_DISABLE_BOTH;
    SyncScrollBar(*s);
  };
  if (which == SB_CTL) set(ScrollState(hwnd, SB_CTL));
  if (which == SB_HORZ || which == SB_BOTH) set(&w->hscroll);
  if (which == SB_VERT || which == SB_BOTH) set(&w->vscroll);
  return TRUE;
}
