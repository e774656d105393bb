#include "image_locator.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "dual_string.h"
#include "kernel/paths.h"
#include "kernel/text_case.h"
#include "kernel/unicode.h"
#include "path_list.h"
#include "settings_readers.h"

namespace prism {
namespace {

std::map<DualString, DualString, DualStringLess> g_cache;
size_t g_searches = 0;

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::string BareName(const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool IsRefusedName(const std::string& name) {
  return name.find("://") != std::string::npos || name.rfind("\\\\", 0) == 0 || name.rfind("//", 0) == 0;
}

std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string Search(const std::string& name) {
  ++g_searches;
  if (IsRefusedName(name)) return {};
  std::string bare = BareName(name);
  if (bare.empty() || bare == "." || bare == "..") return {};
  PathList folders;
  folders.Set(ImageSearchPath());
  for (const auto& folder : folders.Entries()) {
    std::string native = lumen::NativePath(folder);
    if (native.empty()) continue;
    std::string found = FindInTree(native, bare);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

std::string FindInTree(const std::string& dir, const std::string& name, int max_depth) {
  if (dir.empty() || name.empty() || max_depth < 0) return {};
  std::string candidate = dir + "/" + name;
  if (IsReadableFile(candidate)) return candidate;
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return {};
  // File names compare without regard to case, as the documents that name them expect.
  std::vector<std::string> folders;
  std::string found;
  while (dirent* entry = ::readdir(listing)) {
    std::string child = entry->d_name;
    if (child == "." || child == "..") continue;
    std::string path = dir + "/" + child;
    struct stat st {};
    // lstat: a link to a folder is not followed, so a loop of links cannot keep the search going.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) folders.push_back(path);
    else if (found.empty() && lumen::EqualsNoCase(child, name) && IsReadableFile(path)) found = path;
  }
  ::closedir(listing);
  if (!found.empty() || max_depth == 0) return found;
  for (const auto& folder : folders) {
    found = FindInTree(folder, name, max_depth - 1);
    if (!found.empty()) break;
  }
  return found;
}

std::string FindImageFile(const std::string& name) {
  DualString key(name);
  auto cached = g_cache.find(key);
  if (cached != g_cache.end()) return cached->second.Narrow();
  std::string found = Search(name);
  if (!found.empty()) {
    AddImageSearchFolder(found.substr(0, found.find_last_of('/')));
    found = Backslashed(found);
  }
  g_cache.emplace(key, DualString(found));
  return found;
}

std::u16string FindImageFileW(const std::u16string& name) {
  return lumen::Utf8ToUtf16(FindImageFile(lumen::Utf16ToUtf8(name)));
}

size_t ImageSearchCount() { return g_searches; }

void ClearImageFileCache() {
  g_cache.clear();
  g_searches = 0;
}

}  // namespace prism
