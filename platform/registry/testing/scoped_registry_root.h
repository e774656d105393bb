// For tests of every module: a fresh, empty registry in a temporary folder for the life of the object.
// It points LUMEN_REGISTRY_ROOT at the folder and resets the registry library; on destruction it puts
// the previous root back, resets again and removes the folder.
//
//   lumen::testing::ScopedRegistryRoot registry;  // empty hives
//   lumen::testing::ScopedRegistryRoot registry(lumen::testing::ScopedRegistryRoot::kWithBuildMachineHives);
//
// The second form starts from a copy of the build tree's machine hives, so that the modules the build
// registered (CLSIDs, ProgIDs, filters) can be created by their names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "registry/registry_location.h"
#include "testing/test_support.h"

namespace lumen::testing {

class ScopedRegistryRoot {
 public:
  enum Seed { kEmpty, kWithBuildMachineHives };

  explicit ScopedRegistryRoot(Seed seed = kEmpty) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(machine_folder(), error);
    fs::create_directories(user_folder(), error);
    if (seed == kWithBuildMachineHives) {
      for (const char* name : {registry::kMachineHiveFile, registry::kUsersHiveFile}) {
        fs::path from = fs::path(registry::BuildMachineRegistryFolder()) / name;
        if (fs::exists(from, error)) fs::copy_file(from, fs::path(machine_folder()) / name, error);
      }
    }
    root_.emplace(registry::kRegistryRootVariable, path().c_str());
    registry::Reset();
  }

  // The previous root comes back and the library lets go of this one before the folder goes.
  ~ScopedRegistryRoot() {
    root_.reset();
    registry::Reset();
  }

  ScopedRegistryRoot(const ScopedRegistryRoot&) = delete;
  ScopedRegistryRoot& operator=(const ScopedRegistryRoot&) = delete;

  const std::string& path() const { return folder_.path(); }
  std::string machine_folder() const { return folder_ / "machine"; }
  std::string user_folder() const { return folder_ / "user"; }

 private:
  TempDir folder_;
  std::optional<ScopedEnv> root_;
};

}  // namespace lumen::testing
