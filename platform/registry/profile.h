// The application profile of the class library's application object: typed settings kept under
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>\<entry>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kernel/wintypes.h"

namespace lumen {

// Integers are REG_DWORD values, texts REG_SZ, binaries REG_BINARY. A value of another type counts as
// missing, so the default is returned. Nothing is stored before SetRegistryKey: reads return their
// defaults and writes fail. Section names are used as one key name each: a '\' (or '%', or a control
// character) in a section is escaped ("%5C") so that a section can never reach another one.
class AppProfile {
 public:
  AppProfile() = default;
  explicit AppProfile(std::string app_name) : app_name_(std::move(app_name)) {}

  const std::string& AppName() const { return app_name_; }
  void SetAppName(std::string app_name) { app_name_ = std::move(app_name); }

  // Sets the registry key word (the company) and makes the profile name the application name as it is
  // now, as CWinApp::SetRegistryKey does.
  void SetRegistryKey(std::string_view company);
  const std::string& RegistryKey() const { return registry_key_; }
  const std::string& ProfileName() const { return profile_name_; }

  // "Software\<registry key>\<profile name>" below HKEY_CURRENT_USER; empty before SetRegistryKey.
  std::string AppKeyPath() const;
  // The key path of a section below HKEY_CURRENT_USER, with the section name escaped.
  std::string SectionKeyPath(std::string_view section) const;

  UINT GetProfileInt(const char* section, const char* entry, int default_value) const;
  // A null default is the empty text. A text holding a NUL ends there.
  std::string GetProfileString(const char* section, const char* entry, const char* default_value = nullptr) const;
  // False, with `data` emptied, when the entry is missing or not binary.
  bool GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>* data) const;

  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  // A null entry deletes the whole section; a null value deletes the entry.
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);
  BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);

 private:
  bool ReadValue(const char* section, const char* entry, DWORD type, std::vector<BYTE>* data) const;
  BOOL WriteValue(const char* section, const char* entry, DWORD type, const BYTE* data, DWORD bytes);

  std::string app_name_;
  std::string registry_key_;
  std::string profile_name_;
};

// The escaped form of a section name used as a key name.
std::string EscapeProfileSection(std::string_view section);

}  // namespace lumen
