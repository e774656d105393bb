// Pen-table files and plotter configuration texts applied to the pens of a content page. Written files
// are listed and decoded by python3-olefile, an independent compound-file reader.
#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

#include "control/content/pen_table_file.h"
#include "control/content/tests/content_stream_fixture.h"
#include "control/core/format_settings.h"
#include "interfaces/engine_types.h"
#include "kernel/unicode.h"
#include "storage/storage.h"

namespace content_test {
namespace {

using lumen::control::PenRecord;

// Lists every stream of the file as "path size width style colour" lines.
constexpr char kOlefileLister[] = R"(
import struct, sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=False)):
    data = ole.openstream(entry).read()
    w, s, c = struct.unpack('<diI', data[:16])
    print('/'.join(entry), len(data), w, s, hex(c))
)";

// Supplies documents with recognisable pens and paths in the test folder. A pen's position follows
// the order of the numbers passed in, so tests can tell position and number apart.
class PenTableFileTest : public ContentStreamTest {
 protected:
  // A 2D vector document whose only page has these pens (number, width); colours and styles follow
  // the number so that untouched pens are easy to tell.
  std::unique_ptr<CDocumentFile> OpenWithPens(std::initializer_list<int> numbers, int doc_type = lumen::kv::Vector_2D) {
    cs::Page page = VectorPage("p");
    // Pen 7, for example, gets colour 0x700, style 1 and width 0.7. Styles made this way stay
    // within 0 to 2, which lets the tests use 3, 4 and 5 as marks of a change.
    for (int n : numbers) page.pens.push_back({n, 0x000100u * uint32_t(n), n % 3, 0.1 * n});
    cs::Document d = OneLayout({page});
    d.doc_type = doc_type;
    return Open(d);
  }
  // Reads by position, not by pen number. It uses EXPECT because the ASSERT macros need a function
  // that returns void.
  static PenRecord Pen(CDocumentFile& doc, int position) {
    PenRecord pen;
    EXPECT_EQ(doc.GetPenInfo(position, &pen.Number, &pen.Style, &pen.Width, &pen.Color), 1);
    return pen;
  }
  std::string Path(const std::string& name) { return folder_ / name; }
};

// Each stream holds an 8-byte double width, a 4-byte style and a 4-byte colour, little-endian, 16
// bytes together. The pen number appears only in the stream's name.
TEST_F(PenTableFileTest, SavedFileHoldsOneSixteenByteStreamPerPenNumber) {
  // The listing depends on a Python module, so its absence skips the test instead of failing it.
  if (lumen::testing::RunCommand({"/usr/bin/python3", "-c", "import olefile"}).status != 0)
    GTEST_SKIP() << "python3-olefile is not installed";
  auto doc = OpenWithPens({1, 2, 7});
  // Changing pen 7 first shows that saving takes the current pens, not the values read from the
  // page. Pens 1 and 2 keep theirs for comparison.
  ASSERT_EQ(doc->SetPenAt(7, 4, 0.35, 0x00FF8040), 1);
  const std::string file = Path("three.kpt");
  ASSERT_EQ(doc->SavePenTable(file), 1);
  auto listed = lumen::testing::RunCommand({"/usr/bin/python3", "-c", kOlefileLister, file});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "Pen Table/Pen 1 16 0.1 1 0x100\n"
            "Pen Table/Pen 2 16 0.2 2 0x200\n"
            "Pen Table/Pen 7 16 0.35 4 0xff8040\n");
}

