// Small typed helpers over the Reg* calls for the class keys that the COM layer reads and writes: one
// string value, the names of the sub keys, a whole tree. Every read is bounded, so a damaged hive gives
// "missing", never a huge allocation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry.h"

namespace lumen {

// Longest string value read from the registry (bytes); longer ones count as missing.
inline constexpr DWORD kMaxRegistryString = 64 * 1024;
// Most sub keys one enumeration returns.
inline constexpr DWORD kMaxRegistrySubKeys = 100000;

// A REG_SZ or REG_EXPAND_SZ value of root\subKey; valueName null or "" is the default value. Missing
// key, missing value, another type or an oversized value: nullopt.
std::optional<std::string> RegReadString(HKEY root, std::string_view subKey, const char* valueName = nullptr);
// Creates root\subKey as needed and sets the REG_SZ value.
bool RegWriteString(HKEY root, std::string_view subKey, const char* valueName, std::string_view value);
// Creates root\subKey (and the keys above it) without values.
bool RegCreatePath(HKEY root, std::string_view subKey);
bool RegKeyExists(HKEY root, std::string_view subKey);
// Names of the direct sub keys of root\subKey, in the registry's order; empty when the key is missing.
std::vector<std::string> RegSubKeyNames(HKEY root, std::string_view subKey);
// Deletes root\subKey with everything below it: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when it was not
// there, or the error that stopped the deletion.
LONG RegRemoveTree(HKEY root, std::string_view subKey);
// Deletes root\subKey when it has neither sub keys nor values.
void RegRemoveIfEmpty(HKEY root, std::string_view subKey);

}  // namespace lumen
