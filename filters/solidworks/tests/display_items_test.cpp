// Display items from writer-made records at the file versions where their stored forms change, the
// sizes of their flat copies, and the records that must fail the stream.
#include <gtest/gtest.h>

#include <functional>

#include "archive_context.h"
#include "archive_writer.h"
#include "display_items.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;

// A list of the items `write` puts, read at `version`; all bytes must be taken.
std::vector<uoDisplayItem_c> ReadList(int32_t version, uint32_t count, const std::function<void(ArchiveWriter&)>& write) {
  ArchiveWriter w;
  w.Count(count);
  write(w);
  ArchiveReader ar(w.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(version);
  context.Register();
  suDynList list;
  list.Serialize(ar);
  EXPECT_TRUE(ar.AtEnd()) << ar.Remaining() << " bytes left at version " << version;
  return std::move(list.items_);
}

ArchiveWriter& Point(ArchiveWriter& w, double x, double y, double z) { return w.Doubles({x, y, z}); }

TEST(DisplayItems, KindsByTheirStoredFormsAndVersions) {
  // A line at 3000 stores a flag word, at 3065 a flag byte.
  auto line = [](int32_t version) {
    return ReadList(version, 1, [&](ArchiveWriter& w) {
      w.Long(0).Long(4);
      Point(w, 0, 0, 0);
      Point(w, 1, 1, 0);
      if (version < 3065)
        w.Long(7);
      else
        w.Byte(1);
    });
  };
  EXPECT_EQ(line(3000)[0].flags_, 1u);
  EXPECT_EQ(line(3065)[0].flags_, 1u);

  // A font of 1300 holds neither trailing double.
  const auto font = ReadList(1300, 1, [](ArchiveWriter& w) {
    w.Long(0).Long(10).Double(0.01).Long(12).Double(0).Double(0).Long(0).String("Arial");
  });
  EXPECT_EQ(font[0].texts_, std::vector<std::string>{"Arial"});
  EXPECT_EQ(font[0].reals_, (std::vector<double>{0.01, 0, 0, 1.0, 0.0}));

  // A note of 2700: its presence word brings one 4-byte value per character of its text.
  const auto note = ReadList(2700, 1, [](ArchiveWriter& w) {
    w.Long(0).Long(18);
    Point(w, 1, 2, 0);
    w.Double(0.5).Long(1).String("ABC").Word(1).Dword(1).Dword(2).Dword(3);
  });
  EXPECT_EQ(note[0].characters_, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(note[0].flags_, 1u);
  EXPECT_EQ(note[0].transform_, nullptr);

  // A text of 1834 takes the default doubles; of 2564 its character data.
  const auto texts = ReadList(2564, 2, [](ArchiveWriter& w) {
    for (int32_t kind : {7, 15}) {
      w.Long(0).Long(kind);
      Point(w, 0, 0, 0);
      w.Double(1).Double(0.5).Long(2).Long(0).String("Hi").Long(3).Double(4).Double(5).Word(kind == 7 ? 1 : 0);
      if (kind == 7) w.Dword(8).Dword(9);
    }
  });
  EXPECT_EQ(texts[0].characters_, (std::vector<uint32_t>{8, 9}));
  EXPECT_TRUE(texts[1].characters_.empty());
  const auto old = ReadList(1834, 1, [](ArchiveWriter& w) {
    w.Long(0).Long(7);
    Point(w, 0, 0, 0);
    w.Double(1).Double(0.5).Long(2).Long(0).String("Hi");
  });
  EXPECT_EQ(old[0].reals_, (std::vector<double>{1, 0.5, 0.000001, 0.000001}));

  // A symbol of 3006 with its transform.
  const auto symbol = ReadList(3006, 1, [](ArchiveWriter& w) {
    w.Long(0).Long(19);
    Point(w, 0, 0, 0);
    w.Long(1).Transform({}, 1, 2, 3, 1).Double(0).Double(1).String("a").String("<MOD-DIAM>");
  });
  ASSERT_NE(symbol[0].transform_, nullptr);
  EXPECT_EQ(symbol[0].transform_->Translation().y, 2);
  EXPECT_EQ(symbol[0].texts_[1], "<MOD-DIAM>");
  EXPECT_EQ(symbol[0].flags_, 1u);
}

TEST(DisplayItems, UnknownKindsAreSkippedByTheirSizeAndEmptyKindsTakeEightBytes) {
  const auto items = ReadList(3000, 3, [](ArchiveWriter& w) {
    w.Long(40).Long(25).Raw(std::vector<uint8_t>(32, 0xEE));
    w.Long(999).Long(16);  // an empty kind, whatever its size says
    w.Long(0).Long(11).String("after");
  });
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind_, 25);
  EXPECT_EQ(items[0].FlatSize(), 8u);
  EXPECT_EQ(items[1].FlatSize(), 8u);
  EXPECT_EQ(items[2].texts_, std::vector<std::string>{"after"});
  EXPECT_TRUE(ReadList(3000, 0, [](ArchiveWriter&) {}).empty());
}

TEST(DisplayItems, FlatCopySizesCountStringsAndPoints) {
  const auto items = ReadList(3000, 4, [](ArchiveWriter& w) {
    w.Long(0).Long(5).Long(3);
    for (int i = 0; i < 3; ++i) Point(w, i, 0, 0);
    w.Long(0).Long(6).Long(0).Long(1);
    Point(w, 0, 0, 0);
    w.Long(0).Long(12).Dword(0xFF).Long(1).String("DASHED");  // before 3160: two int32 only
    w.Long(0).Long(2);
    for (int i = 0; i < 4; ++i) Point(w, i, i, 0);
    w.Long(0);
  });
  EXPECT_EQ(items[0].FlatSize(), 88u);
  EXPECT_EQ(items[1].FlatSize(), 44u);
  EXPECT_EQ(items[2].FlatSize(), 32u + 7u);
  EXPECT_EQ(items[2].integers_, (std::vector<int32_t>{0xFF, 1, -1, 0}));
  EXPECT_EQ(items[3].FlatSize(), 112u);
}

TEST(DisplayItems, BadRecordsFailTheStream) {
  struct Case {
    const char* what;
    std::function<void(ArchiveWriter&)> write;
  };
  const Case cases[] = {
      {"an unknown kind of record size 7", [](ArchiveWriter& w) { w.Long(7).Long(30); }},
      {"an unknown kind passing the end", [](ArchiveWriter& w) { w.Long(100).Long(30).Long(0); }},
      {"a polyline of more points than bytes", [](ArchiveWriter& w) { w.Long(0).Long(5).Long(0x7FFFFFFF).Double(1); }},
      {"a polyline of a negative count", [](ArchiveWriter& w) { w.Long(0).Long(5).Long(-1); }},
      {"a note of a negative character count",
       [](ArchiveWriter& w) { w.Long(0).Long(18).Doubles({0, 0, 0}).Long(0).Double(0).Long(0).String("A").Word(1).Long(-5); }},
  };
  for (const Case& c : cases) {
    ArchiveWriter w;
    w.Count(1);
    c.write(w);
    ArchiveReader ar(w.bytes());
    suArchiveContext_c context(&ar);
    context.SetFileVersion(3000);
    context.Register();
    suDynList list;
    EXPECT_THROW(list.Serialize(ar), ArchiveError) << c.what;
  }
}

}  // namespace
}  // namespace lumen::solidworks
