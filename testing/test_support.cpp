#include "testing/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "testing/tree_paths.h"

#if !defined(LUMEN_TREE_SOURCE_DIR) || !defined(LUMEN_TREE_BINARY_DIR) || !defined(LUMEN_TREE_CORPUS_DIR)
#error "LUMEN_TREE_SOURCE_DIR, LUMEN_TREE_BINARY_DIR and LUMEN_TREE_CORPUS_DIR must name the trees the build was configured with"
#endif

extern char** environ;

namespace lumen::testing {
namespace {

std::runtime_error Failure(const std::string& what, const std::string& path, int error) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// Reads what is left on the open ends into `out` and `err`, side by side, so that a child writing much
// to one of them never blocks while this process waits on the other.
void Drain(int* outFd, int* errFd, std::string* out, std::string* err) {
  char buffer[65536];
  while (*outFd >= 0 || *errFd >= 0) {
    pollfd fds[2];
    int* owners[2];
    std::string* sinks[2];
    nfds_t count = 0;
    if (*outFd >= 0) {
      fds[count] = {*outFd, POLLIN, 0};
      owners[count] = outFd;
      sinks[count++] = out;
    }
    if (*errFd >= 0) {
      fds[count] = {*errFd, POLLIN, 0};
      owners[count] = errFd;
      sinks[count++] = err;
    }
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      CloseFd(outFd);
      CloseFd(errFd);
      return;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        CloseFd(owners[i]);
      }
    }
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("LUMEN_TEST_TMP");
  std::string root = base != nullptr && *base != '\0' ? base : std::filesystem::temp_directory_path().string();
  std::error_code ignored;
  std::filesystem::create_directories(root, ignored);
  std::string pattern = root + "/test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw Failure("cannot make a test folder under", root, errno);
  path_ = pattern;
}

TempDir::~TempDir() {
  namespace fs = std::filesystem;
  std::error_code error;
  // Folders a test made read-only must not stop the clean-up. Only real folders are opened up: chmod
  // would follow a link to whatever it points at outside.
  ::chmod(path_.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::error_code statError;
    if (it->symlink_status(statError).type() == fs::file_type::directory) ::chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(path_, error);
}

std::string PictureFolder(std::string_view name) {
  std::string folder;
  if (const char* kept = std::getenv("LUMEN_TEST_PICTURES"); kept != nullptr && *kept != '\0') {
    folder = std::string(kept) + "/" + std::string(name);
  } else {
    static const TempDir pictures;
    folder = pictures / name;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw Failure("cannot make the picture folder", folder, error.value());
  return folder;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const CommandOptions& options) {
  if (argv.empty() || argv[0].empty()) {
    failure_ = "no program to run";
    return;
  }
  // Close-on-exec, so that a child started beside this one does not hold these pipes open.
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0 || (!options.mergeErrors && ::pipe2(err, O_CLOEXEC) != 0)) {
    failure_ = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) CloseFd(fd);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, options.mergeErrors ? out[1] : err[1], 2);
  if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());

  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  int rc = ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CloseFd(&out[1]);
  CloseFd(&err[1]);
  out_ = out[0];
  err_ = err[0];
  if (rc != 0) {
    pid_ = -1;
    failure_ = "cannot start " + argv[0] + (options.workDir.empty() ? "" : " in " + options.workDir) + ": " +
               std::strerror(rc);
    CloseFd(&out_);
    CloseFd(&err_);
  }
}

ChildProcess::~ChildProcess() {
  CloseFd(&out_);
  CloseFd(&err_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

CommandResult ChildProcess::Wait() {
  CommandResult result;
  if (pid_ <= 0) {
    result.err = failure_;
    return result;
  }
  Drain(&out_, &err_, &result.out, &result.err);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == pid_ && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  pid_ = -1;
  failure_ = "the child was waited for already";
  return result;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
  return ChildProcess(argv, options).Wait();
}

CommandResult RegisterModules(const std::string& regsvr, std::string_view modules) {
  std::vector<std::string> argv{regsvr, "/s"};
  while (!modules.empty()) {
    const size_t bar = modules.find('|');
    std::string module(modules.substr(0, bar));
    modules = bar == std::string_view::npos ? std::string_view() : modules.substr(bar + 1);
    if (!module.empty()) argv.push_back(std::move(module));
  }
  if (argv.size() == 2) {
    CommandResult none;
    none.status = 0;
    return none;
  }
  return RunCommand(argv);
}

std::string FindProgram(std::string_view name) {
  auto runnable = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos) return runnable(std::string(name)) ? std::string(name) : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t from = 0; from <= folders.size();) {
    size_t colon = folders.find(':', from);
    if (colon == std::string::npos) colon = folders.size();
    std::string folder = folders.substr(from, colon - from);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + std::string(name);
    if (runnable(candidate)) return candidate;
    from = colon + 1;
  }
  return {};
}

std::string ReadText(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot read", path, errno);
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      int error = errno;
      ::close(fd);
      throw Failure("cannot read", path, error);
    }
  }
  ::close(fd);
  return text;
}

void WriteText(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Failure("cannot write", path, errno);
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      int error = n == 0 ? EIO : errno;
      ::close(fd);
      throw Failure("cannot write", path, error);
    }
  }
  if (::close(fd) != 0) throw Failure("cannot write", path, errno);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string text = ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string CorpusDir() {
  const char* dir = std::getenv("LUMEN_CORPUS_DIR");
  return dir != nullptr && *dir != '\0' ? dir : ::LumenTreePaths("@C");
}


std::string WriteArgumentRecorder(const TempDir& dir) {
  const std::string script = dir / "recorder.sh";
  WriteText(script, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> \"$0.out\"\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

namespace {

// The number of whole records at the start of `text`.
int WholeRecords(const std::string& text) {
  int records = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    long lines = std::strtol(text.c_str() + at, nullptr, 10);
    at = end + 1;
    for (; lines > 0; --lines) {
      end = text.find('\n', at);
      if (end == std::string::npos) return records;
      at = end + 1;
    }
    ++records;
  }
  return records;
}

}  // namespace

std::string WaitForArgumentRecords(const std::string& recorder, int records, int seconds) {
  const std::string path = recorder + ".out";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string text;
  for (;;) {
    struct stat info {};
    text = ::stat(path.c_str(), &info) == 0 ? ReadText(path) : std::string();
    if (WholeRecords(text) >= records || std::chrono::steady_clock::now() >= until) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace lumen::testing

const char* LumenTreePaths(const char* encoded) {
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> decoded;
  std::lock_guard lock(mutex);
  if (auto found = decoded.find(encoded); found != decoded.end()) return found->second.c_str();
  std::string out;
  std::string_view rest = encoded;
  while (true) {
    const size_t bar = rest.find('|');
    std::string_view piece = rest.substr(0, bar);
    if (piece.starts_with("@C")) {
      out += LUMEN_TREE_CORPUS_DIR;
      piece.remove_prefix(2);
    } else if (piece.starts_with("@B")) {
      out += LUMEN_TREE_BINARY_DIR;
      piece.remove_prefix(2);
    } else if (piece.starts_with("@S")) {
      out += LUMEN_TREE_SOURCE_DIR;
      piece.remove_prefix(2);
    }
    out += piece;
    if (bar == std::string_view::npos) break;
    out += '|';
    rest.remove_prefix(bar + 1);
  }
  return decoded.emplace(encoded, std::move(out)).first->second.c_str();
}
