// The compressed stream forms against independent encoders: Python's zlib makes the block and chunk
// layouts, StormLib's implode the imploded streams.
#include <gtest/gtest.h>

#include <numeric>

#include "stream_decoders.h"
#include "testing/test_support.h"

// Declared by hand with C linkage, so the linker does not check the parameter types: they must
// match StormLib's own.
extern "C" int SCompImplode(void* out, int* outSize, void* in, int inSize);

namespace lumen::solidworks {
namespace {

using Bytes = std::vector<uint8_t>;
using lumen::testing::RunCommand;
using lumen::testing::TempDir;

// What a Python expression over zlib and struct gives as bytes.
Bytes Python(const std::string& expression) {
  TempDir dir;
  // The expression can use `sig`, the block signature, and `data`, the bytes 0 to 99, which equal
  // Range(100).
  const std::string script = "import sys, zlib, struct\nsig = bytes.fromhex('231dd571da8148a2a85898b21b89ef99')\n"
                             "data = bytes(range(100))\nopen(sys.argv[1], 'wb').write(" + expression + ")\n";
  lumen::testing::WriteText(dir / "make.py", script);
  const auto run = RunCommand({"/usr/bin/python3", dir / "make.py", dir / "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  return lumen::testing::ReadBytes(dir / "out");
}

Bytes Range(size_t n) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), 0);
  return b;
}

TEST(StreamDecoders, ZlibBlocksAndChunksAsPythonWritesThem) {
  struct Case {
    const char* what;
    std::string expression;
    bool decodes;
    Bytes expected;
  };
  Bytes twoChunks = Range(100);
  twoChunks.insert(twoChunks.end(), 50, 'z');
  // Blocks follow the signature and have headers of two 32-bit sizes; chunks have no signature and
  // two 16-bit sizes. The block layout ends without error at a zero header, a cut header or a raw
  // size above 0x100000. Chunks must end with a zero header that is also the end of the stream:
  // bytes(5) leaves one byte over and fails.
  const Case cases[] = {
      {"one block and a zero header",
       "sig + struct.pack('<II', 100, len(zlib.compress(data))) + zlib.compress(data) + bytes(8)", true, Range(100)},
      {"a block header cut short ends the blocks",
       "sig + struct.pack('<II', 100, len(zlib.compress(data))) + zlib.compress(data) + bytes(3)", true, Range(100)},
      {"raw size 0x100001 ends the blocks without its output",
       "sig + struct.pack('<II', 0x100001, len(zlib.compress(data))) + zlib.compress(data) + bytes(8)", true, {}},
      {"two chunks and the zero header at the very end",
       "b''.join(struct.pack('<HH', len(d), len(zlib.compress(d))) + zlib.compress(d) for d in (data, b'z' * 50)) + "
       "bytes(4)",
       true, twoChunks},
      {"chunks without the zero header",
       "struct.pack('<HH', 100, len(zlib.compress(data))) + zlib.compress(data)", false, {}},
      {"bytes after the zero header",
       "struct.pack('<HH', 100, len(zlib.compress(data))) + zlib.compress(data) + bytes(5)", false, {}},
      {"a block whose data decodes to less than its raw size",
       "sig + struct.pack('<II', 101, len(zlib.compress(data))) + zlib.compress(data) + bytes(8)", false, {}},
      {"a block with a flipped byte",
       "sig + struct.pack('<II', 100, len(zlib.compress(data))) + bytes([zlib.compress(data)[0] ^ 0x20]) + "
       "zlib.compress(data)[1:] + bytes(8)",
       false, {}},
      {"a block passing the end of the stream", "sig + struct.pack('<II', 100, 500) + zlib.compress(data)", false, {}},
      {"a chunk with one length 0", "struct.pack('<HH', 0, 5) + bytes(5) + bytes(4)", false, {}},
  };
  for (const Case& c : cases) {
    Bytes out;
    std::string why;
    EXPECT_EQ(DecodeZlibStream(Python(c.expression), &out, &why), c.decodes) << c.what << ": " << why;
    if (c.decodes) {
      EXPECT_EQ(out, c.expected) << c.what;
    } else {
      // A refusal must also give its reason.
      EXPECT_FALSE(why.empty()) << c.what;
    }
  }
}

TEST(StreamDecoders, OutputIsBoundedByWhatTheInputCanHold) {
  // Sixty 1 MiB blocks of zeros packed into about 60 KB decode; the bound keeps far more away.
  const Bytes bomb = Python("sig + (struct.pack('<II', 0x100000, len(zlib.compress(bytes(0x100000), 9))) + "
                            "zlib.compress(bytes(0x100000), 9)) * 60 + bytes(8)");
  EXPECT_LT(MaxDecodedSize(bomb.size()), 100ull << 20);
  Bytes out;
  std::string why;
  const bool decoded = DecodeZlibStream(bomb, &out, &why);
  // Either outcome is accepted as long as it agrees with MaxDecodedSize, so the factor can change
  // without this test. A refusal must name the decoded size as its cause.
  if (60ull << 20 > MaxDecodedSize(bomb.size())) {
    EXPECT_FALSE(decoded);
    EXPECT_NE(why.find("decoded size"), std::string::npos) << why;
  } else {
    EXPECT_TRUE(decoded) << why;
  }
  // However long the input, the bound stops at 1 GiB; here the input size is 1 TiB.
  EXPECT_EQ(MaxDecodedSize(uint64_t{1} << 40), uint64_t{1} << 30);
}

Bytes Implode(const Bytes& input) {
  // Data that does not compress grows when imploded, hence the spare room. `size` passes the
  // capacity in and brings the written length back.
  Bytes out(input.size() * 2 + 64);
  int size = static_cast<int>(out.size());
  Bytes in = input;
  EXPECT_NE(SCompImplode(out.data(), &size, in.data(), static_cast<int>(in.size())), 0);
  out.resize(size);
  return out;
}

TEST(StreamDecoders, ImplodedStreamsOfEachDictionarySize) {
  // StormLib picks the dictionary by the input's size: 1 KB, 2 KB, then 4 KB.
  for (auto [size, code] : {std::pair<size_t, int>{0x500, 4}, {0xB00, 5}, {0x3000, 6}}) {
    Bytes input(size);
    // A pattern that repeats every 251 bytes and changes every 300, so there are matches to find
    // but not one long run. For i = 300 it is 2100 % 251 = 92, then 92 ^ 1 = 93.
    for (size_t i = 0; i < size; ++i) input[i] = static_cast<uint8_t>((i * 7) % 251 ^ (i / 300));
    const Bytes packed = Implode(input);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[1], code);
    Bytes out;
    std::string why;
    EXPECT_TRUE(ExplodeStream(packed, &out, &why)) << why;
    EXPECT_EQ(out, input) << "dictionary code " << code;

    Bytes code7 = packed;
    // One above the largest dictionary code; the rest of the stream is unchanged.
    code7[1] = 7;
    EXPECT_FALSE(ExplodeStream(code7, &out, &why));
    // Half the stream has lost the end code, so running out of input must be an error and not a
    // short result.
    Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_FALSE(ExplodeStream(cut, &out, &why)) << "cut at " << cut.size();
  }
  Bytes out;
  std::string why;
  // The header is valid, but the 16 bits after it hold one 9-bit literal and then run out before
  // an end code.
  EXPECT_FALSE(ExplodeStream(Bytes{0, 4, 0, 0}, &out, &why));
  // The first byte gives the literal mode, 0 or 1, so 2 is refused.
  EXPECT_FALSE(DecodeStream(StreamMethod::kImploded, Bytes{2, 4, 1, 2, 3}, &out, &why));
}

// Inputs that once kept a reader of the fuzz target busy: the byte that picked the reader, then the
// input. An imploded stream that ends without its end code once made the decoder wait for more input
// for ever.
TEST(StreamDecoders, FuzzFixturesEndWithAnError) {
  const Bytes fixture = lumen::testing::ReadBytes(std::string(LUMEN_SOLIDWORKS_TESTS_DIR) + "/fuzz_fixtures/explode_cut_short");
  // The first byte modulo 4 picks the reader, and 2 is the explode reader; only the bytes after it
  // are the stream.
  ASSERT_EQ(fixture[0] % 4, 2);
  Bytes out;
  std::string why;
  EXPECT_FALSE(ExplodeStream(Bytes(fixture.begin() + 1, fixture.end()), &out, &why));
  // The exact text shows that the decoder stopped because the input ran out, not because of a bad
  // header.
  EXPECT_EQ(why, "imploded stream cut short");
}

}  // namespace
}  // namespace lumen::solidworks
