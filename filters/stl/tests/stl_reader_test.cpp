// The STL reader on its own: which files it takes for ASCII or binary, how it reads lines and numbers,
// and what short, hostile or aborted reads give.
#include <gtest/gtest.h>

#include "stl_fixtures.h"
#include "stl_reader.h"

namespace lumen::stl {
namespace {

using testing::AsciiStl;
using testing::BinaryStl;
using testing::Facets;
using testing::MemoryStream;

// Takes the place of the real receiver of triangles and keeps copies of what the reader passes in.
// Entry i of triangles and entry i of normals come from the same call, so tests can index both
// alike.
class RecordingSink : public StlSink {
 public:
  HRESULT Triangle(const float vertices[9], const float normal[3]) override {
    triangles.emplace_back(vertices, vertices + 9);
    normals.emplace_back(normal, normal + 3);
    return S_OK;
  }
  bool Progress(LONG percent) override {
    progress.push_back(percent);
    // True asks the reader to stop. The limit is a threshold because reports come in steps and may
    // jump over the exact percentage; a negative abortAt never stops.
    return abortAt >= 0 && percent >= abortAt;
  }
  std::vector<std::vector<float>> triangles;
  std::vector<std::vector<float>> normals;
  std::vector<LONG> progress;
  LONG abortAt = -1;
};

// A failed recognition comes back as None, so the tests compare one value. The size is checked
// only on success. EXPECT is used because gtest's ASSERT macros need a function returning void.
StlKind KindOf(const std::vector<uint8_t>& bytes) {
  StlFormat format;
  ComPtr<IStream> stream = MemoryStream(bytes);
  if (FAILED(RecogniseStl(stream.get(), &format))) return StlKind::None;
  EXPECT_EQ(format.size, bytes.size());
  return format.kind;
}

StlKind KindOf(const std::string& text) { return KindOf(std::vector<uint8_t>(text.begin(), text.end())); }

TEST(StlRecognition, TheSizeDecidesBinaryThenTheWordsDecideAscii) {
  // Two facets give 84 + 50 x 2 = 184 bytes, just what the count of 2 asks for.
  EXPECT_EQ(KindOf(BinaryStl(Facets(2))), StlKind::Binary);
  EXPECT_EQ(KindOf(BinaryStl({})), StlKind::Binary) << "84 bytes with a count of 0";
  EXPECT_EQ(KindOf(BinaryStl(Facets(2), "solid part")), StlKind::Binary) << "a header that begins with solid";
  EXPECT_EQ(KindOf(BinaryStl(Facets(2), "solid part facet model")), StlKind::Binary)
      << "the size says binary, whatever words the header holds";
  // 185 bytes against the 184 of the count: the size test fails, and the header's own "solid" and
  // "facet" then make it ASCII.
  std::vector<uint8_t> longer = BinaryStl(Facets(2), "solid part facet model");
  longer.push_back('\n');
  EXPECT_EQ(KindOf(longer), StlKind::Ascii) << "one byte more: no longer the binary size";
  EXPECT_EQ(KindOf(BinaryStl(Facets(3), "binary", 2)), StlKind::None) << "84 + 50 x 3 bytes with a count of 2";

  // 84 + 50 x 85899347 wraps to 138 in 32 bits.
  std::vector<uint8_t> wrapped = BinaryStl({}, "binary", 85899347);
  // The file gets exactly the wrapped length, so a size sum done in 32 bits would take it for
  // binary.
  wrapped.resize(138, 0);
  EXPECT_EQ(KindOf(wrapped), StlKind::None);

  EXPECT_EQ(KindOf(AsciiStl(Facets(1))), StlKind::Ascii);
  EXPECT_EQ(KindOf(std::string("SoLiD x\nFaCeT normal 0 0 1\n")), StlKind::Ascii);
  EXPECT_EQ(KindOf(std::string("facet normal 0 0 1\n")), StlKind::None) << "no solid";
  // "facet" starts at offset 8 + 200 = 208.
  EXPECT_EQ(KindOf("solid x\n" + std::string(200, ' ') + "facet normal 0 0 1\n"), StlKind::None)
      << "facet after the first 199 bytes";
  // The explicit length keeps the characters behind the NUL; without it the string would end at
  // "solid x" and the case would prove nothing about them.
  EXPECT_EQ(KindOf(std::string("solid x\0 facet normal 0 0 1\n", 29)), StlKind::None) << "the text ends at a NUL";
  EXPECT_EQ(KindOf(std::string()), StlKind::None);
}

TEST(StlRecognition, NumbersAreReadAsScanfReadsThemInTheCLocale) {
  struct Case {
    const char* line;
    int read;
    float values[3];
  } cases[] = {
      {"vertex 1 2 3", 3, {1, 2, 3}},
      {"  vertex 1.5e3 -2 +3.25", 3, {1500, -2, 3.25f}},
      {"vertex 1,5 2 3", 1, {1, 0, 0}},
      {"vertex 4 5", 2, {4, 5, 0}},
      {"endloop", 0, {0, 0, 0}},
      {"", -1, {0, 0, 0}},
      {"normal 0 0 -1 extra", 3, {0, 0, -1}},
  };
  // The result counts the numbers stored, 0 for a word alone and -1 for an empty line, as sscanf
  // gives EOF. A comma ends the scan: "1,5 2 3" stores 1 and leaves the other two values at their
  // initial 0.
  for (const Case& c : cases) {
    float values[3] = {0, 0, 0};
    EXPECT_EQ(ScanWordAndNumbers(c.line, values), c.read) << c.line;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], c.values[i]) << c.line << " value " << i;
  }
}

