// GUID text forms: parsing, formatting, the UTF-16 calls, and new GUIDs.
#include <gtest/gtest.h>

#include <set>

#include "com/guid.h"
#include "com/task_memory.h"

namespace lumen {
namespace {

TEST(Guid, ParsesOnlyTheBracedForm) {
  // The standard component categories manager, field by field.
  auto parsed = ParseGuid("{0002e005-0000-0000-c000-000000000046}");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Data1, 0x0002E005u);
  EXPECT_EQ(parsed->Data2, 0u);
  EXPECT_EQ(parsed->Data3, 0u);
  const uint8_t data4[8] = {0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(parsed->Data4[i], data4[i]) << i;
  EXPECT_EQ(FormatGuid(*parsed), "{0002E005-0000-0000-C000-000000000046}");
  // The text parsed above is lower case and this one upper case, so equality shows that parsing
  // ignores the case of hex digits, while formatting writes capitals.
  EXPECT_EQ(*parsed, MakeGuid("{0002E005-0000-0000-C000-000000000046}"));

  // Each string breaks one rule: no braces, a digit short, a digit too many, a non-hex digit, a
  // dash moved with the total length unchanged, no closing brace, a sign where a digit belongs,
  // and no text at all.
  for (const char* bad : {"0002E005-0000-0000-C000-000000000046", "{0002E005-0000-0000-C000-00000000004}",
                          "{0002E005-0000-0000-C000-0000000000466}", "{0002E005-0000-0000-C000-00000000004G}",
                          "{0002E0050-000-0000-C000-000000000046}", "{0002E005-0000-0000-C000-000000000046",
                          "{+002E005-0000-0000-C000-000000000046}", ""})
    EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(Guid, Utf16Forms) {
  CLSID clsid = MakeGuid("{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
  OLECHAR text[39];
  // 32 digits, 4 dashes and 2 braces make 38 characters, so the NUL brings the smallest usable
  // buffer to 39.
  EXPECT_EQ(StringFromGUID2(clsid, text, 38), 0) << "no room for the NUL";
  ASSERT_EQ(StringFromGUID2(clsid, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{7DD95801-9882-11CF-9FA9-00AA006C42C4}");

  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(clsid, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), u"{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(allocated, &back), S_OK);
  EXPECT_EQ(back, clsid);
  CoTaskMemFree(allocated);

  EXPECT_EQ(CLSIDFromString(u"{7DD95801-9882-11CF-9FA9}", &back), CO_E_CLASSSTRING);
  EXPECT_EQ(IIDFromString(u"not an iid", &back), E_INVALIDARG);
  // A null string counts as success and yields the null GUID, unlike malformed text.
  EXPECT_EQ(CLSIDFromString(nullptr, &back), S_OK);
  EXPECT_EQ(back, GUID_NULL);
}

TEST(Guid, NewGuidsAreRandomVersion4) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID guid{};
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    std::string text = FormatGuid(guid);
    // The opening brace is index 0, so the third group starts at 15 and the fourth at 20. Their
    // first digits hold the version and the variant; binary 10xx is 8 to B.
    EXPECT_EQ(text[15], '4') << text;                                        // version
    EXPECT_NE(std::string("89AB").find(text[20]), std::string::npos) << text;  // variant 10xx
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace lumen
