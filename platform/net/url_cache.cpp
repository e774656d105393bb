/*
 * Stores downloaded copies on disk and finds them through a text index that is read afresh for
 * each lookup or change. Storing takes two steps: CreateCacheFile makes an empty file that the
 * index does not name yet, the caller writes and closes it, and CommitCacheEntry records it.
 * Commit and removal keep the exclusive lock from loading the index to saving it, so that two
 * processes do not overwrite each other's changes; lookups share the lock. The exported functions
 * at the end turn URLs into keys and wrap these steps.
 */
#include "net/url_cache.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/files.h"
#include "kernel/system_time.h"
#include "net/internet_objects.h"
#include "net/url_parts.h"
#include "net/wininet.h"

namespace lumen::net {
namespace {

// 16 MiB; LoadIndex treats a larger index file as empty.
constexpr size_t kMaxIndexBytes = size_t(16) << 20;
// Limits both sides: LoadIndex stops after this many entries, and CommitCacheEntry drops entries
// from the front to stay within it.
constexpr size_t kMaxEntries = 20000;

struct IndexLine {
  std::string key;
  std::string file;
  uint64_t size = 0;
  uint64_t ticks = 0;
};

// Keys stand in the index one a line: what would break the line, and the escape itself, as %XX.
std::string EscapeKey(std::string_view key) { return PercentEscape(key, '%'); }

// Names this cache makes: 16 hexadecimal digits and an optional short extension. Anything else in
// the index is ignored, so that a damaged index never makes the cache touch another file.
bool ValidCopyName(std::string_view name) {
  if (name.size() < 16) return false;
  for (size_t i = 0; i < 16; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  std::string_view ext = name.substr(16);
  if (ext.empty()) return true;
  // The dot is still part of ext, so 2 to 9 characters mean an extension of 1 to 8, the range that
  // Extension yields: ".txt" passes, a lone "." does not.
  if (ext[0] != '.' || ext.size() < 2 || ext.size() > 9) return false;
  for (char c : ext.substr(1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool ParseNumber(std::string_view text, uint64_t* value) {
  // 20 digits is the length of the largest uint64_t, 18446744073709551615. *value is written only
  // on success.
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = v;
  return true;
}

// Holds an flock on index.lock for the object's lifetime; closing the descriptor releases it. The
// lock has a file of its own because SaveIndex replaces the index by rename, and a lock on the old
// index file would not cover the new one.
class IndexLock {
 public:
  IndexLock(const std::string& folder, bool exclusive) {
    fd_ = open((folder + "/index.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) {
      // A signal can interrupt the wait for the lock, so only EINTR starts it again.
      while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  ~IndexLock() {
    if (fd_ >= 0) close(fd_);
  }
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Call with the lock held. An index that is absent, too large or not a regular file gives an empty
// list, and malformed lines are skipped one by one, so damage costs entries but does not stop the
// cache.
std::vector<IndexLine> LoadIndex(const std::string& folder) {
  std::vector<IndexLine> lines;
  int fd = open((folder + "/index").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return lines;
  struct stat info {};
  std::string text;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= kMaxIndexBytes) {
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    text.resize(done);
  }
  close(fd);
  size_t pos = 0;
  while (pos < text.size() && lines.size() < kMaxEntries) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    std::string_view fields[4];
    size_t count = 0;
    size_t start = 0;
    // Splits at single spaces. After the last field start is line.size() + 1, so a start still
    // within the line means something follows the fourth field: "k f 1 2" (7 characters) ends with
    // start 8 and passes, "k f 1 2 x" also ends with 8 but has 9 characters and is skipped.
    while (count < 4 && start <= line.size()) {
      size_t space = line.find(' ', start);
      if (space == std::string_view::npos) space = line.size();
      fields[count++] = line.substr(start, space - start);
      start = space + 1;
    }
    IndexLine entry;
    if (count != 4 || start <= line.size() || fields[0].empty() || !ValidCopyName(fields[1]) ||
        !ParseNumber(fields[2], &entry.size) || !ParseNumber(fields[3], &entry.ticks))
      continue;
    // Decoded only after the split, so that an escaped character in the key cannot act as a
    // separator.
    entry.key = PercentDecode(fields[0]);
    entry.file = std::string(fields[1]);
    lines.push_back(std::move(entry));
  }
  return lines;
}

// Needs the exclusive lock, since the temporary name is fixed and two writers would share it. The
// rename swaps the complete file in at once, so a failure before it leaves the previous index
// untouched.
bool SaveIndex(const std::string& folder, const std::vector<IndexLine>& lines) {
  std::string text;
  for (const IndexLine& line : lines)
    text += EscapeKey(line.key) + " " + line.file + " " + std::to_string(line.size) + " " + std::to_string(line.ticks) + "\n";
  std::string temporary = folder + "/index.tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = WriteAllToDescriptor(fd, text.data(), text.size());
  // close stands first so that it runs even after a failed write.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), (folder + "/index").c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  return false;
}

bool MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the root slash: "/a/b" makes "/a" in the loop and "/a/b" at the
  // end. When a step fails, errno tells UrlCacheFolder why.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (!MakeFolder(path.substr(0, slash))) return false;
  return MakeFolder(path);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // A relative HOME is passed over, as it would move the cache with the working directory; the
  // password database is asked next.
  if (home != nullptr && home[0] == '/') return home;
  if (passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

std::string Extension(std::string_view key) {
  UrlParts parts;
  DWORD error = 0;
  if (!SplitUrl(key, &parts, &error)) return {};
  std::string_view path = parts.path;
  std::string_view last = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return {};
  // Only the part after the last dot counts, so "/x/a.tar.gz" gives "gz"; "/x/a." gives none.
  std::string_view ext = last.substr(dot + 1);
  if (ext.empty() || ext.size() > 8) return {};
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return std::string(ext);
}

uint64_t NowTicks() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return FileTimeTicks(now);
}

}  // namespace

bool UrlCacheKey(std::string_view url, std::string* key) {
  UrlParts parts;
  DWORD error = 0;
  if (!SplitUrl(url, &parts, &error)) return false;
  *key = UrlWithoutCredentials(parts);
  return true;
}

std::string UrlCacheFolder(DWORD* error) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::string base = xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.cache";
  // Without a home folder the base would be "/.cache" at the root of the file system, so that is
  // refused.
  if (base == "/.cache" && HomeFolder().empty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return {};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/lumen/urlcache";
  if (!MakeFolders(folder)) {
    *error = Win32ErrorFromErrno(errno);
    return {};
  }
  struct stat info {};
  // lstat does not follow a symbolic link, so a link in the folder's place is refused too. Mode
  // 0700 passes; 0750 leaves group bits under 077 and fails.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0) {
    *error = ERROR_ACCESS_DENIED;
    return {};
  }
  return folder;
}

bool FindCacheEntry(std::string_view key, CacheEntry* entry) {
  DWORD error = 0;
  std::string folder = UrlCacheFolder(&error);
  if (folder.empty()) return false;
  IndexLock lock(folder, false);
  if (!lock.ok()) return false;
  for (const IndexLine& line : LoadIndex(folder)) {
    if (line.key != key) continue;
    std::string path = folder + "/" + line.file;
    struct stat info {};
    // The index can name a copy that has since been deleted; that counts as not cached.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    entry->key = line.key;
    entry->path = path;
    // The size comes from the file itself, not from the index line.
    entry->size = static_cast<uint64_t>(info.st_size);
    entry->stored_ticks = line.ticks;
    size_t dot = line.file.find('.');
    entry->extension = dot == std::string::npos ? std::string() : line.file.substr(dot + 1);
    return true;
  }
  return false;
}

bool CreateCacheFile(std::string_view key, int* fd, std::string* path, DWORD* error) {
  std::string folder = UrlCacheFolder(error);
  if (folder.empty()) return false;
  std::string ext = Extension(key);
  // O_EXCL makes open fail on a name that is taken, and only that failure draws a new name, at
  // most 8 times. No lock is needed, since the index does not mention the file until it is
  // committed.
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      *error = ERROR_GEN_FAILURE;
      return false;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    // Each byte gives two digits, high half first (0x3f becomes "3f"), so 8 bytes make the 16 that
    // ValidCopyName demands.
    for (unsigned char b : random) {
      name.push_back(kHex[b >> 4]);
      name.push_back(kHex[b & 15]);
    }
    if (!ext.empty()) name += "." + ext;
    std::string candidate = folder + "/" + name;
    int opened = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened >= 0) {
      *fd = opened;
      *path = candidate;
      return true;
    }
    if (errno != EEXIST) {
      *error = Win32ErrorFromErrno(errno);
      return false;
    }
  }
  *error = ERROR_FILE_EXISTS;
  return false;
}

// Call once the copy is fully written, because its size is recorded here. On failure the new file
// stays on disk and the caller must remove it.
bool CommitCacheEntry(std::string_view key, const std::string& path, DWORD* error) {
  std::string folder = UrlCacheFolder(error);
  if (folder.empty()) return false;
  size_t slash = path.rfind('/');
  std::string file = path.substr(slash + 1);
  // Only a file directly in the cache folder is accepted. A path without a slash is compared whole
  // with the folder and fails as well.
  if (path.substr(0, slash) != folder || !ValidCopyName(file)) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  IndexLock lock(folder, true);
  if (!lock.ok()) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::vector<IndexLine> lines = LoadIndex(folder);
  std::vector<std::string> stale;
  std::vector<IndexLine> kept;
  for (IndexLine& line : lines) {
    if (line.key == key || line.file == file) {
      // A line that already names this very file is replaced, but its file must not be deleted
      // along with it.
      if (line.file != file) stale.push_back(line.file);
    } else {
      kept.push_back(std::move(line));
    }
  }
  // New entries go to the back, so the front holds the earliest commits. With 20000 kept, one is
  // dropped and the new one brings the count back to 20000.
  while (kept.size() >= kMaxEntries) {
    stale.push_back(kept.front().file);
    kept.erase(kept.begin());
  }
  kept.push_back({std::string(key), file, static_cast<uint64_t>(info.st_size), NowTicks()});
  if (!SaveIndex(folder, kept)) {
    *error = ERROR_CANTWRITE;
    return false;
  }
  // Deleted only after the new index is in place; had the save failed, the old index would still
  // need these files.
  for (const std::string& name : stale) unlink((folder + "/" + name).c_str());
  return true;
}

bool RemoveCacheEntry(std::string_view key, DWORD* error) {
  std::string folder = UrlCacheFolder(error);
  if (folder.empty()) return false;
  IndexLock lock(folder, true);
  if (!lock.ok()) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::vector<IndexLine> lines = LoadIndex(folder);
  std::vector<IndexLine> kept;
  std::vector<std::string> removed;
  // Collects each line with this key, so duplicates in the index go together.
  for (IndexLine& line : lines) {
    if (line.key == key) {
      removed.push_back(line.file);
    } else {
      kept.push_back(std::move(line));
    }
  }
  if (removed.empty()) {
    *error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  if (!SaveIndex(folder, kept)) {
    *error = ERROR_CANTWRITE;
    return false;
  }
  for (const std::string& name : removed) unlink((folder + "/" + name).c_str());
  return true;
}

}  // namespace lumen::net

using namespace lumen::net;

// Meant to be called twice: with a null info it stores the needed size in *size and fails with
// ERROR_INSUFFICIENT_BUFFER, then with a buffer of that size it fills the entry.
BOOL GetUrlCacheEntryInfoA(LPCSTR url, LPINTERNET_CACHE_ENTRY_INFOA info, LPDWORD size) {
  if (url == nullptr || size == nullptr) {
    SetInternetError(ERROR_INVALID_PARAMETER, "no URL or no size");
    return FALSE;
  }
  std::string key;
  CacheEntry entry;
  if (!UrlCacheKey(url, &key) || !FindCacheEntry(key, &entry)) {
    SetInternetError(ERROR_FILE_NOT_FOUND, "the URL has no copy in the cache");
    return FALSE;
  }
  // One block holds the structure and, behind it, three strings with their terminators: lengths
  // 20, 50 and 3 add 21 + 51 + 4 = 76 bytes.
  size_t needed = sizeof(INTERNET_CACHE_ENTRY_INFOA) + entry.key.size() + 1 + entry.path.size() + 1 +
                  entry.extension.size() + 1;
  if (info == nullptr || *size < needed) {
    *size = static_cast<DWORD>(needed);
    SetInternetError(ERROR_INSUFFICIENT_BUFFER, "the buffer is too small for the cache entry");
    return FALSE;
  }
  char* strings = reinterpret_cast<char*>(info) + sizeof(INTERNET_CACHE_ENTRY_INFOA);
  // Copies a string to the next free place and answers its address. The structure's pointers thus
  // lead into the caller's buffer and are good only as long as it stays where it is.
  auto place = [&](const std::string& text) {
    char* at = strings;
    std::memcpy(at, text.c_str(), text.size() + 1);
    strings += text.size() + 1;
    return at;
  };
  *info = INTERNET_CACHE_ENTRY_INFOA{};
  info->dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOA);
  info->lpszSourceUrlName = place(entry.key);
  info->lpszLocalFileName = place(entry.path);
  info->lpszFileExtension = place(entry.extension);
  info->CacheEntryType = NORMAL_CACHE_ENTRY;
  info->dwSizeLow = static_cast<DWORD>(entry.size);
  // The upper 32 bits: a size of 4294967297 is stored as high 1, low 1.
  info->dwSizeHigh = static_cast<DWORD>(entry.size >> 32);
  struct stat file_info {};
  if (stat(entry.path.c_str(), &file_info) == 0)
    info->LastModifiedTime = lumen::FileTimeFromUnix(file_info.st_mtim.tv_sec, static_cast<uint32_t>(file_info.st_mtim.tv_nsec));
  info->LastSyncTime = lumen::FileTimeFromTicks(entry.stored_ticks);
  // The index keeps only the time of storing, so that stands in for the last access.
  info->LastAccessTime = info->LastSyncTime;
  *size = static_cast<DWORD>(needed);
  return TRUE;
}

// The lookup's lock ends inside FindCacheEntry and nothing stays locked between calls, so this
// only tells whether the URL has a copy.
BOOL UnlockUrlCacheEntryFileA(LPCSTR url, DWORD reserved) {
  std::string key;
  CacheEntry entry;
  if (url == nullptr || !UrlCacheKey(url, &key) || !FindCacheEntry(key, &entry)) {
    SetInternetError(ERROR_FILE_NOT_FOUND, "the URL has no copy in the cache");
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteUrlCacheEntryA(LPCSTR url) {
  std::string key;
  if (url == nullptr || !UrlCacheKey(url, &key)) {
    SetInternetError(ERROR_FILE_NOT_FOUND, "the URL has no copy in the cache");
    return FALSE;
  }
  DWORD error = 0;
  if (!RemoveCacheEntry(key, &error)) {
    SetInternetError(error, "the URL's copy cannot be removed from the cache");
    return FALSE;
  }
  return TRUE;
}
