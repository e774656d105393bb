#include "elements/dgn_reference_files.h"

#include <sys/stat.h>

#include <set>
#include <vector>

#include "core/dgn_entry_points.h"
#include "core/dgn_file.h"
#include "core/dgn_library_state.h"
#include "core/dgn_open_files.h"
#include "kernel/path_check.h"
#include "kernel/paths.h"
#include "kernel/unicode.h"

namespace dgn {

namespace {

DgnReferenceApproval approval_hook = nullptr;
void* approval_user = nullptr;
// Canonical paths of the files being opened now: a file met again inside its own opening is a cycle.
std::set<std::string> files_being_opened;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

// The canonical reference folders of dgn_set_reference_path; an entry naming a file stands for its
// folder, as a folder given with a trailing separator stands for itself.
std::vector<std::string> ReferenceFolders() {
  std::vector<std::string> out;
  const std::string all = lumen::Utf16ToUtf8(dgn_get_reference_path());
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    const std::string entry = all.substr(start, end - start);
    std::string canonical = entry.empty() ? std::string() : dgn_canonical_path(lumen::NativePath(entry));
    struct stat info {};
    if (!canonical.empty() && stat(canonical.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) canonical = FolderOf(canonical);
    if (!canonical.empty()) out.push_back(canonical);
    start = end + 1;
  }
  return out;
}

std::string Joined(const std::string& folder, const std::string& name) {
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  return lumen::NativePath(folder + "/" + relative);
}

// A regular file this process may read, not above the size cap.
bool Readable(const std::string& path) {
  if (lumen::CheckFileToRead(path) != lumen::PathProblem::kNone) return false;
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) <= kMaxReferenceFileBytes;
}

bool Approved(const std::string& stored, const std::string& path) {
  if (!approval_hook) return false;
  const std::u16string a = lumen::Utf8ToUtf16(stored), b = lumen::Utf8ToUtf16(path);
  return approval_hook(a.c_str(), b.c_str(), approval_user);
}

// The first readable candidate for one stored name: the whole name (a relative one in the master's
// folder), then its final component in the master's folder and in each reference folder. Only the
// whole name of a name that escapes, or a candidate that lands outside the folders, needs approval.
std::string FindCandidate(const std::string& stored, const std::string& master_folder,
                          const std::vector<std::string>& folders, std::string* tried) {
  const bool escapes = dgn_reference_name_escapes(stored);
  const bool rooted = escapes && (stored[0] == '/' || stored[0] == '\\' || (stored.size() >= 2 && stored[1] == ':'));
  struct Candidate {
    std::string path;
    bool whole;
  };
  std::vector<Candidate> candidates;
  if (rooted) candidates.push_back({lumen::NativePath(stored), true});
  else if (!master_folder.empty()) candidates.push_back({Joined(master_folder, stored), true});
  const std::string name(lumen::FileNamePart(stored));
  if (!name.empty() && name != "." && name != "..") {
    if (!master_folder.empty()) candidates.push_back({Joined(master_folder, name), false});
    for (const std::string& folder : folders) candidates.push_back({Joined(folder, name), false});
  }
  for (const Candidate& candidate : candidates) {
    if (candidate.path.empty()) continue;
    *tried = candidate.path;
    const std::string canonical = dgn_canonical_path(candidate.path);
    if (canonical.empty() || !Readable(canonical)) continue;
    bool allowed = !(escapes && candidate.whole) && Inside(canonical, master_folder);
    for (const std::string& folder : folders) allowed = allowed || (!(escapes && candidate.whole) && Inside(canonical, folder));
    if (allowed || Approved(stored, canonical)) return canonical;
  }
  return {};
}

DgnFile* OpenShared(DgnFile* master, const std::string& canonical, bool* self, bool* opened) {
  if (canonical == dgn_open_file_path(master)) return *self = true, master;
  if (DgnFile* open = dgn_find_open_file(canonical)) {
    open->AddRef();
    return open;
  }
  if (files_being_opened.count(canonical)) return nullptr;
  files_being_opened.insert(canonical);
  const std::u16string wide = lumen::Utf8ToUtf16(canonical);
  DgnFile* file = dgn_open_file_wide(wide.c_str());
  // An open counts a library user; an attached file is opened for the master's user, so that count
  // is given back at once and the master's last release still destroys everything.
  dgn_uninitialize();
  files_being_opened.erase(canonical);
  *opened = file != nullptr;
  return file;
}

}  // namespace

DgnReferenceApproval dgn_set_reference_approval(DgnReferenceApproval hook, void* user) {
  const DgnReferenceApproval before = approval_hook;
  approval_hook = hook;
  approval_user = user;
  return before;
}

bool dgn_reference_name_escapes(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;  // absolute, or a UNC start
  if (name.size() >= 2 && name[1] == ':') return true;  // a drive letter
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

DgnReferenceResolution dgn_resolve_reference(DgnFile* master, const std::string& file_name,
                                             const std::string& path_name) {
  DgnReferenceResolution out;
  if (file_name.empty() && path_name.empty()) {
    out.file = master, out.self = true;
    return out;
  }
  const std::string master_folder = FolderOf(dgn_open_file_path(master));
  const std::vector<std::string> folders = ReferenceFolders();
  std::string found;
  if (!file_name.empty()) found = FindCandidate(file_name, master_folder, folders, &out.path);
  if (found.empty() && !path_name.empty()) found = FindCandidate(path_name, master_folder, folders, &out.path);
  if (!found.empty()) out.file = OpenShared(master, found, &out.self, &out.opened);
  return out;
}

}  // namespace dgn
