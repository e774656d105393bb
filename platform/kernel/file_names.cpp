// Calls on files and folders by name: attributes, deleting, moving, folders, drives and short names.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "file_internal.h"
#include "paths.h"

using lumen::MapPath;

DWORD GetFileAttributesA(LPCSTR name) {
  std::string path;
  if (!MapPath(name, &path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(lumen::ErrnoError(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return lumen::AttributesOf(st, lumen::BaseName(path));
}

DWORD GetFileAttributesW(LPCWSTR name) { return lumen::WithNarrow(name, GetFileAttributesA); }

// Only the read-only attribute has an effect, expressed through the write bits; other attributes
// are ignored. Folders report success with nothing changed.
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(lumen::ErrnoError(errno, path));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) return TRUE;
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    // Read-only removes write permission for everyone, while clearing it gives it back to the
    // owner alone: 0664 becomes 0444, and then 0644. A file its owner can already write keeps its
    // mode.
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (!(mode & S_IWUSR)) {
    mode |= S_IWUSR;
  }
  if (chmod(path.c_str(), mode) != 0) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  return lumen::WithNarrow(name, [&](LPCSTR narrow) { return SetFileAttributesA(narrow, attributes); });
}

BOOL DeleteFileA(LPCSTR name) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  struct stat st;
  // lstat looks at a link itself, as unlink removes the link and not its target.
  if (lstat(path.c_str(), &st) != 0) {
    SetLastError(lumen::ErrnoError(errno, path));
    return FALSE;
  }
  // unlink asks for write permission on the folder, not on the file, so the read-only rule has to
  // be applied here. Links are exempt from it.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (lumen::OpenWithoutDeleteSharing(st)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetLastError(lumen::ErrnoError(errno, path));
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR name) { return lumen::WithNarrow(name, DeleteFileA); }

// Checks the source, then any existing target, and only then renames. Both are examined with
// lstat, so a link is moved or replaced as a link.
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  std::string from, to;
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);  // moving "at the next restart" has no meaning here
    return FALSE;
  }
  if (!MapPath(existing, &from) || !MapPath(target, &to)) return FALSE;
  struct stat source, dest;
  if (lstat(from.c_str(), &source) != 0) {
    SetLastError(lumen::ErrnoError(errno, from));
    return FALSE;
  }
  if (lumen::OpenWithoutDeleteSharing(source)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  if (lstat(to.c_str(), &dest) == 0) {
    // Equal device and inode mean that both names lead to one file, so the rules on replacing do
    // not apply. If "README.txt" was mapped to an existing "readme.txt", the mapped folder is kept
    // and the last part is taken from the caller's spelling.
    if (dest.st_dev == source.st_dev && dest.st_ino == source.st_ino) {
      // The same file under a name of another case: the new name's case is what the caller wants.
      std::string_view wanted = lumen::FileNamePart(target);
      size_t slash = to.find_last_of('/');
      to = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + std::string(wanted);
      if (to == from) return TRUE;
    } else {
      if (!replace) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
      }
      // rename would replace a read-only file without complaint, as it needs only the folder's
      // permission. An existing folder is not replaced even with MOVEFILE_REPLACE_EXISTING.
      if (S_ISDIR(dest.st_mode) || (S_ISREG(dest.st_mode) && !(dest.st_mode & S_IWUSR))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      if (lumen::OpenWithoutDeleteSharing(dest)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
      }
    }
  }
  // RENAME_NOREPLACE makes the kernel itself refuse a target that appeared after the lstat above.
  int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), replace ? 0 : RENAME_NOREPLACE);
  // File systems that do not support the flag answer EINVAL. The existence test then stands in for
  // it, setting errno to EEXIST so that the error code below is the same on both routes.
  if (rc != 0 && errno == EINVAL && !replace) {
    rc = access(to.c_str(), F_OK) == 0 ? (errno = EEXIST, -1) : rename(from.c_str(), to.c_str());
  }
  // rename cannot cross file systems. Regular files are copied instead if the caller allows it,
  // and the source is deleted only after the copy has succeeded; folders fail with the EXDEV
  // error.
  if (rc != 0 && errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(source.st_mode)) {
    if (!CopyFileA(from.c_str(), to.c_str(), !replace)) return FALSE;
    return DeleteFileA(from.c_str());
  }
  if (rc != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : lumen::ErrnoError(errno, to));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  // Both narrowed strings must live until the call returns, and WithNarrow handles just one, so
  // the null tests are written out here.
  std::string a = lumen::Narrow(existing), b = lumen::Narrow(target);
  return MoveFileExA(existing ? a.c_str() : nullptr, target ? b.c_str() : nullptr, flags);
}

// Without MOVEFILE_REPLACE_EXISTING, a different file already at the target makes the move fail
// with ERROR_ALREADY_EXISTS.
BOOL MoveFileA(LPCSTR existing, LPCSTR target) { return MoveFileExA(existing, target, MOVEFILE_COPY_ALLOWED); }
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) { return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  if (mkdir(path.c_str(), 0777) != 0) {
    // For mkdir, ENOENT means that a parent folder is missing, hence "path not found".
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                                                           : lumen::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security) {
  return lumen::WithNarrow(name, [&](LPCSTR narrow) { return CreateDirectoryA(narrow, security); });
}

BOOL RemoveDirectoryA(LPCSTR name) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  if (rmdir(path.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                                      : lumen::ErrnoError(errno, path));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR name) { return lumen::WithNarrow(name, RemoveDirectoryA); }

UINT GetDriveTypeA(LPCSTR root) {
  std::string_view text = root ? root : "\\";
  // Two leading separators mark a network path such as "\\server\share", in either slash style.
  // Otherwise "D:\" asks for drive D, and a null root or a path without a drive letter asks for C.
  if (text.size() >= 2 && (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/')) {
    return DRIVE_REMOTE;
  }
  char letter = text.size() >= 2 && text[1] == ':' ? text[0] : 'C';
  return lumen::DriveRoot(letter).empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
}

// The long path serves as its own short form, once the file is known to exist.
DWORD GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size) {
  std::string path;
  if (!MapPath(long_path, &path)) return 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(lumen::ErrnoError(errno, path));
    return 0;
  }
  size_t length = std::strlen(long_path);
  // The two results count differently: "C:\a" has 4 characters, so a size of 4 returns 5, the room
  // needed with the NUL, while a size of 5 copies the path and returns 4.
  if (!short_path || length + 1 > size) return static_cast<DWORD>(length + 1);
  // memmove allows the caller to pass the same buffer for both paths.
  std::memmove(short_path, long_path, length + 1);
  return static_cast<DWORD>(length);
}
