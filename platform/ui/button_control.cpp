// Buttons, check boxes, radio buttons and group boxes (the "Button" class) over Qt widgets, with the
// messages and notifications of their Win32 class.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include "ui/commctrl.h"
#include "ui/control_support.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// One "Button" window over one Qt widget: either button_ or group_ is set, never both, so code for
// buttons tests button_ first. The state lives in check_ and the Qt widget mirrors it. Clicks
// arrive through the connected signal, messages through Handle, and both change the state through
// SetCheck.
class ButtonControl : public Control {
 public:
  ButtonControl(Window* w, QWidget* parent) : hwnd_(w->hwnd), type_(w->style & BS_TYPEMASK) {
    switch (type_) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: {
        auto* box = new QCheckBox(Q(w->text), parent);
        box->setTristate(type_ == BS_3STATE || type_ == BS_AUTO3STATE);
        button_ = box;
        break;
      }
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(Q(w->text), parent);
        // Qt would otherwise uncheck sibling radio buttons by parent, without regard to WS_GROUP;
        // UncheckGroup does this for the automatic kind.
        radio->setAutoExclusive(false);
        button_ = radio;
        break;
      }
      case BS_GROUPBOX: {
        group_ = new QGroupBox(StripMnemonic(Q(w->text)), parent);
        // Lets the mouse reach the controls that the box surrounds.
        group_->setAttribute(Qt::WA_TransparentForMouseEvents);
        group_->setFocusPolicy(Qt::NoFocus);
        // Leaves before the focus and click wiring below, which needs button_.
        return;
      }
      default: {
        auto* push = new QPushButton(Q(w->text), parent);
        // The default button follows the style alone, not Qt's choice by focus.
        push->setAutoDefault(false);
        push->setDefault(type_ == BS_DEFPUSHBUTTON);
        button_ = push;
        break;
      }
    }
    // StrongFocus takes Tab and clicks, ClickFocus only clicks.
    button_->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    auto* events = new ControlEvents(hwnd_, (w->style & BS_NOTIFY) ? BN_SETFOCUS : 0, (w->style & BS_NOTIFY) ? BN_KILLFOCUS : 0);
    events->setParent(button_);
    button_->installEventFilter(events);
    HWND hwnd = hwnd_;
    QObject::connect(button_, &QAbstractButton::clicked, button_, [this, hwnd] {
      // The window may be gone by now, so its handle is checked before this object is touched. The
      // state changes before the notification, so an owner that asks with BM_GETCHECK sees the new
      // one, and nothing here runs after the owner's handler.
      if (!Find(hwnd)) return;
      Clicked();
      Notify(hwnd, BN_CLICKED);
    });
  }

  QWidget* widget() override { return group_ ? static_cast<QWidget*>(group_) : button_; }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_SETTEXT:
        if (Window* w = Find(hwnd_)) w->text = reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "";
        if (group_) group_->setTitle(StripMnemonic(Q(lParam)));
        else button_->setText(Q(lParam));
        *result = TRUE;
        return true;
      case BM_GETCHECK: *result = check_; return true;
      case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); *result = 0; return true;
      case BM_GETSTATE:
        *result = check_ | (button_ && button_->isDown() ? BST_PUSHED : 0) | (button_ && button_->hasFocus() ? BST_FOCUS : 0);
        return true;
      case BM_SETSTATE:
        // Changes only the pressed look; no click follows.
        if (button_) button_->setDown(wParam != 0);
        *result = 0;
        return true;
      case BM_CLICK:
        // Goes through the clicked signal, so state and notification are the same as for a mouse
        // click. A disabled button ignores it.
        if (button_ && button_->isEnabled()) button_->click();
        *result = 0;
        return true;
      case BM_SETSTYLE: {
        Window* w = Find(hwnd_);
        DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
        // Only plain and default push buttons change into each other, since both are a
        // QPushButton; other requests are ignored.
        if (w && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && (type_ == BS_PUSHBUTTON || type_ == BS_DEFPUSHBUTTON)) {
          w->style = (w->style & ~BS_TYPEMASK) | type;
          type_ = type;
          if (auto* push = qobject_cast<QPushButton*>(button_)) push->setDefault(type == BS_DEFPUSHBUTTON);
        }
        *result = 0;
        return true;
      }
      case BM_SETIMAGE: {
        // The caller gets the former handle back, and the new one is remembered even when it
        // yields no pixmap.
        LRESULT old = reinterpret_cast<LRESULT>(image_);
        image_ = reinterpret_cast<HANDLE>(lParam);
        QPixmap pixmap;
        if (button_ && ((wParam == IMAGE_BITMAP && BitmapPixmap(static_cast<HBITMAP>(image_), &pixmap)) ||
                        (wParam == IMAGE_ICON && IconPixmap(static_cast<HICON>(image_), &pixmap)))) {
          button_->setIcon(QIcon(pixmap));
          button_->setIconSize(pixmap.size());
        }
        *result = old;
        return true;
      }
      case BM_GETIMAGE: *result = reinterpret_cast<LRESULT>(image_); return true;
    }
    return false;
  }

 private:
  void SetCheck(int state) {
    // Out-of-range values are pulled in: 5 becomes 2, BST_INDETERMINATE. A radio button shows that
    // as unchecked, though BM_GETCHECK still answers 2.
    check_ = std::clamp(state, 0, 2);
    if (auto* box = qobject_cast<QCheckBox*>(button_)) {
      QSignalBlocker block(box);
      box->setCheckState(check_ == BST_CHECKED ? Qt::Checked : check_ == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(button_)) {
      QSignalBlocker block(radio);
      radio->setChecked(check_ == BST_CHECKED);
    }
  }

  // What a click does to the state: the automatic kinds change it, the others leave it to the owner.
  void Clicked() {
    switch (type_) {
      // An indeterminate box becomes checked.
      case BS_AUTOCHECKBOX: SetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
      // Runs from 0 to 1 to 2 and back to 0.
      case BS_AUTO3STATE: SetCheck((check_ + 1) % 3); break;
      case BS_AUTORADIOBUTTON: {
        SetCheck(BST_CHECKED);
        UncheckGroup();
        break;
      }
      case BS_CHECKBOX:
      case BS_3STATE:
      // Qt has already toggled its widget on the click; writing the unchanged state back undoes
      // that until the owner sends BM_SETCHECK.
      case BS_RADIOBUTTON: SetCheck(check_); break;
      default: break;
    }
  }

  // The other automatic radio buttons of the group: from the group's first control to the next one
  // that starts a group.
  void UncheckGroup() {
    Window* w = Find(hwnd_);
    if (!w || !w->parent) return;
    const auto& kids = w->parent->children;
    auto self = std::find(kids.begin(), kids.end(), w);
    // With children A, B, C, D and WS_GROUP on A and D, a click on C walks back to A, then forward
    // over A and B, and stops at D.
    auto first = self;
    while (first != kids.begin() && !((*first)->style & WS_GROUP)) --first;
    for (auto it = first; it != kids.end(); ++it) {
      // The first control usually carries WS_GROUP itself, so it must not end the loop.
      if (it != first && ((*it)->style & WS_GROUP)) break;
      Window* c = *it;
      // Other kinds of control inside the group are skipped without ending it.
      if (c == w || c->cls->kind != ClassKind::kButton || (c->style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
      // Sent as a message so that the other button's own check_ changes with its widget;
      // BM_SETCHECK sends no BN_CLICKED, so the owner hears only of the clicked button.
      SendMessageA(c->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  HWND hwnd_;
  DWORD type_;
  QAbstractButton* button_ = nullptr;
  QGroupBox* group_ = nullptr;
  int check_ = BST_UNCHECKED;
  HANDLE image_ = nullptr;
};

}  // namespace

std::unique_ptr<Control> CreateButtonControl(Window* w, QWidget* parent) { return std::make_unique<ButtonControl>(w, parent); }

Insets GroupBoxContentInsets(HWND hwnd) {
  Window* w = Find(hwnd);
  // An unknown window, one without a control, or a button that is not a group box gives empty
  // insets.
  auto* group = w && w->control ? qobject_cast<QGroupBox*>(w->control->widget()) : nullptr;
  if (!group) return {};
  // The styles draw the frame's top edge at the top of the contents rectangle, a dark line with a
  // light one inside it: the contents start below both.
  const QMargins m = group->contentsMargins();
  // Two lines of the frame's width: a width of 1 under a top margin of 20 gives a top inset of 22.
  const int edge = 2 * group->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, group);
  return {m.left(), m.top() + edge, m.right(), m.bottom()};
}

}  // namespace lumen::ui::detail
