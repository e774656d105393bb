/*
 * Pins the exact bytes of two escaping styles, of the decoder and of the request bodies built with
 * them. Small wrappers turn the in-place and out-parameter functions into plain values that can be
 * compared. A round trip through Python's form parser then shows that both styles decode to the
 * original text, and the last tests compare whole bodies and split reply lines into a status and a
 * value.
 */
#include <gtest/gtest.h>

#include <string>

#include "control/core/server_protocol.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

std::string Escaped(std::string text) {
  EscapeFormValue(&text);
  return text;
}

std::string Encoded(std::string_view text) {
  // The leftover text proves that UrlEncode replaces its output. UrlDecode differs: it appends, as
  // the "keep:" check further down shows.
  std::string out = "stale";
  UrlEncode(text, &out);
  return out;
}

std::string Decoded(std::string_view text) {
  std::string out;
  UrlDecode(text, &out);
  return out;
}

TEST(EscapingTest, Table) {
  // EscapeFormValue writes a space as %20 and uses lower-case hex digits.
  EXPECT_EQ(Escaped("a b+c=d&e#f"), "a%20b%2bc%3dd%26e%23f");
  // "%" is escaped too, so that "%41" reaches the server as it was written.
  EXPECT_EQ(Escaped("100%41"), "100%2541");
  // Backslash, colon and high bytes pass through this style unescaped, so its result may still
  // hold raw non-ASCII bytes.
  EXPECT_EQ(Escaped("C:\\plans\\\xE9t\xE9.dwg"), "C:\\plans\\\xE9t\xE9.dwg");

  // UrlEncode writes a space as "+" but leaves the slash alone. Unlike EscapeFormValue, it also
  // escapes high bytes.
  EXPECT_EQ(Encoded("A b/c"), "A+b/c");
  EXPECT_EQ(Encoded("\xE9"), "%e9");
  EXPECT_EQ(Encoded("~"), "%7e");
  EXPECT_EQ(Encoded("a.b-c:d;e,f"), "a.b-c:d;e,f");
  // The explicit length keeps the leading zero byte, which a plain literal would end at.
  EXPECT_EQ(Encoded(std::string("\0+%", 3)), "%00%2b%25");

  EXPECT_EQ(Decoded("a%20b+c"), "a b c");
  // A cut-off escape still yields a byte: "%4" gives 4 and a lone "%" gives 0. Digits that are not
  // hex count as zero but are consumed, so "%zzA" becomes a zero byte followed by "A".
  EXPECT_EQ(Decoded("x%4"), std::string("x\x04", 2));
  EXPECT_EQ(Decoded("%"), std::string("\0", 1));
  EXPECT_EQ(Decoded("%zzA"), std::string("\0A", 2));
  EXPECT_EQ(Decoded("%e9%E9"), "\xE9\xE9");
  std::string appended = "keep:";
  UrlDecode("x", &appended);
  EXPECT_EQ(appended, "keep:x");
}

