// The record walk of vector display lists and the text operations of vector blocks: the size rule,
// records that end a chunk, search texts known as soon as the data arrives, extraction and search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/content/tests/vector_test_support.h"
#include "control/content/vector_block.h"
#include "control/content/vector_display_list.h"

namespace {

using lumen::control::CVectorBlock;
using lumen::control::VectorRecord;
using lumen::control::VectorRecordReader;
using vector_test::List;
using vector_test::MakeBlockOf;
using vector_test::Rec;

// The codes the reader hands out, in order.
std::vector<uint32_t> Codes(const std::vector<uint8_t>& chunk, bool precise) {
  std::vector<uint32_t> codes;
  VectorRecordReader reader(chunk.data(), chunk.size(), precise);
  VectorRecord record;
  while (reader.Next(&record)) codes.push_back(record.Code);
  return codes;
}

TEST(VectorRecordReader, StepsBySizeRule) {
  // Attribute records are 8 bytes whatever their value says, 73 is 12; the rest by their length.
  List list;
  list.Attr(64, 1000).Attr(66, -5).Add(Rec(73).I({7}).Length(999)).Line(1, 2, 3, 4).Attr(67, 0);
  EXPECT_EQ(Codes(list.bytes(), false), (std::vector<uint32_t>{64, 66, 73, 1, 67}));

  // In type 263 the pen width carries a length: 16 bytes with a double at +8.
  List precise;
  precise.Add(Rec(66).D({2.5})).Add(Rec(1).D({1, 2, 3, 4})).Attr(65, 0);
  EXPECT_EQ(Codes(precise.bytes(), true), (std::vector<uint32_t>{66, 1, 65}));

  // A length that is not a multiple of 4 counts whole but moves the position by its multiple of 4:
  // the record after a 26-byte line starts 24 bytes in.
  std::vector<uint8_t> odd = Rec(1).I({1, 2, 3, 4}).Length(26).Build();
  List after;
  after.Attr(64, 0).Attr(65, 0);
  odd.insert(odd.end(), after.bytes().begin(), after.bytes().end());
  EXPECT_EQ(Codes(odd, false), (std::vector<uint32_t>{1, 64, 65}));
}

TEST(VectorRecordReader, RecordsThatCannotBeRightEndTheChunk) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bad;
  };
  const std::vector<Case> cases = {
      {"length 0", Rec(1).I({1, 2, 3, 4}).Length(0).Build()},
      {"negative length", Rec(1).I({1, 2, 3, 4}).Length(-24).Build()},
      {"shorter than the line's fixed part", Rec(1).I({1, 2, 3, 4}).Length(20).Build()},
      {"shorter than a record header", Rec(5).I({0}).Length(4).Build()},
      {"undefined code with length 0", Rec(40).Length(0).Build()},
      {"running past the chunk", Rec(4).I({1, 0, 0}).Length(4000).Build()},
  };
  for (const Case& c : cases) {
    List list;
    list.Attr(64, 1).Add(c.bad).Attr(65, 2);
    EXPECT_EQ(Codes(list.bytes(), false), std::vector<uint32_t>{64}) << c.name;
  }
  // A chunk cut inside a record header, and one cut inside an attribute record.
  EXPECT_TRUE(Codes({1, 0, 0}, false).empty());
  EXPECT_TRUE(Codes({64, 0, 0, 0, 1, 0}, false).empty());
}

TEST(VectorBlockText, TextsAreKnownOnceTheDataArrives) {
  // Never drawn: the texts are found all the same (a page nobody looked at stays searchable).
  List list;
  list.Line(0, 0, 5, 5).SearchText(10, 20, 30, 40, "A").Attr(64, 0).SearchText(1, 2, 3, 4, "B");
  auto block = MakeBlockOf(257, {list.bytes()});
  EXPECT_EQ(block->HasText(), 1);
  std::string text = "before:";
  EXPECT_EQ(block->ExtractText(&text), 0);
  EXPECT_EQ(text, "before:A\r\nB\r\n");

  // Texts in a later chunk; the first holds none.
  List plain, later;
  plain.Line(0, 0, 1, 1);
  later.SearchText(5, 6, 7, 8, "late");
  auto two = MakeBlockOf(257, {plain.bytes()});
  EXPECT_EQ(two->HasText(), 0);
  two->AddData(later.bytes());
  EXPECT_EQ(two->HasText(), 1);

  // Without texts or chunks: 1, and the string as it was.
  for (const auto& blank : {MakeBlockOf(257, {plain.bytes()}), MakeBlockOf(263, {})}) {
    std::string unchanged = "x";
    EXPECT_EQ(blank->ExtractText(&unchanged), 1);
    EXPECT_EQ(unchanged, "x");
    EXPECT_EQ(blank->FindText("x", false, false, nullptr, nullptr, nullptr, nullptr), 1);
  }
}

TEST(VectorBlockText, FindTextMatchesCaseAndWords) {
  List list;
  list.SearchText(1, 2, 3, 4, "Valve Body").SearchText(5, 6, 7, 8, "ValveBody").SearchText(9, 10, 11, 12, "pump");
  auto block = MakeBlockOf(257, {list.bytes()});
  struct Case {
    const char* pattern;
    bool match_case, whole_words;
    HRESULT result;
    int32_t x1;
  };
  const Case cases[] = {
      {"VALVE", false, false, S_OK, 1},  // capitals find the word stored in mixed case
      {"VALVE", true, false, E_FAIL, 0},
      {"body", false, true, S_OK, 1},    // the second word of "Valve Body"; "ValveBody" is one word
      {"valvebody", false, true, S_OK, 5},
      {"pump", false, false, S_OK, 9},
      {"motor", false, false, E_FAIL, 0},
  };
  for (const Case& c : cases) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_EQ(block->FindText(c.pattern, c.match_case, c.whole_words, &x1, &y1, &x2, &y2), c.result) << c.pattern;
    if (c.result == S_OK) {
      EXPECT_EQ(x1, c.x1) << c.pattern;
      EXPECT_EQ(y2, c.x1 + 3) << c.pattern;
    }
  }
}

TEST(VectorBlockText, TextScanStepsOverWhatDrawingStopsAt) {
  // An undefined code ends a drawing pass but the text scan steps over it by its length; in type 263
  // a pen width of length 16 is stepped over by its length too.
  List list;
  list.Add(Rec(40).I({1, 2, 3})).SearchText(0, 0, 1, 1, "after undefined");
  auto block = MakeBlockOf(257, {list.bytes()});
  std::string text;
  EXPECT_EQ(block->ExtractText(&text), 0);
  EXPECT_EQ(text, "after undefined\r\n");

  List precise;
  precise.Add(Rec(66).D({0.5})).SearchText(0, 0, 1, 1, "after width");
  auto block263 = MakeBlockOf(263, {precise.bytes()});
  EXPECT_EQ(block263->FindText("WIDTH", false, false, nullptr, nullptr, nullptr, nullptr), S_OK);

  // A text without its zero byte ends with its record; one that cannot fit its fixed part is no text.
  List open, cut;
  open.Add(Rec(19).I({0, 0, 0, 0, 0, 0, 0}).Bytes({'a', 'b', 'c', 'd'})).Attr(64, 0);
  cut.Add(Rec(19).I({0, 0, 0, 0}));
  text.clear();
  EXPECT_EQ(MakeBlockOf(257, {open.bytes()})->ExtractText(&text), 0);
  EXPECT_EQ(text, "abcd\r\n");
  EXPECT_EQ(MakeBlockOf(257, {cut.bytes()})->HasText(), 0);
}

}  // namespace
