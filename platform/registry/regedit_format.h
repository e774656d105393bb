// Reading and writing a hive as a registry-export text in the "REGEDIT4" format: sections
// [HKEY_...\path], "name"="text", @= for the default value, dword:, hex:, hex(N): with "\" continuation
// lines. Our files are UTF-8; an export that is not valid UTF-8 is read as the ANSI code page 1252,
// which is what regedit writes.
#pragma once

#include <string>
#include <string_view>

#include "key_tree.h"

namespace lumen::registry {

struct ParseError {
  size_t line = 0;  // 1-based
  std::string message;
};

// Reads `text` into `tree` (which should be empty). Every section must lie under `root_name` (e.g.
// "HKEY_CURRENT_USER"). Deletions ([-key], "name"=-) are applied as regedit applies them. False with
// the first error on a text that does not parse; `tree` is then incomplete.
bool ParseRegedit4(std::string_view text, std::string_view root_name, KeyTree* tree, ParseError* error);

// Writes every key of `tree` as a section, sub keys in name order, values in their order, with CRLF line
// ends. Text values that are not one well-formed UTF-8 line with a single terminating NUL are written as
// hex(1): so that nothing is lost.
std::string WriteRegedit4(const KeyTree& tree, std::string_view root_name);

}  // namespace lumen::registry
