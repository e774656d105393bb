// Progress bars over Qt widgets, with the messages and notifications of their Win32 class.
#include <QProgressBar>

#include <algorithm>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// Keeps range, position and step itself and mirrors the first two into the Qt bar, so replies come
// from these fields. Messages that change a value store the old one in *result first.
class ProgressControl : public Control {
 public:
  ProgressControl(Window* w, QWidget* parent) {
    bar_ = new QProgressBar(parent);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    if (w->style & PBS_VERTICAL) bar_->setOrientation(Qt::Vertical);
  }
  QWidget* widget() override { return bar_; }
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case PBM_SETRANGE:
        *result = MAKELONG(static_cast<WORD>(min_), static_cast<WORD>(max_));
        // The range arrives as two unsigned 16-bit words; PBM_SETRANGE32 carries full ints.
        SetRange(LOWORD(lParam), HIWORD(lParam));
        return true;
      case PBM_SETRANGE32:
        *result = MAKELONG(static_cast<WORD>(min_), static_cast<WORD>(max_));
        SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
      case PBM_GETRANGE:
        // The range struct is optional; wParam alone picks which limit is returned.
        if (lParam) {
          auto* range = reinterpret_cast<int*>(lParam);
          range[0] = min_;
          range[1] = max_;
        }
        *result = wParam ? min_ : max_;
        return true;
      case PBM_SETPOS: *result = pos_; SetPos(static_cast<int>(wParam)); return true;
      // The cast to int lets a negative delta move the bar back.
      case PBM_DELTAPOS: *result = pos_; SetPos(pos_ + static_cast<int>(wParam)); return true;
      case PBM_SETSTEP: *result = step_; step_ = static_cast<int>(wParam); return true;
      case PBM_STEPIT: {
        *result = pos_;
        int next = pos_ + step_;
        // Stepping past the end starts again from the beginning.
        if (next > max_) next = min_ + (next - max_);
        SetPos(next);
        return true;
      }
      case PBM_GETPOS: *result = pos_; return true;
    }
    return false;
  }

 private:
  void SetRange(int lo, int hi) {
    min_ = lo;
    // Keeps min_ <= max_, which std::clamp requires: 50 to 10 becomes 50 to 50.
    max_ = std::max(lo, hi);
    bar_->setRange(min_, max_);
    // Pulls the position into the new range and shows it again.
    SetPos(pos_);
  }
  void SetPos(int p) {
    pos_ = std::clamp(p, min_, max_);
    bar_->setValue(pos_);
  }
  QProgressBar* bar_;
  int min_ = 0, max_ = 100, pos_ = 0, step_ = 10;
};

}  // namespace

std::unique_ptr<Control> CreateProgressControl(Window* w, QWidget* parent) { return std::make_unique<ProgressControl>(w, parent); }

}  // namespace lumen::ui::detail
