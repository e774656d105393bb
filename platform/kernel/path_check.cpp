#include "kernel/path_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumen {
namespace {

PathProblem ProblemOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return PathProblem::kNotFound;
    case ENOTDIR:
      return PathProblem::kFolderMissing;
    case EACCES:
    case EPERM:
      return PathProblem::kPermissionDenied;
    case ELOOP:
      return PathProblem::kLinkLoop;
    case ENAMETOOLONG:
      return PathProblem::kNameTooLong;
    case EISDIR:
      return PathProblem::kFolder;
    default:
      return PathProblem::kOther;
  }
}

// A missing file in a missing folder is told as the folder's problem.
PathProblem MissingOrFolderMissing(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return PathProblem::kNotFound;
  struct stat st {};
  const std::string folder = path.substr(0, slash);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return PathProblem::kFolderMissing;
  return PathProblem::kNotFound;
}

}  // namespace

PathProblem CheckFileToRead(const std::string& path) {
  if (path.empty()) return PathProblem::kEmpty;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    return error == ENOENT ? MissingOrFolderMissing(path) : ProblemOfErrno(error);
  }
  if (S_ISDIR(st.st_mode)) return PathProblem::kFolder;
  if (S_ISFIFO(st.st_mode)) return PathProblem::kFifo;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return PathProblem::kDevice;
  if (S_ISSOCK(st.st_mode)) return PathProblem::kSocket;
  if (!S_ISREG(st.st_mode)) return PathProblem::kOther;
  // Opening tells what access checks say (ACLs and the effective user included); O_NONBLOCK keeps a
  // FIFO swapped in since the stat from blocking.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ProblemOfErrno(errno);
  struct stat opened {};
  const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  ::close(fd);
  return regular ? PathProblem::kNone : PathProblem::kOther;
}

const char* PathProblemText(PathProblem problem) {
  switch (problem) {
    case PathProblem::kNone:
      return "a readable file";
    case PathProblem::kEmpty:
      return "no file named";
    case PathProblem::kNotFound:
      return "not found";
    case PathProblem::kFolderMissing:
      return "a folder on the way is missing or no folder";
    case PathProblem::kFolder:
      return "a folder, not a file";
    case PathProblem::kFifo:
      return "a FIFO, not a file";
    case PathProblem::kDevice:
      return "a device, not a file";
    case PathProblem::kSocket:
      return "a socket, not a file";
    case PathProblem::kPermissionDenied:
      return "permission denied";
    case PathProblem::kLinkLoop:
      return "too many levels of symbolic links";
    case PathProblem::kNameTooLong:
      return "the name is too long";
    case PathProblem::kOther:
      break;
  }
  return "cannot be read";
}

}  // namespace lumen
