#include "dgn_reference_search.h"

#include <filesystem>
#include <system_error>

namespace lumen {

namespace {

constexpr char kSeparator = '/';

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Back-slashes of a name written on another system read as folder separators.
std::string Slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string WithSeparator(const std::string& folder) {
  if (folder.empty() || IsSeparator(folder.back())) return folder;
  return folder + (HasUrlScheme(folder) ? '/' : kSeparator);
}

// A reference folder as the search takes it: one starting with "." lies inside the master folder.
std::string ReferenceFolder(const std::string& entry, const std::string& masterFolder) {
  return entry.front() == '.' ? WithSeparator(masterFolder) + entry : entry;
}

bool HasDotDot(const std::string& path) {
  for (const auto& part : std::filesystem::path(Slashed(path)))
    if (part == "..") return true;
  return false;
}

std::filesystem::path Canonical(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(Slashed(path), error), error);
  return error ? std::filesystem::path() : canonical;
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  if (folder.empty() || path.empty()) return false;
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of a folder
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

}  // namespace

std::string FileTitle(const std::string& path) {
  const size_t cut = path.find_last_of("\\:/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t cut = path.find_last_of("\\:/");
  return cut == std::string::npos ? path : path.substr(0, cut + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) { return WithSeparator(folder) + name; }

bool HasUrlScheme(const std::string& path) { return path.find("://") != std::string::npos; }

std::vector<std::string> SplitFolders(const std::string& folders) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(';', start);
    if (end == std::string::npos) end = folders.size();
    if (end > start) out.push_back(folders.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<ReferenceCandidate> ReferenceCandidates(const std::string& name, const std::string& masterFolder,
                                                    const std::string& lastFolder, const std::string& referenceFolders) {
  const std::string title = FileTitle(name);
  std::vector<ReferenceCandidate> out = {
      {name, true},
      {JoinPath(masterFolder, name), true},
      {JoinPath(masterFolder, title), false},
  };
  if (!lastFolder.empty()) out.push_back({JoinPath(lastFolder, name), false});
  for (const std::string& entry : SplitFolders(referenceFolders))
    out.push_back({JoinPath(ReferenceFolder(entry, masterFolder), title), false});
  return out;
}

// A URL inside one of the user's URL folders: the folder, its separator, then one plain file name.
static bool InsideUrlFolder(const std::string& path, const std::string& referenceFolders) {
  for (const std::string& entry : SplitFolders(referenceFolders)) {
    if (!HasUrlScheme(entry)) continue;
    const std::string folder = JoinPath(entry, "");
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
    const std::string name = path.substr(folder.size());
    if (name != "." && name != ".." && name.find_first_of("/\\?#") == std::string::npos) return true;
  }
  return false;
}

bool IsConfinedPath(const std::string& path, const std::string& masterFolder, const std::string& referenceFolders) {
  if (path.empty() || HasDotDot(path)) return false;
  if (HasUrlScheme(path)) return InsideUrlFolder(path, referenceFolders);
  const std::filesystem::path canonical = Canonical(path);
  if (Inside(canonical, Canonical(masterFolder))) return true;
  for (const std::string& entry : SplitFolders(referenceFolders)) {
    const std::string folder = ReferenceFolder(entry, masterFolder);
    if (!HasUrlScheme(folder) && Inside(canonical, Canonical(folder))) return true;
  }
  return false;
}

}  // namespace lumen
