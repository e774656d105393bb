#include "ghostscript_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include "kernel/files.h"

namespace lumen::stellent {
namespace {

constexpr size_t kKeptMessageBytes = 16384;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

int WriteMessages(void* handle, const char* text, int length) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(handle));
  if (length > 0) WriteAllToDescriptor(fd, text, static_cast<size_t>(length));
  return length;
}

int ReadNothing(void*, char*, int) { return 0; }

// In the child: nothing of the parent's but the interpreter; ends with _exit so that no handler of
// the parent runs here.
[[noreturn]] void RunChild(const std::vector<std::string>& arguments, const GhostscriptLimits& limits,
                           const std::string& folder, int out) {
  // Band files of large pages land in the private folder, and go with it even when the child is killed.
  if (chdir(folder.c_str()) != 0) _exit(3);
  setenv("TMPDIR", folder.c_str(), 1);
  setenv("TEMP", folder.c_str(), 1);
  // The sanitizers reserve more address space than any limit would allow.
  if (!kSanitized && limits.memoryBytes) {
    rlimit memory{limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &memory);
  }
  if (limits.fileBytes) {
    rlimit file{limits.fileBytes, limits.fileBytes};
    setrlimit(RLIMIT_FSIZE, &file);
  }
  rlimit cpu{rlim_t(limits.seconds) + 1, rlim_t(limits.seconds) + 2};
  setrlimit(RLIMIT_CPU, &cpu);
  signal(SIGXFSZ, SIG_DFL);
  const int devnull = open("/dev/null", O_RDONLY);
  if (devnull >= 0) dup2(devnull, 0);

  std::vector<char*> argv;
  static char program[] = "gs";
  argv.push_back(program);
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  void* instance = nullptr;
  if (gsapi_new_instance(&instance, reinterpret_cast<void*>(intptr_t(out))) < 0) _exit(3);
  gsapi_set_stdio(instance, ReadNothing, WriteMessages, WriteMessages);
  gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  int code = gsapi_init_with_args(instance, static_cast<int>(argv.size() - 1), argv.data());
  const int exitCode = gsapi_exit(instance);
  if (code == 0 || code == gs_error_Quit) code = exitCode;
  gsapi_delete_instance(instance);
  _exit(code == 0 || code == gs_error_Quit ? 0 : 1);
}

void Keep(std::string* messages, const char* data, size_t size) {
  messages->append(data, size);
  if (messages->size() > 2 * kKeptMessageBytes) messages->erase(0, messages->size() - kKeptMessageBytes);
}

}  // namespace

GhostscriptResult RunGhostscript(const std::vector<std::string>& arguments, const GhostscriptLimits& limits,
                                 const std::string& folder) {
  GhostscriptResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return result;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    RunChild(arguments, limits, folder, pipeFds[1]);
  }
  close(pipeFds[1]);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(limits.seconds);
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child closed its end: it has ended or is ending
    Keep(&result.messages, buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (result.messages.size() > kKeptMessageBytes)
    result.messages.erase(0, result.messages.size() - kKeptMessageBytes);
  if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
    result.status = GhostscriptStatus::TimedOut;
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    result.status = GhostscriptStatus::Done;
  else
    result.status = GhostscriptStatus::Failed;
  return result;
}

std::string DescribeFailure(const GhostscriptResult& result, int seconds) {
  switch (result.status) {
    case GhostscriptStatus::Done: return {};
    case GhostscriptStatus::NotStarted: return "The PostScript interpreter could not be started.";
    case GhostscriptStatus::TimedOut:
      return "The PostScript program was stopped after " + std::to_string(seconds) +
             " seconds without finishing its pages.";
    case GhostscriptStatus::Failed: break;
  }
  // The interpreter's own report starts with "Error: /name in ..."; its first line says enough.
  std::string detail;
  if (size_t at = result.messages.find("Error: "); at != std::string::npos) {
    size_t end = result.messages.find('\n', at);
    detail = result.messages.substr(at, end == std::string::npos ? std::string::npos : end - at);
  } else if (result.messages.find("VMerror") != std::string::npos) {
    detail = "Error: /VMerror (out of memory)";
  }
  std::string text = "The PostScript program could not be drawn";
  if (!detail.empty()) text += ": " + detail;
  return text + ".";
}

}  // namespace lumen::stellent
