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

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "registry/registry_location.h"

namespace lumen::testing {

class ScopedRegistryRoot {
 public:
  enum Seed { kEmpty, kWithBuildMachineHives };

  explicit ScopedRegistryRoot(Seed seed = kEmpty) {
    const char* previous = std::getenv(registry::kRegistryRootVariable);
    if (previous != nullptr) previous_ = previous;
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("LUMEN_TEST_TMP");
    fs::path base = tmp != nullptr && tmp[0] != '\0' ? fs::path(tmp) : fs::temp_directory_path();
    std::error_code error;
    fs::create_directories(base, error);
    std::string pattern = (base / "registry-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary registry folder under " + base.string());
    }
    path_ = pattern;
    fs::create_directories(machine_folder(), error);
    fs::create_directories(user_folder(), error);
    if (seed == kWithBuildMachineHives) {
      for (const char* name : {registry::kMachineHiveFile, registry::kUsersHiveFile}) {
        fs::path from = fs::path(registry::BuildMachineRegistryFolder()) / name;
        if (fs::exists(from, error)) fs::copy_file(from, fs::path(machine_folder()) / name, error);
      }
    }
    setenv(registry::kRegistryRootVariable, path_.c_str(), 1);
    registry::Reset();
  }

  ~ScopedRegistryRoot() {
    if (previous_) {
      setenv(registry::kRegistryRootVariable, previous_->c_str(), 1);
    } else {
      unsetenv(registry::kRegistryRootVariable);
    }
    registry::Reset();
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }

  ScopedRegistryRoot(const ScopedRegistryRoot&) = delete;
  ScopedRegistryRoot& operator=(const ScopedRegistryRoot&) = delete;

  const std::string& path() const { return path_; }
  std::string machine_folder() const { return path_ + "/machine"; }
  std::string user_folder() const { return path_ + "/user"; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};

}  // namespace lumen::testing
