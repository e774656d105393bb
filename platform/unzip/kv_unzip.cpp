#include "kv_unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kernel/files.h"
#include "kernel/little_endian.h"
#include "kernel/module_exports.h"
#include "kernel/paths.h"
#include "kernel/system_time.h"
#include "kernel/unicode.h"

#define KVUNZIP_EXPORT extern "C" __attribute__((visibility("default")))

LUMEN_ORDINAL_TABLE({kvunzip::kOrdinalClose, "KvUnzipClose"}, {kvunzip::kOrdinalExtract, "KvUnzipExtract"},
                    {kvunzip::kOrdinalCount, "KvUnzipCount"}, {kvunzip::kOrdinalEntry, "KvUnzipEntry"},
                    {kvunzip::kOrdinalOpen, "KvUnzipOpen"});

namespace {

// Limits against hostile archives. A document bigger than 1 GB is not opened from an archive, and an
// entry above 16 MB that claims more than 250 times its compressed size is taken for a zip bomb:
// real drawings and models stay far below that ratio. The bytes written never exceed the size the
// entry declares.
constexpr zip_int64_t kMaxEntries = 100000;
constexpr zip_uint64_t kMaxEntrySize = 1ull << 30;
constexpr zip_uint64_t kRatioCheckedFrom = 16ull << 20;
constexpr zip_uint64_t kMaxRatio = 250;
constexpr size_t kChunk = 1 << 16;

struct Archive {
  std::mutex mutex;  // libzip's archive object is not safe for several threads at once
  zip_t* zip = nullptr;
  zip_int64_t count = 0;
};

// The library may be unloaded and loaded again, so its tables are plain statics that go with it.
std::mutex g_mutex;
std::set<Archive*>& OpenArchives() {
  static std::set<Archive*> archives;
  return archives;
}

// The archive named by a handle, locked; null for a handle that names no open archive.
struct Locked {
  Archive* archive = nullptr;
  std::unique_lock<std::mutex> lock;
};

Locked Find(void* handle) {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto* archive = static_cast<Archive*>(handle);
  if (!handle || !OpenArchives().count(archive)) return {};
  return {archive, std::unique_lock<std::mutex>(archive->mutex)};
}

bool Stat(Archive* archive, int index, zip_stat_t* st) {
  if (index < 0 || index >= archive->count) return false;
  zip_stat_init(st);
  return zip_stat_index(archive->zip, static_cast<zip_uint64_t>(index), 0, st) == 0;
}

bool IsFolderName(const char* name) {
  size_t n = name ? std::strlen(name) : 0;
  return n > 0 && (name[n - 1] == '/' || name[n - 1] == '\\');
}

// The modification time in UTC: from the Unix extra field (0x5455) or the NTFS one (0x000A) where the
// archiver wrote one, since the DOS time of the entry is local time of an unknown zone.
int64_t ModificationTime(zip_t* zip, zip_uint64_t index, const zip_stat_t& st) {
  for (zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
    zip_uint16_t length = 0;
    const zip_uint8_t* data = zip_file_extra_field_get_by_id(zip, index, 0x5455, 0, &length, where);
    if (data && length >= 5 && (data[0] & 1)) return static_cast<int32_t>(lumen::little_endian::U32(data + 1));
  }
  for (zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
    zip_uint16_t length = 0;
    const zip_uint8_t* data = zip_file_extra_field_get_by_id(zip, index, 0x000A, 0, &length, where);
    // Four reserved bytes, then tags; tag 1 holds the modification, access and creation FILETIMEs.
    // Offsets are counted in size_t: a tag size near 65535 would wrap a 16-bit offset back onto
    // itself and never end.
    for (size_t at = 4; data && at + 4 <= length;) {
      const size_t tag = data[at] | data[at + 1] << 8;
      const size_t size = data[at + 2] | data[at + 3] << 8;
      if (tag == 1 && size >= 8 && at + 4 + 8 <= length) {
        FILETIME ft{lumen::little_endian::U32(data + at + 4), lumen::little_endian::U32(data + at + 8)};
        return lumen::UnixSecondsFromFileTime(ft);
      }
      at += 4 + size;
    }
  }
  return (st.valid & ZIP_STAT_MTIME) ? static_cast<int64_t>(st.mtime) : 0;
}

// A name cut to the buffer without splitting a UTF-8 character.
void CopyName(const char* name, char* out) {
  std::string_view text = name ? name : "";
  size_t cut = 0;
  while (cut < text.size()) {
    size_t next = cut;
    lumen::NextUtf8CodePoint(text, &next);
    if (next > static_cast<size_t>(kvunzip::kNameSize - 1)) break;
    cut = next;
  }
  std::memcpy(out, text.data(), cut);
  out[cut] = '\0';
}

}  // namespace

