/*
 * Checks GCompressedStream in both directions, with Python's zlib as the independent judge of the
 * stored form. Plain bytes go through a writing stream into a memory stream, and the bytes found
 * there are decoded by Python or by a reading stream. The stored form is a run of blocks, each
 * with two little-endian 32-bit lengths (plain, then stored) and zlib data, closed by two zero
 * lengths and the word 0xEDEDEDED. Finish has to come before the stored bytes are fetched, because
 * the end marker is written there. Other tests feed damaged blocks to the reader and give the
 * writer a target that runs full.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "com/unknown.h"
#include "compressed_stream.h"
#include "testing/test_support.h"

namespace prism {
namespace {

using lumen::ComPtr;
using Bytes = std::vector<uint8_t>;

// Writing leaves the position at the end, so the stream is rewound before it is handed out; a
// reader would otherwise find nothing.
ComPtr<IStream> MemoryStream(const Bytes& contents = {}) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  if (!contents.empty()) stream->Write(contents.data(), static_cast<ULONG>(contents.size()), nullptr);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return stream;
}

// The size comes from seeking to the end. The caller's position is lost: the stream is left at its
// end.
Bytes AllOf(IStream* stream) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  stream->Seek(zero, STREAM_SEEK_END, &end);
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  Bytes all(end.QuadPart);
  ULONG got = 0;
  stream->Read(all.data(), static_cast<ULONG>(all.size()), &got);
  all.resize(got);
  return all;
}

// The low byte of i * 7 repeats every 256 bytes, and i >> 9 changes it every 512: b[0] is 0 but
// b[512] is 1. The data still deflates well, yet a block put in the wrong place would show.
Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
  return b;
}

// The fixed seed gives the same bytes in every run. Such data does not deflate, so a full block's
// stored length comes out above 65536.
Bytes RandomBytes(size_t n) {
  std::mt19937 random(87);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(random());
  return b;
}

// The stored form of `plain` written through a compressed stream.
Bytes Compressed(const Bytes& plain) {
  ComPtr<IStream> memory = MemoryStream();
  auto stream = ComPtr<GCompressedStream>::Adopt(new GCompressedStream(memory.get(), true));
  ULONG written = 0;
  // An empty vector may have a null data pointer, so Write is skipped and `written` keeps its 0.
  // The stored form is then the end marker alone.
  if (!plain.empty()) { EXPECT_EQ(stream->Write(plain.data(), static_cast<ULONG>(plain.size()), &written), S_OK); }
  EXPECT_EQ(written, plain.size());
  EXPECT_EQ(stream->Finish(), S_OK);
  stream = nullptr;
  return AllOf(memory.get());
}

// Everything a compressed stream over `stored` hands out, and the answer of the read after it.
Bytes Decompressed(const Bytes& stored, HRESULT* last = nullptr) {
  ComPtr<IStream> memory = MemoryStream(stored);
  auto stream = ComPtr<GCompressedStream>::Adopt(new GCompressedStream(memory.get(), false));
  Bytes out;
  uint8_t chunk[5000];
  ULONG got = 0;
  HRESULT hr;
  do {
    // Reads of 5000 do not divide 65536, so the fourteenth takes 536 bytes from the first full
    // block and the rest from the second.
    hr = stream->Read(chunk, sizeof chunk, &got);
    // The bytes are kept before the result is looked at, so what a failing read still delivered
    // counts too. This needs Read to set `got` on failure as well, or old bytes would be added
    // again.
    out.insert(out.end(), chunk, chunk + got);
  } while (hr == S_OK && got);
  if (last) *last = hr;
  return out;
}

// Python's zlib decodes every block: it prints "plainLength storedLength ok" a block and the marker.
std::string BlocksByPython(const Bytes& stored) {
  lumen::testing::TempDir dir;
  lumen::testing::WriteBytes(dir / "stream", stored);
  const char* script = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
at = 0
while True:
    plain, size = struct.unpack_from('<II', data, at)
    at += 8
    if plain == 0:
        print('end %x %d' % (struct.unpack_from('<I', data, at)[0], len(data) - at - 4))
        break
    block = zlib.decompress(data[at:at + size])
    print(plain, size > 65536, len(block) == plain)
    at += size
)";
  // The script prints whether a stored length is over 65536, not the length, which may differ
  // between zlib builds. The last number is the count of bytes after the end marker, so 0 means
  // that nothing trails it.
  auto result = lumen::testing::RunCommand({"python3", "-c", script, dir / "stream"});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

TEST(CompressedStreamTest, FullBlockGivesOneBlockAndOneMoreByteASecond) {
  Bytes plain = Pattern(65537);
  // Dropping the last of the 65537 bytes leaves exactly one full block, which must not be followed
  // by an empty one.
  Bytes one = Compressed(Bytes(plain.begin(), plain.end() - 1));
  EXPECT_EQ(BlocksByPython(one), "65536 False True\nend edededed 0\n");
  Bytes two = Compressed(plain);
  EXPECT_EQ(BlocksByPython(two), "65536 False True\n1 False True\nend edededed 0\n");
  HRESULT last = S_OK;
  EXPECT_EQ(Decompressed(two, &last), plain);
  // The end marker is answered with E_FAIL, not with S_OK and zero bytes.
  EXPECT_EQ(last, E_FAIL);
  EXPECT_EQ(BlocksByPython(Compressed({})), "end edededed 0\n");
}

// Incompressible data deflates to more than the block; it is still written deflated and read back.
TEST(CompressedStreamTest, RandomFullBlockIsWrittenAndReadBackWhole) {
  Bytes plain = RandomBytes(3 * 65536 + 100);
  Bytes stored = Compressed(plain);
  EXPECT_EQ(BlocksByPython(stored), "65536 True True\n65536 True True\n65536 True True\n100 False True\n"
                                    "end edededed 0\n");
  EXPECT_EQ(Decompressed(stored), plain);
}

TEST(CompressedStreamTest, ReadsBlocksPythonMakesAtEveryLevelAndStrategy) {
  lumen::testing::TempDir dir;
  const char* script = R"(
import struct, sys, zlib, random
random.seed(5)
plain = bytes(random.choice(b'abcdefgh  \n') for _ in range(150000)) + bytes(random.getrandbits(8) for _ in range(70000))
out = b''
settings = [(0, zlib.Z_DEFAULT_STRATEGY), (1, zlib.Z_DEFAULT_STRATEGY), (9, zlib.Z_DEFAULT_STRATEGY),
            (6, zlib.Z_FILTERED), (6, zlib.Z_HUFFMAN_ONLY)]
for i in range(0, len(plain), 65536):
    level, strategy = settings[(i // 65536) % len(settings)]
    c = zlib.compressobj(level, zlib.DEFLATED, 15, 8, strategy)
    block = c.compress(plain[i:i + 65536]) + c.flush()
    out += struct.pack('<II', len(plain[i:i + 65536]), len(block)) + block
out += struct.pack('<III', 0, 0, 0xEDEDEDED)
open(sys.argv[1], 'wb').write(out)
open(sys.argv[2], 'wb').write(plain)
)";
  // The script cuts 220000 bytes into three blocks of 65536 and one of 23392. The first is packed
  // at level 0, so its stored length is above its plain length and the reader has to accept that.
  auto result = lumen::testing::RunCommand({"python3", "-c", script, dir / "stream", dir / "plain"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Decompressed(lumen::testing::ReadBytes(dir / "stream")), lumen::testing::ReadBytes(dir / "plain"));
}

// A stored form of one block: its two lengths, then `data`.
Bytes Block(uint32_t plain, const Bytes& data) {
  // The plain length is the caller's claim and is not checked against `data`, which lets a case
  // lie about it. The stored length is always the true size.
  Bytes b(8);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(plain >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(data.size() >> (8 * i));
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Deflated(const Bytes& plain) {
  // compress needs room for the worst case. It sets n to the length really used, and the buffer is
  // then cut to that.
  uLongf n = compressBound(plain.size());
  Bytes out(n);
  compress(out.data(), &n, plain.data(), plain.size());
  out.resize(n);
  return out;
}

TEST(CompressedStreamTest, ShortReadAtTheEndAndRefusedBlocks) {
  Bytes plain = Pattern(130);
  ComPtr<IStream> memory = MemoryStream(Compressed(plain));
  auto stream = ComPtr<GCompressedStream>::Adopt(new GCompressedStream(memory.get(), false));
  uint8_t buffer[100];
  ULONG got = 0;
  ASSERT_EQ(stream->Read(buffer, 100, &got), S_OK);
  EXPECT_EQ(got, 100u);
  // With 130 bytes in all, the second read finds 30. A short read is still S_OK; the failure comes
  // on the read after it.
  EXPECT_EQ(stream->Read(buffer, 100, &got), S_OK);
  EXPECT_EQ(got, 30u);
  EXPECT_TRUE(std::equal(buffer, buffer + 30, plain.begin() + 100));
  EXPECT_EQ(stream->Read(buffer, 100, &got), E_FAIL);
  EXPECT_EQ(got, 0u);

  // Each refused block follows this good one, so a case also shows that the bytes before the
  // damage are delivered.
  Bytes good = Block(10, Deflated(Pattern(10)));
  struct Case {
    const char* what;
    Bytes stored;
    HRESULT second;
  } cases[] = {
      {"plain length over a block", Block(65537, Deflated(Pattern(10))), E_FAIL},
      {"inflates to another length", Block(11, Deflated(Pattern(10))), E_FAIL},
      {"not a zlib stream", Block(10, Pattern(10)), E_FAIL},
      {"stored length over the bound", Block(10, Bytes(compressBound(65536) + 1)), E_FAIL},
      {"data cut short", Block(10, Deflated(Pattern(10))), E_FAIL},
  };
  // The block's header still gives the full stored length, so the data ends two bytes before it.
  cases[4].stored.resize(cases[4].stored.size() - 2);
  for (auto& c : cases) {
    Bytes stored = good;
    stored.insert(stored.end(), c.stored.begin(), c.stored.end());
    HRESULT last = S_OK;
    // The ten good bytes must come out whether the failure arrives with them or on the next read.
    EXPECT_EQ(Decompressed(stored, &last), Pattern(10)) << c.what;
    EXPECT_EQ(last, c.second) << c.what;
  }
}

TEST(CompressedStreamTest, StatGivesThePlainTotalAndKeepsThePosition) {
  Bytes plain = Pattern(70000);
  ComPtr<IStream> memory = MemoryStream(Compressed(plain));
  auto stream = ComPtr<GCompressedStream>::Adopt(new GCompressedStream(memory.get(), false));
  Bytes first(66000);
  ULONG got = 0;
  // 66000 bytes end 464 bytes into the second block. Stat has to add up all blocks and then return
  // to that point, or the 4000 bytes read below would be the wrong ones.
  ASSERT_EQ(stream->Read(first.data(), 66000, &got), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 70000u);
  Bytes rest(10000);
  ASSERT_EQ(stream->Read(rest.data(), 10000, &got), S_OK);
  ASSERT_EQ(got, 4000u);
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 4000, plain.begin() + 66000));

  LARGE_INTEGER zero{};
  EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->Stat(nullptr, 0), E_INVALIDARG);
  // Without a stream beneath, each call has to fail with its own code instead of using the null
  // pointer.
  auto detached = ComPtr<GCompressedStream>::Adopt(new GCompressedStream(nullptr, true));
  EXPECT_EQ(detached->Stat(&stat, 0), E_NOINTERFACE);
  EXPECT_EQ(detached->Write(first.data(), 1, &got), E_FAIL);
  EXPECT_EQ(detached->Read(first.data(), 1, &got), E_FAIL);
}

// A memory stream that takes `room` bytes and then refuses.
class FullDisk final : public lumen::ComObject<IStream> {
 public:
  explicit FullDisk(ULONG room) : room_(room) {}
  HRESULT Read(void*, ULONG, ULONG* n) override { return n ? (*n = 0, S_FALSE) : S_FALSE; }
  // Takes what fits and reports the short count along with the error. With 1000 bytes of room, a
  // write of 8 succeeds and leaves 992.
  HRESULT Write(const void*, ULONG cb, ULONG* n) override {
    ULONG put = std::min(cb, room_);
    room_ -= put;
    if (n) *n = put;
    return put == cb ? S_OK : STG_E_MEDIUMFULL;
  }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // Bytes still accepted; it only goes down.
  ULONG room_;
};

TEST(CompressedStreamTest, FailedWritesAreReported) {
  // Random bytes keep the deflated block far above the 1000 bytes of room, and a full block makes
  // the stream write to the disk during Write itself.
  Bytes plain = RandomBytes(65536 + 10);
  {  // the full block does not fit: Write fails, and so does everything after it
    auto disk = lumen::MakeComObject<FullDisk>(1000);
    auto stream = ComPtr<GCompressedStream>::Adopt(new GCompressedStream(disk.get(), true));
    ULONG written = 0;
    EXPECT_NE(stream->Write(plain.data(), static_cast<ULONG>(plain.size()), &written), S_OK);
    EXPECT_LT(written, 65536u);
    EXPECT_EQ(stream->Commit(0), E_FAIL);
    EXPECT_NE(stream->Finish(), S_OK);
  }
  {  // the block fits, the end marker does not
    Bytes small = Pattern(10);
    // The end marker takes 12 bytes. Five bytes less than the whole leaves room for the block and
    // 7 bytes of the marker, so the failure falls in Finish.
    ULONG room = static_cast<ULONG>(Compressed(small).size() - 5);
    auto disk = lumen::MakeComObject<FullDisk>(room);
    auto stream = ComPtr<GCompressedStream>::Adopt(new GCompressedStream(disk.get(), true));
    EXPECT_EQ(stream->Write(small.data(), 10, nullptr), S_OK);
    EXPECT_EQ(stream->Commit(0), S_OK);
    EXPECT_NE(stream->Finish(), S_OK);
    // A second Finish must not turn the earlier failure into success.
    EXPECT_NE(stream->Finish(), S_OK);
  }
}

}  // namespace
}  // namespace prism
