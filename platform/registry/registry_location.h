// Where the hives live, and the library's state for tests. HKEY_CURRENT_USER is kept under
// $XDG_CONFIG_HOME/lumen/registry (default ~/.config); HKEY_LOCAL_MACHINE and HKEY_USERS in the machine
// folder of the build, or of the installed tree. LUMEN_REGISTRY_ROOT, when set, moves all of them: <root>/machine and <root>/user.
#pragma once

#include <string>
#include <vector>

#include "hive_file.h"
#include "registry.h"

namespace lumen::registry {

inline constexpr const char* kRegistryRootVariable = "LUMEN_REGISTRY_ROOT";

struct RegistryLocation {
  std::string machine_folder;  // HKEY_LOCAL_MACHINE, HKEY_USERS
  std::string user_folder;     // HKEY_CURRENT_USER
};

// Computes the location from the environment now.
RegistryLocation ResolveRegistryLocation();
// The location in use: read from the environment at the first registry call and after Reset().
RegistryLocation CurrentRegistryLocation();
// The machine folder this library was built with (the build tree's registry).
std::string BuildMachineRegistryFolder();

// The file of the hive behind HKEY_LOCAL_MACHINE, HKEY_USERS or HKEY_CURRENT_USER in the location in use;
// empty for any other key.
std::string HiveFilePath(HKEY root);
// The file names of the hives in their folders.
inline constexpr const char* kMachineHiveFile = "HKEY_LOCAL_MACHINE.reg";
inline constexpr const char* kUsersHiveFile = "HKEY_USERS.reg";
inline constexpr const char* kUserHiveFile = "HKEY_CURRENT_USER.reg";

// Hive files found damaged since the start (or the last Reset()), each reported on stderr as well.
std::vector<HiveProblem> HiveProblems();

// Forgets every loaded hive, open handle and problem; the next call reads the environment again.
// For tests, which point LUMEN_REGISTRY_ROOT at a fresh folder.
void Reset();

}  // namespace lumen::registry
