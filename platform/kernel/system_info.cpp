/*
 * Answers the Windows calls for version, user name and computer name. The version is a fixed set
 * of constants that FillVersion writes into either character form of the structure. The names come
 * from the system as UTF-8 strings; the W calls convert them to UTF-16, and HandOutName applies
 * the shared buffer and size rules, with flags for the points where user and computer names
 * differ.
 */
#include "system_info.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text_case.h"
#include "unicode.h"

// Callers are told apart by these sizes, so the layout must not drift: 5 * 4 + 128 = 148, and the
// extended form adds 3 * 2 + 2 = 8.
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);
static_assert(sizeof(OSVERSIONINFOW) == 276 && sizeof(OSVERSIONINFOEXW) == 284);

namespace {

constexpr DWORD kMajor = 5, kMinor = 1, kBuild = 2600;
constexpr char kServicePack[] = "Service Pack 3";

template <typename Info, typename InfoEx, typename Char>
BOOL FillVersion(Info* info) {
  // The caller must set the size field beforehand, as it alone tells which structure the memory
  // holds.
  if (!info || (info->dwOSVersionInfoSize != sizeof(Info) && info->dwOSVersionInfoSize != sizeof(InfoEx))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = kMajor;
  info->dwMinorVersion = kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), Char{0});
  // The copy leaves out the NUL; the zeros filled in just before end the text.
  std::copy(std::begin(kServicePack), std::end(kServicePack) - 1, info->szCSDVersion);
  if (info->dwOSVersionInfoSize == sizeof(InfoEx)) {
    auto* ex = reinterpret_cast<InfoEx*>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

std::string UserName() {
  auto limit = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 for "no fixed limit"; that and sizes from 1 MiB up fall back to 16384
  // bytes.
  std::vector<char> buffer(limit > 0 && limit < (1 << 20) ? static_cast<size_t>(limit) : 16384);
  passwd entry, *found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name) {
    return found->pw_name;
  }
  for (const char* variable : {"USER", "LOGNAME"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

std::string ComputerName() {
  char host[256] = {};
  // One byte less is offered than the array has, so the zeroed last byte ends even a truncated
  // name.
  if (gethostname(host, sizeof(host) - 1) != 0) return {};
  std::string name(host, strnlen(host, sizeof(host)));
  name = name.substr(0, name.find('.'));
  name = lumen::ToUpperUtf8(name);
  // Counts code points and not bytes, so the cut cannot split a UTF-8 character. Upper-casing
  // comes first because it can change a name's length.
  size_t cut = 0, count = 0;
  while (cut < name.size() && count < MAX_COMPUTERNAME_LENGTH) {
    lumen::NextUtf8CodePoint(name, &cut);
    ++count;
  }
  return name.substr(0, cut);
}

// Copies text with its NUL; false when it does not fit (*size then holds the size needed).
template <typename Char>
bool CopyWithSize(const std::basic_string<Char>& text, Char* buffer, LPDWORD size) {
  // A null buffer serves as a question for the size: for "anna" *size becomes 5.
  if (!buffer || *size < text.size() + 1) {
    *size = static_cast<DWORD>(text.size() + 1);
    return false;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return true;
}

// A name handed out as the name calls do: *size in characters in, and out; a buffer too small is
// `too_small` with the size wanted. The size a user name answers counts its NUL, a computer name's not.
template <typename Char, typename NameOf>
BOOL HandOutName(NameOf name_of, Char* buffer, LPDWORD size, DWORD too_small, bool size_counts_nul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Sizes count units of Char, so the name must be in its final encoding before it is measured.
  // For the computer name "MILL", success sets *size to 4, while a short buffer sets it to 5.
  const std::basic_string<Char> name = name_of();
  if (!CopyWithSize(name, buffer, size)) {
    SetLastError(too_small);
    return FALSE;
  }
  *size = static_cast<DWORD>(name.size() + (size_counts_nul ? 1 : 0));
  return TRUE;
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info) { return FillVersion<OSVERSIONINFOA, OSVERSIONINFOEXA, CHAR>(info); }
BOOL GetVersionExW(LPOSVERSIONINFOW info) { return FillVersion<OSVERSIONINFOW, OSVERSIONINFOEXW, WCHAR>(info); }
// The major version is in the lowest byte: 2600, 1 and 5 give 0x0A280105.
DWORD GetVersion() { return kBuild << 16 | kMinor << 8 | kMajor; }

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  return HandOutName([] { return UserName(); }, buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  return HandOutName([] { return lumen::Utf8ToUtf16(UserName()); }, buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  return HandOutName([] { return ComputerName(); }, buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  return HandOutName([] { return lumen::Utf8ToUtf16(ComputerName()); }, buffer, size, ERROR_BUFFER_OVERFLOW, false);
}
