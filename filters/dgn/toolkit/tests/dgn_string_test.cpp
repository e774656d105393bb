// The toolkit's strings: kinds, lengths, appends, comparisons, clamping and marked texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/dgn_marked_text.h"
#include "core/dgn_string.h"
#include "dgn_record_builder.h"

namespace dgn {
namespace {

using testing::U;

std::vector<uint8_t> BufferOf(DgnString& s, size_t extra) {
  const uint8_t* b = s.GetBuffer();
  return std::vector<uint8_t>(b, b + s.GetLength() + extra);
}

TEST(DgnStringTest, NarrowAndWideAbcHaveTheirLengthsAndBytes) {
  DgnString narrow;
  EXPECT_EQ(narrow.Assign("ABC"), 3);
  EXPECT_FALSE(narrow.IsWide());
  EXPECT_EQ(narrow.GetByteSize(), 4);
  DgnString wide;
  EXPECT_EQ(wide.AssignWide(u"ABC"), 8);
  EXPECT_TRUE(wide.IsWide());
  EXPECT_EQ(BufferOf(wide, 2), (std::vector<uint8_t>{0xFF, 0xFE, 0x41, 0, 0x42, 0, 0x43, 0, 0, 0}));
  EXPECT_EQ(wide.GetCharCount(), 3);
  EXPECT_EQ(wide.GetByteSize(), 10);
  // A wide marked text assigned through Assign is the same string.
  DgnString marked;
  marked.Assign(wide.GetMarkedText());
  EXPECT_EQ(BufferOf(marked, 2), BufferOf(wide, 2));
}

TEST(DgnStringTest, MarkersTellTheKind) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t marker;
    bool wide;
    size_t chars;
  } cases[] = {
      {{'A', 'B', 0}, 0, false, 2},
      {{0xFF, 0xFD, 'A', 0, 0, 0}, 2, true, 1},
      {{0xFF, 0xFE, 'A', 0, 'B', 0, 0, 0}, 2, true, 2},
      {{0xFF, 0xFE, 0x01, 0x00, 'X', 0}, 4, false, 1},
      {{0xFF, 'Z', 0}, 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(MarkerSize(c.bytes.data()), c.marker);
    EXPECT_EQ(IsMarkedWide(c.bytes.data()), c.wide);
    EXPECT_EQ(MarkedCharCount(c.bytes.data()), c.chars);
    DgnString s;
    s.Assign(c.bytes.data());
    EXPECT_EQ(s.IsWide(), c.wide);
    EXPECT_EQ(s.GetCharCount(), static_cast<int32_t>(c.chars));
  }
  // A narrow text with its narrow marker keeps it, counted in the length, and readers skip it.
  DgnString s;
  s.Assign(U("\xFF\xFE\x01\x00XY"));
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.GetMarkerSize(), 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.GetText()), "XY");
  // Bounded reads never pass the limit: a lone 0xFF at the end is 8-bit text.
  const uint8_t lone[] = {0xFF};
  EXPECT_EQ(MarkerSize(lone, 1), 0u);
  EXPECT_EQ(MarkedCharCount(lone, 1), 1u);
  // Counted bytes that start with the wide marker but end in half a unit keep whole units only, and
  // the marked text ends in a whole zero unit inside the buffer.
  DgnString odd;
  odd.AssignNarrow(U("\xFF\xFE" "CME"), 5);
  EXPECT_TRUE(odd.IsWide());
  EXPECT_EQ(odd.GetLength(), 4);
  EXPECT_EQ(BufferOf(odd, 2), (std::vector<uint8_t>{0xFF, 0xFE, 'C', 'M', 0, 0}));
  DgnString copy;
  copy.Assign(odd.GetMarkedText());
  EXPECT_EQ(copy.GetCharCount(), 1);
  // A wide text inside a record may start at an odd address.
  const uint8_t record[] = {7, 0xFF, 0xFE, 'm', 0, 'n', 0, 0, 0};
  DgnString inside;
  inside.Assign(record + 1);
  EXPECT_TRUE(inside.IsWide());
  EXPECT_EQ(BufferOf(inside, 2), std::vector<uint8_t>(record + 1, record + 9));
}

TEST(DgnStringTest, AppendsMixKindsThroughTheCodePage) {
  DgnString s;
  s.Assign("AB");
  s.AppendWide(u"\u20ACx");
  EXPECT_TRUE(s.IsWide());
  EXPECT_EQ(s.GetLength(), 2 * 2 + 2 + 4);
  EXPECT_EQ(s.GetCharAt(2), 0x20ACu);
  // 1252's 0x80 is the euro sign: appending it narrow to a wide string converts it.
  s.Append("\x80");
  EXPECT_EQ(s.GetCharAt(4), 0x20ACu);
  // MakeWide converts the same way: 0x80 becomes U+20AC, not U+0080.
  DgnString n;
  n.Assign("\x80z");
  EXPECT_TRUE(n.MakeWide());
  EXPECT_FALSE(n.MakeWide());
  EXPECT_EQ(n.GetCharAt(0), 0x20ACu);
  EXPECT_EQ(n.GetLength(), 6);
  // Narrow appends drop the text's marker; an empty string takes a wide text's kind.
  DgnString a;
  a.Append("one");
  a.Append(U("\xFF\xFE\x01\x00two"));
  EXPECT_STREQ(reinterpret_cast<const char*>(a.GetText()), "onetwo");
  DgnString e;
  e.Append(U("\xFF\xFEh\0i\0\0"));
  EXPECT_TRUE(e.IsWide());
  EXPECT_EQ(e.GetCharCount(), 2);
}

