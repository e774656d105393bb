// Files and folders through kernel32's calls: CreateFile and file handles, attributes, searches with
// wildcards, copying, moving, deleting, folders and temporary files. Every path goes through
// lumen::NativePath, so Windows paths work; narrow paths are UTF-8, wide ones UTF-16. Share modes
// are kept between the handles of this process: an open that Windows would refuse for sharing fails
// with ERROR_SHARING_VIOLATION here too.
#pragma once

#include <string>
#include <string_view>

#include "handles.h"
#include "wintypes.h"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;
inline constexpr DWORD FILE_READ_DATA = 0x0001;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002;
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;
inline constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
inline constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;
inline constexpr DWORD DELETE = 0x00010000;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
inline constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
inline constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Only the offset is read: every handle works synchronously.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags_and_attributes, HANDLE template_file);
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags_and_attributes, HANDLE template_file);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, LPOVERLAPPED overlapped);
// Writes everything or fails.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* new_position, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD size_high);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* last_access, const FILETIME* last_write);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

DWORD GetFileAttributesA(LPCSTR name);
DWORD GetFileAttributesW(LPCWSTR name);
// Only FILE_ATTRIBUTE_READONLY has a native counterpart (the write permission bits).
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes);

// Entries come in the order of their upper-cased names, as NTFS lists them; "." and ".." are
// listed except at the root of a drive.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE search);

BOOL DeleteFileA(LPCSTR name);
BOOL DeleteFileW(LPCWSTR name);
BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL fail_if_exists);
BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL fail_if_exists);
BOOL MoveFileA(LPCSTR existing, LPCSTR target);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR name);
BOOL RemoveDirectoryW(LPCWSTR name);
UINT GetDriveTypeA(LPCSTR root);
// There are no 8.3 names here: the path comes back as given when the file or folder exists
// (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND otherwise). The length without the NUL, or the size
// needed with it when the buffer is too small.
DWORD GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size);

// TMPDIR, else /tmp, with a trailing separator. The length without the NUL, or the size needed
// (with the NUL) when the buffer is too small.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// With unique 0: creates a new empty file <path>/<first 3 characters of prefix><8 hex digits>.tmp
// whose number is random and created exclusively, so no other user can guess or plant it; returns
// that number. With another unique number only the name is made, from its low 16 bits. The result
// (a native path) needs MAX_PATH characters. 0 on failure.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR temp_file_name);
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR temp_file_name);

inline HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE template_file) {
  return CreateFileA(name, access, share, security, disposition, flags, template_file);
}
inline HANDLE CreateFile(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE template_file) {
  return CreateFileW(name, access, share, security, disposition, flags, template_file);
}
inline DWORD GetFileAttributes(LPCSTR name) { return GetFileAttributesA(name); }
inline DWORD GetFileAttributes(LPCWSTR name) { return GetFileAttributesW(name); }
inline HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATAA data) { return FindFirstFileA(pattern, data); }
inline HANDLE FindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATAW data) { return FindFirstFileW(pattern, data); }
inline BOOL FindNextFile(HANDLE search, LPWIN32_FIND_DATAA data) { return FindNextFileA(search, data); }
inline BOOL FindNextFile(HANDLE search, LPWIN32_FIND_DATAW data) { return FindNextFileW(search, data); }
inline BOOL DeleteFile(LPCSTR name) { return DeleteFileA(name); }
inline BOOL DeleteFile(LPCWSTR name) { return DeleteFileW(name); }
inline BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists) { return CopyFileA(from, to, fail_if_exists); }
inline BOOL CopyFile(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) { return CopyFileW(from, to, fail_if_exists); }
inline BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileA(from, to); }
inline BOOL MoveFile(LPCWSTR from, LPCWSTR to) { return MoveFileW(from, to); }
inline BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) { return MoveFileExA(from, to, flags); }
inline BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) { return MoveFileExW(from, to, flags); }
inline BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES security) { return CreateDirectoryA(name, security); }
inline BOOL CreateDirectory(LPCWSTR name, LPSECURITY_ATTRIBUTES security) { return CreateDirectoryW(name, security); }
inline BOOL RemoveDirectory(LPCSTR name) { return RemoveDirectoryA(name); }
inline BOOL RemoveDirectory(LPCWSTR name) { return RemoveDirectoryW(name); }
inline DWORD GetTempPath(DWORD size, LPSTR buffer) { return GetTempPathA(size, buffer); }
inline DWORD GetTempPath(DWORD size, LPWSTR buffer) { return GetTempPathW(size, buffer); }
inline UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
  return GetTempFileNameA(path, prefix, unique, out);
}
inline UINT GetTempFileName(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR out) {
  return GetTempFileNameW(path, prefix, unique, out);
}

namespace lumen {

// The Win32 error code for an errno value.
DWORD Win32ErrorFromErrno(int error);
// GetTempPath's folder, with its trailing separator.
std::string TempFolder();
// When XDG_RUNTIME_DIR is unset (no desktop session), points it at this user's private folder
// <temp folder>runtime-<uid>, made with mode 0700 when missing, so that a program that starts Qt says
// nothing about it. A folder there that is not ours alone leaves the variable unset.
void EnsureRuntimeFolder();
// Creates a new folder <temp folder>/<prefix><random> that only this user may enter, atomically
// (mkdtemp); the native path without a trailing separator, or "" on failure.
std::string CreateTempFolder(std::string_view prefix);
// Creates a new file <stem><random lower-case hex digits><suffix> for writing, exclusively (O_EXCL,
// no link followed), so no other process can hand us a name it made first. The descriptor (and the
// path in *path), or -1 with errno set.
int CreateUniqueFile(const std::string& stem, const std::string& suffix, int mode, std::string* path);
// Writes all of `size` bytes to a descriptor, going on after short writes and interruptions.
bool WriteAllToDescriptor(int fd, const void* data, size_t size);
// The descriptor under a file handle of CreateFile (owned by the handle), or -1.
int DescriptorOfFile(HANDLE file);

}  // namespace lumen
