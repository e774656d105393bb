// Helpers of the storage tests: outside programs (python3-olefile, gsf) as oracles, the corpus's
// compound files, and the dump of a compound file that the tests compare with theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace lumen::storage_test {

using testing::CommandResult;
using testing::CorpusDir;
using testing::ReadBytes;
using testing::RunCommand;
using testing::TempDir;
using testing::WriteBytes;

std::u16string Wide(const std::string& utf8);

// A python interpreter that has olefile, or empty when none has it.
const std::string& OlefilePython();
bool HaveGsf();
// The dump script beside the tests.
std::string OlefileDumpScript();
// The dump of the file as olefile reads it, in the form of DumpWithLibrary; "olefile failed: ..." with
// what the script said when it fails.
std::string OlefileDump(const std::string& path);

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