// Pens in the file are matched by number, not by position. The source has pen 7 at position 2,
// while the target has it at position 6.
TEST_F(PenTableFileTest, LoadingChangesOnlyThePensTheFileNames) {
  auto source = OpenWithPens({1, 2, 7});
  // The width depends on the number, so a value given to the wrong pen would show: pen 1 gets 3.5
  // and pen 7 gets 9.5.
  for (int n : {1, 2, 7}) ASSERT_EQ(source->SetPenAt(n, 5, 2.5 + n, 0x00ABCDEF), 1);
  const std::string file = Path("three.kpt");
  ASSERT_EQ(source->SavePenTable(file), 1);

  auto target = OpenWithPens({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(target->LoadPenTable(file), 1);
  for (int position = 0; position < 8; ++position) {
    const PenRecord pen = Pen(*target, position);
    const int n = position + 1;
    if (n == 1 || n == 2 || n == 7) {
      EXPECT_EQ(pen.Style, 5) << n;
      EXPECT_DOUBLE_EQ(pen.Width, 2.5 + n) << n;
      EXPECT_EQ(pen.Color, 0x00ABCDEFu) << n;
    } else {
      EXPECT_EQ(pen.Style, n % 3) << n;
      EXPECT_DOUBLE_EQ(pen.Width, 0.1 * n) << n;
      EXPECT_EQ(pen.Color, 0x000100u * n) << n;
    }
  }
  // A page whose pens bear none of the file's numbers keeps every pen; pen 0 above all.
  auto other = OpenWithPens({0, 3, 9});
  // Loading still returns 1 when no pen matches. Success means that the file was read, not that a
  // pen changed.
  ASSERT_EQ(other->LoadPenTable(file), 1);
  for (int position = 0; position < 3; ++position) EXPECT_NE(Pen(*other, position).Style, 5);
}

// Streams laid by hand: numbers above 255 are not read, a longer stream gives its first 16 bytes, and a
// short one ends the load with 0 after the pens before it were set.
TEST_F(PenTableFileTest, HandBuiltStreams) {
  const std::string file = Path("hand.kpt");
  {
    // The block ends the life of both storage pointers. That closes the file, which was opened for
    // exclusive use, before LoadPenTable opens it.
    lumen::ComPtr<IStorage> root, table;
    const DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    ASSERT_EQ(StgCreateDocfile(lumen::Utf8ToUtf16(file).c_str(), mode, 0, root.put()), S_OK);
    ASSERT_EQ(root->CreateStorage(u"Pen Table", mode, 0, 0, table.put()), S_OK);
    // Creates, writes and releases one stream per call. ASSERT_EQ inside it leaves only the
    // lambda, not the test.
    auto put = [&](const char16_t* name, std::vector<uint8_t> bytes) {
      lumen::ComPtr<IStream> stream;
      ASSERT_EQ(table->CreateStream(name, mode, 0, 0, stream.put()), S_OK);
      ULONG written = 0;
      ASSERT_EQ(stream->Write(bytes.data(), ULONG(bytes.size()), &written), S_OK);
    };
    // 1.5 = 0x3FF8000000000000, style 3, colour 0x00112233.
    const std::vector<uint8_t> pen = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 3, 0, 0, 0, 0x33, 0x22, 0x11, 0};
    std::vector<uint8_t> longer = pen;
    longer.insert(longer.end(), {9, 9, 9, 9});
    put(u"Pen 2", pen);
    put(u"Pen 4", longer);
    put(u"Pen 300", pen);
    // Eight bytes cover the width but neither style nor colour, so this is the stream that ends
    // the load.
    put(u"Pen 5", std::vector<uint8_t>(pen.begin(), pen.begin() + 8));
    // This stream is complete, yet pen 6 must stay unchanged because loading stops at pen 5.
    put(u"Pen 6", pen);
  }
  auto doc = OpenWithPens({2, 4, 5, 6, 300});
  // The 0 does not mean that nothing changed: pens 2 and 4 were set before the short stream and
  // are not rolled back.
  EXPECT_EQ(doc->LoadPenTable(file), 0);
  const PenRecord two = Pen(*doc, 0), four = Pen(*doc, 1);
  EXPECT_DOUBLE_EQ(two.Width, 1.5);
  EXPECT_EQ(two.Style, 3);
  EXPECT_EQ(two.Color, 0x00112233u);
  EXPECT_DOUBLE_EQ(four.Width, 1.5);
  // Positions 2, 3 and 4 are pens 5, 6 and 300. Their own styles are 2, 0 and 0, so a 3 could only
  // come from the file.
  for (int position : {2, 3, 4}) EXPECT_NE(Pen(*doc, position).Style, 3) << position;
}

// LoadPenTable also reads two kinds of plotter text, a width table and BEGIN_COLOR blocks. Both
// give widths by pen number, and the format settings decide the unit.
TEST_F(PenTableFileTest, PlotterConfigurationTexts) {
  struct Case {
    const char* what;
    std::string text;
    int inch;
    int result;
    std::vector<double> widths;  // of pens 1 to 4 afterwards
  };
  // The third value is what 0.1 * 3 gives in a double. It has to be written out in full because
  // the loop below compares against it with !=, which allows no rounding difference.
  const std::vector<double> untouched = {0.1, 0.2, 0.30000000000000004, 0.4};
  // The width table ends at the next section heading, so COLOR4=0.9 under [Next] leaves pen 4 at
  // 0.4. With inches set, 0.5 becomes 0.5 * 25.4 = 12.7. In the blocks case pen 2 first gets 0.7,
  // then 0.8 from the block without a number. In the last case the line is cut within the spaces
  // and its rest dropped, so COLOR2=0.9 never reaches pen 2.
  const std::vector<Case> cases = {
      {"width table", "PC2Version1\r\n[Plotter/Device/WidthTable]\r\nCOLOR3=0.5\r\n[Next]\r\nCOLOR4=0.9\r\n", 0, 1,
       {0.1, 0.2, 0.5, 0.4}},
      {"width table in inches", "pc2version1\n[PLOTTER/DEVICE/WIDTHTABLE]\ncolor3 = 0.5\n", 1, 1,
       {0.1, 0.2, 12.7, 0.4}},
      {"width table, none there", "PC2Version1\n[OTHER]\nCOLOR3=0.5\n", 0, 0, untouched},
      {"blocks",
       "; comment\nVERSION=2\nBEGIN_COLOR\nPEN_WEIGHT=9\nEND_COLOR\n"  // before any number: passed over
       "BEGIN_COLOR\n pen_number = 2\nPEN_WEIGHT= 0.7\nEND_COLOR\n"
       "BEGIN_COLOR\nPEN_WEIGHT=0.8\nEND_COLOR\n"  // takes number 2 from the block before
       "BEGIN_COLOR\nPEN_NUMBER=4\nPEN_WEIGHT=1.25\n",  // the file ends inside the block
       0, 1, {0.1, 0.8, 0.30000000000000004, 1.25}},
      {"blocks in inches", "VERSION\nBEGIN_COLOR\nPEN_NUMBER=1\nPEN_WEIGHT=0.5\nEND_COLOR\n", 1, 1,
       {12.7, 0.2, 0.30000000000000004, 0.4}},
      {"blocks without a version line", "BEGIN_COLOR\nPEN_NUMBER=1\nPEN_WEIGHT=5\nEND_COLOR\n", 0, 0, untouched},
      {"neither kind", "just some text\nCOLOR3=0.5\n", 0, 0, untouched},
      {"a long line is cut, not read as two", "PC2Version1\n[PLOTTER/DEVICE/WIDTHTABLE]\nCOLOR1=0.6" +
                                                  std::string(300, ' ') + "COLOR2=0.9\n",
       0, 1, {0.6, 0.2, 0.30000000000000004, 0.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new document, so widths set by one text can't carry over into the next.
    auto doc = OpenWithPens({1, 2, 3, 4});
    ASSERT_TRUE(doc->FormatSettings);
    // MeasureType 2 makes the loader take the widths as inches; with 1 they are used as they
    // stand.
    doc->FormatSettings->MeasureType = c.inch ? 2 : 1;
    const std::string file = Path("plotter.txt");
    lumen::testing::WriteText(file, c.text);
    EXPECT_EQ(doc->LoadPenTable(file), c.result);
    for (int position = 0; position < 4; ++position) {
      const PenRecord pen = Pen(*doc, position);
      EXPECT_DOUBLE_EQ(pen.Width, c.widths[position]) << position;
      // These texts supply only a width, so a pen they change gets -1 for both style and colour.
      // Pens they don't mention keep all three values.
      if (pen.Width != untouched[position]) {
        EXPECT_EQ(pen.Style, -1);
        EXPECT_EQ(pen.Color, COLORREF(-1));
      } else {
        EXPECT_EQ(pen.Style, (position + 1) % 3);
      }
    }
  }
}

// Saving is refused for a raster document, even one with pens, and for a vector document without
// any. Checking that the file is absent shows that the refusal comes before anything is created.
TEST_F(PenTableFileTest, OnlyVectorDocumentsWithPensTakePart) {
  const std::string file = Path("none.kpt");
  auto raster = OpenWithPens({1, 2}, lumen::kv::Raster);
  EXPECT_EQ(raster->SavePenTable(file), 0);
  EXPECT_FALSE(std::ifstream(file).good());
  auto no_pens = OpenWithPens({});
  EXPECT_EQ(no_pens->SavePenTable(file), 0);
  EXPECT_FALSE(std::ifstream(file).good());

  auto doc = OpenWithPens({1, 2});
  EXPECT_EQ(doc->LoadPenTable(Path("missing.kpt")), 0);
  // Saving doesn't create missing folders; it returns 0.
  EXPECT_EQ(doc->SavePenTable(Path("no/such/folder/x.kpt")), 0);
  // A compound file without the pen storage.
  {
    // Creates a valid compound file with an empty root, and releases it at the end of the block so
    // that it can be opened for loading.
    lumen::ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(lumen::Utf8ToUtf16(file).c_str(),
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, root.put()),
              S_OK);
  }
  EXPECT_EQ(doc->LoadPenTable(file), 0);
  // Style 1 is pen 1's own (1 % 3), so the failed loads and the failed save left it unchanged.
  EXPECT_EQ(Pen(*doc, 0).Style, 1);
}

}  // namespace
}  // namespace content_test
