// The private folders the PostScript interpreter's runs work in, under the temporary folder, named
// "wren-PID-XXXXXX" after the process that made them. A folder goes when its owner removes it, and
// every one still there goes when the process exits, or ends on SIGTERM or SIGINT (where the program
// left those signals at their default). Folders that processes which are gone left behind (killed
// outright, or crashed) are removed when the next one is made.
#pragma once

#include <string>

namespace lumen::stellent {

// A new private folder, empty when none could be made.
std::string MakePrivateFolder();
// Removes the folder and its files, and forgets it.
void RemovePrivateFolder(const std::string& folder);

}  // namespace lumen::stellent
