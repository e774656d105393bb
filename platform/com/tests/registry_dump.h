// The whole of HKEY_CLASSES_ROOT as sorted lines, so that a test can compare every key and value a
// registration wrote, nothing more and nothing less.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "registry/registry.h"

namespace lumen::testing {

// Sorted; one line per key ("Key\Sub") and one per value ("Key\Sub = data" for the default value,
// "Key\Sub @Name = data" for a named one); string data as it stands, other types as "<type N>".
inline void DumpKey(HKEY parent, const std::string& path, std::vector<std::string>* lines) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(parent, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  if (!path.empty()) lines->push_back(path);
  char name[1024];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    DWORD nameChars = sizeof name;
    DWORD type = 0;
    DWORD size = sizeof data;
    if (RegEnumValue(key, i, name, &nameChars, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::string text = type == REG_SZ ? std::string(reinterpret_cast<char*>(data), size) : "<type " + std::to_string(type) + ">";
    while (!text.empty() && text.back() == '\0') text.pop_back();
    lines->push_back(path + (nameChars ? " @" + std::string(name, nameChars) : std::string()) + " = " + text);
  }
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    DWORD nameChars = sizeof name;
    if (RegEnumKeyEx(key, i, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, nameChars);
  }
  RegCloseKey(key);
  for (const std::string& child : children) DumpKey(parent, path.empty() ? child : path + "\\" + child, lines);
}

inline std::vector<std::string> DumpClassesRoot() {
  std::vector<std::string> lines;
  DumpKey(HKEY_CLASSES_ROOT, "", &lines);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace lumen::testing
