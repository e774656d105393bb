// Damaged and hostile content streams: cut at every length, every length, count, size and position
// field set to hostile values in turn, negative and oversized numbers. Each is refused or read as far
// as it is sound, never with an allocation beyond what the stream could back up.
#include <gmock/gmock.h>

#include "control/content/tests/allocation_watch.h"
#include "control/content/tests/hostile_stream_fixture.h"

namespace content_test {
namespace {

// Nothing read from these small streams may ask for more than this at once.
constexpr size_t kAllowedAllocation = size_t(1) << 20;

class HostileStreamTest : public ContentStreamTest {
 protected:
  // Opens and reads the bytes while watching the allocations; the answer of OpenAndReadEverything.
  int ReadWatched(const std::vector<uint8_t>& bytes) {
    std::string path = WriteFile(bytes);
    CDocumentFile doc;
    doc.SetOwner(&state_);
    StartWatching();
    int whole = OpenAndReadEverything(doc, nullptr, path);
    largest_ = StopWatching();
    return whole;
  }
  size_t largest_ = 0;
};

TEST_F(HostileStreamTest, TheFixtureItselfReadsWhole) {
  EXPECT_EQ(ReadWatched(cs::WriteContentStream(EveryPartDocument()).bytes), 1);
  EXPECT_LT(largest_, kAllowedAllocation);
}

TEST_F(HostileStreamTest, StreamsCutAtAnyLengthAreRefused) {
  const std::vector<uint8_t> whole = cs::WriteContentStream(EveryPartDocument()).bytes;
  for (size_t length = 0; length < whole.size(); ++length) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(length));
    EXPECT_EQ(ReadWatched(cut), 0) << "cut at " << length << " of " << whole.size();
    ASSERT_LT(largest_, kAllowedAllocation) << "cut at " << length;
  }
}

TEST_F(HostileStreamTest, EveryLengthFieldSetToHostileValuesInTurn) {
  const cs::Written written = cs::WriteContentStream(EveryPartDocument());
  ASSERT_GT(written.length_fields.size(), 40u);
  for (size_t field : written.length_fields) {
    for (uint32_t value : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x0FFFFFFFu, 0x00100001u}) {
      std::vector<uint8_t> bytes = written.bytes;
      cs::Patch32(bytes, field, value);
      const int whole = ReadWatched(bytes);
      // A negative length is never right; the large ones may fall on a field whose record is
      // only dropped (a data record claiming to unpack to more than zlib can), but are never
      // allocated for.
      if (int32_t(value) < 0) {
        EXPECT_EQ(whole, 0) << "field at " << field << " set to " << std::hex << value;
      }
      ASSERT_LT(largest_, kAllowedAllocation) << "field at " << field << " set to " << std::hex << value;
    }
  }
}

TEST_F(HostileStreamTest, PageRepliesOfEveryDamagedLengthAreRefused) {
  // The same walk over page replies, whose layouts carry no page positions.
  cs::Document d = EveryPartDocument();
  const cs::Written written = cs::WriteContentPage(d, 0, 0);
  state_.PageStreaming = 1;
  for (size_t field : written.length_fields) {
    std::vector<uint8_t> bytes = written.bytes;
    cs::Patch32(bytes, field, 0xFFFFFFFFu);
    std::string path = WriteFile(bytes);
    CDocumentFile doc;
    doc.SetOwner(&state_);
    StartWatching();
    int opened = doc.OpenContentStream(nullptr, path, nullptr, "key");
    int complete = opened && doc.SetActiveLayout(0) ? doc.LoadPageAndWait(0) == 0 : 0;
    largest_ = StopWatching();
    EXPECT_EQ(complete, 0) << "field at " << field;
    ASSERT_LT(largest_, kAllowedAllocation) << "field at " << field;
  }
}

TEST_F(HostileStreamTest, OversizedCountsAreRefusedBeforeTheyAreAllocated) {
  struct Case {
    const char* what;
    void (*change)(cs::Document&);
  } cases[] = {
      {"a million layers", [](cs::Document& d) { d.layouts.assign(1, {"x", {VectorPage("p")}}); }},
      {"a vector name of 70000", [](cs::Document& d) {
         d.layouts[0].pages[0].records[0] = cs::VectorBlock({.name = std::string(70000, 'n')});
       }},
      {"a scrambled text of 70000", [](cs::Document& d) {
         d.layouts[0].pages[0].records[0] = cs::VectorBlock({.name = "v", .file = std::string(70000, 'f')});
       }},
      {"a grid of 2^20 + 1 columns", [](cs::Document& d) {
         d.layouts[0].pages[0].records = {cs::GridBlock(std::vector<int32_t>((1 << 20) + 1, 1), {}),
                                          cs::Data(21, Pattern(4))};
       }},
  };
  for (const Case& c : cases) {
    cs::Document d = OneLayout({VectorPage("p")});
    c.change(d);
    cs::Written written = cs::WriteContentStream(d);
    if (std::string(c.what) == "a million layers") cs::Patch32(written.bytes, 44, 1000000);
    EXPECT_EQ(ReadWatched(written.bytes), 0) << c.what;
    EXPECT_LT(largest_, size_t(8) << 20) << c.what;
  }
}

}  // namespace
}  // namespace content_test
