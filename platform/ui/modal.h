// Everything that waits for the user in a loop of its own (modal dialogs, property sheets, message
// boxes, popup menus, common dialogs, trackers) first asks the modal hook. Tests answer there by
// script; without a hook the real user interface runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/winuser.h"

namespace lumen::ui {

enum class ModalKind {
  kDialog,         // a modal dialog, shown and initialised; `window` is the dialog
  kPropertySheet,  // a modal property sheet, shown with its first page; `window` is the sheet
  kMessageBox,     // `text`, `caption`, `type` (MB_*); answer with IDOK, IDYES...
  kPopupMenu,      // `menu`, `point` (screen), `window` the owner; answer with a command id or 0
  kFileOpen,       // the file dialogs: `caption` title, `filters`, `filterIndex` (1-based), `fileName`,
  kFileSave,       // `initialDir`, `multiSelect`, `type` the OFN_ flags; answer with `files` (full
                   // paths) and `filterIndex`, or result 0 for Cancel
  kColor,          // `color` the initial colour; answer with `color`, or result 0 for Cancel
  kFolder,         // `caption` title, `fileName` the preselected folder; answer with `folder`
  kPrint,          // the print dialog; answer with result 1 (print) or 0
  kTracker,        // a rectangle tracker took the mouse on `window`; drive it with input
  kShellExecute,   // `caption` the operation, `fileName` what is opened; result > 32 for success
  kFont,           // `font` the initial font, `color` its colour; answer with `font`, or result 0 for Cancel
};

struct FileFilter {
  std::string description;
  std::string patterns;  // "*.x;*.y"
};

struct ModalRequest {
  ModalKind kind = ModalKind::kDialog;
  HWND window = nullptr;
  std::string text;
  std::string caption;
  UINT type = 0;
  HMENU menu = nullptr;
  POINT point{};
  std::vector<FileFilter> filters;
  int filterIndex = 0;
  std::string fileName;
  std::string initialDir;
  bool multiSelect = false;
  COLORREF color = 0;
  LOGFONTA font{};
  std::string extraButton;  // a file dialog's added button, empty when it has none
};

struct ModalAnswer {
  bool answered = false;  // false leaves the request to the real user interface
  INT_PTR result = 0;
  std::vector<std::string> files = {};
  int filterIndex = 0;
  COLORREF color = 0;
  std::string folder = {};
  LOGFONTA font = {};
};

using ModalHook = std::function<ModalAnswer(const ModalRequest&)>;

// Installs the hook; returns the one it replaces.
ModalHook SetModalHook(ModalHook hook);
bool HasModalHook();
// The hook's answer; not answered when no hook is set.
ModalAnswer AskModalHook(const ModalRequest& request);

// Serves events until `done` says so. With a hook, the hook runs instead of the loop; when the loop is
// still not done after it, `finish` ends it with the hook's answer (an unanswered request is
// cancelled), so that a script that forgot to answer never hangs a test.
void RunModalLoop(const ModalRequest& request, const std::function<bool()>& done,
                  const std::function<void(const ModalAnswer&)>& finish);
// Wakes a modal loop after its `done` condition changed.
void WakeModalLoop();

}  // namespace lumen::ui
