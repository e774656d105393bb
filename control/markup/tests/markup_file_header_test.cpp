// The binary markup file header and user blocks: what our writer puts down, checked by a reader
// of Python's struct module written from the layout tables; hand-made current and legacy headers
// accepted or refused by name and version; short and damaged files; user blocks of every layout.
#include "control/markup/markup_file_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/core/crc32.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_file_transport.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::TempDir;

// Bytes put down field by field at the offsets of the layout tables, independent of our writer.
class Bytes {
 public:
  // Bytes start at zero, so a field a test does not set reads as 0, and a short name stays
  // followed by terminators.
  explicit Bytes(size_t size = 0) : b_(size, 0) {}
  // Copies the characters alone, with no terminator added. A test that wants one stored passes it
  // in the text: std::string("anna", 5) takes the literal's closing zero as its fifth character.
  Bytes& Text(size_t at, std::string_view text) {
    Grow(at + text.size());
    std::memcpy(b_.data() + at, text.data(), text.size());
    return *this;
  }
  Bytes& U16(size_t at, uint16_t v) { return Put(at, &v, 2); }
  Bytes& I32(size_t at, int32_t v) { return Put(at, &v, 4); }
  Bytes& F64(size_t at, double v) { return Put(at, &v, 8); }
  // The eight words take 16 bytes in SYSTEMTIME's own order, the year at the given offset and the
  // milliseconds 14 bytes further on.
  Bytes& Time(size_t at, const SYSTEMTIME& t) {
    const WORD w[] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    for (int i = 0; i < 8; ++i) U16(at + 2 * i, w[i]);
    return *this;
  }
  Bytes& Append(const Bytes& more) {
    b_.insert(b_.end(), more.b_.begin(), more.b_.end());
    return *this;
  }
  // Padding is deliberately not zero: a reader that strays into it picks up 0x5555 in a 16-bit
  // field instead of a harmless 0.
  Bytes& Filler(size_t count) {
    b_.resize(b_.size() + count, 0x55);
    return *this;
  }
  // Works in place and does not grow the buffer, so the range must already exist: call it after
  // Text or after sizing the block. XOR with one byte is its own inverse, and zero bytes in the
  // range turn into kScramblerByte.
  Bytes& Scramble(size_t at, size_t count) {
    for (size_t i = 0; i < count; ++i) b_[at + i] ^= kScramblerByte;
    return *this;
  }
  size_t size() const { return b_.size(); }
  // The min keeps the end iterator inside the buffer when a caller asks for more bytes than there
  // are.
  std::vector<uint8_t> Truncated(size_t size) const { return {b_.begin(), b_.begin() + std::min(size, b_.size())}; }
  const std::vector<uint8_t>& data() const { return b_; }

 private:
  // Only ever enlarges, so fields may be put down in any order without losing bytes already
  // written further on.
  void Grow(size_t size) {
    if (b_.size() < size) b_.resize(size, 0);
  }
  Bytes& Put(size_t at, const void* v, size_t n) {  // this machine is little-endian, as the format is
    Grow(at + n);
    std::memcpy(b_.data() + at, v, n);
    return *this;
  }
  std::vector<uint8_t> b_;
};

// The name field ends at 32, which leaves a 31-character name one zero byte. The values at 48, 52
// and 56 are a constant 1 and the two directions. The nine doubles are scale, origin X and Y,
// media minimum and media maximum; they run from 64 to 64 + 9 * 8 = 136, where the user blocks
// begin.
Bytes CurrentHeader(std::string_view name, uint16_t version, int32_t users, int32_t per_user = 0) {
  Bytes b(kMarkupHeaderBytes);
  b.Text(0, name).U16(32, version).I32(40, per_user).I32(44, users).I32(48, 1).I32(52, -1).I32(56, 1);
  const double values[] = {2.5, 10.0, -20.0, 1.0, 2.0, 3.0, 841.0, 594.0, 4.0};
  for (int i = 0; i < 9; ++i) b.F64(64 + 8 * i, values[i]);
  return b;
}

// The text at 40 lands in a region the reader must ignore. Scale and origin sit at 304, 312 and
// 320, the page height at 332 and the user count at 340. There are no directions and no media box
// here, so the reader needs the document's geometry for them.
Bytes LegacyHeader(std::string_view name, uint16_t version, int32_t users) {
  Bytes b(kLegacyMarkupHeaderBytes);
  b.Text(0, name).U16(32, version).Text(40, "other bytes are not read").F64(304, 4.0).F64(312, 100.0).F64(320, 200.0);
  return b.I32(332, 1188).I32(336, 1).I32(340, users);
}

