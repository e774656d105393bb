#include "control/core/text_match.h"

#include <string>

#include "kernel/text_case.h"

namespace lumen::control {

bool MatchWildcard(std::string_view pattern, std::string_view text) {
  // Greedy matching with one resume point: a later "*" makes every earlier choice final, so the
  // pattern is never retried from an earlier star.
  size_t p = 0;
  size_t t = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchText(std::string_view pattern, bool match_case, bool whole_words, std::string_view text) {
  const bool wildcards = pattern.find_first_of("*?") != std::string_view::npos;
  std::string pattern_copy = match_case ? std::string(pattern) : lumen::ToLowerUtf8(pattern);
  std::string text_copy = match_case ? std::string(text) : lumen::ToLowerUtf8(text);

  if (whole_words) {
    std::string_view rest(text_copy);
    while (!rest.empty()) {
      size_t begin = rest.find_first_not_of(" \t");
      if (begin == std::string_view::npos) break;
      rest.remove_prefix(begin);
      size_t end = rest.find_first_of(" \t");
      std::string_view word = rest.substr(0, end);
      if (wildcards ? MatchWildcard(pattern_copy, word) : word == pattern_copy) return true;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end);
    }
    return false;
  }
  if (wildcards) return MatchWildcard(pattern_copy, text_copy);
  return text_copy.find(pattern_copy) != std::string::npos;
}

}  // namespace lumen::control
