// Temporary files and folders: the temporary folder, unique names and the runtime folder.
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_internal.h"
#include "system_time.h"

using lumen::MapPath;

namespace lumen {

namespace {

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
