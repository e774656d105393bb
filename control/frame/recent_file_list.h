// CXTPControlRecentFileList2, the menu control that stands for the recent files in the File menu
// and in the drop-down of the Open button: when its menu opens it gives way to one numbered entry
// per file of the frame's list, each sending the recent-file command of its position.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/command_bars.h"

namespace lumen::control {

class CXTPControlRecentFileList2 : public CommandBarListControl {
 public:
  static constexpr int kEntries = 8;
  // How many characters of a path an entry shows.
  static constexpr size_t kDisplayLength = 30;
  using FileList = std::array<std::string, kEntries>;

  // Unbound: the control shows as its own entry.
  CXTPControlRecentFileList2() = default;
  explicit CXTPControlRecentFileList2(const FileList* list) : List(list) {}

  // The entries for the control with command `id`: a disabled entry of its own caption while the
  // list is empty, else one entry per file up to the first empty one, commands id, id + 1, ...,
  // with a separator before them unless the control is the first of its menu.
  bool Expand(UINT id, const std::string& caption, bool first, std::vector<Button>* buttons) override;

  // The caption of entry `number` (1-based; 0 for none): the name with every "&" doubled after
  // "&1 " to "&9 ", "1&0 " or plain "11 ".
  static std::string FormatEntryCaption(const std::string& display_name, int number);
  // A recent file as its entry names it: relative to `current_folder` when inside it, else shortened
  // to kDisplayLength characters by leaving out folders after the first ("/.../b/c.dwg"), never
  // shorter than the file name.
  static std::string DisplayName(const std::string& path, const std::string& current_folder);

  // The frame's list; not owned.
  const FileList* List = nullptr;
};

}  // namespace lumen::control
