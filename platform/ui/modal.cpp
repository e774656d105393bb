// The modal hook and the loop that modal user interface runs.
#include "ui/modal.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "ui/window_system.h"

namespace lumen::ui {
namespace {
ModalHook& Hook() {
  static auto* hook = new ModalHook;
  return *hook;
}
}  // namespace

ModalHook SetModalHook(ModalHook hook) {
  ModalHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

bool HasModalHook() { return static_cast<bool>(Hook()); }

ModalAnswer AskModalHook(const ModalRequest& request) {
  if (!Hook()) return {};
  // The hook may open further modal things; it is called as a copy so that it can replace itself.
  ModalHook hook = Hook();
  return hook(request);
}

void RunModalLoop(const ModalRequest& request, const std::function<bool()>& done,
                  const std::function<void(const ModalAnswer&)>& finish) {
  detail::EnsureApplication();
  if (HasModalHook()) {
    ModalAnswer answer = AskModalHook(request);
    if (!done()) finish(answer);
    return;
  }
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WakeModalLoop() {
  if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

}  // namespace lumen::ui
