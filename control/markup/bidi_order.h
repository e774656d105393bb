// The order in which the characters of one line of text are shown: right-to-left scripts (Hebrew,
// Arabic) read from right to left, numbers and left-to-right words among them from left to right,
// as the platform's text layout places them (the rules of the Unicode bidirectional algorithm for a
// line without embeddings or isolates).
#pragma once

#include <vector>

namespace lumen::control {

// Reorders the code points of a line from logical (typed) into visual (left to right) order, with
// mirrored brackets inside right-to-left runs. A line without right-to-left characters is left as
// it is.
void ToVisualOrder(std::vector<char32_t>* line);

}  // namespace lumen::control
