#include "kernel/unicode.h"

#include <gtest/gtest.h>

namespace lumen {
namespace {

TEST(Unicode, Utf8RoundTripsEveryPlane) {
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, e-acute, euro, emoji
  std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Unicode, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"\x80", u"\xFFFD"},                      // stray continuation byte
      {"\xC3", u"\xFFFD"},                      // truncated sequence at the end
      {"\xC0\xAF", u"\xFFFD\xFFFD"},            // overlong '/'
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},  // encoded surrogate
      {"a\xE2\x82z", u"a\xFFFD\xFFFDz"},        // broken three-byte sequence
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
}

TEST(Unicode, Cp1252MapsTheWindowsRange) {
  // 0x80 euro, 0x8A S-caron, 0x9F Y-diaeresis; 0x81 is unassigned and stays a C1 control.
  EXPECT_EQ(Cp1252ToUtf16("\x80\x8A\x9F\x81\xE9"), (std::u16string{0x20AC, 0x0160, 0x0178, 0x0081, 0x00E9}));
  EXPECT_EQ(Utf16ToCp1252(std::u16string{0x20AC, 0x0160, 0x0081, 0x00E9, 0x4E2D}), "\x80\x8A\x81\xE9?");
}

}  // namespace
}  // namespace lumen
