// The interface thread waiting on something slow (a server that does not answer): while a BusyWait
// lives the windows keep painting and show the wait cursor, the person's clicks, keys and wheel turns
// are held back from them so that no command starts inside the wait, and Escape is noted so that
// GetAsyncKeyState tells of it.
#pragma once

#include <memory>

namespace lumen::ui {

class BusyWait {
 public:
  BusyWait();
  ~BusyWait();
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;

  // Lets the windows paint and take what the window system sends them, without waiting.
  void LetPaintsThrough();

 private:
  class InputGate;
  std::unique_ptr<InputGate> gate_;
};

}  // namespace lumen::ui
