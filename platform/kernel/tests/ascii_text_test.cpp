#include "kernel/ascii_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace lumen {
namespace {

using namespace std::string_view_literals;

TEST(AsciiText, EqualsFoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } const cases[] = {
      {"Content-Length", "content-length", true},
      {"HTTPS", "https", true},
      {"", "", true},
      {"Host", "Hosts", false},
      {"Host", "Hose", false},
      // '@' and '`' lie one below 'A' and 'a', '[' and '{' one above 'Z' and 'z': none of them folds.
      {"@", "`", false},
      {"[", "{", false},
      // Bytes of other characters compare as they are: UTF-8 capital and small a-umlaut differ.
      {"\xC3\x84", "\xC3\xA4", false},
      {"\xC3\x84", "\xC3\x84", true},
      {"a\0b"sv, "A\0B"sv, true},
      {"a\0b"sv, "a\0c"sv, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsAsciiNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsAsciiNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(AsciiText, LoweredFoldsOnlyAsciiLetters) {
  // '@' and '[' lie just outside A-Z; the UTF-8 bytes of an umlaut stay as they are.
  EXPECT_EQ(AsciiLowered("LoadComplete@[Z]\xC3\x84"), "loadcomplete@[z]\xC3\x84");
}

TEST(AsciiText, StartsWithNoCaseLooksAtThePrefixOnly) {
  struct Case {
    std::string_view text, prefix;
    bool starts;
  } const cases[] = {
      {"HTTPS://host/", "https:", true},
      {"https://host/", "HTTPS:", true},
      {"http://host/", "https:", false},
      {"http", "http:", false},  // shorter than the prefix
      {"anything", "", true},
      {"", "", true},
      {"<![cdata[x]]>", "<![CDATA[", true},
      {"PC2VERSION1 rest", "PC2Version1", true},
      {"\xC3\x84rger", "\xC3\xA4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StartsWithAsciiNoCase(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
}

TEST(AsciiText, TrimBlanksTakesSpacesAndTabsFromBothEnds) {
  struct Case {
    std::string_view text, trimmed;
  } const cases[] = {
      {"  value\t ", "value"},
      {"\t\tinner  space\t", "inner  space"},
      {"", ""},
      {" \t \t", ""},
      {"untouched", "untouched"},
      // Line ends and other white space are not blanks here: a header line keeps its CR.
      {" value\r\n", "value\r\n"},
      {"\vvalue\f", "\vvalue\f"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
}

TEST(AsciiText, TrimBlanksGivesAViewIntoTheText) {
  constexpr std::string_view text = "  name: value  ";
  std::string_view trimmed = TrimBlanks(text);
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), text.size() - 4);
}

}  // namespace
}  // namespace lumen
