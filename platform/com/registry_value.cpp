#include "com/registry_value.h"

#include <algorithm>

namespace lumen {

namespace {

// Keys named through a string_view need their NUL.
std::string Path(std::string_view subKey) { return std::string(subKey); }

class OpenedKey {
 public:
  OpenedKey() = default;
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  ~OpenedKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* put() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::string> RegReadString(HKEY root, std::string_view subKey, const char* valueName) {
  OpenedKey key;
  if (RegOpenKeyEx(root, Path(subKey).c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG rc = RegQueryValueEx(key.get(), valueName ? valueName : "", nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  if (size > kMaxRegistryString) return std::nullopt;
  std::string data(size, '\0');
  DWORD got = size;
  if (size > 0) {
    rc = RegQueryValueEx(key.get(), valueName ? valueName : "", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &got);
    // The value can change between the two calls; what is there now is read next time.
    if (rc != ERROR_SUCCESS || got > size || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  }
  data.resize(got);
  while (!data.empty() && data.back() == '\0') data.pop_back();
  // A value with a NUL inside ends there, as a C string read of it would.
  if (size_t nul = data.find('\0'); nul != std::string::npos) data.resize(nul);
  return data;
}

bool RegWriteString(HKEY root, std::string_view subKey, const char* valueName, std::string_view value) {
  if (value.size() + 1 > kMaxRegistryString) return false;
  OpenedKey key;
  if (RegCreateKeyEx(root, Path(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                     nullptr) != ERROR_SUCCESS)
    return false;
  std::string data(value);
  return RegSetValueEx(key.get(), valueName ? valueName : "", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
}

bool RegCreatePath(HKEY root, std::string_view subKey) {
  OpenedKey key;
  return RegCreateKeyEx(root, Path(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        key.put(), nullptr) == ERROR_SUCCESS;
}

bool RegKeyExists(HKEY root, std::string_view subKey) {
  OpenedKey key;
  return RegOpenKeyEx(root, Path(subKey).c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

std::vector<std::string> RegSubKeyNames(HKEY root, std::string_view subKey) {
  std::vector<std::string> names;
  OpenedKey key;
  if (RegOpenKeyEx(root, Path(subKey).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, key.put()) != ERROR_SUCCESS) return names;
  // Key names are at most 255 characters on Windows; UTF-8 needs up to three bytes for each.
  char name[1024];
  for (DWORD index = 0; index < kMaxRegistrySubKeys; ++index) {
    DWORD chars = sizeof name;
    LONG rc = RegEnumKeyEx(key.get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;  // a name too long for a key name is not one of ours
    names.emplace_back(name, std::min<DWORD>(chars, sizeof name - 1));
  }
  return names;
}

LONG RegRemoveTree(HKEY root, std::string_view subKey) {
  if (subKey.empty()) return ERROR_INVALID_PARAMETER;  // never the whole root
  std::string path = Path(subKey);
  if (!RegKeyExists(root, path)) return ERROR_FILE_NOT_FOUND;
  LONG rc = RegDeleteTree(root, path.c_str());
  if (rc == ERROR_SUCCESS && RegKeyExists(root, path)) rc = RegDeleteKey(root, path.c_str());
  return rc;
}

void RegRemoveIfEmpty(HKEY root, std::string_view subKey) {
  std::string path = Path(subKey);
  DWORD subKeys = 1;
  DWORD values = 1;
  {
    OpenedKey key;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
    if (RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS)
      return;
  }
  if (subKeys == 0 && values == 0) RegDeleteKey(root, path.c_str());
}

}  // namespace lumen
