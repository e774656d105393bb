// Runs a program of the build as a child process and collects its exit code and output, for tests of
// the command-line tools. The child inherits the environment, so a test's registry root too.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace lumen::testing {

struct ToolRun {
  int exitCode = -1;  // -1: did not start or did not exit normally
  std::string out;
  std::string err;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `scratch` is a folder for the two output files; `workDir`, when given, the child's current folder.
inline ToolRun RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& scratch,
                       const std::string& workDir = {}) {
  const std::string outPath = scratch + "/child.out";
  const std::string errPath = scratch + "/child.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  ToolRun run;
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadWhole(outPath);
  run.err = ReadWhole(errPath);
  return run;
}

}  // namespace lumen::testing
