#include "control/core/crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace lumen::control {
namespace {

TEST(Crc32Test, KnownValues) {
  EXPECT_EQ(Crc32Update(0, "abc", 3), 0x2C17398Cu);
  EXPECT_EQ(Crc32Update(0, "", 0), 0u);
  EXPECT_EQ(Crc32Update(0x12345678u, "", 0), 0x12345678u);
  // Continuing over a split gives the CRC of the whole.
  EXPECT_EQ(Crc32Update(Crc32Update(0, "ab", 2), "c", 1), 0x2C17398Cu);
  // The catalogued CRC-32/POSIX check value of "123456789" is 0x765E7680; without its final
  // inversion that is 0x89A1897F.
  EXPECT_EQ(Crc32Update(0, "123456789", 9), 0x89A1897Fu);
}

TEST(Crc32Test, AgreesWithABitwiseComputationInPython) {
  // Inputs with high bytes, which must index the table by their unsigned value.
  std::vector<std::string> inputs = {"a", "password", "P\xE4ssw\xF6rd", std::string("\x80\xFF\x00\x7F", 4),
                                     std::string(1000, '\xC3'), "The quick brown fox jumps over the lazy dog"};
  std::string script =
      "import sys\n"
      "for hexed in sys.argv[1:]:\n"
      "    crc = 0\n"
      "    for b in bytes.fromhex(hexed):\n"
      "        crc ^= b << 24\n"
      "        for _ in range(8):\n"
      "            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF\n"
      "    print('%08x' % crc)\n";
  std::vector<std::string> argv = {LUMEN_PYTHON3, "-c", script};
  for (const std::string& input : inputs) {
    std::string hexed;
    char digits[3];
    for (unsigned char c : input) {
      std::snprintf(digits, sizeof digits, "%02x", c);
      hexed += digits;
    }
    argv.push_back(hexed.empty() ? "" : hexed);
  }
  auto result = lumen::testing::RunCommand(argv);
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream lines(result.out);
  for (const std::string& input : inputs) {
    std::string expected;
    ASSERT_TRUE(std::getline(lines, expected));
    char ours[9];
    std::snprintf(ours, sizeof ours, "%08x", Crc32Update(0, input.data(), input.size()));
    EXPECT_EQ(ours, expected) << input;
  }
}

// A markup file transport over memory that can be made to fail.
struct MemoryStream {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  int Write(const void* data, uint32_t count) {
    auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
    return 1;
  }
  int Read(void* data, uint32_t count) {
    size_t available = bytes.size() - position;
    size_t n = count < available ? count : available;
    if (n > 0) std::memcpy(data, bytes.data() + position, n);
    position += n;
    return n == count;
  }
};

TEST(ScrambledStringTest, Format) {
  MemoryStream stream;
  ASSERT_TRUE(WriteScrambledString(stream, ""));
  ASSERT_EQ(stream.bytes.size(), 5u);
  EXPECT_EQ(stream.bytes[0], 1);
  EXPECT_EQ(stream.bytes[1] | stream.bytes[2] | stream.bytes[3], 0);
  EXPECT_EQ(stream.bytes[4], kScramblerByte);  // the scrambled terminator

  ASSERT_TRUE(WriteScrambledString(stream, "Rev A"));
  EXPECT_EQ(stream.bytes[5], 6);
  std::vector<uint8_t> stored(stream.bytes.begin() + 9, stream.bytes.end());
  ScrambleBytes(stored.data(), stored.size());
  EXPECT_EQ(std::string(stored.begin(), stored.end()), std::string("Rev A", 6));

  char field[16] = "junk";
  ASSERT_TRUE(ReadScrambledString(stream, field, sizeof field));
  EXPECT_STREQ(field, "");
  std::string whole;
  ASSERT_TRUE(ReadScrambledStringAlloc(stream, &whole));
  EXPECT_EQ(whole, "Rev A");
}

TEST(ScrambledStringTest, DamagedInputNeverOverrunsOrAllocatesWildly) {
  // A text longer than the caller's field is cut and terminated.
  MemoryStream stream;
  WriteScrambledString(stream, "a rather long element text");
  char field[8];
  EXPECT_TRUE(ReadScrambledString(stream, field, sizeof field));
  EXPECT_STREQ(field, "a rathe");

  // A huge stored length is refused without reading on.
  MemoryStream huge;
  huge.bytes = {0xFF, 0xFF, 0xFF, 0x7F, 'x'};
  std::string text = "old";
  EXPECT_FALSE(ReadScrambledStringAlloc(huge, &text));
  EXPECT_EQ(text, "");

  // A length that cannot be read, a length of 0 and a text cut short: never unscrambled garbage.
  MemoryStream empty;
  field[0] = 'x';
  EXPECT_FALSE(ReadScrambledString(empty, field, sizeof field));
  EXPECT_STREQ(field, "");
  MemoryStream zero;
  zero.bytes = {0, 0, 0, 0};
  EXPECT_TRUE(ReadScrambledStringAlloc(zero, &text));
  EXPECT_EQ(text, "");
  MemoryStream cut;
  cut.bytes = {10, 0, 0, 0, static_cast<uint8_t>('h' ^ kScramblerByte), static_cast<uint8_t>('i' ^ kScramblerByte)};
  EXPECT_FALSE(ReadScrambledString(cut, field, sizeof field));
  EXPECT_STREQ(field, "");
}

// A stream that knows its size and writes down how much each read asked for.
struct SizedStream : MemoryStream {
  std::vector<uint32_t> asked;
  bool CanRead(uint64_t count) const { return count <= bytes.size() - position; }
  int Read(void* data, uint32_t count) {
    asked.push_back(count);
    return MemoryStream::Read(data, count);
  }
};

TEST(ScrambledStringTest, AStreamThatKnowsItsSizeIsAskedBeforeALengthIsTaken) {
  // Sixteen megabytes announced, three bytes there: nothing is allocated or read for them.
  SizedStream stream;
  stream.bytes = {0xFF, 0xFF, 0xFF, 0x00, 'a', 'b', 'c'};
  std::string text;
  EXPECT_FALSE(ReadScrambledStringAlloc(stream, &text));
  EXPECT_EQ(stream.asked, std::vector<uint32_t>{4});
  SizedStream fits;
  WriteScrambledString(fits, "abc");
  EXPECT_TRUE(ReadScrambledStringAlloc(fits, &text));
  EXPECT_EQ(text, "abc");
}

}  // namespace
}  // namespace lumen::control
