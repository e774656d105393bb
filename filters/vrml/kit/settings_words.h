// Reading the words and numbers of the kit's settings lines from a stream: words stop at blanks or
// at their limit (the rest stays for the next read), numbers take only the characters they are made
// of, and reals are read and written in the "C" form whatever the process locale.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace oxu_settings {
std::string read_word(FILE* in, size_t limit = 49);
std::string rest_of_line(FILE* in, size_t limit = 999);  // up to the line break; trailing blanks dropped
bool read_integer(FILE* in, int32_t* value);
bool read_real(FILE* in, double* value);
std::string real_text(double value);  // as "%lf" writes it in the "C" locale
}  // namespace oxu_settings
