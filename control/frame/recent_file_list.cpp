#include "control/frame/recent_file_list.h"

#include <unistd.h>


namespace lumen::control {

namespace {

std::string CurrentFolder() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return {};
  std::string folder = buffer;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string CXTPControlRecentFileList2::FormatEntryCaption(const std::string& display_name, int number) {
  // Texts are UTF-8: no byte of a multi-byte character can be taken for an "&".
  std::string name;
  name.reserve(display_name.size() + 8);
  for (char c : display_name) {
    name += c;
    if (c == '&') name += '&';
  }
  if (number <= 0) return name;
  if (number <= 9) {
    // Appended, not "&" + text: GCC 12 takes that form for an overlapping copy at -O3.
    std::string caption = "&";
    caption += std::to_string(number);
    caption += ' ';
    return caption += name;
  }
  if (number == 10) return "1&0 " + name;
  return std::to_string(number) + " " + name;
}

std::string CXTPControlRecentFileList2::DisplayName(const std::string& path, const std::string& current_folder) {
  std::string name = path;
  // File names on this system differ by letter case, so the folder must match exactly.
  if (!current_folder.empty() && name.size() > current_folder.size() &&
      name.compare(0, current_folder.size(), current_folder) == 0) {
    name.erase(0, current_folder.size());
  }
  if (name.size() <= kDisplayLength) return name;
  const size_t slash = name.rfind('/');
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  // The root part that stays in front of "...": up to the first separator after the first character.
  const size_t root_end = name.find('/', 1);
  if (slash == std::string::npos || root_end == std::string::npos || root_end >= slash) return file;
  const std::string root = name.substr(0, root_end);
  const std::string dots = "/...";
  if (root.size() + dots.size() + 1 + file.size() > kDisplayLength) return file;
  // Folders leave from the front until the rest fits.
  size_t rest = root_end;
  while (root.size() + dots.size() + (name.size() - rest) > kDisplayLength) rest = name.find('/', rest + 1);
  return root + dots + name.substr(rest);
}

bool CXTPControlRecentFileList2::Expand(UINT id, const std::string& caption, bool first,
                                        std::vector<Button>* buttons) {
  if (!List || !buttons) return false;
  buttons->clear();
  if ((*List)[0].empty()) {
    buttons->push_back({id, caption, false, false});
    return true;
  }
  const std::string folder = CurrentFolder();
  for (int n = 0; n < kEntries && !(*List)[n].empty(); ++n) {
    Button entry;
    entry.Id = id + static_cast<UINT>(n);
    entry.Caption = FormatEntryCaption(DisplayName((*List)[n], folder), n + 1);
    entry.BeginGroup = n == 0 && !first;
    buttons->push_back(std::move(entry));
  }
  return true;
}

}  // namespace lumen::control
