// What stands in the way of reading a path as a document: the one check that tools and readers make
// before they open a file, so that a missing file, a folder, a FIFO or a device, a file they may not
// read or a loop of links is told apart and named, and nothing blocks on a FIFO without a writer.
#pragma once

#include <string>

namespace lumen {

enum class PathProblem {
  kNone,              // a regular file this process may read
  kEmpty,             // no path at all
  kNotFound,          // nothing there (a dangling link included)
  kFolderMissing,     // a part of the path on the way is missing or no folder
  kFolder,            // a folder
  kFifo,              // a FIFO (named pipe)
  kDevice,            // a character or block device
  kSocket,            // a socket
  kPermissionDenied,  // the file, or a folder on the way, may not be read
  kLinkLoop,          // symbolic links that lead round in a circle
  kNameTooLong,
  kOther,             // any other failure of the system
};

// Checks a native path without opening anything but a regular file (and that without blocking).
PathProblem CheckFileToRead(const std::string& path);
// The problem in a few words for messages ("not found", "a folder", "permission denied", ...).
const char* PathProblemText(PathProblem problem);

}  // namespace lumen
