/*
 * Creates a dialog window bound to its object, picks its owner and runs it modally. The window is
 * looked up again by handle at each stage, because the modal hook or a served message may destroy
 * it.
 */
#include "ui/modal_dialog.h"

#include "ui/app.h"
#include "ui/dialog_window.h"
#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

void AttachOnCreate(HWND hwnd, void* context) { static_cast<CWnd*>(context)->SubclassWindow(hwnd); }

}  // namespace

HWND CreateAttachedDialog(CWnd* wnd, const DialogResourceTemplate& tmpl, HINSTANCE module, HWND owner) {
  SetCreationHook(&AttachOnCreate, wnd);
  HWND hwnd = CreateDialogWindow(tmpl, module, owner);
  // Cleared at once, so that windows created later are not attached to wnd.
  SetCreationHook(nullptr, nullptr);
  return hwnd;
}

HWND ModalOwnerOf(CWnd* parent) {
  HWND owner = parent ? parent->m_hWnd : ::GetActiveWindow();
  if (!owner) {
    if (CWnd* main = AfxGetMainWnd()) owner = main->m_hWnd;
  }
  return owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR ServeModalDialog(HWND hwnd, ModalKind kind, DisabledOwner* owner) {
  Window* w = Find(hwnd);
  if (w && !w->dialogEnded) {
    ::ShowWindow(hwnd, SW_SHOW);
    w->inModalLoop = true;
    ModalRequest request;
    request.kind = kind;
    request.window = hwnd;
    RunModalLoop(
        request,
        [hwnd] {
          Window* x = Find(hwnd);
          return !x || x->dialogEnded;
        },
        [hwnd](const ModalAnswer& answer) {
          ::EndDialog(hwnd, answer.answered ? answer.result : IDCANCEL);
        });
  }
  // The loop may have destroyed the window and left w dangling, so it is found again before its
  // result is read.
  if (!(w = Find(hwnd))) return -1;
  const INT_PTR result = w->dialogEnded ? w->dialogResult : IDCANCEL;
  owner->Enable();
  ::DestroyWindow(hwnd);
  return result;
}

}  // namespace lumen::ui::detail
