/*
 * Works out from the environment which folders hold the machine hives and the user hive. A
 * non-empty root variable decides both; without it, the machine folder is the installed tree's
 * when that exists, else the one compiled in, and the user folder follows XDG_CONFIG_HOME or the
 * home folder. Nothing is cached or created here: each call reads the environment anew and returns
 * paths that may not exist yet.
 */
#include "registry_location.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef LUMEN_MACHINE_REGISTRY_DIR
#error "LUMEN_MACHINE_REGISTRY_DIR must name the machine registry folder"
#endif

namespace lumen::registry {

namespace {

std::string Absolute(const std::string& path) {
  std::error_code error;
  std::filesystem::path p = std::filesystem::absolute(path, error);
  // Normalising works on the text alone, so the folder need not exist: "/srv/a/../reg/" becomes
  // "/srv/reg/", and the loop below then drops the last slash.
  std::string out = error ? path : p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r also returns 0 when the user has no entry, leaving `found` null, so both are
  // tested.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "/tmp/lumen-" + std::to_string(getuid());
}

// An installed tree keeps its machine hives in <prefix>/share/lumen/registry, beside the <prefix>/lib
// this library was loaded from; the installation makes that folder before it registers the modules.
std::string InstalledMachineRegistryFolder() {
  Dl_info info{};
  // The address of a function in this library leads dladdr to the file it was loaded from.
  if (dladdr(reinterpret_cast<void*>(&InstalledMachineRegistryFolder), &info) == 0 || !info.dli_fname) return {};
  std::error_code error;
  const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
  if (error) return {};
  // From <prefix>/lib/<library>, the first parent is <prefix>/lib and the second <prefix>.
  const std::filesystem::path folder = library.parent_path().parent_path() / "share" / "lumen" / "registry";
  return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

}  // namespace

std::string BuildMachineRegistryFolder() { return LUMEN_MACHINE_REGISTRY_DIR; }

RegistryLocation ResolveRegistryLocation() {
  RegistryLocation location;
  const char* root = std::getenv(kRegistryRootVariable);
  if (root != nullptr && root[0] != '\0') {
    std::string base = Absolute(root);
    location.machine_folder = base + "/machine";
    location.user_folder = base + "/user";
    return location;
  }
  location.machine_folder = InstalledMachineRegistryFolder();
  if (location.machine_folder.empty()) location.machine_folder = BuildMachineRegistryFolder();
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // "/.config" is added to the home folder only; XDG_CONFIG_HOME is already the configuration
  // folder.
  std::string config_home = config != nullptr && config[0] == '/' ? config : HomeFolder() + "/.config";
  location.user_folder = config_home + "/lumen/registry";
  return location;
}

}  // namespace lumen::registry
