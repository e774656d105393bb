// Whether a text found in a document matches what the user searches for: "*" and "?" wildcards,
// match case and whole words. Texts are UTF-8; the wildcard comparison goes byte by byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumen::control {

// One search's pattern, prepared once (lower-cased when case does not matter) and matched against
// text after text; ASCII texts are compared without a copy of their own. Not for several threads.
class TextMatcher {
 public:
  TextMatcher(std::string_view pattern, bool match_case, bool whole_words);
  // As MatchText with this matcher's pattern and switches.
  bool Matches(std::string_view text);
  // As Matches for a text of ASCII bytes, in any encoding: a hit in the ASCII bytes before the first
  // byte beyond ASCII, else nothing when there is such a byte (its meaning depends on the encoding).
  std::optional<bool> MatchesAscii(std::string_view text);

 private:
  std::string_view Folded(std::string_view text);
  // The plain ASCII pattern in an ASCII text, any case, without a copy: 1 found, 0 not, -1 when the
  // text holds a byte beyond ASCII (whose lower case Folded works out).
  int FindAsciiAnyCase(std::string_view text) const;
  bool AsciiAnyCaseAt(std::string_view text, size_t at) const;

  std::string pattern_;
  bool match_case_, whole_words_, wildcards_;
  bool ascii_plain_;    // a pattern of ASCII bytes without wildcards, searched anywhere in any case
  std::string folded_;  // the last text lower-cased, its room kept from text to text
};

// A plain pattern is found anywhere in the text (or equals a word, with whole words); a pattern
// with wildcards must match the whole text (or a whole word).
bool MatchText(std::string_view pattern, bool match_case, bool whole_words, std::string_view text);

// The shell's meaning: "?" one byte, "*" any run of bytes; the whole text against the whole pattern.
// Time proportional to pattern times text length at worst, never exponential.
bool MatchWildcard(std::string_view pattern, std::string_view text);

}  // namespace lumen::control