// Reads text as ASCII without recognising it first, so a test can feed lines that recognition
// might refuse. abortAt has to be set before Read, which makes the reports.
RecordingSink ReadAscii(const std::string& text, HRESULT expected = S_OK, LONG abortAt = -1) {
  RecordingSink sink;
  sink.abortAt = abortAt;
  ComPtr<IStream> stream = MemoryStream(text);
  StlReader reader(stream.get(), StlFormat{StlKind::Ascii, text.size()}, sink);
  EXPECT_EQ(reader.Read(), expected);
  return sink;
}

TEST(StlAscii, FacetsAreTheLinesTheFacetWordStarts) {
  RecordingSink six = ReadAscii(
      "solid s\nfacet normal 0 1 0\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 0 1\n"
      " vertex 5 0 0\n vertex 6 0 0\n vertex 5 0 1\n endloop\nendfacet\n"
      "facet normal 1 0 0\n outer loop\n vertex 0 0 0\n vertex 0 1 0\n endloop\nendfacet\nendsolid\n");
  ASSERT_EQ(six.triangles.size(), 2u) << "six vertex lines make two triangles, two make none";
  // The second triangle has no facet line of its own and takes the normal of the facet it stands
  // in.
  EXPECT_EQ(six.normals[1], std::vector<float>({0, 1, 0}));
  EXPECT_EQ(six.triangles[1][0], 5.0f);

  RecordingSink tabbed = ReadAscii("solid s\nfacet\tnormal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n");
  EXPECT_TRUE(tabbed.triangles.empty()) << "a tab is dropped and joins facet and normal into one word";

  RecordingSink mixed = ReadAscii(
      "solid s\r\n! remark\r\n# remark\r\n$ remark\r\n  FACET NORMAL x y z\r\nOUTER LOOP\r\n"
      "VERTEX 1 2 3\r\nVERTEX 4 5 6\r\nVERTEX 7 8 9\r\nENDLOOP\r\nENDFACET\r\n");
  ASSERT_EQ(mixed.triangles.size(), 1u) << "carriage returns dropped, words without regard to case";
  EXPECT_EQ(mixed.normals[0], std::vector<float>({0, 0, 0})) << "a normal that does not parse is 0";

  // A vertex line cut after 128 characters: its first part has a word and no numbers.
  RecordingSink cut = ReadAscii("solid s\nfacet normal 0 0 1\nouter loop\nvertex" + std::string(130, ' ') +
                                "1 2 3\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\n");
  // "vertex" and 130 spaces are 136 characters, so the numbers fall into the second part, which
  // has no word. Three whole vertex lines follow, yet no triangle comes: the cut line is not
  // merely skipped, it spoils the facet.
  EXPECT_TRUE(cut.triangles.empty());
}

