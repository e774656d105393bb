#include "control/core/file_routines.h"

#include <cstring>
#include <memory>
#include <new>

#include "com/hresult.h"
#include "kernel/ascii_text.h"
#include "kernel/files.h"
#include "kernel/handles.h"
#include "kernel/locale_info.h"
#include "kernel/system_info.h"
#include "oleauto/autodate.h"

namespace lumen::control {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The first `count` bytes of the file (fewer when it is shorter); false when it cannot be opened.
bool ReadFirstBytes(const char* path, unsigned char* buffer, DWORD count, DWORD* read) {
  *read = 0;
  if (path == nullptr || *path == '\0') return false;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BOOL ok = ReadFile(file, buffer, count, read, nullptr);
  CloseHandle(file);
  return ok != 0;
}

struct HandleCloser {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

const char* GetFileNamePart(const char* path) {
  if (path == nullptr) return nullptr;
  const char* part = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (IsSeparator(*p)) part = p + 1;
  }
  return part;
}

bool GetFolderPart(const char* path, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = '\0';
  if (path == nullptr) return false;
  size_t length = std::strlen(path);
  size_t keep = length;
  for (size_t i = length; i > 0; --i) {
    if (IsSeparator(path[i - 1])) {
      keep = i;
      break;
    }
  }
  if (keep >= size) return false;
  std::memcpy(buffer, path, keep);
  buffer[keep] = '\0';
  return true;
}

const char* GetExtensionPart(const char* path) { return path == nullptr ? nullptr : std::strrchr(path, '.'); }

char* JoinPath(char* buffer, const char* folder, const char* name, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  if (folder == nullptr) folder = "";
  if (name == nullptr) name = "";
  size_t folder_length = std::strlen(folder);
  size_t name_length = std::strlen(name);
  bool separator = folder_length > 0 && folder[folder_length - 1] != '\\';
  size_t total = folder_length + (separator ? 1 : 0) + name_length;
  if (total >= size) {
    buffer[0] = '\0';
    return buffer;
  }
  // The folder or name may be the buffer itself.
  std::string joined(folder, folder_length);
  if (separator) joined.push_back('\\');
  joined.append(name, name_length);
  std::memcpy(buffer, joined.c_str(), joined.size() + 1);
  return buffer;
}

bool IsUrl(const char* path) {
  if (path == nullptr) return false;
  return StartsWithAsciiNoCase(path, "http:/") || StartsWithAsciiNoCase(path, "ftp:/") || StartsWithAsciiNoCase(path, "https:/");
}

std::string StripUrlCredentials(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return std::string(url);
  for (size_t i = 0; i < scheme; ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool later = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(i > 0 && later)) return std::string(url);
  }
  const size_t authority = scheme + 3;
  size_t end = url.find_first_of("/?#", authority);
  if (end == std::string_view::npos) end = url.size();
  size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string_view::npos || at < authority) return std::string(url);
  std::string stripped(url.substr(0, authority));
  stripped.append(url.substr(at + 1));
  return stripped;
}

