// The design files open in this process, by the canonical native path each was opened from, so that
// reference attachments share one DgnFile per file on disc. The toolkit draws from one thread.
#pragma once

#include <string>

namespace dgn {

class DgnFile;

// Notes a file opened from `path` (UTF-16, as given to the opener); files whose path cannot be made
// canonical are not noted.
void dgn_note_open_file(DgnFile* file, const char16_t* path);
// Drops a file that is being destroyed.
void dgn_forget_open_file(const DgnFile* file);
// The canonical path a file was opened from, or "" for one not opened from a path.
std::string dgn_open_file_path(const DgnFile* file);
// The open file of a canonical path, or null.
DgnFile* dgn_find_open_file(const std::string& canonical_path);
// The canonical native path of an existing file (links and "." and ".." resolved), or "".
std::string dgn_canonical_path(const std::string& native_path);

}  // namespace dgn
