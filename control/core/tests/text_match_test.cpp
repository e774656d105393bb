#include "control/core/text_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace lumen::control {
namespace {

TEST(MatchWildcardTest, Table) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"a*b", "ab", true},     {"a*b", "axxb", true},   {"a*b", "abab", true}, {"a*b", "abc", false},
      {"?", "", false},        {"??", "a", false},      {"?", "a", true},      {"*", "", true},
      {"", "", true},          {"", "a", false},        {"a?c", "a*c", true},  {"*?", "", false},
      {"*??", "a", false},     {"*??", "ab", true},     {"a**", "a", true},    {"*x*y", "axbyc", false},
      {"*x*y", "axbyy", true}, {"?*?", "ab", true},     {"a*b*c", "aXbYbZc", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << "'" << c.pattern << "' on '" << c.text << "'";
  }
}

TEST(MatchWildcardTest, NeverBacktracksExponentially) {
  std::string text(200000, 'a');
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(MatchWildcard("*a*a*a*a*a*a*b", text));
  EXPECT_TRUE(MatchWildcard("*a*a*a*a*a*a*a", text));
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 1000);
}

TEST(MatchTextTest, Table) {
  struct Case {
    const char* pattern;
    bool match_case;
    bool whole_words;
    const char* text;
    bool match;
  } cases[] = {
      {"part", false, false, "spare parts", true},     // plain: anywhere
      {"par?", false, false, "spare parts", false},    // wildcards: anchored
      {"*par?*", false, false, "spare parts", true},
      {"", false, false, "anything", true},
      {"", false, true, "anything", false},
      {"", false, false, "", true},
      {"*", false, false, "", true},
      {"?", false, false, "", false},
      {"ABC", false, false, "xabcx", true},
      {"ABC", true, false, "xabcx", false},
      {"part", false, true, "spare part list", true},
      {"part", false, true, "spare parts", false},
      {"par*", false, true, "spare\tparts  list", true},  // tabs and runs of blanks separate words
      {"list", false, true, "  spare parts list  ", true},
      {"ÄRGER", false, false, "kein ärger", true},        // lower case beyond ASCII
      {"ärger", true, false, "kein Ärger", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchText(c.pattern, c.match_case, c.whole_words, c.text), c.match)
        << "'" << c.pattern << "' case " << c.match_case << " words " << c.whole_words << " on '" << c.text << "'";
  }
}

// One matcher over many texts, as a search goes run by run: what an earlier, longer or non-ASCII text
// left in its buffer never decides a later match.
TEST(TextMatcherTest, OnePatternOverManyTextsMatchesAsEachAlone) {
  TextMatcher any_case("NeedleWork", false, false);
  TextMatcher words("\xC3\x84rger*", false, true);
  const struct {
    const char* text;
    bool any_case, words;
  } texts[] = {
      {"a long line with NEEDLEWORK somewhere in its middle", true, false},
      {"needlewor", false, false},
      {"\xC3\xBC" "ber needlework und \xC3\xA4rgerlich", true, true},
      {"Needle Work", false, false},
      {"\xC3\x84RGER", false, true},
      {"", false, false},
      {"needlework", true, false},
      {"needleworkneedlewor", true, false},
      {"NEEDLEWORK \xC3\xA4", true, false},  // found before a byte beyond ASCII
      {"\xC3\xA4 NeedLework", true, false},  // found after one
      {"needle\xC3\xA4work", false, false},
      {"needlewor\xE2\x84\xAA", true, false},  // the Kelvin sign lower-cases to 'k'
      {"needlewo", false, false},  // shorter than the pattern
  };
  for (const auto& t : texts) {
    EXPECT_EQ(any_case.Matches(t.text), t.any_case) << t.text;
    EXPECT_EQ(any_case.Matches(t.text), MatchText("NeedleWork", false, false, t.text)) << t.text;
    EXPECT_EQ(words.Matches(t.text), t.words) << t.text;
    // The ASCII match answers as Matches for an ASCII text; for another only with a hit in the ASCII
    // bytes before the first byte beyond ASCII (which stand for themselves in any encoding).
    const std::string_view text(t.text);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    for (TextMatcher* matcher : {&any_case, &words}) {
      const std::optional<bool> plain = matcher->MatchesAscii(text);
      EXPECT_TRUE(ascii ? plain.has_value() : !plain || *plain) << t.text;
      if (plain) {
        EXPECT_EQ(*plain, matcher->Matches(text)) << t.text;
      }
    }
  }
}

}  // namespace
}  // namespace lumen::control
