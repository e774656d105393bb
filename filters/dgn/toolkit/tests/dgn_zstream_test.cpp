// zlib element streams made by python: records handed out across reads and the window, damage and
// data that are no zlib; our deflate checked by python's inflate.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/dgn_element_stream.h"
#include "core/dgn_stream.h"
#include "core/dgn_zstream.h"
#include "kernel/little_endian.h"
#include "storage/cfb.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

using lumen::testing::ReadBytes;

constexpr const char* kPython = "/usr/bin/python3";

class DgnZStreamTest : public ::testing::Test {
 protected:
  // Runs once for the suite: the python script fills one folder that all the tests read, so a test
  // must not alter the files it finds there.
  static void SetUpTestSuite() {
    folder_ = new lumen::testing::TempDir();
    const auto made =
        lumen::testing::RunCommand({kPython, std::string(DGN_TEST_SCRIPTS) + "/make_zstreams.py", folder_->path()});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  static void TearDownTestSuite() { delete folder_; }
  static std::vector<uint8_t> File(const std::string& name) { return ReadBytes(*folder_ / name); }

  // Every record of an element stream, through an input buffer of `input` bytes, inflated ahead on a
  // thread of its own from `ahead_from` compressed bytes on.
  static std::vector<uint8_t> ReadAll(const std::string& name, uint32_t input, DgnElementStreamRead* read,
                                      uint64_t ahead_from = DgnZStream::kAheadFrom) {
    std::vector<uint8_t> z = File(name + ".dgnz");
    DgnMemoryStream stream(z.data(), static_cast<uint32_t>(z.size()), false);
    DgnZStream zstream(input, 0);
    zstream.SetAheadFrom(ahead_from);
    std::vector<uint8_t> records;
    *read = dgn_read_element_stream(zstream, stream, [&](const uint8_t* record, uint32_t length) {
      // Records are joined end to end without separators, which makes the result directly
      // comparable with the matching .raw file.
      records.insert(records.end(), record, record + length);
    });
    return records;
  }

  static lumen::testing::TempDir* folder_;
};

// Valid only between the suite's set-up and tear-down; File must not be called outside them.
lumen::testing::TempDir* DgnZStreamTest::folder_ = nullptr;

TEST_F(DgnZStreamTest, RecordsSplitAcrossReadsComeOutWhole) {
  // An input buffer of 64 bytes forces many refills, and 997 lines up with no power-of-two size,
  // so records are split at changing places.
  for (uint32_t input : {0u, 997u, 64u}) {
    DgnElementStreamRead read;
    EXPECT_EQ(ReadAll("small", input, &read), File("small.raw")) << input;
    EXPECT_EQ(read.records, 200u);
    EXPECT_FALSE(read.damaged);
  }
}

// Inflated ahead or not, every stream hands on the same records and says the same of its damage.
TEST_F(DgnZStreamTest, RecordsInflatedAheadAreTheSame) {
  for (const char* name : {"small", "big", "damaged", "truncated", "garbled", "notzlib"}) {
    for (uint32_t input : {0u, 997u}) {
      DgnElementStreamRead here, ahead;
      // With the threshold at UINT64_MAX no stream is long enough to be inflated ahead, so this
      // run is the reference. The threshold of 0 below sends even the smallest stream through the
      // second thread.
      const std::vector<uint8_t> records = ReadAll(name, input, &here, UINT64_MAX);
      EXPECT_EQ(ReadAll(name, input, &ahead, 0), records) << name << " " << input;
      EXPECT_EQ(ahead.records, here.records) << name;
      EXPECT_EQ(ahead.damaged, here.damaged) << name;
    }
  }
}

TEST_F(DgnZStreamTest, AStreamEndingCleanlyAfterItsFirstCountIsWhole) {
  DgnElementStreamRead read;
  EXPECT_EQ(ReadAll("garbled", 0, &read), File("garbled.raw"));
  EXPECT_EQ(read.records, 200u);
  EXPECT_FALSE(read.damaged);
}

TEST_F(DgnZStreamTest, ARecordLongerThanTheWindowGrowsIt) {
  DgnElementStreamRead read;
  EXPECT_EQ(ReadAll("big", 0, &read), File("big.raw"));
  EXPECT_EQ(read.records, 3u);
  EXPECT_FALSE(read.damaged);
}

TEST_F(DgnZStreamTest, DamagedAndCutStreamsSayWhatTheyLost) {
  for (const char* name : {"damaged", "truncated", "notzlib"}) {
    DgnElementStreamRead read;
    const std::vector<uint8_t> records = ReadAll(name, 0, &read);
    const std::vector<uint8_t> raw = File(std::string(name) + ".raw");
    EXPECT_TRUE(read.damaged) << name;
  }
  // A cut stream hands on a true prefix of its records, each whole.
  DgnElementStreamRead read;
  const std::vector<uint8_t> records = ReadAll("truncated", 0, &read);
  const std::vector<uint8_t> raw = File("truncated.raw");
  // Some records are lost but not all, so the prefix comparison below cannot pass on an empty
  // result.
  EXPECT_LT(read.records, read.count);
  EXPECT_GT(read.records, 0u);
  // std::equal with three iterators trusts the second range to be long enough, so this must be
  // asserted before it.
  ASSERT_LE(records.size(), raw.size());
  EXPECT_TRUE(std::equal(records.begin(), records.end(), raw.begin()));
}

TEST_F(DgnZStreamTest, ARecordLargerThanTheDataCouldHoldIsDamage) {
  // A header claiming a record of 1 GB in a stream of a few bytes.
  uint8_t record[40] = {};
  // The field at offset 8 counts 16-bit words after the first 4 bytes. 0x20000000 words give
  // 0x20000000 * 2 + 4 = 0x40000004 bytes, the length taken below.
  lumen::little_endian::PutU32(record + 8, 0x20000000);
  DgnByteBuffer raw(64);
  raw.Append(record, 40);
  // More inflated data than one window, so that the stream has not ended when the record is asked for.
  std::vector<uint8_t> zeros(3 * 1024 * 1024);
  raw.Append(zeros.data(), static_cast<int32_t>(zeros.size()));
  DgnByteBuffer compressed(64);
  {
    DgnZStream deflater;
    // Collects the compressed bytes in a growing buffer. Only Write matters here; out has no
    // initial value and has to be set before the sink is used.
    struct Sink : DgnStream {
      DgnByteBuffer* out;
      bool HasFailed() const override { return false; }
      uint32_t Read(void*, uint32_t) override { return 0; }
      bool Write(const void* data, uint32_t size) override { return out->Append(data, size); }
      uint64_t GetRemaining() const override { return 0; }
    } sink;
    sink.out = &compressed;
    ASSERT_TRUE(deflater.CompressAll(&sink, raw));
  }
  DgnMemoryStream source(compressed.GetData(), compressed.GetLength(), false);
  DgnZStream zstream;
  ASSERT_TRUE(zstream.BeginInflate(&source, 40));
  ASSERT_NE(zstream.Next(), nullptr);
  // Take can return a pointer even when it could not supply the length asked for, so a caller has
  // to compare GetAvailable with that length before reading the record.
  ASSERT_NE(zstream.Take(0x40000004), nullptr);
  EXPECT_LT(zstream.GetAvailable(), 0x40000004u);
  EXPECT_TRUE(zstream.IsDamaged());
  // The window keeps its default size, so a false length does not lead to an allocation of 1 GB.
  EXPECT_EQ(zstream.GetWindowCapacity(), DgnZStream::kDefaultWindow);
}

TEST_F(DgnZStreamTest, StreamsEndingAtARecordBoundaryEnd) {
  std::vector<uint8_t> z = File("small.dgnz");
  // The first 16 bytes of an element stream stand before the zlib data, and BeginInflate needs the
  // zlib data itself.
  DgnMemoryStream stream(z.data() + 16, static_cast<uint32_t>(z.size() - 16), false);
  DgnZStream zstream;
  ASSERT_TRUE(zstream.BeginInflate(&stream, 40));
  uint32_t records = 0;
  for (const uint8_t* next = zstream.Next(); next; next = zstream.Next()) {
    // A word count of 18 gives 18 * 2 + 4 = 40 bytes, a record that is nothing but the 40-byte
    // header asked for above.
    const uint32_t length = lumen::little_endian::U32(next + 8) * 2 + 4;
    ASSERT_NE(zstream.Take(length), nullptr);
    ++records;
  }
  EXPECT_EQ(records, 200u);
  // Next also returns null when a stream breaks off, so the end and the empty window are checked
  // separately.
  EXPECT_TRUE(zstream.IsEnded());
  EXPECT_EQ(zstream.GetAvailable(), 0u);
}

TEST_F(DgnZStreamTest, InflateAllTellsZlibFromNoZlib) {
  std::vector<uint8_t> z = File("small.dgnz");
  DgnMemoryStream good(z.data() + 16, static_cast<uint32_t>(z.size() - 16), false);
  DgnZStream zstream(4096, 8192);
  DgnByteBuffer all(0x100000);
  EXPECT_TRUE(zstream.InflateAll(&good, &all));
  EXPECT_EQ(std::vector<uint8_t>(all.GetData(), all.GetData() + all.GetLength()), File("small.raw"));
  std::vector<uint8_t> noise = File("notzlib.dgnz");
  DgnMemoryStream bad(noise.data() + 16, static_cast<uint32_t>(noise.size() - 16), false);
  DgnByteBuffer none(64);
  // The same DgnZStream is used again after a success, and a failure must leave the output buffer
  // empty.
  EXPECT_FALSE(zstream.InflateAll(&bad, &none));
  EXPECT_EQ(none.GetLength(), 0);
}

TEST_F(DgnZStreamTest, OurDeflateInflatesInPythonToTheSameBytes) {
  const std::vector<uint8_t> raw = File("big.raw");
  // The extra 4096 bytes leave room for the zlib framing and for data that does not shrink.
  std::vector<uint8_t> out(raw.size() + 4096);
  DgnMemoryStream sink(out.data(), static_cast<uint32_t>(out.size()), true);
  DgnByteBuffer input(0x100000);
  input.Append(raw.data(), static_cast<int32_t>(raw.size()));
  DgnZStream zstream;
  ASSERT_TRUE(zstream.BeginDeflate(&sink));
  zstream.SetInput(input.GetData(), static_cast<uint32_t>(input.GetLength()));
  // Deflate returns 1 when it has written a stream, 0 when there was no input and -1 when the sink
  // refuses the bytes.
  EXPECT_EQ(zstream.Deflate(0), 1);
  EXPECT_EQ(zstream.EndDeflate(), 0);
  ASSERT_LE(sink.GetRemaining(), out.size());
  // GetRemaining is the unused tail of the buffer. With 10000 bytes and 7000 remaining, the first
  // 3000 are the stream; the assertion above keeps the erase from starting before the buffer.
  out.erase(out.end() - static_cast<std::ptrdiff_t>(sink.GetRemaining()), out.end());
  lumen::testing::WriteBytes(*folder_ / "ours.z", out);
  const auto check = lumen::testing::RunCommand(
      {kPython, std::string(DGN_TEST_SCRIPTS) + "/make_zstreams.py", "--check", *folder_ / "big.raw", *folder_ / "ours.z"});
  EXPECT_EQ(check.status, 0) << check.err;
  // An empty input writes nothing; a sink that refuses the stream is reported.
  DgnZStream empty;
  ASSERT_TRUE(empty.BeginDeflate(&sink));
  empty.SetInput(nullptr, 0);
  EXPECT_EQ(empty.Deflate(0), 0);
  // A zlib stream needs 2 bytes of header and 4 of checksum besides its data, so 4 bytes can never
  // hold one.
  uint8_t tiny[4];
  DgnMemoryStream full(tiny, sizeof tiny, true);
  DgnZStream refused;
  ASSERT_TRUE(refused.BeginDeflate(&full));
  refused.SetInput(raw.data(), 1000);
  EXPECT_EQ(refused.Deflate(0), -1);
}

TEST_F(DgnZStreamTest, StorageStreamsKeepTheirDirection) {
  lumen::testing::TempDir dir;
  const std::u16string path = u"" + std::u16string(dir.path().begin(), dir.path().end()) + u"/s.cfb";
  CfbStorageStack* stack = cfb_stack_create(path.c_str());
  ASSERT_NE(stack, nullptr);
  {
    // The scope ends the writer before the same stream is opened for reading.
    DgnStorageStream writer(stack, "$1", true);
    EXPECT_FALSE(writer.HasFailed());
    EXPECT_TRUE(writer.Write("data", 4));
    uint8_t byte;
    // Reading from a writer gives no bytes and marks the stream failed; writing to a reader below
    // does the same.
    EXPECT_EQ(writer.Read(&byte, 1), 0u);
    EXPECT_TRUE(writer.HasFailed());
  }
  {
    DgnStorageStream reader(stack, "$1", false);
    uint8_t bytes[8] = {};
    // Asking for 8 bytes of a 4-byte stream gives the 4 there are.
    EXPECT_EQ(reader.Read(bytes, 8), 4u);
    EXPECT_EQ(std::memcmp(bytes, "data", 4), 0);
    EXPECT_FALSE(reader.Write("x", 1));
    EXPECT_TRUE(reader.HasFailed());
  }
  // A missing stream is reported through HasFailed straight after construction, so callers have to
  // ask before they read.
  EXPECT_TRUE(DgnStorageStream(stack, "$2", false).HasFailed());
  // The stack is destroyed last, after the streams that use it are gone.
  stack->Destroy();
}

}  // namespace
}  // namespace dgn