TEST(EscapingTest, StandardFormDecoderGivesBackEveryValue) {
  // Python's form decoding is the server's; whatever we escape must come back unchanged.
  std::string value;
  // Covers the byte values 1 to 255. Zero is left out, so this round trip says nothing about it.
  for (int c = 1; c < 256; ++c) value.push_back(static_cast<char>(c));
  value += "YWJj+/==\r\nZGVm";  // Base64 text with its line break
  std::string escaped = value;
  EscapeFormValue(&escaped);
  std::string encoded;
  UrlEncode(value, &encoded);

  lumen::testing::TempDir dir;
  lumen::testing::WriteText(dir / "escaped", escaped);
  lumen::testing::WriteText(dir / "encoded", encoded);
  // Latin-1 maps each byte to one character and back, so raw high bytes survive the trip through
  // Python. An "&" left unescaped would split the value into more fields and trip the assertion on
  // their count.
  std::string script =
      "import sys, urllib.parse\n"
      "for name in sys.argv[1:]:\n"
      "    raw = open(name, 'rb').read().decode('latin-1')\n"
      "    fields = urllib.parse.parse_qsl('v=' + raw, keep_blank_values=True, encoding='latin-1')\n"
      "    assert len(fields) == 1, fields\n"
      "    sys.stdout.write(fields[0][1].encode('latin-1').hex() + '\\n')\n";
  auto result = lumen::testing::RunCommand({LUMEN_PYTHON3, "-c", script, dir / "escaped", dir / "encoded"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string hexed;
  // The unsigned type matters: a negative char would index before the table. Byte 0xE9 gives "e9".
  for (unsigned char c : value) {
    static const char kHex[] = "0123456789abcdef";
    hexed.push_back(kHex[c >> 4]);
    hexed.push_back(kHex[c & 15]);
  }
  EXPECT_EQ(result.out, hexed + "\n" + hexed + "\n");
}

// The bodies are compared whole, so field order counts as well as escaping. The flag of
// FileStreamBody switches the style: a space becomes %20 with false and "+" with true. An "&"
// inside a file name is escaped, so it cannot start a field of its own, as the CheckFile case
// shows. Passing nullopt as the size drops the UnCompressedSize field altogether, and the line
// break in Base64 data stays raw.
TEST(FormBodyTest, EachCommandsFieldsAndEscaping) {
  struct Case {
    std::string body;
    const char* expected;
  } cases[] = {
      {GetCalibrationValuesBody(), "MfcISAPICommand=FormRequest&Command=GetCalibrationValues"},
      {GetVersionBody(), "MfcISAPICommand=FormRequest&Command=GetVersion"},
      {GetWelcomeDocumentBody(), "MfcISAPICommand=FormRequest&Command=GetWelcomeDocument"},
      {FileStreamBody("Plans/A&B 1.dwg", false),
       "MfcISAPICommand=FormRequest&Command=FileStream&FileName=Plans/A%26B%201.dwg"},
      {FileStreamBody("upload/A&B 1.dwg", true),
       "MfcISAPICommand=FormRequest&Command=FileStream&FileName=upload/A%26B+1.dwg"},
      {FileStreamPageBody(0, 3, "x y.dwg", false),
       "MfcISAPICommand=FormRequest&Command=FileStreamPage&Layout=0&Page=3&FileName=x%20y.dwg"},
      {FileListXrefsBody("a b.dwg"), "MfcISAPICommand=FormRequest&Command=FileListXrefs&FileName=a+b.dwg"},
      {FileListZipBody("set #2.zip"), "MfcISAPICommand=FormRequest&Command=FileListZIP&FileName=set%20%232.zip"},
      {FileExtractStreamBody("d/e.dwg", "set.zip"),
       "MfcISAPICommand=FormRequest&Command=FileExtractStream&FileName=d/e.dwg&Archive=set.zip"},
      {CheckFileBody("a&CheckCache=0.dwg", true, false),
       "MfcISAPICommand=FormRequest&Command=CheckFile&FileName=a%26CheckCache%3d0.dwg&CheckCache=1&CheckUpload=0"},
      {CreateUploadFileBody("plan-1234-1-ff.dwg"),
       "MfcISAPICommand=FormRequest&Command=CreateUploadFile&FileName=plan-1234-1-ff.dwg"},
      {AddUploadDataBody("upload/a b", "ab+/cd==\r\n", 300),
       "MfcISAPICommand=FormRequest&Command=AddUploadData&UploadFileName=upload/a+b&FileData=ab%2b/cd%3d%3d\r\n"
       "&UnCompressedSize=300"},
      {AddUploadDataBody("n", "QQ==", std::nullopt),
       "MfcISAPICommand=FormRequest&Command=AddUploadData&UploadFileName=n&FileData=QQ%3d%3d"},
      {ListExportFormatsBody(), "MfcISAPICommand=FormRequest&Command=ListExportFormats&Format=RAW"},
      {ExportMarkupBody("PDF", "u1", "a.dwg", "a.xml"),
       "MfcISAPICommand=FormRequest&Command=ExportMarkup&ExportFormat=PDF&UPI=u1&FileName=a.dwg&MarkupFile=a.xml"},
      {FileConvertBody("TIFF", "u1", "a.dwg", 1, 0),
       "MfcISAPICommand=FormRequest&Command=FileConvert&Format=TIFF&UPI=u1&FileName=a.dwg&MultiPage=1&Raster=0"},
      {CollaborationBody("SessionJoin", {{"Name", "Ann Lee"}, {"SessionID", "7"}, {"Password", "p&q"}}),
       "MfcISAPICommand=FormRequest&Command=Collaboration&CommandType=SessionJoin&Name=Ann%20Lee&SessionID=7"
       "&Password=p%26q"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.body, c.expected);
}

// The number before the first space is the status and the rest is the value, which is empty when
// nothing follows. Replies that do not start with a number, the empty one included, give -1.
TEST(FormBodyTest, ReplyStatus) {
  EXPECT_EQ(ReplyStatus("200 upload/a.dwg"), 200);
  EXPECT_EQ(ReplyStatusValue("200 upload/a.dwg"), "upload/a.dwg");
  EXPECT_EQ(ReplyStatus("100"), 100);
  EXPECT_EQ(ReplyStatusValue("100"), "");
  EXPECT_EQ(ReplyStatus("OK:3"), -1);
  EXPECT_EQ(ReplyStatus(""), -1);
}

}  // namespace
}  // namespace lumen::control
