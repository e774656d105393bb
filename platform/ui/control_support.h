// What the built-in control classes share: text conversions, the WM_COMMAND and WM_NOTIFY
// notifications to the parent, mnemonic stripping, the focus watcher of a control's widget, the item
// searches of combo and list boxes, and the makers of each class's control.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "ui/window_system.h"

namespace lumen::ui::detail {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QString Q(LPARAM text) { return QString::fromUtf8(reinterpret_cast<const char*>(text) ? reinterpret_cast<const char*>(text) : ""); }
inline std::string S(const QString& s) { return s.toStdString(); }

inline void Notify(HWND hwnd, UINT code) {
  Window* w = Find(hwnd);
  if (!w || !w->parent) return;
  SendMessageA(w->parent->hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), static_cast<WORD>(code)),
               reinterpret_cast<LPARAM>(hwnd));
}

inline LRESULT NotifyHeader(HWND hwnd, UINT code) {
  Window* w = Find(hwnd);
  if (!w || !w->parent) return 0;
  NMHDR hdr{hwnd, w->id, code};
  return SendMessageA(w->parent->hwnd, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&hdr));
}

// Mnemonic ampersands as a static control shows them: "&&" is one '&', a single '&' disappears.
inline QString StripMnemonic(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Notices focus changes and clicks of a control's widget, for the notifications that need them.
class ControlEvents : public QObject {
 public:
  ControlEvents(HWND hwnd, UINT setFocus, UINT killFocus) : hwnd_(hwnd), setFocus_(setFocus), killFocus_(killFocus) {}
  std::function<bool(QObject*, QEvent*)> extra;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) {
      NoteFocus(hwnd_);
      if (setFocus_) Notify(hwnd_, setFocus_);
    } else if (e->type() == QEvent::FocusOut) {
      if (killFocus_) Notify(hwnd_, killFocus_);
    }
    if (extra) return extra(o, e);
    return false;
  }

 private:
  HWND hwnd_;
  UINT setFocus_, killFocus_;
};

inline constexpr int kDataRole = Qt::UserRole + 1;

// Where a string goes in a sorted list: after the items that compare lower or equal, case ignored.
template <class CountFn, class TextFn>
int SortedPosition(const QString& text, CountFn count, TextFn textAt) {
  int n = count();
  for (int i = 0; i < n; ++i) {
    if (QString::compare(textAt(i), text, Qt::CaseInsensitive) > 0) return i;
  }
  return n;
}

// The index of the first item after `start` (wrapping) whose text begins with `text`, or equals it.
template <class CountFn, class TextFn>
int FindText(const QString& text, int start, bool exact, CountFn count, TextFn textAt) {
  int n = count();
  if (n == 0) return -1;
  int from = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    QString t = textAt(i);
    if (exact ? QString::compare(t, text, Qt::CaseInsensitive) == 0 : t.startsWith(text, Qt::CaseInsensitive))
      return i;
  }
  return -1;
}

// The control of each built-in class (controls.cpp picks one by the window's class).
std::unique_ptr<Control> CreateButtonControl(Window* w, QWidget* parent);
std::unique_ptr<Control> CreateEditControl(Window* w, QWidget* parent);
std::unique_ptr<Control> CreateStaticControl(Window* w, QWidget* parent);
std::unique_ptr<Control> CreateComboControl(Window* w, QWidget* parent);
std::unique_ptr<Control> CreateListBoxControl(Window* w, QWidget* parent);
std::unique_ptr<Control> CreateScrollBarControl(Window* w, QWidget* parent);
std::unique_ptr<Control> CreateTrackBarControl(Window* w, QWidget* parent);
std::unique_ptr<Control> CreateProgressControl(Window* w, QWidget* parent);

// Where the contents of a group box begin inside its rectangle, in pixels, as the style draws its
// caption and frame: the top inset clears the caption and the frame's top line. Null insets for a
// window that is no group box.
Insets GroupBoxContentInsets(HWND hwnd);

}  // namespace lumen::ui::detail
