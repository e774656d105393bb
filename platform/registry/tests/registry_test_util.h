// Small helpers shared by the registry tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/registry.h"

namespace registry_test {

// The command line of the helper program with `args`; run it with lumen::testing::RunCommand or
// ChildProcess. It inherits the environment, and so the registry root.
inline std::vector<std::string> Child(std::vector<std::string> args) {
  args.insert(args.begin(), REGISTRY_CHILD);
  return args;
}

inline LONG SetText(HKEY root, const char* path, const char* name, const std::string& text) {
  HKEY key;
  LONG rc = RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return rc;
}

// The text of a value, or "<error N>".
inline std::string GetText(HKEY root, const char* path, const char* name) {
  HKEY key;
  LONG rc = RegOpenKeyEx(root, path, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
  char buffer[1024];
  DWORD size = sizeof buffer, type = 0;
  rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
  return std::string(buffer, size > 0 ? size - 1 : 0);
}

inline std::vector<BYTE> Bytes(std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); }

}  // namespace registry_test
