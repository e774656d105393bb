/*
 * Tests a text against a search pattern, as a plain substring, as whole words or with wildcards.
 * The pattern is lower-cased once, when the matcher is built, and each text is folded the same way
 * before comparison. Plain ASCII patterns that ignore case take a shortcut that skips the folding
 * and hands over to the full path when a non-ASCII byte turns up first.
 */
#include "control/core/text_match.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/text_case.h"

namespace lumen::control {

// The pattern must cover the whole text; "*" takes any run of bytes, even none, and "?" exactly
// one byte.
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
      // The last star takes one more byte and matching resumes behind it: "*ab" on "aab" fails at
      // the second "a", then matches from index 1.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The initializer of ascii_plain_ reads pattern_ and wildcards_, so the class must declare both
// before it. An empty pattern is kept off the shortcut because FindAsciiAnyCase reads pattern_[0].
TextMatcher::TextMatcher(std::string_view pattern, bool match_case, bool whole_words)
    : pattern_(match_case ? std::string(pattern) : lumen::ToLowerUtf8(pattern)),
      match_case_(match_case),
      whole_words_(whole_words),
      wildcards_(pattern.find_first_of("*?") != std::string_view::npos),
      ascii_plain_(!match_case && !whole_words && !wildcards_ && !pattern_.empty()) {
  for (char c : pattern_) ascii_plain_ = ascii_plain_ && static_cast<unsigned char>(c) < 0x80;
}

namespace {
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool TextMatcher::AsciiAnyCaseAt(std::string_view text, size_t at) const {
  if (text.size() - at < pattern_.size()) return false;
  size_t k = 0;
  while (k < pattern_.size() && AsciiLower(text[at + k]) == pattern_[k]) ++k;
  return k == pattern_.size();
}

// Gives 1 for a match, 0 for none and -1 when a non-ASCII byte comes before any match: "ab" finds
// 1 in "xABé" but -1 in "éab".
int TextMatcher::FindAsciiAnyCase(std::string_view text) const {
  // A match lies in ASCII bytes alone, so the whole text lower-cased holds it at the same place.
  const char first = pattern_[0];
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) return -1;
    if (AsciiLower(c) == first && AsciiAnyCaseAt(text, i)) return 1;
  }
  return 0;
}

// The result views either the caller's text or folded_, which the next call overwrites. That
// shared buffer also means one matcher must not serve two threads at once.
std::string_view TextMatcher::Folded(std::string_view text) {
  if (match_case_) return text;
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) {
    folded_ = lumen::ToLowerUtf8(text);
    return folded_;
  }
  folded_.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    folded_[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded_;
}

std::optional<bool> TextMatcher::MatchesAscii(std::string_view text) {
  if (ascii_plain_) {
    const int found = FindAsciiAnyCase(text);
    if (found < 0) return std::nullopt;
    return found == 1;
  }
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  return Matches(text);
}

// Words are split at blanks and tabs alone, so "foo" does not equal the word "foo,". Without
// whole_words_, a wildcard pattern must cover the whole text, so "b*" misses "abc" where plain "b"
// finds it. An empty pattern then matches every text, but with whole_words_ it matches none.
bool TextMatcher::Matches(std::string_view text) {
  if (ascii_plain_)
    if (const int found = FindAsciiAnyCase(text); found >= 0) return found == 1;
  const std::string_view folded = Folded(text);
  if (whole_words_) {
    std::string_view rest = folded;
    while (!rest.empty()) {
      size_t begin = rest.find_first_not_of(" \t");
      if (begin == std::string_view::npos) break;
      rest.remove_prefix(begin);
      size_t end = rest.find_first_of(" \t");
      std::string_view word = rest.substr(0, end);
      if (wildcards_ ? MatchWildcard(pattern_, word) : word == pattern_) return true;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end);
    }
    return false;
  }
  if (wildcards_) return MatchWildcard(pattern_, folded);
  return folded.find(pattern_) != std::string_view::npos;
}

bool MatchText(std::string_view pattern, bool match_case, bool whole_words, std::string_view text) {
  return TextMatcher(pattern, match_case, whole_words).Matches(text);
}

}  // namespace lumen::control