// Only the year and the second vary between tests. The weekday is a fixed 4 and is not worked out
// from the year, so it does not fit each year used.
SYSTEMTIME Time(WORD year, WORD second) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = 12;
  t.wDayOfWeek = 4;
  t.wDay = 17;
  t.wHour = 10;
  t.wMinute = 30;
  t.wSecond = second;
  t.wMilliseconds = 250;
  return t;
}

// These values differ on purpose from those in CurrentHeader: directions 1 and -1 against -1 and
// 1, media 420 by 297 against 841 by 594. A checked field therefore shows whether it came from the
// file or from the document.
MarkupDocumentGeometry DocumentGeometry() {
  MarkupDocumentGeometry g;
  g.DirectionX = 1;
  g.DirectionY = -1;
  g.Scale = 1.0;
  g.MediaMaxX = 420.0;
  g.MediaMaxY = 297.0;
  return g;
}

// Each Open writes a new numbered file and replaces the previous transport, so a reference
// returned earlier is dead after the next call. The context and header_ live on through the whole
// test, and with them the last error and the fields of the previous read.
class MarkupFileHeaderTest : public ::testing::Test {
 protected:
  // A transport open for reading a file of these bytes.
  CMarkupFileTransport& Open(const std::vector<uint8_t>& bytes) {
    std::string path = dir_.path() + "/f" + std::to_string(++files_);
    lumen::testing::WriteBytes(path, bytes);
    stream_ = std::make_unique<CMarkupFileTransport>(&context_);
    EXPECT_EQ(stream_->OpenRead(path), 1);
    return *stream_;
  }
  MarkupHeaderRead ReadHeader(const std::vector<uint8_t>& bytes, MarkupHeaderOptions options = {}) {
    return ReadMarkupFileHeader(Open(bytes), DocumentGeometry(), &header_, options);
  }

  // Declared before stream_ and so destroyed after it, because the transport is built with this
  // object's address.
  CMarkupContext context_{nullptr, nullptr};
  TempDir dir_;
  int files_ = 0;
  std::unique_ptr<CMarkupFileTransport> stream_;
  MarkupFileHeader header_;
};

TEST_F(MarkupFileHeaderTest, WrittenHeaderAndUserBlockMatchTheLayoutForAnIndependentReader) {
  std::string python = lumen::testing::FindProgram("/usr/bin/python3");
  if (python.empty()) GTEST_SKIP() << "no /usr/bin/python3";
  // The fields get differing values, so two swapped ones would show in the output. The fractions
  // are exact in binary, which makes Python's repr print them in the same short form as written
  // here.
  MarkupDocumentGeometry g;
  g.DirectionX = -1;
  g.DirectionY = 1;
  g.Scale = 0.5;
  g.OrigoX = 12.25;
  g.OrigoY = -7.5;
  g.MediaMinX = -1.0;
  g.MediaMinY = -2.0;
  g.MediaMinZ = -3.0;
  g.MediaMaxX = 841.0;
  g.MediaMaxY = 594.0;
  g.MediaMaxZ = 0.125;
  std::string path = dir_ / "plan.XCM";
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenWrite(path), 1);
  ASSERT_EQ(WriteMarkupFileHeader(t, CurrentMarkupFileHeader(g, 1, 1)), 1);
  ASSERT_EQ(WriteMarkupUserBlock(t, "Anna Kowalska", Time(2026, 59), 3), 1);
  // The file has to be closed before the script opens it by path, or buffered bytes might be
  // missing from what Python sees.
  ASSERT_EQ(t.Close(0), 1);

  // The '<' in the formats fixes little-endian order and switches off struct's own alignment, so
  // gaps are visible: 34 to 40 and 60 to 64 must hold zeros. The user block is a length, the
  // scrambled name, eight time words and a signed 16-bit count. The last value printed checks that
  // nothing follows that count.
  const char* script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
