// The errors, paths and attributes every file call shares.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "file_internal.h"
#include "paths.h"
#include "system_time.h"

namespace lumen {

namespace {

// Cuts the path at its last slash and asks whether what remains is a folder: "/a.txt" checks "/",
// "/x/a.txt" checks "/x". A bare name counts as having a parent, since it is looked up in the
// current folder.
bool ParentExists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


}  // namespace

DWORD MissingError(const std::string& path) { return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND; }

// ENOENT alone cannot tell a missing file from a missing folder on the way to it, so that one
// value needs the path; all others go through the plain table.
DWORD ErrnoError(int error, const std::string& path) {
  return error == ENOENT ? MissingError(path) : Win32ErrorFromErrno(error);
}

bool MapPath(LPCSTR name, std::string* path) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD error = 0;
  *path = NativePath(name, &error);
  if (path->empty()) {
    SetLastError(error);
    return false;
  }
  return true;
}

// The result is a view into the caller's string and must not outlive it. "/x/a.txt" gives "a.txt",
// and a path that ends in a slash gives an empty view.
std::string_view BaseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

DWORD AttributesOf(const struct stat& st, std::string_view name) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else {
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  }
  // A leading dot marks a hidden file, but the entries "." and ".." are folders to walk through
  // and stay visible.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Creation time from statx where the file system keeps it, else the last change.
FILETIME CreationTime(int dirfd, const char* path, int flags, const struct stat& st) {
  struct statx sx;
  // A successful call is not enough: statx clears the mask bit when the file system has no birth
  // time to give.
  if (statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    return FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  }
  return FileTimeOf(st.st_ctim.tv_sec < st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim);
}

// Several errno values share one Win32 code, so the mapping cannot be reversed; a value without a
// case becomes ERROR_GEN_FAILURE.
DWORD Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ELOOP: return ERROR_INVALID_NAME;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace lumen
