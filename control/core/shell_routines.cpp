#include "control/core/shell_routines.h"

#include <algorithm>
#include <string>

#include "ui/common_dialogs.h"

namespace lumen::control {

bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

bool BrowseForFolder(HWND owner, char* path) {
  if (path == nullptr) return false;
  // A folder that cannot be named leaves the caller's path alone.
  std::string chosen;
  if (!::BrowseForFolderPath(owner, nullptr, &chosen) || chosen.size() >= MAX_PATH) return false;
  std::copy(chosen.c_str(), chosen.c_str() + chosen.size() + 1, path);
  return true;
}

}  // namespace lumen::control