key = int(sys.argv[2])
name = data[0:32]
version, = struct.unpack_from('<H', data, 32)
per_user, users, one, dx, dy = struct.unpack_from('<5i', data, 40)
values = struct.unpack_from('<9d', data, 64)
at = 136
n, = struct.unpack_from('<i', data, at)
user = bytes(b ^ key for b in data[at + 4:at + 4 + n])
at += 4 + n
stamp = struct.unpack_from('<8H', data, at)
count, = struct.unpack_from('<h', data, at + 16)
print(name.rstrip(b'\0').decode(), len(name.rstrip(b'\0')), version, data[34:40] == bytes(6), data[60:64] == bytes(4))
print(per_user, users, one, dx, dy, ' '.join(repr(v) for v in values))
print(user[:-1].decode(), user[-1], ' '.join(map(str, stamp)), count, at + 18 == len(data))
)";
  // The scrambling key goes in as an argument, so the script holds no copy of the constant that
  // could drift from it.
  auto result = lumen::testing::RunCommand({python, "-c", script, path, std::to_string(kScramblerByte)});
  ASSERT_EQ(result.status, 0) << result.err;
  // The stored user name carries its terminator inside the scrambled part, hence the 0 after it.
  // 13 characters plus the terminator make the length 14, and the file ends at 136 + 4 + 14 + 18 =
  // 172.
  EXPECT_EQ(result.out,
            "Kelvanto Software Markup Format 31 30992 True True\n"
            "1 1 1 -1 1 0.5 12.25 -7.5 -1.0 -2.0 -3.0 841.0 594.0 0.125\n"
            "Anna Kowalska 0 2026 12 4 17 10 30 59 250 3 True\n");
}

TEST_F(MarkupFileHeaderTest, HeadersAreAcceptedOrRefusedByNameAndVersion) {
  // The name must match in full: one changed last letter, a missing tail or an extra character is
  // enough for a refusal. Each legacy name has its own lowest version, 20481 for one and 12288 for
  // the other, tested on both sides of the limit. The current name with version 30000 is refused
  // too, so a known name alone does not decide.
  struct Case {
    const char* what;
    Bytes bytes;
    MarkupHeaderRead expected;
  } cases[] = {
      {"current", CurrentHeader(kMarkupFormatName, 30992, 2), MarkupHeaderRead::kRead},
      {"newer current", CurrentHeader(kMarkupFormatName, 31000, 1), MarkupHeaderRead::kRead},
      {"current version, other name", CurrentHeader("Kelvanto Software Markup Formal", 30992, 1),
       MarkupHeaderRead::kRefused},
      {"current version, name cut short", CurrentHeader("Kelvanto Software Markup", 30992, 1), MarkupHeaderRead::kRefused},
      {"current, no users", CurrentHeader(kMarkupFormatName, 30992, 0), MarkupHeaderRead::kRefused},
      {"current, negative users", CurrentHeader(kMarkupFormatName, 30992, -3), MarkupHeaderRead::kRefused},
      {"Kelvanto Redlines 20480", LegacyHeader("Kelvanto Redlines", 20480, 1), MarkupHeaderRead::kRefused},
      {"Kelvanto Redlines 20481", LegacyHeader("Kelvanto Redlines", 20481, 1), MarkupHeaderRead::kRead},
      {"Kelvanto Redlines 28944", LegacyHeader("Kelvanto Redlines", 28944, 1), MarkupHeaderRead::kRead},
      {"Glimmora Redlines 12287", LegacyHeader("Glimmora Redlines", 12287, 1), MarkupHeaderRead::kRefused},
      {"Glimmora Redlines 12288", LegacyHeader("Glimmora Redlines", 12288, 1), MarkupHeaderRead::kRead},
      {"Glimmora Comments", LegacyHeader("Glimmora Comments\x1A", 20481, 1), MarkupHeaderRead::kRefused},
      {"Glimmora Links", LegacyHeader("Glimmora Links\x1A", 20481, 1), MarkupHeaderRead::kRefused},
      {"legacy, no users", LegacyHeader("Kelvanto Redlines", 20481, 0), MarkupHeaderRead::kRefused},
      {"legacy name with a tail", LegacyHeader("Kelvanto Redlines2", 20481, 1), MarkupHeaderRead::kRefused},
      {"current name, older version", LegacyHeader(kMarkupFormatName, 30000, 1), MarkupHeaderRead::kRefused},
  };
  for (Case& c : cases) {
    // Room for the users the header announces.
    c.bytes.Filler(2 * 392);
    EXPECT_EQ(ReadHeader(c.bytes.data()), c.expected) << c.what;
    // A refusal means the file is of another kind, not that reading broke down, so it must leave
    // no error in the context.
    EXPECT_EQ(context_.LastError, kMarkupNoError) << c.what;
  }
}

