// Finding files: the entries a pattern matches in a folder, handed out one by one in the order of their
// upper-case names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "file_internal.h"
#include "paths.h"
#include "system_time.h"
#include "text_case.h"

namespace lumen {

namespace {

// Serves both the narrow and the wide find data, whose fields set here have the same names. The
// size is split in two: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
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

// One directory entry as it was when the search began. `upper` is the sort key, kept here so that
// the sort does not convert names again at each comparison.
struct FoundEntry {
  std::string name;
  std::u16string upper;
  DWORD attributes;
  FILETIME creation, access, write;
  uint64_t size;
};

// The state behind a search handle: a finished list and a position in it. The list never changes
// after construction, so files made or deleted later do not alter a running search.
class FindObject : public KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  bool ClosedByCloseHandle() const override { return false; }
  // The lock gives each entry to one caller only, even when threads share the handle. The pointer
  // leads into the list, so the caller must hold the object while using it; null means the end.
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

// Reads the whole folder before returning, because the entries must be sorted before the first is
// handed out. On success `*object` gives the caller the search without a handle lookup; on failure
// the last error is set and no handle exists.
HANDLE FindFirst(LPCSTR pattern, std::shared_ptr<FindObject>* object) {
  if (!pattern || !*pattern) {
    SetLastError(pattern ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view text = pattern;
  std::string_view name = FileNamePart(text);
  // The name part is the tail of the pattern, so the folder keeps its separator: "C:\data\*.txt"
  // splits into "C:\data\" and "*.txt". Only the name part is matched as a wildcard.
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
  // With the drive prefix removed, "C:\" leaves "\" and "C:" leaves nothing, and both count as a
  // root; "C:\data\" leaves "\data\" and does not.
  bool drive = bare.size() >= 2 && bare[1] == ':';
  if (drive) bare.remove_prefix(2);
  bool drive_root = bare == "\\" || bare == "/" || (drive && bare.empty()) || native == "/";

  DIR* dir = opendir(native.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  std::vector<FoundEntry> entries;
  // This descriptor belongs to `dir` and ends with closedir, so everything that looks up an entry
  // through it has to happen inside the loop.
  int dfd = dirfd(dir);
  while (dirent* item = readdir(dir)) {
    std::string entry_name = item->d_name;
    if (drive_root && (entry_name == "." || entry_name == "..")) continue;
    if (!WildcardMatch(name, entry_name) || !FitsFindData(entry_name)) continue;
    struct stat st;
    int flags = 0;
    // Links are followed first, so a link shows its target's data. A dangling link fails that and
    // is described by itself; `flags` then makes CreationTime look at the link too. An entry that
    // fails both, such as one deleted meanwhile, is skipped.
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
  // Names that differ only in case have equal keys, so the exact name decides: "A.txt" comes
  // before "a.txt". This makes the order independent of the one readdir gives.
  std::sort(entries.begin(), entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
  });
  *object = std::make_shared<FindObject>(std::move(entries));
  return RegisterKernelObject(*object);
}

}  // namespace

}  // namespace lumen

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<lumen::FindObject> search;
  HANDLE handle = lumen::FindFirst(pattern, &search);
  // Next cannot be null here: FindFirst refuses an empty list, and this is the first entry taken
  // from a new search.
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
  // A null pattern is passed on as null, since an empty string would give ERROR_PATH_NOT_FOUND
  // instead of ERROR_INVALID_PARAMETER.
  HANDLE handle = lumen::FindFirst(pattern ? narrow.c_str() : nullptr, &search);
  if (handle != INVALID_HANDLE_VALUE) lumen::ToFindData(*search->Next(), data);
  return handle;
}

namespace {

// The null test comes before Next, so a call without a buffer does not use up an entry. `search`
// shares ownership of the list, which keeps `entry` valid during the copy even if another thread
// closes the handle.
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
  // The type is checked first, so a handle of another kind is refused without being unregistered.
  if (!lumen::FindKernelObjectOf<lumen::FindObject>(handle) || !lumen::UnregisterKernelObject(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