TEST(DgnStringTest, ComparisonsIgnoreCaseButCompareDoesNot) {
  DgnString a, b;
  a.Assign("Level1");
  b.Assign("LEVEL1");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(a >= b);
  EXPECT_NE(a.Compare("LEVEL1"), 0);
  EXPECT_EQ(a.Compare("Level1"), 0);
  DgnString ab;
  ab.Assign("ab");
  EXPECT_EQ(ab.CompareNoCase("abc"), 1);
  EXPECT_LT(ab.CompareNoCase("AC"), 0);
  DgnString wide;
  wide.AssignWide(u"LEVEL1");
  EXPECT_TRUE(a == wide);
  EXPECT_EQ(a.CompareNoCaseWide(u"level1"), 0);
  DgnString none;
  EXPECT_EQ(none.Compare("x"), -1);
  EXPECT_EQ(a.Compare(static_cast<const char*>(nullptr)), 1);
}

TEST(DgnStringTest, PositionsAreClampedAndMidCutsAtTheEnd) {
  DgnString s;
  s.Assign("hello");
  EXPECT_EQ(s.GetCharAt(99), 0u);
  EXPECT_EQ(s.GetTextAt(99), s.GetText() + 5);
  EXPECT_EQ(s.GetCharAt(-3), static_cast<uint32_t>('h'));
  std::unique_ptr<DgnString> past(s.Mid(5, 2));
  EXPECT_TRUE(past->IsEmpty());
  EXPECT_EQ(past->GetGrowthStep(), 0u);
  std::unique_ptr<DgnString> cut(s.Mid(3, 10));
  EXPECT_STREQ(reinterpret_cast<const char*>(cut->GetText()), "lo");
  EXPECT_EQ(s.Delete(1, 100), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.GetText()), "h");
  EXPECT_EQ(s.Insert(U("ey"), 1, 0), 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.GetText()), "hey");
  EXPECT_EQ(s.InsertWide(u"x", 0, 0), 0);  // a wide text only goes into a wide string
  EXPECT_EQ(s.Find(0, -1, U("EY")), 1);
  EXPECT_EQ(s.Find(2, -1, U("EY")), -1);
}

TEST(DgnStringTest, CopiesRespectTheCallersCapacity) {
  DgnString s;
  s.AssignWide(u"caf\u00E9 \u4E2D");
  char narrow[5];
  char* end = s.CopyNarrow(narrow, sizeof narrow);
  EXPECT_STREQ(narrow, "caf\xE9");
  EXPECT_EQ(end, narrow + 4);
  char whole[16];
  s.CopyNarrow(whole, sizeof whole);
  EXPECT_STREQ(whole, "caf\xE9 ?");  // 1252 has no U+4E2D
  char16_t units[3];
  EXPECT_EQ(s.CopyWide(units, 3), 2u);
  EXPECT_EQ(std::u16string(units), u"ca");
  DgnString empty;
  char lone[4] = "xyz";
  EXPECT_EQ(empty.CopyNarrow(lone, sizeof lone), nullptr);
  EXPECT_EQ(lone[0], 0);
}

TEST(DgnStringTest, GrowthGoesByWholeSteps) {
  DgnString stepped(100);
  ASSERT_TRUE(stepped.Reserve(150));
  EXPECT_EQ(stepped.GetCapacity(), 200);
  DgnString exact;
  ASSERT_TRUE(exact.Reserve(150));
  EXPECT_EQ(exact.GetCapacity(), 151);
  EXPECT_FALSE(exact.Reserve(-1));
  // AppendBytes takes exactly the bytes, recounting at the terminator.
  DgnString b;
  b.AppendBytes(U("ab\0cd"), 5);
  EXPECT_EQ(b.GetLength(), 2);
  std::vector<uint8_t> out(b.GetLength() + 1, 0xEE);
  EXPECT_EQ(b.CopyMarked(out.data(), 0), 0);
  EXPECT_EQ(out, (std::vector<uint8_t>{'a', 'b', 0xEE}));
}

TEST(DgnStringTest, FilesLoadAndSaveWhole) {
  const std::string path = std::string(std::getenv("LUMEN_TEST_TMP") ? std::getenv("LUMEN_TEST_TMP") : "/tmp") +
                           "/dgn_string_file.bin";
  DgnString s;
  s.AssignWide(u"Z");
  ASSERT_TRUE(s.SaveFile(path.c_str()));
  DgnString loaded;
  ASSERT_TRUE(loaded.LoadFile(path.c_str()));
  EXPECT_EQ(loaded.GetLength(), 4);
  EXPECT_EQ(std::memcmp(loaded.GetBuffer(), "\xFF\xFEZ\0", 4), 0);
  std::remove(path.c_str());
  EXPECT_FALSE(loaded.LoadFile(path.c_str()));
  EXPECT_EQ(loaded.GetLength(), 4);
}

}  // namespace
}  // namespace dgn