TEST_F(MarkupFileHeaderTest, HeaderFieldsOfBothForms) {
  // The 44 bytes stand for the two announced users at their smallest: 4 for the length, none for
  // the name, 16 for the time and 2 for the count make 22 each. A header that announces users the
  // file has no room for is a read failure.
  ASSERT_EQ(ReadHeader(CurrentHeader(kMarkupFormatName, 30992, 2, 1).Filler(44).data()), MarkupHeaderRead::kRead);
  EXPECT_STREQ(header_.Name, kMarkupFormatName);
  EXPECT_EQ(header_.Version, 30992);
  EXPECT_EQ(header_.PerUser, 1);
  EXPECT_EQ(header_.UserCount, 2);
  EXPECT_EQ(header_.DirectionX, -1);
  EXPECT_EQ(header_.DirectionY, 1);
  EXPECT_EQ(header_.Scale, 2.5);
  EXPECT_EQ(header_.OrigoX, 10.0);
  EXPECT_EQ(header_.OrigoY, -20.0);
  EXPECT_EQ(header_.MediaMinZ, 3.0);
  EXPECT_EQ(header_.MediaMaxX, 841.0);
  EXPECT_EQ(header_.MediaMaxZ, 4.0);
  // The reader must stop exactly behind the header, since the user blocks are read from the
  // current position.
  EXPECT_EQ(stream_->Position(), kMarkupHeaderBytes);

  // The legacy form: scale, origin, page height and users from the file; directions and media box
  // from the document.
  ASSERT_EQ(ReadHeader(LegacyHeader("Glimmora Redlines", 12288, 1).Filler(392).data()), MarkupHeaderRead::kRead);
  EXPECT_STREQ(header_.Name, "Glimmora Redlines");
  EXPECT_EQ(header_.Version, 12288);
  EXPECT_EQ(header_.Scale, 4.0);
  EXPECT_EQ(header_.OrigoX, 100.0);
  EXPECT_EQ(header_.OrigoY, 200.0);
  EXPECT_EQ(header_.PageHeight, 1188);
  EXPECT_EQ(header_.PerUser, 1);
  EXPECT_EQ(header_.UserCount, 1);
  // header_ still held 1 here from the read above, so -1 proves that the legacy path overwrites
  // the field with the document's direction. The media box below works the same way, 841 giving
  // way to 420.
  EXPECT_EQ(header_.DirectionY, -1);
  EXPECT_EQ(header_.MediaMaxX, 420.0);
  EXPECT_EQ(header_.MediaMaxY, 297.0);
  EXPECT_EQ(stream_->Position(), kLegacyMarkupHeaderBytes);

  // Old files of one format store the origin multiplied by the scale.
  ApplyLegacyOriginRule(&header_, "KvFilterCadkey");
  // The stored origin is divided by the scale from the file: 100 / 4 = 25 and 200 / 4 = 50.
  EXPECT_EQ(header_.OrigoX, 25.0);
  EXPECT_EQ(header_.OrigoY, 50.0);
  ApplyLegacyOriginRule(&header_, "KvFilterDWG");
  // Another filter name leaves the origin alone; a second division would have given 6.25.
  EXPECT_EQ(header_.OrigoX, 25.0);
}

