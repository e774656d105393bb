#include "profile.h"

#include <cstring>

#include "kernel/little_endian.h"
#include "registry.h"

namespace lumen {

namespace {

class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::string EscapeProfileSection(std::string_view section) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(section.size());
  for (char c : section) {
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '%' || b < 0x20 || b == 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

void AppProfile::SetRegistryKey(std::string_view company) {
  registry_key_ = std::string(company);
  profile_name_ = app_name_;
}

std::string AppProfile::AppKeyPath() const {
  if (registry_key_.empty() || profile_name_.empty()) return {};
  return "Software\\" + registry_key_ + "\\" + profile_name_;
}

std::string AppProfile::SectionKeyPath(std::string_view section) const {
  std::string app = AppKeyPath();
  // An empty section would be the application key itself.
  if (app.empty() || section.empty()) return {};
  return app + "\\" + EscapeProfileSection(section);
}

bool AppProfile::ReadValue(const char* section, const char* entry, DWORD type, std::vector<BYTE>* data) const {
  data->clear();
  if (section == nullptr || entry == nullptr) return false;
  std::string path = SectionKeyPath(section);
  if (path.empty()) return false;
  ScopedKey key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS) return false;
  DWORD stored_type = 0, size = 0;
  if (RegQueryValueEx(key.get(), entry, nullptr, &stored_type, nullptr, &size) != ERROR_SUCCESS ||
      stored_type != type) {
    return false;
  }
  data->resize(size);
  // The value may change between the two calls (another process); read until the size holds.
  for (int attempt = 0; attempt < 4; ++attempt) {
    LONG rc = RegQueryValueEx(key.get(), entry, nullptr, &stored_type, data->data(), &size);
    if (rc == ERROR_MORE_DATA) {
      data->resize(size);
      continue;
    }
    if (rc != ERROR_SUCCESS || stored_type != type) break;
    data->resize(size);
    return true;
  }
  data->clear();
  return false;
}

BOOL AppProfile::WriteValue(const char* section, const char* entry, DWORD type, const BYTE* data, DWORD bytes) {
  if (section == nullptr || entry == nullptr) return FALSE;
  std::string path = SectionKeyPath(section);
  if (path.empty()) return FALSE;
  ScopedKey key;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.out(),
                     nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  return RegSetValueEx(key.get(), entry, 0, type, data, bytes) == ERROR_SUCCESS ? TRUE : FALSE;
}

UINT AppProfile::GetProfileInt(const char* section, const char* entry, int default_value) const {
  std::vector<BYTE> data;
  if (!ReadValue(section, entry, REG_DWORD, &data) || data.size() != 4) return static_cast<UINT>(default_value);
  return little_endian::U32(data.data());
}

std::string AppProfile::GetProfileString(const char* section, const char* entry, const char* default_value) const {
  std::vector<BYTE> data;
  if (!ReadValue(section, entry, REG_SZ, &data)) return default_value != nullptr ? default_value : "";
  std::string text(data.begin(), data.end());
  size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

bool AppProfile::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>* data) const {
  return ReadValue(section, entry, REG_BINARY, data);
}

BOOL AppProfile::WriteProfileInt(const char* section, const char* entry, int value) {
  DWORD v = static_cast<DWORD>(value);
  BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                   static_cast<BYTE>(v >> 24)};
  return WriteValue(section, entry, REG_DWORD, bytes, 4);
}

BOOL AppProfile::WriteProfileString(const char* section, const char* entry, const char* value) {
  if (section == nullptr) return FALSE;
  std::string path = SectionKeyPath(section);
  if (path.empty()) return FALSE;
  if (entry == nullptr) return RegDeleteTree(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS ? TRUE : FALSE;
  if (value == nullptr) {
    ScopedKey key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, key.out()) != ERROR_SUCCESS) return FALSE;
    return RegDeleteValue(key.get(), entry) == ERROR_SUCCESS ? TRUE : FALSE;
  }
  return WriteValue(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value),
                    static_cast<DWORD>(std::strlen(value) + 1));
}

BOOL AppProfile::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes) {
  if (data == nullptr && bytes != 0) return FALSE;
  return WriteValue(section, entry, REG_BINARY, data, bytes);
}

}  // namespace lumen
