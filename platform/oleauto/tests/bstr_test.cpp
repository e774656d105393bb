#include "oleauto/bstr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lumen {
namespace {

uint32_t PrefixOf(BSTR b) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(b) - 4;
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

TEST(Bstr, KeepsItsByteLengthBeforeThePointerAndEndsInNul) {
  const OLECHAR text[] = {u'a', 0, u'b'};  // an embedded NUL is part of the string
  BSTR b = SysAllocStringLen(text, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PrefixOf(b), 6u);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(SysStringByteLen(b), 6u);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(BstrView(b), std::u16string_view(text, 3));
  SysFreeString(b);

  BSTR from_nul_terminated = SysAllocString(u"hello");
  EXPECT_EQ(PrefixOf(from_nul_terminated), 10u);
  EXPECT_EQ(SysStringLen(from_nul_terminated), 5u);
  SysFreeString(from_nul_terminated);
}

TEST(Bstr, NullAndEmptyEdges) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  SysFreeString(empty);

  BSTR zeroed = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(SysStringLen(zeroed), 3u);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(zeroed[i], 0);
  SysFreeString(zeroed);
}

TEST(Bstr, OddByteLengthsKeepTheirBytesAndAWideNul) {
  BSTR b = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  EXPECT_EQ(SysStringLen(b), 1u);
  const auto* bytes = reinterpret_cast<const char*>(b);
  EXPECT_EQ(std::memcmp(bytes, "abc\0\0", 5), 0);

  // A copy through the owner keeps the odd length.
  Bstr copy = Bstr::FromBstr(b);
  EXPECT_EQ(copy.ByteLength(), 3u);
  EXPECT_EQ(std::memcmp(copy.get(), "abc", 3), 0);
  SysFreeString(b);
}

TEST(Bstr, ReallocationMayReadFromTheOldString) {
  BSTR b = SysAllocString(u"hello world");
  ASSERT_TRUE(SysReAllocString(&b, b + 6));
  EXPECT_EQ(BstrView(b), u"world");
  // A null source keeps what fits and zero-fills the rest.
  ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 3));
  EXPECT_EQ(BstrView(b), u"wor");
  ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 5));
  EXPECT_EQ(BstrView(b), std::u16string_view(u"wor\0\0", 5));
  ASSERT_TRUE(SysReAllocStringLen(&b, b + 1, 2));
  EXPECT_EQ(BstrView(b), u"or");
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  SysFreeString(b);
}

TEST(Bstr, HugeLengthsFailWithoutAllocating) {
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFF), nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFF), nullptr);
  BSTR b = SysAllocString(u"kept");
  EXPECT_FALSE(SysReAllocStringLen(&b, nullptr, 0x80000000));
  EXPECT_EQ(BstrView(b), u"kept");
  SysFreeString(b);
}

TEST(Bstr, ConvertsUtf8AndAnsiText) {
  // A, e-acute, euro sign, U+1F600 (a surrogate pair), and an embedded NUL.
  const std::string utf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0z", 12);
  BSTR b = BstrFromUtf8(utf8);
  EXPECT_EQ(BstrView(b), std::u16string_view(u"A\u00E9\u20AC\U0001F600\0z", 7));
  EXPECT_EQ(Utf8FromBstr(b), utf8);
  SysFreeString(b);
  EXPECT_EQ(Utf8FromBstr(nullptr), "");

  BSTR empty = BstrFromUtf8("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);

  struct Case {
    UINT code_page;
    std::string ansi;
    std::u16string wide;
  } cases[] = {
      {CP_ACP, "\x80\x9F\xE9", u"\u20AC\u0178\u00E9"},  // 1252: euro, Y-diaeresis, e-acute
      {1252, "\x8A", u"\u0160"},
      {28591, "\x80\xE9", u"\u0080\u00E9"},  // ISO 8859-1 keeps 0x80 as the C1 control
      {CP_UTF8, "\xE2\x82\xAC", u"\u20AC"},
      {932, "\x82\xA0" "A", u"\u3042A"},  // Shift-JIS hiragana A, then ASCII
  };
  for (const auto& c : cases) {
    BSTR wide = BstrFromAnsi(c.ansi, c.code_page);
    EXPECT_EQ(BstrView(wide), c.wide) << c.code_page;
    EXPECT_EQ(AnsiFromBstr(wide, c.code_page), c.ansi) << c.code_page;
    SysFreeString(wide);
  }
  Bstr chinese(u"\u4E2D");
  EXPECT_EQ(AnsiFromBstr(chinese.get()), "?");
  EXPECT_EQ(BstrFromAnsi("x", 12345), nullptr);
  EXPECT_EQ(AnsiFromBstr(chinese.get(), 12345), "");
}

TEST(BstrOwner, CopiesMovesAndHandsOutSlots) {
  Bstr a("caf\xC3\xA9");
  EXPECT_EQ(a.Length(), 4u);
  EXPECT_EQ(a, u"caf\u00E9");
  EXPECT_EQ(a, "caf\xC3\xA9");

  Bstr b = a;
  EXPECT_NE(b.get(), a.get());
  EXPECT_EQ(b, a);

  Bstr c = std::move(b);
  EXPECT_TRUE(b.IsNull());
  EXPECT_EQ(c, a);

  // An out parameter: the old string is freed (a leak would show under ASan) and the slot filled.
  *c.put() = SysAllocString(u"out");
  EXPECT_EQ(c, "out");
  *&c = SysAllocString(u"again");
  EXPECT_EQ(c, "again");

  BSTR raw = c.Detach();
  EXPECT_TRUE(c.IsNull());
  c.Attach(raw);
  EXPECT_EQ(c.get(), raw);

  BSTR copy = nullptr;
  EXPECT_EQ(c.CopyTo(&copy), S_OK);
  Bstr owner = Bstr::Adopt(copy);
  EXPECT_EQ(owner, c);

  EXPECT_EQ(owner.Append(u" and"), S_OK);
  EXPECT_EQ(owner.Append(std::string_view(" more")), S_OK);
  EXPECT_EQ(owner, "again and more");
  c = c;  // self-assignment keeps the text
  EXPECT_EQ(c, "again");
}

TEST(BstrOwner, NullEqualsEmptyAndOrdersByCodeUnit) {
  Bstr null_string;
  Bstr empty("");
  EXPECT_TRUE(null_string.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_EQ(null_string, empty);
  EXPECT_LT(Bstr("B"), Bstr("a"));
  EXPECT_LT(Bstr("a"), Bstr("ab"));
  // Embedded NULs take part in the comparison.
  EXPECT_NE(Bstr(std::u16string_view(u"a\0b", 3)), Bstr(std::u16string_view(u"a\0c", 3)));
  EXPECT_EQ(Bstr(std::u16string_view(u"a\0b", 3)).Length(), 3u);
}

}  // namespace
}  // namespace lumen
