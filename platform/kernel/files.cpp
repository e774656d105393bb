// Open files: the share modes of this process's opens, CreateFile, the calls on an open file's handle
// and copying a file.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "file_internal.h"
#include "paths.h"
#include "system_time.h"

namespace lumen {

namespace {

// Win32's many access rights are folded into these three bits, so that the sharing rules and the
// checks in ReadFile and WriteFile need to test only one bit each.
constexpr DWORD kRead = 1, kWrite = 2, kDelete = 4;

// Device and inode together identify a file whatever path led to it, so opens through a hard link
// or a symbolic link meet in the same share table entry.
struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileId& other) const { return dev != other.dev ? dev < other.dev : ino < other.ino; }
};

// What one open does with the file and what it lets others do at the same time. The share table
// points to these records, so a record must stay at its address while it is listed.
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
  // The table is allocated once and never destroyed, so file objects that die late in the
  // program's exit can still take themselves out of it.
  static ShareTable* table = new ShareTable;
  return *table;
}

// Opens without data access (attributes only) take no part in sharing, on either side.
bool Conflicts(const OpenRecord& a, const OpenRecord& b) {
  if (!(a.access & (kRead | kWrite | kDelete)) || !(b.access & (kRead | kWrite | kDelete))) return false;
  // Sharing is checked in both directions: each open's access must be permitted by the other's
  // share mode. A reader that shares only reading therefore keeps a later writer out, even if that
  // writer shares everything.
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


// One open file behind a handle. It owns the descriptor from construction on, so every failure
// after that point closes it by dropping the object. Its record is listed in the share table by
// address from Admit until destruction.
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
        // Records are matched by address, because two opens of one file may hold equal values. Any
        // other record left for the file means that this is not its last open here, whether or not
        // this object was ever admitted.
        if (it->second == &record_) {
          it = table.opens.erase(it);
        } else {
          last = false;
          ++it;
        }
      }
    }
    struct stat st;
    // The path is looked up again and compared with the opened file's identity, since the name may
    // by now belong to another file, which must survive. The descriptor is still open at this
    // point, which keeps the inode number from being reused during the comparison.
    if (delete_on_close_ && last && stat(path_.c_str(), &st) == 0 && st.st_dev == id_.dev && st.st_ino == id_.ino) {
      unlink(path_.c_str());
    }
    close(fd_);
  }
  // Enters the open into the share table unless it clashes with another; call once.
  bool Admit() {
    ShareTable& table = Shares();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The check and the entry happen under one lock; with a gap between them, two clashing opens
    // could both find the table free.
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

std::shared_ptr<FileObject> FileOf(HANDLE handle) { return FindKernelObjectOf<FileObject>(handle); }

// Repeats short reads until the buffer is full or the file ends. The end is a success with a
// smaller count: asking for 10 bytes where 4 are left returns true with `done` at 4. On an error,
// `done` still tells how much arrived.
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

// Goes on after short writes and interruptions. When it returns false, the first `done` bytes have
// been written already and stay in the file.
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
  // The high half is widened before the shift, which would otherwise lose it: OffsetHigh 1 and
  // Offset 5 give 4294967301.
  off_t offset = static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
  return lseek(fd, offset, SEEK_SET) >= 0;
}

}  // namespace