HRESULT CopyToTempFile(const char* source, std::string* new_path) {
  if (source == nullptr || new_path == nullptr) return E_FAIL;
  char folder[kPathBufferSize] = {};
  DWORD folder_length = GetTempPathA(sizeof folder, folder);
  if (folder_length == 0 || folder_length >= sizeof folder) return E_FAIL;

  // Only a dot in the file name counts: a dot in a folder name is no extension.
  const char* dot = std::strrchr(GetFileNamePart(source), '.');

  HandleCloser in;
  in.handle = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
  if (in.handle == INVALID_HANDLE_VALUE) return E_FAIL;

  HandleCloser out;
  std::string path;
  // The reserved name is replaced by one with the source's extension, which is created exclusively:
  // a file that appeared under that name in the meantime is never overwritten.
  for (int attempt = 0; attempt < 8 && out.handle == INVALID_HANDLE_VALUE; ++attempt) {
    char reserved[kPathBufferSize] = {};
    if (GetTempFileNameA(folder, "kvv", 0, reserved) == 0) return E_FAIL;
    path = reserved;
    if (dot == nullptr) {
      out.handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (out.handle == INVALID_HANDLE_VALUE) {
        DeleteFileA(path.c_str());
        return E_FAIL;
      }
      break;
    }
    DeleteFileA(reserved);
    // Lower case for the name only: the temporary folder's own name must stay as it is.
    size_t name_at = static_cast<size_t>(GetFileNamePart(path.c_str()) - path.c_str());
    for (size_t i = name_at; i < path.size(); ++i) {
      if (path[i] >= 'A' && path[i] <= 'Z') path[i] = static_cast<char>(path[i] - 'A' + 'a');
    }
    size_t tmp = path.rfind(".tmp");
    if (tmp == std::string::npos || tmp < name_at) return E_FAIL;
    path.replace(tmp, 4, dot);
    if (path.size() >= kPathBufferSize) return E_FAIL;
    out.handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (out.handle == INVALID_HANDLE_VALUE) return E_FAIL;

  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[16384]);
  if (!buffer) {
    CloseHandle(out.handle);
    out.handle = INVALID_HANDLE_VALUE;
    DeleteFileA(path.c_str());
    return E_OUTOFMEMORY;
  }
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(in.handle, buffer.get(), 16384, &read, nullptr) || read == 0) break;
    DWORD written = 0;
    if (!WriteFile(out.handle, buffer.get(), read, &written, nullptr) || written != read) {
      // A copy that is shorter than its source is no copy.
      CloseHandle(out.handle);
      out.handle = INVALID_HANDLE_VALUE;
      DeleteFileA(path.c_str());
      return E_FAIL;
    }
  }
  *new_path = path;
  return S_OK;
}

bool IsContentStreamFile(const char* path) {
  unsigned char head[32] = {};
  DWORD read = 0;
  if (!ReadFirstBytes(path, head, 16, &read) || read < 16) return false;
  return std::memcmp(head, "KVCONTENTSTREAM", 16) == 0;  // the 16th byte is the terminator
}

bool IsZipFile(const char* path) {
  const char* ext = GetExtensionPart(path);
  if (ext == nullptr) return false;
  if (!(StartsWithAsciiNoCase(ext + 1, "zip") && ext[4] == '\0')) return false;
  unsigned char head[4] = {};
  DWORD read = 0;
  if (!ReadFirstBytes(path, head, 4, &read) || read < 4) return false;
  return head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

bool HasACSignature(const char* path) {
  unsigned char head[2] = {};
  DWORD read = 0;
  if (!ReadFirstBytes(path, head, 2, &read) || read < 2) return false;
  return head[0] == 'A' && head[1] == 'C';
}

bool IsWindowsNT() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool IsWindowsXPOrLater() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion > 0);
}

int GetMeasurementSystem() {
  char value[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, sizeof value) <= 0) return 0;
  if (std::strcmp(value, "0") == 0) return 1;
  if (std::strcmp(value, "1") == 0) return 2;
  return 0;
}

void SnapToAxisOrDiagonal(int start_x, int start_y, int* end_x, int* end_y) {
  if (end_x == nullptr || end_y == nullptr) return;
  // 64-bit differences: coordinates far apart must not overflow.
  long long diff_x = static_cast<long long>(*end_x) - start_x;
  long long diff_y = static_cast<long long>(*end_y) - start_y;
  long long dx = diff_x < 0 ? -diff_x : diff_x;
  long long dy = diff_y < 0 ? -diff_y : diff_y;
  if (dx < dy / 2) {
    *end_x = start_x;
  } else if (dy < dx / 2) {
    *end_y = start_y;
  } else {
    long long d = dx > dy ? dx : dy;
    long long x = start_x + (diff_x < 0 ? -d : d);
    long long y = start_y + (diff_y < 0 ? -d : d);
    auto clamp = [](long long v) {
      return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    *end_x = clamp(x);
    *end_y = clamp(y);
  }
}

CDateTimeValue::CDateTimeValue(const SYSTEMTIME& time) {
  double date = 0.0;
  if (SystemTimeToVariantTime(&time, &date)) {
    m_dt = date;
    m_status = valid;
  }
}

}  // namespace lumen::control
