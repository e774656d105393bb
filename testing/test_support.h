// Helpers that the tests of every module share: scratch folders, environment changes for one scope,
// child processes with their output collected, whole files, and the folder of real sample files.
// Depends on the C++ standard library and POSIX only, so that the tests of the lowest layers can use it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::testing {

// A new, empty folder of its own under $LUMEN_TEST_TMP (else the system's temporary folder), removed
// with everything in it when the object goes, even what a test made read-only. Links inside it are
// removed, never followed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The folder for the pictures a test draws for a person to look at, made when missing: `name` inside
// $LUMEN_TEST_PICTURES when that is set (the pictures stay there), else inside a temporary folder of
// the test program, removed with them when the program ends.
std::string PictureFolder(std::string_view name);

// Sets an environment variable (or, with a null value, removes it) until the end of the scope, then
// puts back what was there before, absence included.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

struct CommandResult {
  int status = -1;  // the exit status; -1 when the program did not start or did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error; why it did not start, when it did not
};

struct CommandOptions {
  std::string workDir{};     // the child's current folder; empty: this process's
  bool mergeErrors = false;  // standard error joins standard output, in the order written (as 2>&1)
};

// A program running as a child process: argv[0] is a path, or a name looked up on PATH; the other
// arguments reach it as they stand, with no shell between. It inherits the environment (and so the
// registry root of the test) and reads nothing (its standard input is /dev/null). Its output is
// collected while it runs, so that several children can run side by side.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv, const CommandOptions& options = {});
  // A child never waited for is killed, so that a failed test leaves nothing running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads the output to its end and waits for the child to exit; once only.
  CommandResult Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string failure_;
};

// Runs a program to its end: ChildProcess(argv, options).Wait().
CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options = {});

// Registers the modules of `modules` (paths separated by '|', as the build hands them to a test) with
// one run of the regsvr program at `regsvr`, in order; every module is tried, the status is that of
// the first that failed, and the errors name the modules.
CommandResult RegisterModules(const std::string& regsvr, std::string_view modules);

// The full path of an executable program of that name on PATH, or empty.
std::string FindProgram(std::string_view name);

// Whole files. Each throws std::runtime_error naming the file when it cannot be read or written.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, std::string_view text);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A program that writes down the arguments of each start into "<its path>.out", appending: their
// count on a line, then one argument a line. Stands in for an outside program the code starts.
std::string WriteArgumentRecorder(const TempDir& dir);
// What "<recorder>.out" holds once it has `records` whole records (a start may still be writing
// when the file is first seen), or what it holds after `seconds`.
std::string WaitForArgumentRecords(const std::string& recorder, int records = 1, int seconds = 20);

// The folder of real sample files: $LUMEN_CORPUS_DIR, else the one the build was configured with.
std::string CorpusDir();

}  // namespace lumen::testing
