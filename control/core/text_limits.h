// Cutting UTF-8 text to the size of a fixed text field without splitting a character.
#pragma once

#include <cstddef>
#include <string>

namespace lumen::control {

// Cuts the text to at most `bytes` bytes, at a character boundary.
void CutUtf8(std::string* text, size_t bytes);
// Cuts the text to at most `characters` code points.
void CutUtf8Characters(std::string* text, size_t characters);

}  // namespace lumen::control
