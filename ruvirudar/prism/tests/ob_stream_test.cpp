/*
 * Writes typed values and formatted text to a stream in a temporary compound file, seeks and reads
 * them back; every offset depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "com/unknown.h"
#include "ob_stream.h"

namespace prism {
namespace {

TEST(OBStreamTest, TypedItemsFormattedTextAndModes) {
  lumen::ComPtr<IStorage> root;
  // A null name makes a temporary file, and STGM_DELETEONRELEASE removes it with the last
  // reference.
  ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE,
                             0, root.put()),
            S_OK);
  IOBStream stream(root.get());
  EXPECT_EQ(stream.Tell(), 0u);  // nothing open
  ASSERT_TRUE(stream.Open(u"S", STGM_READWRITE | kOBCreate, STGM_SHARE_EXCLUSIVE));
  const int values[] = {1, -2, 3};
  EXPECT_EQ(stream.Put(values, 3), 12u);
  const double d = 2.5;
  EXPECT_EQ(stream.Put(&d, 1), 8u);
  EXPECT_EQ(stream.PrintF("%d-%s", 42, "ab"), 5u);
  EXPECT_EQ(stream.PrintF(u"%d%d", 12, 345), 10u);  // five characters, two bytes each
  // 12 bytes of integers, 8 of the double, 5 narrow and 10 wide add up to 35.
  EXPECT_EQ(stream.Tell(), 35u);
  EXPECT_EQ(stream.Seek(0, STREAM_SEEK_SET), 0u);
  int back[3] = {};
  EXPECT_EQ(stream.Get(back, 3), 12u);
  EXPECT_EQ(back[1], -2);
  // From 12, past the unread double, to the start of the text.
  EXPECT_EQ(stream.Seek(8, STREAM_SEEK_CUR), 20u);
  char text[5];
  EXPECT_EQ(stream.ReadBytes(text, 5), 5u);
  EXPECT_EQ(std::string(text, 5), "42-ab");
  char16_t wide[5];
  EXPECT_EQ(stream.ReadBytes(wide, 10), 10u);
  EXPECT_EQ(std::u16string(wide, 5), u"12345");
  EXPECT_TRUE(stream.Close());
  EXPECT_FALSE(stream.IsOpen());

  EXPECT_EQ(OBStreamMode(STGM_WRITE | kOBCreate, STGM_SHARE_DENY_NONE), STGM_WRITE | STGM_SHARE_DENY_NONE | STGM_CREATE);
  // 3 is no STGM access mode and 0x50 no share mode; both fall away and leave STGM_READ, which is
  // 0.
  EXPECT_EQ(OBStreamMode(3, 0x50), STGM_READ);
}

}  // namespace
}  // namespace prism