TEST_F(MarkupFileHeaderTest, ShortAndDamagedHeadersAreReadFailures) {
  // The cut at 20 bytes falls inside the 31-character current name, but it keeps the whole
  // 18-character Comments name, so that file can still be recognised and forgiven. The option
  // covers Comments alone: a short Links file fails even with it set. The header announcing 1000
  // users is itself complete and fails because no bytes follow it.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool forgive;
    MarkupHeaderRead expected;
    int32_t error;
  } cases[] = {
      {"empty file", {}, true, MarkupHeaderRead::kFailed, kMarkupReadFailed},
      {"name only", CurrentHeader(kMarkupFormatName, 30992, 1).Truncated(20), true, MarkupHeaderRead::kFailed,
       kMarkupReadFailed},
      {"current cut at 100", CurrentHeader(kMarkupFormatName, 30992, 1).Truncated(100), true,
       MarkupHeaderRead::kFailed, kMarkupReadFailed},
      {"current without its users", CurrentHeader(kMarkupFormatName, 30992, 1000).data(), true,
       MarkupHeaderRead::kFailed, kMarkupReadFailed},
      {"legacy cut at 200", LegacyHeader("Kelvanto Redlines", 20481, 1).Truncated(200), true,
       MarkupHeaderRead::kFailed, kMarkupReadFailed},
      // A short Comments file is no markup file: loading goes on without an error; an import says so.
      {"short Comments", LegacyHeader("Glimmora Comments\x1A", 20481, 1).Truncated(100), true,
       MarkupHeaderRead::kRefused, kMarkupNoError},
      {"very short Comments", LegacyHeader("Glimmora Comments\x1A", 20481, 1).Truncated(20), true,
       MarkupHeaderRead::kRefused, kMarkupNoError},
      {"short Comments, import", LegacyHeader("Glimmora Comments\x1A", 20481, 1).Truncated(100), false,
       MarkupHeaderRead::kFailed, kMarkupReadFailed},
      {"short Links", LegacyHeader("Glimmora Links\x1A", 20481, 1).Truncated(100), true, MarkupHeaderRead::kFailed,
       kMarkupReadFailed},
  };
  for (const Case& c : cases) {
    MarkupHeaderOptions options;
    options.forgive_short_comments = c.forgive;
    EXPECT_EQ(ReadHeader(c.bytes, options), c.expected) << c.what;
    // The context is shared by the cases, and the forgiven ones come right after failures. They
    // pass only if opening or reading clears the error left by the case before.
    EXPECT_EQ(context_.LastError, c.error) << c.what;
  }
}

TEST_F(MarkupFileHeaderTest, UserBlocksOfEveryLayout) {
  SYSTEMTIME t = Time(2003, 7);
  // From 28672 on, the name has a length in front and is scrambled. At 25344 it is a scrambled
  // 100-byte field, whose padding is scrambled as well, so its terminator appears only after
  // decoding. At 21000 the same field is plain and the name ends at the first zero, whatever
  // follows. At 12288 the block is 392 bytes with the name at 264.
  struct Case {
    uint16_t version;
    Bytes block;
  } cases[] = {
      {30992, Bytes().I32(0, 5).Text(4, std::string("anna", 5)).Scramble(4, 5).Time(9, t).U16(25, 2)},
      {28672, Bytes().I32(0, 5).Text(4, std::string("anna", 5)).Scramble(4, 5).Time(9, t).U16(25, 2)},
      {25344, Bytes(100).Text(0, "anna").Scramble(0, 100).Time(100, t).U16(116, 2)},
      {21000, Bytes(100).Text(0, "anna").Text(60, "junk after the name").Time(100, t).U16(116, 2)},
      {12288, Bytes(392).Text(0, "junk before").Text(264, "anna").Time(364, t).U16(384, 2)},
  };
  for (Case& c : cases) {
    // A fresh header with nothing but the version set: that is what selects the layout.
    MarkupFileHeader header;
    header.Version = c.version;
    c.block.Filler(2 * MinimumElementRecordBytes(c.version));
    CMarkupFileTransport& stream = Open(c.block.data());
    MarkupUserBlock block;
    ASSERT_EQ(ReadMarkupUserBlock(stream, header, &block), 1) << c.version;
    EXPECT_EQ(block.Name, "anna") << c.version;
    EXPECT_EQ(block.Time.wYear, 2003) << c.version;
    EXPECT_EQ(block.Time.wSecond, 7) << c.version;
    EXPECT_EQ(block.Time.wMilliseconds, 250) << c.version;
    EXPECT_EQ(block.ElementCount, 2) << c.version;
    // Exactly the two smallest records must be left. For version 12288 this means the reader also
    // passes the bytes between the count's end at 386 and the block's end at 392.
    EXPECT_EQ(stream.Remaining(), 2 * MinimumElementRecordBytes(c.version)) << c.version;
  }
}

