// Finding the file a reference attachment names. Names come from the drawing, so the search looks
// only in the master file's folder and the reference folders (dgn_set_reference_path), on canonical
// paths. A stored name that is absolute, has a drive letter, a UNC start or "..", or that resolves
// outside those folders, is opened only when the caller's approval hook answers yes; without a hook
// such names are not opened. Only regular files up to kMaxReferenceFileBytes are read. Open files
// are shared by canonical path, and a file already being opened is not opened again.
#pragma once

#include <cstdint>
#include <string>

namespace dgn {

class DgnFile;

inline constexpr uint64_t kMaxReferenceFileBytes = uint64_t{1} << 30;

// Asked about a stored name (UTF-16, as the drawing has it) and the file it would open (UTF-16, the
// canonical native path): true lets the file be opened.
using DgnReferenceApproval = bool (*)(const char16_t* stored_name, const char16_t* path, void* user);
// Sets the hook (null: none), answering the one set before.
DgnReferenceApproval dgn_set_reference_approval(DgnReferenceApproval hook, void* user);

// Whether a stored name leaves the folder it is read in: absolute, a drive letter, a UNC start or a
// ".." component.
bool dgn_reference_name_escapes(const std::string& utf8_name);

struct DgnReferenceResolution {
  DgnFile* file = nullptr;  // with one more use, unless it is the master itself
  bool self = false;        // the master file
  bool opened = false;      // opened by this resolution, not found open
  std::string path;         // the last candidate tried (UTF-8)
};

// Resolves the file of an attachment in `master` by its file name, else its file path name (UTF-8,
// either may be empty); both empty gives the master itself. Null file when none may be opened.
DgnReferenceResolution dgn_resolve_reference(DgnFile* master, const std::string& file_name,
                                             const std::string& path_name);

}  // namespace dgn