TEST(StlAscii, ProgressFollowsTheBytesReadAndAnAbortStops) {
  std::string text = AsciiStl(Facets(300));
  RecordingSink whole = ReadAscii(text);
  EXPECT_EQ(whole.triangles.size(), 300u);
  ASSERT_FALSE(whole.progress.empty());
  // Division rounded up, so a last short piece counts too: 10001 bytes would give (10001 + 4999) /
  // 5000 = 3 reports.
  EXPECT_EQ(whole.progress.size(), (text.size() + StlReader::kReadSize - 1) / StlReader::kReadSize)
      << "one report a piece of 5000 bytes";
  EXPECT_EQ(whole.progress.back(), 100);

  RecordingSink stopped = ReadAscii(text, E_ABORT, 30);
  // Only an upper bound, since the triangles delivered before the stop depend on where the pieces
  // cut the text.
  EXPECT_LT(stopped.triangles.size(), 300u);
}

TEST(StlBinary, RecordsAreLittleEndianAndCountsMustFitTheStream) {
  std::vector<testing::Facet> facets = Facets(3);
  // -0.5f is 0xBF000000, stored as 00 00 00 BF; read in the wrong byte order it would not compare
  // equal.
  facets[1].normal[0] = -0.5f;
  std::vector<uint8_t> bytes = BinaryStl(facets);
  RecordingSink sink;
  ComPtr<IStream> stream = MemoryStream(bytes);
  StlReader reader(stream.get(), StlFormat{StlKind::Binary, bytes.size()}, sink);
  ASSERT_EQ(reader.Read(), S_OK);
  ASSERT_EQ(sink.triangles.size(), 3u);
  EXPECT_EQ(sink.normals[1][0], -0.5f);
  EXPECT_EQ(sink.triangles[2], std::vector<float>(facets[2].vertices, facets[2].vertices + 9));

  // The file lost its last record after it was recognised.
  stream->SetSize(ULARGE_INTEGER{{static_cast<DWORD>(bytes.size() - 50), 0}});
  RecordingSink shorter;
  // The format still carries the old 234 bytes while the stream now has 184, too few for the count
  // of 3.
  StlReader again(stream.get(), StlFormat{StlKind::Binary, bytes.size()}, shorter);
  EXPECT_EQ(again.Read(), E_FAIL);
  EXPECT_TRUE(shorter.triangles.empty()) << "the count is checked before anything is read";

  // A count the stream cannot hold, with a stream that claims the size for it.
  std::vector<uint8_t> hostile = BinaryStl(Facets(1), "x", 0x7FFFFFFF);
  RecordingSink none;
  ComPtr<IStream> hostileStream = MemoryStream(hostile);
  // The size passed in agrees with the count, so only the stream's real 134 bytes can give it
  // away. The ull suffix keeps the product in 64 bits.
  StlReader bad(hostileStream.get(), StlFormat{StlKind::Binary, 84 + 50ull * 0x7FFFFFFF}, none);
  EXPECT_EQ(bad.Read(), E_FAIL);
}

TEST(StlBinary, ProgressEveryThousandAndTwentyFourTrianglesAndAbort) {
  std::vector<uint8_t> bytes = BinaryStl(Facets(3000));
  RecordingSink sink;
  ComPtr<IStream> stream = MemoryStream(bytes);
  StlReader reader(stream.get(), StlFormat{StlKind::Binary, bytes.size()}, sink);
  ASSERT_EQ(reader.Read(), S_OK);
  // 1024 x 100 / 3000 = 34.1 and 2048 x 100 / 3000 = 68.3, both cut to whole percents. Unlike the
  // ASCII reader, this one makes no closing report of 100.
  EXPECT_EQ(sink.progress, std::vector<LONG>({34, 68})) << "i = 1024 and 2048 of 3000; 0 is not above 0";

  RecordingSink stopped;
  stopped.abortAt = 34;
  // The stream was read to its end above and is not rewound here, so the reader must go back to
  // the start by itself.
  StlReader abort(stream.get(), StlFormat{StlKind::Binary, bytes.size()}, stopped);
  EXPECT_EQ(abort.Read(), E_ABORT);
  EXPECT_EQ(stopped.triangles.size(), 1025u) << "the triangle of the report is read, then the loop stops";
}

}  // namespace
}  // namespace lumen::stl