KVUNZIP_EXPORT void* KvUnzipOpen(const char* path) {
  if (!path || !*path) return nullptr;
  std::string native = lumen::NativePath(path);
  struct stat st;
  if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  int error = 0;
  zip_t* zip = zip_open(native.c_str(), ZIP_RDONLY, &error);
  if (!zip) return nullptr;
  zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0 || count > kMaxEntries) {
    zip_discard(zip);
    return nullptr;
  }
  auto* archive = new Archive;
  archive->zip = zip;
  archive->count = count;
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenArchives().insert(archive);
  return archive;
}

KVUNZIP_EXPORT int KvUnzipCount(void* handle) {
  Locked found = Find(handle);
  return found.archive ? static_cast<int>(found.archive->count) : 0;
}

KVUNZIP_EXPORT int KvUnzipEntry(void* handle, int index, char* name, int* folder, int* size, int* time) {
  Locked found = Find(handle);
  zip_stat_t st;
  if (!found.archive || !Stat(found.archive, index, &st)) return 0;
  const char* entry_name = (st.valid & ZIP_STAT_NAME) ? st.name : "";
  if (name) CopyName(entry_name, name);
  if (folder) *folder = IsFolderName(entry_name) ? 1 : 0;
  if (size) *size = (st.valid & ZIP_STAT_SIZE) ? static_cast<int>(std::min<zip_uint64_t>(st.size, INT_MAX)) : 0;
  if (time) {
    int64_t seconds = ModificationTime(found.archive->zip, static_cast<zip_uint64_t>(index), st);
    *time = static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, seconds)));
  }
  return 1;
}

KVUNZIP_EXPORT int KvUnzipExtract(void* handle, int index, const char* folder, const char* file_name) {
  if (!folder || !file_name) return 0;
  // Only the name counts: "../x", "/etc/x" and "C:\x" all become "x" inside the folder.
  std::string leaf(lumen::FileNamePart(file_name));
  if (leaf.empty() || leaf == "." || leaf == ".." || leaf.size() > 255) return 0;
  std::string target_folder = lumen::NativePath(folder);
  struct stat folder_stat;
  if (target_folder.empty() || stat(target_folder.c_str(), &folder_stat) != 0 || !S_ISDIR(folder_stat.st_mode)) {
    return 0;
  }

  Locked found = Find(handle);
  zip_stat_t st;
  if (!found.archive || !Stat(found.archive, index, &st) || IsFolderName(st.name)) return 0;
  if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntrySize) return 0;
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return 0;
  if (st.size > kRatioCheckedFrom) {
    zip_uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (compressed == 0 || st.size / compressed > kMaxRatio) return 0;
  }
  zip_file_t* entry = zip_fopen_index(found.archive->zip, static_cast<zip_uint64_t>(index), 0);
  if (!entry) return 0;

  // Written under a temporary name and renamed into place, so that no existing file or link of that
  // name is written through, and a failed entry leaves nothing behind.
  std::string temp = target_folder + "/.kvunzip-XXXXXX";
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back('\0');
  int fd = mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) {
    zip_fclose(entry);
    return 0;
  }
  std::vector<char> buffer(kChunk);
  zip_uint64_t total = 0;
  bool ok = true;
  for (;;) {
    zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    total += static_cast<zip_uint64_t>(n);
    if (total > st.size || !lumen::WriteAllToDescriptor(fd, buffer.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = zip_fclose(entry) == 0 && ok && total == st.size;
  if (ok) {
    int64_t seconds = ModificationTime(found.archive->zip, static_cast<zip_uint64_t>(index), st);
    timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    futimens(fd, times);
  }
  ok = close(fd) == 0 && ok;
  std::string target = target_folder + "/" + leaf;
  if (!ok || rename(temp_name.data(), target.c_str()) != 0) {
    unlink(temp_name.data());
    return 0;
  }
  return 1;
}

KVUNZIP_EXPORT int KvUnzipClose(void* handle) {
  Archive* archive = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    archive = static_cast<Archive*>(handle);
    if (!handle || !OpenArchives().erase(archive)) return 0;
  }
  {
    std::lock_guard<std::mutex> lock(archive->mutex);  // waits for a call still running on it
    zip_discard(archive->zip);
  }
  delete archive;
  return 1;
}
