// The translation file as the control ships it, for the tests that check what a person reads.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace lumen::control::shipped {

inline std::string TranslationFile() { return std::string(LUMEN_SOURCE_DIR) + "/control/core/data/Lumen.txt"; }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lumen::control::shipped