TEST_F(MarkupFileHeaderTest, UserBlocksBoundTheirNamesAndCounts) {
  MarkupFileHeader header;
  header.Version = kMarkupFileVersion;
  MarkupUserBlock block;
  // A name longer than the field is cut and terminated; one stored without its terminator too.
  std::string long_name(300, 'n');
  // The time is placed by the stored length, 4 + 300 = 304, not by the shortened one, so the
  // reader has to pass over the characters it drops.
  Bytes cut = Bytes().I32(0, 300).Text(4, long_name).Scramble(4, 300).Time(304, Time(2020, 1)).U16(320, 0);
  ASSERT_EQ(ReadMarkupUserBlock(Open(cut.data()), header, &block), 1);
  EXPECT_EQ(block.Name, std::string(kMarkupUserNameBytes - 1, 'n'));
  // Three characters and no zero: the time follows directly at 4 + 3 = 7 and the count at 23. The
  // reader has to end the name itself.
  Bytes unterminated = Bytes().I32(0, 3).Text(4, "bob").Scramble(4, 3).Time(7, Time(2020, 1)).U16(23, 0);
  ASSERT_EQ(ReadMarkupUserBlock(Open(unterminated.data()), header, &block), 1);
  EXPECT_EQ(block.Name, "bob");

  // Lengths are tried above what the file holds, at the largest int32 and below zero. In the last
  // case 0xFFFF is -1 as a signed 16-bit count, and the 2000 bytes behind it rule out a short file
  // as the reason for failing.
  struct Case {
    const char* what;
    Bytes bytes;
  } damaged[] = {
      {"length beyond the file", Bytes().I32(0, 1000).Text(4, "anna")},
      {"huge length", Bytes().I32(0, 0x7FFFFFFF).Filler(64)},
      {"negative length", Bytes().I32(0, -5).Filler(64)},
      {"no time", Bytes().I32(0, 5).Text(4, std::string("anna", 5)).Filler(3)},
      {"negative count", Bytes().I32(0, 1).Time(5, Time(2020, 1)).U16(21, 0xFFFF).Filler(2000)},
  };
  for (const Case& c : damaged) {
    EXPECT_EQ(ReadMarkupUserBlock(Open(c.bytes.data()), header, &block), 0) << c.what;
    EXPECT_EQ(context_.LastError, kMarkupReadFailed) << c.what;
  }
  // A count larger than the rest of the file holds is read: the records that are whole come next.
  const Bytes listed = Bytes().I32(0, 1).Time(5, Time(2020, 1)).U16(21, 1000).Filler(2000);
  EXPECT_EQ(ReadMarkupUserBlock(Open(listed.data()), header, &block), 1);
  // The count comes back as stored although 2000 bytes leave just 2 per record, so a caller must
  // be ready to find fewer elements than it says.
  EXPECT_EQ(block.ElementCount, 1000);
}

TEST_F(MarkupFileHeaderTest, WrittenFilesReadBackAndAreRecognisedAsMarkup) {
  std::string path = dir_ / "plan.000";
  CMarkupFileTransport t(&context_);
  ASSERT_EQ(t.OpenWrite(path), 1);
  MarkupFileHeader written = CurrentMarkupFileHeader(DocumentGeometry(), 1, 1);
  ASSERT_EQ(WriteMarkupFileHeader(t, written), 1);
  ASSERT_EQ(WriteMarkupUserBlock(t, std::string(150, 'x'), Time(2026, 3), 0), 1);
  ASSERT_EQ(t.Close(0), 1);
  // The extension here is a numbered one, not XCM. A path that does not exist gives false.
  EXPECT_TRUE(LooksLikeBinaryMarkupFile(path));
  EXPECT_FALSE(LooksLikeBinaryMarkupFile(dir_ / "missing"));

  ASSERT_EQ(t.OpenRead(path), 1);
  // The geometry passed in is a default one, so the direction and media size checked below must
  // come from the file.
  ASSERT_EQ(ReadMarkupFileHeader(t, MarkupDocumentGeometry(), &header_), MarkupHeaderRead::kRead);
  EXPECT_EQ(header_.DirectionY, -1);
  EXPECT_EQ(header_.MediaMaxY, 297.0);
  MarkupUserBlock block;
  ASSERT_EQ(ReadMarkupUserBlock(t, header_, &block), 1);
  // The 150 characters come back cut to the name field less its terminator. The test does not
  // settle whether the writer or the reader cuts them.
  EXPECT_EQ(block.Name, std::string(kMarkupUserNameBytes - 1, 'x'));
  EXPECT_EQ(block.Time.wSecond, 3);
  EXPECT_EQ(t.Remaining(), 0u);
}

}  // namespace
}  // namespace lumen::control
