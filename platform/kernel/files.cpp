#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "paths.h"
#include "system_time.h"
#include "text_case.h"
#include "unicode.h"

namespace lumen {

namespace {

constexpr DWORD kRead = 1, kWrite = 2, kDelete = 4;

struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileId& other) const { return dev != other.dev ? dev < other.dev : ino < other.ino; }
};

struct OpenRecord {
  DWORD access;  // kRead | kWrite | kDelete
  DWORD share;
};

// The opens of each file by this process, for Windows' share-mode rules.
struct ShareTable {
  std::mutex mutex;
  std::multimap<FileId, const OpenRecord*> opens;
};

ShareTable& Shares() {
  static ShareTable* table = new ShareTable;
  return *table;
}

// Opens without data access (attributes only) take no part in sharing, on either side.
bool Conflicts(const OpenRecord& a, const OpenRecord& b) {
  if (!(a.access & (kRead | kWrite | kDelete)) || !(b.access & (kRead | kWrite | kDelete))) return false;
  auto clash = [](DWORD access, DWORD share) {
    return ((access & kRead) && !(share & FILE_SHARE_READ)) || ((access & kWrite) && !(share & FILE_SHARE_WRITE)) ||
           ((access & kDelete) && !(share & FILE_SHARE_DELETE));
  };
  return clash(a.access, b.share) || clash(b.access, a.share);
}

// Whether an open with `record` would clash with an open of the file; call with the table locked.
bool ClashesLocked(const FileId& id, const OpenRecord& record) {
  auto range = Shares().opens.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    if (Conflicts(*it->second, record)) return true;
  }
  return false;
}

bool OpenWithoutDeleteSharing(const struct stat& st) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto range = table.opens.equal_range(FileId{st.st_dev, st.st_ino});
  for (auto it = range.first; it != range.second; ++it) {
    if ((it->second->access & (kRead | kWrite | kDelete)) && !(it->second->share & FILE_SHARE_DELETE)) return true;
  }
  return false;
}

class FileObject : public KernelObject {
 public:
  FileObject(int fd, const struct stat& st, OpenRecord record, std::string path, bool delete_on_close, bool append)
      : fd_(fd), id_{st.st_dev, st.st_ino}, record_(record), path_(std::move(path)),
        delete_on_close_(delete_on_close), append_(append) {}
  ~FileObject() override {
    bool last = true;
    {
      ShareTable& table = Shares();
      std::lock_guard<std::mutex> lock(table.mutex);
      auto range = table.opens.equal_range(id_);
      for (auto it = range.first; it != range.second;) {
        if (it->second == &record_) {
          it = table.opens.erase(it);
        } else {
          last = false;
          ++it;
        }
      }
    }
    struct stat st;
    if (delete_on_close_ && last && stat(path_.c_str(), &st) == 0 && st.st_dev == id_.dev && st.st_ino == id_.ino) {
      unlink(path_.c_str());
    }
    close(fd_);
  }
  // Enters the open into the share table unless it clashes with another; call once.
  bool Admit() {
    ShareTable& table = Shares();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (ClashesLocked(id_, record_)) return false;
    table.opens.emplace(id_, &record_);
    return true;
  }
  int fd() const { return fd_; }
  DWORD access() const { return record_.access; }
  bool append() const { return append_; }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  FileId id_;
  OpenRecord record_;
  std::string path_;
  bool delete_on_close_;
  bool append_;
};

bool ParentExists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT says "file not found" when the folder exists and "path not found" when it does not.
DWORD MissingError(const std::string& path) { return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND; }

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
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Creation time from statx where the file system keeps it, else the last change.
FILETIME CreationTime(int dirfd, const char* path, int flags, const struct stat& st) {
  struct statx sx;
  if (statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    return FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  }
  return FileTimeOf(st.st_ctim.tv_sec < st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim);
}

std::shared_ptr<FileObject> FileOf(HANDLE handle) { return FindKernelObjectOf<FileObject>(handle); }

