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

// The temporary folders the folders were made in, each with its trailing slash, in the order first
// used: TMPDIR may change while the process runs (a test program sets it for each test). An entry is
// whole before the count takes it in, so a handler reads only whole entries. Folders made in further
// temporary folders are left to the next process's stale-folder sweep. Only the entries written take
// memory.
constexpr int kMaxTempFolders = 64;
char g_temps[kMaxTempFolders][4096] = {};
std::atomic<int> g_temp_count{0};
std::mutex g_temps_writer;

void NoteTempFolder(const std::string& temp) {
  std::lock_guard<std::mutex> lock(g_temps_writer);
  const int count = g_temp_count.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i)
    if (temp == g_temps[i]) return;
  if (count == kMaxTempFolders || temp.size() >= sizeof g_temps[0]) return;
  std::memcpy(g_temps[count], temp.c_str(), temp.size() + 1);
  g_temp_count.store(count + 1, std::memory_order_release);
}

// "wren-PID-" of the running process into `out` (at least 32 bytes); its length. A signal handler may
// call it.
size_t OwnPrefix(char* out) {
  size_t length = 0;
  for (const char* c = kPrefix; *c; ++c) out[length++] = *c;
  char digits[16];
  int count = 0;
  for (long pid = getpid(); pid > 0 && count < 16; pid /= 10) digits[count++] = static_cast<char>('0' + pid % 10);
  while (count > 0) out[length++] = digits[--count];
  out[length++] = '-';
  out[length] = '\0';
  return length;
}

// Calls `visit` with the name of each entry of the open folder `dir`, with calls that a signal handler
// may make.
template <class Visit>
void ForEachEntryNow(int dir, Visit visit) {
  alignas(8) char buffer[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (got <= 0) return;
    for (long at = 0; at < got;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      unsigned short length = 0;
      std::memcpy(&length, buffer + at + 16, sizeof length);
      visit(static_cast<const char*>(buffer + at + 19));
      if (length == 0) return;
      at += length;
    }
  }
}

// The files of the folder `name` inside `parent`, and the folder, with calls that a signal handler may
// make.
void RemoveFolderNow(int parent, const char* name) {
  const int dir = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir >= 0) {
    ForEachEntryNow(dir, [dir](const char* entry) {
      if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0) unlinkat(dir, entry, 0);
    });
    close(dir);
  }
  unlinkat(parent, name, AT_REMOVEDIR);
}

// Every folder of this process, found by its name in the temporary folders: a folder made a moment
// before a signal, whose maker has not yet returned, goes too.
void RemoveAllNow() {
  char prefix[32];
  const size_t prefix_length = OwnPrefix(prefix);
  const int count = g_temp_count.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    const int temp = open(g_temps[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temp < 0) continue;
    ForEachEntryNow(temp, [&](const char* entry) {
      if (std::strncmp(entry, prefix, prefix_length) == 0) RemoveFolderNow(temp, entry);
    });
    close(temp);
  }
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
  const std::string temp = TempFolder();
  NoteTempFolder(temp);
  std::call_once(installed, [] {
    // The handlers live in this code: the module that holds it stays loaded for the process's life.
    dlopen(ModulePathOf(reinterpret_cast<const void*>(&OnSignal)).c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    std::atexit(OnExit);
    CatchUnlessHandled(SIGTERM);
    CatchUnlessHandled(SIGINT);
  });
  RemoveStaleFolders(temp);
  char prefix[32];
  OwnPrefix(prefix);
  return CreateTempFolder(prefix);
}

void RemovePrivateFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace lumen::stellent
