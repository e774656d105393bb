// Helpers of the storage tests: temporary folders, files as bytes, outside programs (python3-olefile,
// gsf) as oracles, and the dump of a compound file that the tests compare with theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumen::storage_test {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::u16string Wide(const std::string& utf8);

struct CommandResult {
  int status = -1;
  std::string output;
};
// Runs a shell command line and collects its standard output.
CommandResult RunCommand(const std::string& command);
std::string Quote(const std::string& text);

// A python interpreter that has olefile, or empty when none has it.
const std::string& OlefilePython();
bool HaveGsf();
// The dump script beside the tests.
std::string OlefileDumpScript();

std::string CorpusDir();
// Every file of the corpus that begins with the compound-file signature.
std::vector<std::string> CompoundFilesInCorpus();

uint32_t Crc32(const std::vector<uint8_t>& bytes);
// Names as the dump prints them: UTF-8 with control characters as \xNN.
std::string DumpName(const std::u16string& name);
// "D path" / "S path size crc" lines of a compound file read through the library, sorted; on a
// failure the result is "error <code>".
std::string DumpWithLibrary(const std::string& path);

// A deterministic byte pattern.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed);

}  // namespace lumen::storage_test