bool FullRead(int fd, char* buffer, size_t size, size_t* done) {
  *done = 0;
  while (*done < size) {
    ssize_t n = read(fd, buffer + *done, size - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *done += static_cast<size_t>(n);
  }
  return true;
}

bool FullWrite(int fd, const char* buffer, size_t size, size_t* done) {
  *done = 0;
  while (*done < size) {
    ssize_t n = write(fd, buffer + *done, size - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    *done += static_cast<size_t>(n);
  }
  return true;
}

bool SeekToOverlapped(int fd, const OVERLAPPED* overlapped) {
  if (!overlapped) return true;
  off_t offset = static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
  return lseek(fd, offset, SEEK_SET) >= 0;
}

template <typename Data>
void FillFindData(Data* data, DWORD attributes, FILETIME creation, FILETIME access, FILETIME write, uint64_t size) {
  data->dwFileAttributes = attributes;
  data->ftCreationTime = creation;
  data->ftLastAccessTime = access;
  data->ftLastWriteTime = write;
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  data->dwReserved0 = 0;
  data->dwReserved1 = 0;
}

struct FoundEntry {
  std::string name;
  std::u16string upper;
  DWORD attributes;
  FILETIME creation, access, write;
  uint64_t size;
};

class FindObject : public KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  bool ClosedByCloseHandle() const override { return false; }
  const FoundEntry* Next() {
    std::lock_guard<std::mutex> lock(mutex_);
    return next_ < entries_.size() ? &entries_[next_++] : nullptr;
  }

 private:
  std::mutex mutex_;
  std::vector<FoundEntry> entries_;
  size_t next_ = 0;
};

void ToFindData(const FoundEntry& entry, WIN32_FIND_DATAA* data) {
  FillFindData(data, entry.attributes, entry.creation, entry.access, entry.write, entry.size);
  size_t n = std::min(entry.name.size(), sizeof(data->cFileName) - 1);
  std::memcpy(data->cFileName, entry.name.data(), n);
  data->cFileName[n] = '\0';
  data->cAlternateFileName[0] = '\0';
}

void ToFindData(const FoundEntry& entry, WIN32_FIND_DATAW* data) {
  FillFindData(data, entry.attributes, entry.creation, entry.access, entry.write, entry.size);
  std::u16string wide = Utf8ToUtf16(entry.name);
  size_t n = std::min(wide.size(), static_cast<size_t>(MAX_PATH - 1));
  std::copy_n(wide.begin(), n, data->cFileName);
  data->cFileName[n] = 0;
  data->cAlternateFileName[0] = 0;
}

// A name longer than the find data can hold would be cut; such entries are left out instead of
// being handed out under a wrong name.
bool FitsFindData(const std::string& name) { return name.size() < MAX_PATH && Utf8ToUtf16(name).size() < MAX_PATH; }

HANDLE FindFirst(LPCSTR pattern, std::shared_ptr<FindObject>* object) {
  if (!pattern || !*pattern) {
    SetLastError(pattern ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view text = pattern;
  std::string_view name = FileNamePart(text);
  std::string_view folder = text.substr(0, text.size() - name.size());
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string native;
  if (folder.empty()) {
    native = ".";
  } else if (!MapPath(std::string(folder).c_str(), &native)) {
    return INVALID_HANDLE_VALUE;
  }
  // The root of a drive lists no "." and "..".
  std::string_view bare = folder;
  bool drive = bare.size() >= 2 && bare[1] == ':';
  if (drive) bare.remove_prefix(2);
  bool drive_root = bare == "\\" || bare == "/" || (drive && bare.empty()) || native == "/";

  DIR* dir = opendir(native.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  std::vector<FoundEntry> entries;
  int dfd = dirfd(dir);
  while (dirent* item = readdir(dir)) {
    std::string entry_name = item->d_name;
    if (drive_root && (entry_name == "." || entry_name == "..")) continue;
    if (!WildcardMatch(name, entry_name) || !FitsFindData(entry_name)) continue;
    struct stat st;
    int flags = 0;
    if (fstatat(dfd, item->d_name, &st, 0) != 0) {
      if (fstatat(dfd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      flags = AT_SYMLINK_NOFOLLOW;
    }
    FoundEntry entry{entry_name, ToUpperUtf16(Utf8ToUtf16(entry_name)), AttributesOf(st, entry_name),
                     CreationTime(dfd, item->d_name, flags, st), FileTimeOf(st.st_atim), FileTimeOf(st.st_mtim),
                     S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size)};
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  if (entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(entries.begin(), entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
  });
  *object = std::make_shared<FindObject>(std::move(entries));
  return RegisterKernelObject(*object);
}

std::string Narrow(LPCWSTR text) { return text ? Utf16ToUtf8(text) : std::string(); }

// Runs a narrow call with a wide argument; a null stays null.
template <typename Call>
auto WithNarrow(LPCWSTR text, Call call) {
  std::string narrow = Narrow(text);
  return call(text ? narrow.c_str() : nullptr);
}

uint32_t RandomNumber() {
  uint32_t value = 0;
  while (value == 0) {
    if (getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) {
      value = static_cast<uint32_t>(GetTickCount64() * 2654435761u) ^ static_cast<uint32_t>(getpid());
    }
  }
  return value;
}

bool CopyOut(const std::string& value, LPSTR out, size_t capacity) {
  if (value.size() + 1 > capacity) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return false;
  }
  std::memcpy(out, value.c_str(), value.size() + 1);
  return true;
}

}  // namespace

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

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

void EnsureRuntimeFolder() {
  const char* set = std::getenv("XDG_RUNTIME_DIR");
  if (set && *set) return;
  const std::string folder = TempFolder() + "runtime-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  // Only a folder of ours that no one else may enter will do; anything else stays Qt's to judge.
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 07777) != 0700)
    return;
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
}

int CreateUniqueFile(const std::string& stem, const std::string& suffix, int mode, std::string* path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    std::string name = stem;
    for (unsigned char b : random) {
      name += "0123456789abcdef"[b >> 4];
      name += "0123456789abcdef"[b & 15];
    }
    name += suffix;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      if (path) *path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

std::string CreateTempFolder(std::string_view prefix) {
  std::string pattern = TempFolder() + std::string(prefix) + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    SetLastError(Win32ErrorFromErrno(errno));
    return {};
  }
  return buffer.data();
}

}  // namespace lumen

using lumen::FileObject;
using lumen::MapPath;

namespace lumen {
namespace {

// The open(2) flags for a file or folder (`st` when it exists), or the error that refuses the open.
DWORD OpenFlagsFor(const std::string& path, const struct stat* st, DWORD disposition, DWORD flags, DWORD bits,
                   bool truncate, int* oflags) {
  const bool exists = st != nullptr;
  if (exists && S_ISDIR(st->st_mode)) {
    if (disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || truncate || (bits & kWrite)) return ERROR_ACCESS_DENIED;
    *oflags |= O_RDONLY | O_DIRECTORY;
    return ERROR_SUCCESS;
  }
  if (exists && disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  // A pipe, socket or device is no file: opening a FIFO would wait for a writer for ever.
  if (exists && !S_ISREG(st->st_mode)) return ERROR_ACCESS_DENIED;
  if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) return MissingError(path);
  // The read-only attribute refuses writing even to root, as it does on Windows.
  if (exists && ((bits & kWrite) || truncate) && !(st->st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  *oflags |= (bits & kWrite) ? ((bits & kRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (!exists) *oflags |= O_CREAT | O_EXCL;
  return ERROR_SUCCESS;
}

// Opens without ever waiting in open, also when a FIFO took the file's place since the look before, and
// hands back a blocking descriptor of a regular file or folder with its status in `st`; -1 with the
// error set otherwise. A file someone else made meanwhile is opened as it is.
int OpenNeverWaiting(const std::string& path, int oflags, mode_t mode, DWORD disposition, bool* exists,
                     bool* truncate, struct stat* st) {
  oflags |= O_NONBLOCK;
  int fd = open(path.c_str(), oflags, mode);
  if (fd < 0 && errno == EEXIST && !*exists && disposition != CREATE_NEW) {
    *exists = stat(path.c_str(), st) == 0;
    *truncate = *exists && disposition == CREATE_ALWAYS;
    fd = open(path.c_str(), oflags & ~(O_CREAT | O_EXCL));
  }
  if (fd < 0) {
    SetLastError(ErrnoError(errno, path));
    return -1;
  }
  fstat(fd, st);
  if (!S_ISREG(st->st_mode) && !S_ISDIR(st->st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace
}  // namespace lumen

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  using namespace lumen;
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path;
  if (!MapPath(name, &path)) return INVALID_HANDLE_VALUE;

  DWORD bits = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) bits |= kRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) bits |= kWrite;
  if ((access & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE)) bits |= kDelete;
  bool append = (access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
  if (disposition == TRUNCATE_EXISTING && !(bits & kWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  bool truncate = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  int oflags = O_CLOEXEC;
  if (DWORD refused = OpenFlagsFor(path, exists ? &st : nullptr, disposition, flags, bits, truncate, &oflags)) {
    SetLastError(refused);
    return INVALID_HANDLE_VALUE;
  }
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = OpenNeverWaiting(path, oflags, mode, disposition, &exists, &truncate, &st);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  auto file = std::make_shared<FileObject>(fd, st, OpenRecord{bits, share}, path,
                                           (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0, append);
  if (!file->Admit()) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  if (truncate && ftruncate(fd, 0) != 0 && ::truncate(path.c_str(), 0) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  if (flags & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags & FILE_FLAG_RANDOM_ACCESS) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  HANDLE handle = RegisterKernelObject(file);
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return handle;
}

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE template_file) {
  return lumen::WithNarrow(name, [&](LPCSTR narrow) {
    return CreateFileA(narrow, access, share, security, disposition, flags, template_file);
  });
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD to_read, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  if (!(file->access() & lumen::kRead)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!buffer && to_read) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t done = 0;
  if (!lumen::SeekToOverlapped(file->fd(), overlapped) ||
      !lumen::FullRead(file->fd(), static_cast<char*>(buffer), to_read, &done)) {
    SetLastError(errno == EISDIR ? ERROR_INVALID_FUNCTION : lumen::Win32ErrorFromErrno(errno));
    if (read) *read = static_cast<DWORD>(done);
    return FALSE;
  }
  if (read) *read = static_cast<DWORD>(done);
  if (overlapped && done == 0 && to_read) {
    SetLastError(ERROR_HANDLE_EOF);  // a positioned read past the end fails, as Windows reports it
    return FALSE;
  }
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD to_write, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  if (!(file->access() & lumen::kWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!buffer && to_write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (to_write == 0) return TRUE;
  bool positioned = file->append() ? lseek(file->fd(), 0, SEEK_END) >= 0 : lumen::SeekToOverlapped(file->fd(), overlapped);
  size_t done = 0;
  if (!positioned || !lumen::FullWrite(file->fd(), static_cast<const char*>(buffer), to_write, &done)) {
    SetLastError(errno == 0 ? ERROR_DISK_FULL : lumen::Win32ErrorFromErrno(errno));
    if (written) *written = static_cast<DWORD>(done);
    return FALSE;
  }
  if (written) *written = static_cast<DWORD>(done);
  return TRUE;
}

namespace {

bool MovePointer(HANDLE handle, int64_t distance, DWORD method, int64_t* position) {
  auto file = lumen::FileOf(handle);
  if (!file) return false;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  off_t base = whence == SEEK_SET ? 0 : lseek(file->fd(), 0, whence);
  if (base < 0) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return false;
  }
  if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance)) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  off_t result = lseek(file->fd(), base + distance, SEEK_SET);
  if (result < 0) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return false;
  }
  *position = result;
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method) {
  int64_t offset = distance_high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                                        static_cast<uint32_t>(distance))
                                 : distance;
  int64_t position = 0;
  if (!MovePointer(file, offset, method, &position)) return INVALID_SET_FILE_POINTER;
  if (distance_high) *distance_high = static_cast<LONG>(position >> 32);
  SetLastError(ERROR_SUCCESS);  // callers tell a real 0xFFFFFFFF position from failure by this
  return static_cast<DWORD>(position);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* new_position, DWORD method) {
  int64_t position = 0;
  if (!MovePointer(file, distance.QuadPart, method, &position)) return FALSE;
  if (new_position) new_position->QuadPart = position;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  struct stat st;
  if (!size || fstat(file->fd(), &st) != 0) {
    SetLastError(size ? lumen::Win32ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD size_high) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (size_high) *size_high = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size.QuadPart);
}

BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info) {
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  struct stat st;
  if (!info || fstat(file->fd(), &st) != 0) {
    SetLastError(info ? lumen::Win32ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  uint64_t index = static_cast<uint64_t>(st.st_ino);
  info->dwFileAttributes = lumen::AttributesOf(st, lumen::BaseName(file->path()));
  info->ftCreationTime = lumen::CreationTime(file->fd(), "", AT_EMPTY_PATH, st);
  info->ftLastAccessTime = lumen::FileTimeOf(st.st_atim);
  info->ftLastWriteTime = lumen::FileTimeOf(st.st_mtim);
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  info->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  info->nFileIndexLow = static_cast<DWORD>(index);
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* last_access, FILETIME* last_write) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return FALSE;
  if (creation) *creation = info.ftCreationTime;
  if (last_access) *last_access = info.ftLastAccessTime;
  if (last_write) *last_write = info.ftLastWriteTime;
  return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* last_access, const FILETIME* last_write) {
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  auto to_timespec = [](const FILETIME* time) {
    timespec ts{0, UTIME_OMIT};
    if (time && (time->dwLowDateTime || time->dwHighDateTime)) {
      uint64_t ticks = lumen::FileTimeTicks(*time);
      ts.tv_sec = static_cast<time_t>(lumen::UnixSecondsFromFileTime(*time));
      ts.tv_nsec = static_cast<decltype(ts.tv_nsec)>(ticks % 10000000 * 100);
    }
    return ts;
  };
  timespec times[2] = {to_timespec(last_access), to_timespec(last_write)};
  if (futimens(file->fd(), times) != 0) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  off_t position = lseek(file->fd(), 0, SEEK_CUR);
  if (!(file->access() & lumen::kWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (position < 0 || ftruncate(file->fd(), position) != 0) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  if (fsync(file->fd()) != 0 && errno != EINVAL) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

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

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<lumen::FindObject> search;
  HANDLE handle = lumen::FindFirst(pattern, &search);
  if (handle != INVALID_HANDLE_VALUE) lumen::ToFindData(*search->Next(), data);
  return handle;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<lumen::FindObject> search;
  std::string narrow = lumen::Narrow(pattern);
  HANDLE handle = lumen::FindFirst(pattern ? narrow.c_str() : nullptr, &search);
  if (handle != INVALID_HANDLE_VALUE) lumen::ToFindData(*search->Next(), data);
  return handle;
}

namespace {

template <typename Data>
BOOL FindNext(HANDLE handle, Data* data) {
  auto search = lumen::FindKernelObjectOf<lumen::FindObject>(handle);
  if (!search) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const lumen::FoundEntry* entry = search->Next();
  if (!entry) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  lumen::ToFindData(*entry, data);
  return TRUE;
}

}  // namespace

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data) { return FindNext(search, data); }
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data) { return FindNext(search, data); }

BOOL FindClose(HANDLE handle) {
  if (!lumen::FindKernelObjectOf<lumen::FindObject>(handle) || !lumen::UnregisterKernelObject(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetLastError(lumen::ErrnoError(errno, path));
    return FALSE;
  }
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

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL fail_if_exists) {
  HANDLE from = CreateFileA(existing, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
  if (from == INVALID_HANDLE_VALUE) return FALSE;
  auto source = lumen::FileOf(from);
  struct stat st;
  fstat(source->fd(), &st);
  if (S_ISDIR(st.st_mode)) {
    CloseHandle(from);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  HANDLE to = CreateFileA(target, GENERIC_WRITE, 0, nullptr, fail_if_exists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (to == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    CloseHandle(from);
    SetLastError(error);
    return FALSE;
  }
  auto sink = lumen::FileOf(to);
  std::string sink_path = sink->path();
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    size_t got = 0, put = 0;
    if (!lumen::FullRead(source->fd(), buffer.data(), buffer.size(), &got)) {
      ok = false;
      error = lumen::Win32ErrorFromErrno(errno);
      break;
    }
    if (got == 0) break;
    if (!lumen::FullWrite(sink->fd(), buffer.data(), got, &put)) {
      ok = false;
      error = errno ? lumen::Win32ErrorFromErrno(errno) : ERROR_DISK_FULL;
      break;
    }
  }
  if (ok) {
    timespec times[2] = {st.st_atim, st.st_mtim};  // the copy keeps the last-write time
    futimens(sink->fd(), times);
    fchmod(sink->fd(), st.st_mode & 07777);
  }
  sink.reset();
  source.reset();
  CloseHandle(to);
  CloseHandle(from);
  if (!ok) {
    unlink(sink_path.c_str());  // no half copy stays behind
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL fail_if_exists) {
  std::string a = lumen::Narrow(existing), b = lumen::Narrow(target);
  return CopyFileA(existing ? a.c_str() : nullptr, target ? b.c_str() : nullptr, fail_if_exists);
}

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
  int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), replace ? 0 : RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL && !replace) {
    rc = access(to.c_str(), F_OK) == 0 ? (errno = EEXIST, -1) : rename(from.c_str(), to.c_str());
  }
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
  std::string a = lumen::Narrow(existing), b = lumen::Narrow(target);
  return MoveFileExA(existing ? a.c_str() : nullptr, target ? b.c_str() : nullptr, flags);
}

BOOL MoveFileA(LPCSTR existing, LPCSTR target) { return MoveFileExA(existing, target, MOVEFILE_COPY_ALLOWED); }
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) { return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!MapPath(name, &path)) return FALSE;
  if (mkdir(path.c_str(), 0777) != 0) {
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
  if (text.size() >= 2 && (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/')) {
    return DRIVE_REMOTE;
  }
  char letter = text.size() >= 2 && text[1] == ':' ? text[0] : 'C';
  return lumen::DriveRoot(letter).empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
}

DWORD GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size) {
  std::string path;
  if (!MapPath(long_path, &path)) return 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(lumen::ErrnoError(errno, path));
    return 0;
  }
  size_t length = std::strlen(long_path);
  if (!short_path || length + 1 > size) return static_cast<DWORD>(length + 1);
  std::memmove(short_path, long_path, length + 1);
  return static_cast<DWORD>(length);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  std::string folder = lumen::TempFolder();
  if (!buffer || folder.size() + 1 > size) return static_cast<DWORD>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  std::u16string folder = lumen::Utf8ToUtf16(lumen::TempFolder());
  if (!buffer || folder.size() + 1 > size) return static_cast<DWORD>(folder.size() + 1);
  std::copy(folder.begin(), folder.end(), buffer);
  buffer[folder.size()] = 0;
  return static_cast<DWORD>(folder.size());
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR temp_file_name) {
  if (!path || !temp_file_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string folder;
  if (!MapPath(path, &folder)) return 0;
  if (folder.back() != '/') folder += '/';
  std::string pre;
  if (prefix) {
    std::string_view text = prefix;
    size_t i = 0;
    for (int count = 0; count < 3 && i < text.size(); ++count) lumen::NextUtf8CodePoint(text, &i);
    pre = std::string(text.substr(0, i));
  }
  char number[16];
  if (unique != 0) {
    std::snprintf(number, sizeof(number), "%04X", unique & 0xFFFF);
    return lumen::CopyOut(folder + pre + number + ".tmp", temp_file_name, MAX_PATH) ? unique : 0;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    UINT value = lumen::RandomNumber();
    std::snprintf(number, sizeof(number), "%08X", value);
    std::string name = folder + pre + number + ".tmp";
    if (name.size() + 1 > MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      close(fd);
      std::memcpy(temp_file_name, name.c_str(), name.size() + 1);
      return value;
    }
    if (errno != EEXIST) {
      SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_DIRECTORY : lumen::Win32ErrorFromErrno(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR temp_file_name) {
  if (!path || !temp_file_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string narrow_path = lumen::Narrow(path), narrow_prefix = lumen::Narrow(prefix);
  char name[MAX_PATH * 4];
  UINT result = GetTempFileNameA(narrow_path.c_str(), prefix ? narrow_prefix.c_str() : nullptr, unique, name);
  if (result == 0) return 0;
  std::u16string wide = lumen::Utf8ToUtf16(name);
  if (wide.size() + 1 > MAX_PATH) {
    if (unique == 0) unlink(name);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  std::copy(wide.begin(), wide.end(), temp_file_name);
  temp_file_name[wide.size()] = 0;
  return result;
}

namespace lumen {

bool WriteAllToDescriptor(int fd, const void* data, size_t size) {
  size_t done = 0;
  return FullWrite(fd, static_cast<const char*>(data), size, &done);
}

int DescriptorOfFile(HANDLE file) {
  auto object = FindKernelObjectOf<FileObject>(file);
  return object ? object->fd() : -1;
}

}  // namespace lumen
