// Track bars (sliders) over Qt widgets, with the messages and notifications of their Win32 class.
#include <QSlider>

#include <algorithm>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// A track bar reports its moves in the scroll bars' codes.
static_assert(TB_LINEUP == SB_LINEUP && TB_LINEDOWN == SB_LINEDOWN && TB_PAGEUP == SB_PAGEUP &&
              TB_PAGEDOWN == SB_PAGEDOWN && TB_THUMBTRACK == SB_THUMBTRACK && TB_TOP == SB_TOP &&
              TB_BOTTOM == SB_BOTTOM);

class TrackBarControl : public Control {
 public:
  TrackBarControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), vertical_(w->style & TBS_VERT) {
    slider_ = new QSlider(vertical_ ? Qt::Vertical : Qt::Horizontal, parent);
    slider_->setRange(0, 100);
    slider_->setPageStep(20);
    slider_->setSingleStep(1);
    if (vertical_) slider_->setInvertedAppearance(true);  // the minimum is at the top, as on Windows
    if (w->style & TBS_NOTICKS) slider_->setTickPosition(QSlider::NoTicks);
    else if (w->style & TBS_BOTH) slider_->setTickPosition(QSlider::TicksBothSides);
    else if (w->style & TBS_TOP) slider_->setTickPosition(QSlider::TicksAbove);
    else if (w->style & TBS_AUTOTICKS) slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    HWND hwnd = hwnd_;
    QObject::connect(slider_, &QAbstractSlider::actionTriggered, slider_, [this, hwnd](int action) {
      UINT code;
      if (!ScrollCodeOfAction(action, &code)) return;
      // The position is the new one when the owner hears of it.
      { QSignalBlocker block(slider_); slider_->setValue(slider_->sliderPosition()); }
      Scroll(hwnd, code, code == TB_THUMBTRACK ? slider_->value() : 0);
      if (code != TB_THUMBTRACK && Find(hwnd)) Scroll(hwnd, TB_ENDTRACK, 0);
    });
    QObject::connect(slider_, &QAbstractSlider::sliderReleased, slider_, [this, hwnd] {
      Scroll(hwnd, TB_THUMBPOSITION, slider_->value());
      if (Find(hwnd)) Scroll(hwnd, TB_ENDTRACK, 0);
      if (Find(hwnd)) NotifyHeader(hwnd, NM_RELEASEDCAPTURE);
    });
  }

  QWidget* widget() override { return slider_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    QSignalBlocker block(slider_);
    switch (message) {
      case TBM_GETPOS: *result = slider_->value(); return true;
      case TBM_SETPOS: slider_->setValue(static_cast<int>(lParam)); *result = 0; return true;
      case TBM_SETRANGE:
        slider_->setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        *result = 0;
        return true;
      case TBM_SETRANGEMIN: slider_->setMinimum(static_cast<int>(lParam)); *result = 0; return true;
      case TBM_SETRANGEMAX: slider_->setMaximum(static_cast<int>(lParam)); *result = 0; return true;
      case TBM_GETRANGEMIN: *result = slider_->minimum(); return true;
      case TBM_GETRANGEMAX: *result = slider_->maximum(); return true;
      case TBM_SETTICFREQ: slider_->setTickInterval(std::max<int>(static_cast<int>(wParam), 1)); *result = 0; return true;
      case TBM_SETTIC: *result = TRUE; return true;
      case TBM_SETPAGESIZE: *result = slider_->pageStep(); slider_->setPageStep(static_cast<int>(lParam)); return true;
      case TBM_GETPAGESIZE: *result = slider_->pageStep(); return true;
      case TBM_SETLINESIZE: *result = slider_->singleStep(); slider_->setSingleStep(static_cast<int>(lParam)); return true;
      case TBM_GETLINESIZE: *result = slider_->singleStep(); return true;
    }
    return false;
  }

 private:
  void Scroll(HWND hwnd, UINT code, int pos) {
    Window* w = Find(hwnd);
    if (!w || !w->parent) return;
    SendMessageA(w->parent->hwnd, vertical_ ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(hwnd));
  }

  HWND hwnd_;
  bool vertical_;
  QSlider* slider_;
};

}  // namespace

std::unique_ptr<Control> CreateTrackBarControl(Window* w, QWidget* parent) { return std::make_unique<TrackBarControl>(w, parent); }

}  // namespace lumen::ui::detail
