// Byte buffers, record arrays and memory streams: growth, bounds and folds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_record_array.h"
#include "core/dgn_stream.h"

namespace dgn {
namespace {

// Capacity grows in whole steps, here of 1024. A request of 2048 and one of 1500 both take 1024 to
// 3072, so the argument counts as bytes to add: 1500 rounds up to two steps.
TEST(DgnByteBufferTest, GrowsByStepsAndBoundsItsReads) {
  DgnByteBuffer buffer(1024);
  EXPECT_EQ(buffer.GetCapacity(), 1024);
  ASSERT_TRUE(buffer.Reserve(2048));
  EXPECT_EQ(buffer.GetCapacity(), 3072);
  DgnByteBuffer other(1024);
  ASSERT_TRUE(other.Reserve(1500));
  EXPECT_EQ(other.GetCapacity(), 3072);
  DgnByteBuffer zero_step(0);
  EXPECT_EQ(zero_step.GetGrowthStep(), 1024);
  ASSERT_TRUE(buffer.Append("abcdef", 6));
  // Six bytes are stored, so 5 is the last index. Reads on either side of the data answer 0, which
  // a caller can't tell from a stored zero byte.
  EXPECT_EQ(buffer.ByteAt(5), 'f');
  EXPECT_EQ(buffer.ByteAt(6), 0);
  EXPECT_EQ(buffer.ByteAt(-1), 0);
  // The arguments are the count, the start and the pattern. "cd" begins at 2, so a search from 3
  // misses it.
  EXPECT_EQ(buffer.Find(2, 0, "cd"), 2);
  EXPECT_EQ(buffer.Find(2, 3, "cd"), -1);
  ASSERT_TRUE(buffer.Insert("XY", 2, 1));
  EXPECT_EQ(std::memcmp(buffer.GetData(), "aXYbcdef", 8), 0);
  EXPECT_TRUE(buffer.Remove(2, 1));
  // Removing the last bytes shortens the buffer and answers false.
  EXPECT_FALSE(buffer.Remove(2, 4));
  // The bytes "ef" are gone although the call answered false, so that result must not be read as
  // "nothing was removed".
  EXPECT_EQ(buffer.GetLength(), 4);
  EXPECT_FALSE(buffer.Insert("Q", 1, 99));
  std::unique_ptr<DgnByteBuffer> copy(buffer.Clone());
  EXPECT_EQ(copy->GetLength(), 4);
  EXPECT_EQ(copy->GetCapacity(), buffer.GetCapacity());
  EXPECT_EQ(std::memcmp(copy->GetData(), "abcd", 4), 0);
}

// The seeds form the starting value, high in the upper 32 bits. A ninth byte of 0x10 opens a
// second word, padded to eight bytes, and 1 ^ 0x10 gives 0x11. With no bytes the seeds come back
// unchanged.
TEST(DgnByteBufferTest, XorFoldTakesLittleEndianWordsPaddedWithZeros) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t low, high;
    uint64_t fold;
  } cases[] = {
      {{1, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 1},
      {{1, 0, 0, 0, 0, 0, 0, 0, 0x10}, 0, 0, 0x11},
      {{0, 0, 0, 0, 0, 0, 0, 0x80}, 0, 0, 0x8000000000000000ull},
      {{}, 0x12345678, 0x9ABCDEF0, 0x9ABCDEF012345678ull},
      {{0xFF, 0xFF}, 0xFFFF, 0, 0},
  };
  for (const Case& c : cases) {
    DgnByteBuffer buffer(16);
    buffer.Append(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(buffer.XorFold(c.low, c.high), c.fold) << c.bytes.size();
  }
}

TEST(DgnRecordArrayTest, StepsStridesAndRemovals) {
  std::unique_ptr<DgnRecordArray> array(dgn_new_record_array(24, 0, 0));
  ASSERT_TRUE(array);
  // A step of 0 asks for a default of as many records as fit 1024 bytes: 1024 / 24 = 42.
  EXPECT_EQ(array->GetGrowthStep(), 42);
  EXPECT_EQ(array->GetStride(), 24);
  EXPECT_EQ(array->GetCapacity(), 42);
  ASSERT_TRUE(array->Extend(42));
  ASSERT_TRUE(array->Append(nullptr, 1) != nullptr);
  EXPECT_EQ(array->GetCount(), 42);  // a null source only answers the address
  uint8_t record[24] = {7};
  ASSERT_TRUE(array->Append(record, 1));
  EXPECT_EQ(array->GetCapacity(), 126);
  EXPECT_EQ(array->At(42)[0], 7);
  EXPECT_EQ(array->At(43), nullptr);

  std::unique_ptr<DgnRecordArray> aligned(dgn_new_record_array(10, 4, 8));
  ASSERT_TRUE(aligned->Extend(3));
  // The third argument aligns the records: 10 bytes round up to the next multiple of 8, so record
  // 2 starts at byte 32.
  EXPECT_EQ(aligned->GetStride(), 16);
  EXPECT_EQ(aligned->At(2), aligned->GetData() + 32);

  std::unique_ptr<DgnRecordArray> five(dgn_new_record_array(4, 8, 0));
  for (int32_t i = 0; i < 5; ++i) five->Append(&i, 1);
  // The count comes first, then the index. Three records from index 3 would need six and are
  // refused whole; two from 3 are the tail, and here removing it answers true.
  EXPECT_FALSE(five->Remove(3, 3));
  EXPECT_TRUE(five->Remove(2, 3));
  EXPECT_EQ(five->GetCount(), 3);
  int32_t third;
  std::memcpy(&third, five->At(2), 4);
  EXPECT_EQ(third, 2);
  int32_t inserted = 9;
  ASSERT_TRUE(five->Insert(&inserted, 1, 0));
  std::memcpy(&third, five->At(0), 4);
  EXPECT_EQ(third, 9);
  std::unique_ptr<DgnRecordArray> copy(five->Clone());
  EXPECT_EQ(copy->GetCount(), 4);
  five->Shrink();
  EXPECT_EQ(five->GetCapacity(), 4);
}

TEST(DgnRecordArrayTest, LargeRecordsStillGrow) {
  // A record above 1024 bytes would give a step of 0: the step is at least one record.
  std::unique_ptr<DgnRecordArray> array(dgn_new_record_array(4000, 0, 0));
  ASSERT_TRUE(array);
  EXPECT_EQ(array->GetGrowthStep(), 1);
  ASSERT_TRUE(array->Extend(3));
  EXPECT_GE(array->GetCapacity(), 3);
  EXPECT_EQ(dgn_new_record_array(0, 0, 0), nullptr);
}

TEST(DgnMemoryStreamTest, ReadsToItsEndAndNoFurther) {
  uint8_t memory[4] = {1, 2, 3, 4};
  DgnMemoryStream stream(memory, 4, false);
  uint8_t out[10] = {};
  EXPECT_EQ(stream.Read(out, 10), 4u);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(stream.Read(out, 10), 0u);
  // Reaching the end is no failure, whereas reading from a stream opened for writing is.
  EXPECT_FALSE(stream.HasFailed());
  DgnMemoryStream writer(memory, 4, true);
  EXPECT_EQ(writer.Read(out, 1), 0u);
  EXPECT_TRUE(writer.HasFailed());
  DgnMemoryStream small(memory, 2, true);
  EXPECT_FALSE(small.Write("xyz", 3));
  // The failed write still stored the two bytes that fit, straight into the caller's memory.
  EXPECT_EQ(memory[1], 'y');
}

}  // namespace
}  // namespace dgn
