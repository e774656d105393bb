#include "private_folder.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "kernel/files.h"
#include "kernel/module.h"

namespace lumen::stellent {
namespace {

constexpr const char* kPrefix = "wren-";
// Folders of the process that can be open at once; a folder beyond them is still removed by its
// owner, only not at a signal.
constexpr int kSlots = 64;

// Each slot holds a path while its flag is set; the signal handler reads them without a lock.
struct Slot {
  std::atomic<bool> used{false};
  char path[4096] = {};
};
Slot g_slots[kSlots];
std::mutex g_mutex;  // for the threads that make and remove folders

// The files of a folder and the folder, with calls that a signal handler may make.
void RemoveFolderNow(const char* path) {
  const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
        unsigned short length = 0;
        std::memcpy(&length, buffer + at + 16, sizeof length);
        const char* name = buffer + at + 19;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) unlinkat(dir, name, 0);
        if (length == 0) break;
        at += length;
      }
    }
    close(dir);
  }
  rmdir(path);
}

void RemoveAllNow() {
  for (Slot& slot : g_slots)
    if (slot.used.exchange(false)) RemoveFolderNow(slot.path);
}

void OnExit() { RemoveAllNow(); }

void OnSignal(int signal) {
  RemoveAllNow();
  // The process ends as the signal would have ended it.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  raise(signal);
}

// Catches the signal unless the program has a handler of its own, or ignores it.
void CatchUnlessHandled(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ours {};
  ours.sa_handler = OnSignal;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESETHAND;
  sigaction(signal, &ours, nullptr);
}

// Removes the folders of ours that processes no longer running left in the temporary folder.
void RemoveStaleFolders(const std::string& temp) {
  DIR* dir = opendir(temp.c_str());
  if (!dir) return;
  const std::string own = std::to_string(getpid());
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!name.starts_with(kPrefix)) continue;
    const size_t dash = name.find('-', std::strlen(kPrefix));
    if (dash == std::string::npos) continue;
    const std::string digits = name.substr(std::strlen(kPrefix), dash - std::strlen(kPrefix));
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits == own)
      continue;
    const pid_t pid = static_cast<pid_t>(std::atol(digits.c_str()));
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to ask
    const std::string path = temp + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) continue;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  closedir(dir);
}

}  // namespace

std::string MakePrivateFolder() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    // The handlers live in this code: the module that holds it stays loaded for the process's life.
    dlopen(ModulePathOf(reinterpret_cast<const void*>(&OnSignal)).c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    std::atexit(OnExit);
    CatchUnlessHandled(SIGTERM);
    CatchUnlessHandled(SIGINT);
  });
  RemoveStaleFolders(TempFolder());
  const std::string folder = CreateTempFolder(kPrefix + std::to_string(getpid()) + "-");
  if (folder.empty() || folder.size() >= sizeof(Slot::path)) return folder;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Slot& slot : g_slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, folder.c_str(), folder.size() + 1);
    slot.used.store(true);
    break;
  }
  return folder;
}

void RemovePrivateFolder(const std::string& folder) {
  if (folder.empty()) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Slot& slot : g_slots)
      if (slot.used.load() && folder == slot.path) slot.used.store(false);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace lumen::stellent
