// Helpers of the kernel tests: fresh folders, environment changes for one test, running a command.
#pragma once

#include <string>
#include <string_view>

namespace lumen::test {

// A new empty folder under LUMEN_TEST_TMP (else the system's temporary folder), removed with all it
// holds when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Sets (or, with a null value, removes) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, std::string_view content);
std::string Quote(std::string_view text);
// Runs a shell command and gives its standard output; *status receives the exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace lumen::test