// Tells whether some open in this process forbids deleting the file. As in Conflicts, opens
// without data access do not count; opens by other processes are not in the table.
bool OpenWithoutDeleteSharing(const struct stat& st) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto range = table.opens.equal_range(FileId{st.st_dev, st.st_ino});
  for (auto it = range.first; it != range.second; ++it) {
    if ((it->second->access & (kRead | kWrite | kDelete)) && !(it->second->share & FILE_SHARE_DELETE)) return true;
  }
  return false;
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
    // A folder opens only when the caller asks for backup semantics, and then only for reading,
    // because a folder's content cannot be written or truncated through a descriptor.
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
  // O_EXCL makes the open fail if someone created the file after the caller's stat.
  // OpenNeverWaiting relies on that failure to notice the race.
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
  // The file appeared between the caller's stat and this open. CREATE_NEW has to fail then; the
  // other dispositions open the newcomer without the creation flags, and `exists` and `truncate`
  // are updated so that CreateFileA treats it as an existing file.
  if (fd < 0 && errno == EEXIST && !*exists && disposition != CREATE_NEW) {
    *exists = stat(path.c_str(), st) == 0;
    *truncate = *exists && disposition == CREATE_ALWAYS;
    fd = open(path.c_str(), oflags & ~(O_CREAT | O_EXCL));
  }
  if (fd < 0) {
    SetLastError(ErrnoError(errno, path));
    return -1;
  }
  // The status is taken from the descriptor rather than the path, so the type check and the share
  // table's key describe the file really opened, even if the name has changed hands.
  fstat(fd, st);
  if (!S_ISREG(st->st_mode) && !S_ISDIR(st->st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  // O_NONBLOCK served only to keep open from waiting; later reads and writes expect a blocking
  // descriptor.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace
}  // namespace lumen

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  using namespace lumen;
  // The range test relies on the dispositions being numbered 1 to 5 without a gap.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path;
  if (!MapPath(name, &path)) return INVALID_HANDLE_VALUE;

  DWORD bits = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) bits |= kRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) bits |= kWrite;
  // Deletion on close counts as delete access, so the open is refused while another handle here
  // does not share deletion.
  if ((access & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE)) bits |= kDelete;
  // Append mode applies only when FILE_APPEND_DATA is the sole write right; with a general write
  // right the caller may write anywhere.
  bool append = (access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
  if (disposition == TRUNCATE_EXISTING && !(bits & kWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  // Truncation is only noted here and not passed to open as O_TRUNC, because the content must stay
  // intact until the share modes have been checked.
  bool truncate = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  int oflags = O_CLOEXEC;
  if (DWORD refused = OpenFlagsFor(path, exists ? &st : nullptr, disposition, flags, bits, truncate, &oflags)) {
    SetLastError(refused);
    return INVALID_HANDLE_VALUE;
  }
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = OpenNeverWaiting(path, oflags, mode, disposition, &exists, &truncate, &st);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  // From here the object owns the descriptor, so the error returns below need no close of their
  // own.
  auto file = std::make_shared<FileObject>(fd, st, OpenRecord{bits, share}, path,
                                           (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0, append);
  if (!file->Admit()) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // CREATE_ALWAYS is allowed without write access, and the descriptor is then read-only and
  // ftruncate fails on it. The second attempt by path covers that case.
  if (truncate && ftruncate(fd, 0) != 0 && ::truncate(path.c_str(), 0) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  if (flags & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags & FILE_FLAG_RANDOM_ACCESS) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  HANDLE handle = RegisterKernelObject(file);
  // The call succeeds either way; the last error only tells the caller whether the file was there
  // before.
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
  // A positioned read moves the file pointer and leaves it after the bytes read, so a following
  // call without an OVERLAPPED goes on from there.
  if (!lumen::SeekToOverlapped(file->fd(), overlapped) ||
      !lumen::FullRead(file->fd(), static_cast<char*>(buffer), to_read, &done)) {
    SetLastError(errno == EISDIR ? ERROR_INVALID_FUNCTION : lumen::Win32ErrorFromErrno(errno));
    if (read) *read = static_cast<DWORD>(done);
    return FALSE;
  }
  if (read) *read = static_cast<DWORD>(done);
  // Without an OVERLAPPED, the end of the file is reported as success with a count of 0 instead.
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
  // An append handle goes to the current end before each write and ignores the OVERLAPPED offset.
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

// Turns every kind of move into an absolute position, so that the result can be checked before the
// final seek. Both pointer calls share it.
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
  // With base 100, a distance of -150 would land at -50 and is refused. The upper limit is tested
  // by subtraction, because adding first could overflow the signed sum.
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
  // With a high half, the low half is plain bits and must not be sign-extended: low -1 with high 0
  // means 4294967295. Without a high half, the same -1 means one byte back.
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
  // The null test comes first, so fstat is skipped and errno is not consulted when the caller
  // passed no place for the size.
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
  // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so a rename since the open
  // does not matter.
  info->ftCreationTime = lumen::CreationTime(file->fd(), "", AT_EMPTY_PATH, st);
  info->ftLastAccessTime = lumen::FileTimeOf(st.st_atim);
  info->ftLastWriteTime = lumen::FileTimeOf(st.st_mtim);
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // The inode number, split in two halves, serves as the file index; together with the volume
  // number it lets callers see whether two handles mean the same file.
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
    // UTIME_OMIT leaves a time unchanged, which is what a null pointer or an all-zero FILETIME
    // asks for.
    timespec ts{0, UTIME_OMIT};
    if (time && (time->dwLowDateTime || time->dwHighDateTime)) {
      uint64_t ticks = lumen::FileTimeTicks(*time);
      ts.tv_sec = static_cast<time_t>(lumen::UnixSecondsFromFileTime(*time));
      // A tick is 100 ns, so the remainder below ten million is the fraction of a second: 1234567
      // ticks become 123456700 ns. The epochs lie whole seconds apart, so the fraction needs no
      // shift.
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
  // The file ends at the current pointer afterwards: it is cut when the pointer lies inside it and
  // extended with zeros when it lies beyond.
  if (position < 0 || ftruncate(file->fd(), position) != 0) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = lumen::FileOf(handle);
  if (!file) return FALSE;
  // EINVAL means that the descriptor does not support syncing, which counts as success here.
  if (fsync(file->fd()) != 0 && errno != EINVAL) {
    SetLastError(lumen::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

// Copies through the same opens as any caller, so share modes apply. Copying a file onto itself is
// refused before truncation: the target's write access clashes with the source, which shares only
// reading.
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
    // The reason is saved first because closing the source could replace the last error.
    DWORD error = GetLastError();
    CloseHandle(from);
    SetLastError(error);
    return FALSE;
  }
  auto sink = lumen::FileOf(to);
  // The path is copied because the sink is released before a failed copy is unlinked.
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
    // The times are set after the last write, which would otherwise change them again. The mode
    // comes last; a read-only result does not hinder the descriptor already open.
    timespec times[2] = {st.st_atim, st.st_mtim};  // the copy keeps the last-write time
    futimens(sink->fd(), times);
    fchmod(sink->fd(), st.st_mode & 07777);
  }
  // These references would keep the file objects, and with them their descriptors and share table
  // entries, alive past the CloseHandle calls.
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
  // A null name is passed on as null rather than as an empty string, so that MapPath reports
  // ERROR_INVALID_PARAMETER for it.
  return CopyFileA(existing ? a.c_str() : nullptr, target ? b.c_str() : nullptr, fail_if_exists);
}

namespace lumen {

// The count of bytes written is dropped, so after a failure the caller cannot tell how much of the
// data reached the descriptor.
bool WriteAllToDescriptor(int fd, const void* data, size_t size) {
  size_t done = 0;
  return FullWrite(fd, static_cast<const char*>(data), size, &done);
}

// The number is borrowed: the file object closes it when it is destroyed, so callers must keep the
// handle open while using it and must not close the descriptor themselves.
int DescriptorOfFile(HANDLE file) {
  auto object = FindKernelObjectOf<FileObject>(file);
  return object ? object->fd() : -1;
}

}  // namespace lumen
