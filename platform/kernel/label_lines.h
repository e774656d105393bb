// Files of user-interface labels, one a line: <section>-<number> "text". Blanks around a line and its
// key are ignored, lines starting with ';' are comments, the text lies between the first two double
// quotes and anything after the second is ignored; lines that break the syntax are skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace lumen {

// False for comments, empty lines and lines that break the syntax: no quoted text, an empty key, not
// exactly one '-', a number that does not begin with a digit or does not fit an int, or, with
// `wholeNumbers`, a number with anything but digits.
bool ParseLabelLine(std::string_view line, int* section, int* number, std::string* text, bool wholeNumbers = false);

using LabelSections = std::map<int, std::map<int, std::string>>;
// Every line of a file's content, whole however long; of lines giving the same pair the first counts.
LabelSections ParseLabelText(std::string_view content, bool wholeNumbers = false);

}  // namespace lumen
