// Whether a text found in a document matches what the user searches for: "*" and "?" wildcards,
// match case and whole words. Texts are UTF-8; the wildcard comparison goes byte by byte.
#pragma once

#include <string_view>

namespace lumen::control {

// A plain pattern is found anywhere in the text (or equals a word, with whole words); a pattern
// with wildcards must match the whole text (or a whole word).
bool MatchText(std::string_view pattern, bool match_case, bool whole_words, std::string_view text);

// The shell's meaning: "?" one byte, "*" any run of bytes; the whole text against the whole pattern.
// Time proportional to pattern times text length at worst, never exponential.
bool MatchWildcard(std::string_view pattern, std::string_view text);

}  // namespace lumen::control
