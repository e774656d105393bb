#include "ui/busy_wait.h"

#include <QApplication>
#include <QKeyEvent>

#include "ui/window_system.h"

namespace lumen::ui {

// Eats the person's input on its way to any window; Escape goes to the key state only.
class BusyWait::InputGate final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) detail::UpdateKeyState(VK_ESCAPE, event->type() == QEvent::KeyPress);
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }
};

BusyWait::BusyWait() : gate_(std::make_unique<InputGate>()) {
  if (qApp == nullptr) return;
  qApp->installEventFilter(gate_.get());
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyWait::~BusyWait() {
  if (qApp == nullptr) return;
  QApplication::restoreOverrideCursor();
  qApp->removeEventFilter(gate_.get());
}

void BusyWait::LetPaintsThrough() {
  // Timers and posted messages stay in the message queue for after the wait.
  if (qApp != nullptr) detail::DeliverEventsKeepingMessages();
}

}  // namespace lumen::ui
