#include "control/core/shell_routines.h"

#include "com/task_memory.h"
#include "ui/common_dialogs.h"

namespace lumen::control {

bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

bool BrowseForFolder(HWND owner, char* path) {
  if (path == nullptr) return false;
  char display[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
  if (list == nullptr) return false;
  // Into a buffer of our own first: a folder that cannot be named leaves the caller's path alone.
  char chosen[MAX_PATH] = "";
  const bool named = SHGetPathFromIDListA(list, chosen) != FALSE;
  CoTaskMemFree(list);
  if (!named) return false;
  for (size_t i = 0; i < MAX_PATH; ++i) {
    path[i] = chosen[i];
    if (chosen[i] == '\0') break;
  }
  return true;
}

}  // namespace lumen::control
