#include "core/dgn_open_files.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>

#include "kernel/paths.h"
#include "kernel/unicode.h"

namespace dgn {

namespace {

struct OpenFiles {
  std::map<const DgnFile*, std::string> paths;
  std::map<std::string, DgnFile*> files;
};

// Kept to the end of the process: files may be destroyed while statics are.
OpenFiles& Registry() {
  static auto* registry = new OpenFiles;
  return *registry;
}

}  // namespace

std::string dgn_canonical_path(const std::string& native_path) {
  if (native_path.empty()) return {};
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(native_path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

void dgn_note_open_file(DgnFile* file, const char16_t* path) {
  if (!file || !path) return;
  const std::string canonical = dgn_canonical_path(lumen::NativePath(lumen::Utf16ToUtf8(path)));
  if (canonical.empty()) return;
  OpenFiles& r = Registry();
  dgn_forget_open_file(file);
  r.paths[file] = canonical;
  r.files.emplace(canonical, file);  // the first file open from a path keeps it
}

void dgn_forget_open_file(const DgnFile* file) {
  OpenFiles& r = Registry();
  const auto at = r.paths.find(file);
  if (at == r.paths.end()) return;
  const auto entry = r.files.find(at->second);
  if (entry != r.files.end() && entry->second == file) r.files.erase(entry);
  r.paths.erase(at);
}

std::string dgn_open_file_path(const DgnFile* file) {
  const OpenFiles& r = Registry();
  const auto at = r.paths.find(file);
  return at == r.paths.end() ? std::string() : at->second;
}

DgnFile* dgn_find_open_file(const std::string& canonical_path) {
  const OpenFiles& r = Registry();
  const auto at = r.files.find(canonical_path);
  return at == r.files.end() ? nullptr : at->second;
}

}  // namespace dgn
