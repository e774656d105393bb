// Helpers of the storage tests: what a storage holds, and the product's DEBUG switches set in the
// test's registry.
#pragma once

#include <set>
#include <string>

#include "kernel/unicode.h"
#include "product_registry.h"
#include "registry/registry.h"
#include "storage/storage.h"

namespace prism::testing {

inline std::set<std::string> ElementNames(IStorage* storage) {
  std::set<std::string> names;
  lumen::ComPtr<IEnumSTATSTG> elements;
  if (!storage || FAILED(storage->EnumElements(0, nullptr, 0, elements.put()))) return names;
  STATSTG stat{};
  while (elements->Next(1, &stat, nullptr) == S_OK) {
    names.insert(lumen::Utf16ToUtf8(stat.pwcsName));
    CoTaskMemFree(stat.pwcsName);
  }
  return names;
}

inline void SetDebugSwitch(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, ProductDebugKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

}  // namespace prism::testing
