#include "path_list.h"

#include "kernel/text_case.h"

namespace prism {
namespace {

std::string Normalised(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\\';
  while (text.size() > 1 && text.back() == '\\') text.pop_back();
  return lumen::ToLowerUtf8(text);
}

}  // namespace

std::vector<std::string> PathList::Entries() const {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= text_.size()) {
    size_t end = text_.find(';', start);
    if (end == std::string::npos) end = text_.size();
    if (end > start) entries.push_back(text_.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

bool PathList::Contains(const char* path) const {
  if (!path) return true;
  if (text_.empty()) return false;
  std::string wanted = Normalised(path);
  for (const auto& entry : Entries())
    if (Normalised(entry) == wanted) return true;
  return false;
}

void PathList::Add(const std::string& folder) {
  if (Contains(folder.c_str())) return;
  text_ = text_.empty() ? folder : text_ + ";" + folder;
}

void PathList::AddFolderOf(const std::string& file) {
  size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) Add(file.substr(0, slash));
}

}  // namespace prism
