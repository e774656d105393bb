// Where a reference named in a drawing is looked for: the candidates of the search in their order,
// and whether a path lies inside the folders a drawing may read from on its own (the master file's
// folder and the ReferenceFolders setting). Names come from the file: anything else is opened only
// when the host approves it.
#pragma once

#include <string>
#include <vector>

namespace lumen {

// The part after the last "\", ":" or "/", else the whole path.
std::string FileTitle(const std::string& path);
// The path up to and including its last "\", "/" or ":" (the whole path when it has none).
std::string FolderPart(const std::string& path);
// The folder, a separator unless it ends with one ("/" also for URLs), then the name.
std::string JoinPath(const std::string& folder, const std::string& name);
bool HasUrlScheme(const std::string& path);
// The ";"-separated folders, empty entries left out.
std::vector<std::string> SplitFolders(const std::string& folders);

struct ReferenceCandidate {
  std::string path;
  bool remember = false;  // a find here makes its folder the one tried early next time
};

// In order: the name, the master folder with the name, the master folder with the name's title, the
// last folder with the name, then each reference folder with the title (a folder starting with "."
// taken inside the master folder).
std::vector<ReferenceCandidate> ReferenceCandidates(const std::string& name, const std::string& masterFolder,
                                                    const std::string& lastFolder, const std::string& referenceFolders);

// True when the path, made canonical, lies inside the master folder or one of the reference folders
// (a dotted one inside the master folder). Names with ".." are never inside; a URL only when it is
// one plain file name inside a reference folder that is itself a URL.
bool IsConfinedPath(const std::string& path, const std::string& masterFolder, const std::string& referenceFolders);

}  // namespace lumen
