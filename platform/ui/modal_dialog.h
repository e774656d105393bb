// What a modal dialog and a modal property sheet share: making their window with the object
// attached from its first message, their owner, kept disabled while they run, and the modal run.
#pragma once

#include "ui/modal.h"
#include "ui/resources.h"
#include "ui/wnd.h"

namespace lumen::ui::detail {

// A dialog window from the template, `wnd` attached to it from its first message on.
HWND CreateAttachedDialog(CWnd* wnd, const DialogResourceTemplate& tmpl, HINSTANCE module, HWND owner);

// The window a modal dialog or sheet is owned by: its parent's top-level window; without a parent,
// the active window's or else the main window's.
HWND ModalOwnerOf(CWnd* parent);

// The owner of a modal dialog, disabled while the dialog runs (when it was enabled before).
class DisabledOwner {
 public:
  explicit DisabledOwner(HWND owner) : owner_(owner), disabled_(owner && ::IsWindowEnabled(owner)) {
    if (disabled_) ::EnableWindow(owner_, FALSE);
  }
  ~DisabledOwner() {
    if (disabled_ && ::IsWindow(owner_)) ::EnableWindow(owner_, TRUE);
  }
  DisabledOwner(const DisabledOwner&) = delete;
  DisabledOwner& operator=(const DisabledOwner&) = delete;
  // The owner comes back before the dialog goes, so that it gets the activation.
  void Enable() {
    if (disabled_) ::EnableWindow(owner_, TRUE);
    disabled_ = false;
  }

 private:
  HWND owner_;
  bool disabled_;
};

// Shows a modal dialog window after its WM_INITDIALOG and serves it until it ends or goes; then
// destroys it. Its result: the one it ended with, IDCANCEL when it went without ending, -1 when
// it is gone.
INT_PTR ServeModalDialog(HWND hwnd, ModalKind kind, DisabledOwner* owner);

}  // namespace lumen::ui::detail
