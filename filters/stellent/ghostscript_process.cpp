/*
 * Starts one child program per run, gathers what each writes through a pipe, and turns the way
 * each ended into a status. The runs, children and results share one index, so a child that never
 * started simply leaves its result at NotStarted. A single poll loop serves all pipes until they
 * are closed or the common deadline passes; only then are the children killed where needed and
 * reaped. DescribeFailure words the outcome for the user.
 */
#include "ghostscript_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "kernel/module.h"

extern char** environ;

namespace lumen::stellent {
namespace {

constexpr size_t kKeptMessageBytes = 16384;

// The child program beside the module that holds this code, else the one of the build tree.
std::string ChildProgram() {
  // Only the address counts, as a point inside the module whose folder is looked up.
  static int anchor = 0;
  const std::string beside = lumen::ModuleFolderOf(&anchor) + "/" + kGhostscriptChildName;
  if (access(beside.c_str(), X_OK) == 0) return beside;
  return LUMEN_GHOSTSCRIPT_CHILD_PATH;
}

// Starts the child program with its standard output and error on `out` and its input on /dev/null;
// the child's id, or -1.
pid_t StartChild(const std::vector<std::string>& arguments, const GhostscriptLimits& limits,
                 const std::string& folder, int out) {
  const std::string program = ChildProgram();
  // The order is the one the child's main reads: folder, seconds, memory, file size, then the
  // interpreter's switches from argv[5] on.
  std::vector<std::string> words = {program, folder, std::to_string(limits.seconds),
                                    std::to_string(limits.memoryBytes), std::to_string(limits.fileBytes)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must not change until the spawn is
  // done.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, out, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Trims only past twice the limit, so that the tail is not moved on every read: at 33000 bytes the
// first 16616 go and 16384 stay. The final cut is made once the child has ended.
void Keep(std::string* messages, const char* data, size_t size) {
  messages->append(data, size);
  if (messages->size() > 2 * kKeptMessageBytes) messages->erase(0, messages->size() - kKeptMessageBytes);
}

}  // namespace

GhostscriptResult RunGhostscript(const std::vector<std::string>& arguments, const GhostscriptLimits& limits,
                                 const std::string& folder) {
  return RunGhostscriptTogether({arguments}, limits, folder).front();
}

std::vector<GhostscriptResult> RunGhostscriptTogether(const std::vector<std::vector<std::string>>& runs,
                                                      const GhostscriptLimits& limits, const std::string& folder) {
  struct Child {
    pid_t pid = -1;
    int messages = -1;  // the read end of its output, -1 once it is closed
  };
  std::vector<GhostscriptResult> results(runs.size());
  std::vector<Child> children(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile, where a copy of the
    // write end would hold off the end of file awaited below. The child's copies on 1 and 2 stay
    // open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) continue;
    children[i].pid = StartChild(runs[i], limits, folder, pipeFds[1]);
    // With this end still open here, read would never return 0 and every run would last until the
    // deadline.
    close(pipeFds[1]);
    if (children[i].pid < 0) close(pipeFds[0]);
    else children[i].messages = pipeFds[0];
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(limits.seconds);
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    std::vector<pollfd> open;
    std::vector<size_t> owners;
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i].messages >= 0) open.push_back({children[i].messages, POLLIN, 0}), owners.push_back(i);
    if (open.empty()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    const int ready = poll(open.data(), open.size(), static_cast<int>(left));
    if (ready <= 0) continue;  // interrupted, or no output yet
    for (size_t k = 0; k < open.size(); ++k) {
      // A hang-up counts as well as data: read then hands out what is left in the pipe, and at
      // last 0.
      if (open[k].revents == 0) continue;
      Child& child = children[owners[k]];
      const ssize_t n = read(child.messages, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {  // the child closed its end: it has ended or is ending
        close(child.messages);
        child.messages = -1;
        continue;
      }
      Keep(&results[owners[k]].messages, buffer, static_cast<size_t>(n));
    }
  }
  for (size_t i = 0; i < children.size(); ++i) {
    Child& child = children[i];
    if (child.pid < 0) continue;
    if (child.messages >= 0) close(child.messages);
    // A child whose pipe closed before the deadline is judged by its own exit, even if another run
    // timed out.
    const bool killed = timedOut && child.messages >= 0;
    if (killed) kill(child.pid, SIGKILL);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    GhostscriptResult& result = results[i];
    if (result.messages.size() > kKeptMessageBytes)
      result.messages.erase(0, result.messages.size() - kKeptMessageBytes);
    // The child limits its CPU time to one second more than `seconds`, and SIGXCPU is how that
    // limit ends it, so this too is a timeout. Its exit codes 1, 2 and 3 all become Failed.
    if (killed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
      result.status = GhostscriptStatus::TimedOut;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      result.status = GhostscriptStatus::Done;
    else
      result.status = GhostscriptStatus::Failed;
  }
  return results;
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
  // From "Error: /undefined in x" and the lines after it, only that first line is taken; without a
  // line break, the rest of the text.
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
