#include "control/output/symbol_library_set.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "com/unknown.h"
#include "control/output/symbol_source.h"
#include "control/output/tests/kvsl_writer.h"
#include "kernel/little_endian.h"
#include "storage/storage.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using lumen::testing::TempDir;
using lumen::testing::RunCommand;

constexpr char kDrawing[] = "emf/e2s_test-007_metafile_companion.emf";

// A library written by python and PIL and packed by libgsf, none of it our own code.
class ForeignLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gsf_ = lumen::testing::FindProgram("gsf");
    if (gsf_.empty() || !std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "needs gsf and python3";
    drawing_ = lumen::testing::CorpusDir() + "/" + kDrawing;
    if (!std::filesystem::exists(drawing_)) GTEST_SKIP() << "no sample drawing";
    const std::string tree = dir_ / "tree";
    auto made = RunCommand({"/usr/bin/python3", LUMEN_KVSL_WRITER, tree, drawing_});
    if (made.status != 0 && made.err.find("PIL") != std::string::npos) GTEST_SKIP() << "no PIL";
    ASSERT_EQ(made.status, 0) << made.err;
    std::istringstream lines(made.out);
    std::string key, colour;
    while (lines >> key >> colour) colours_[key] = colour;
    std::filesystem::create_directory(dir_ / "lib");
    lumen::testing::CommandOptions in_tree;
    in_tree.workDir = tree;
    auto packed = RunCommand({gsf_, "createole", dir_ / "lib/pipes.kvsl", "Symbol Library", "Symbol Data"}, in_tree);
    ASSERT_EQ(packed.status, 0) << packed.err;
    ASSERT_EQ(set_.ScanFolder(dir_ / "lib"), 1);
    ASSERT_EQ(set_.LoadSymbols(0), 1);
  }

  int IndexOf(const std::string& key) const {
    for (int i = 0; i < set_.GetSymbolCount(0); ++i) {
      if (set_.GetLibrary(0)->Symbols[i].Key == key) return i;
    }
    return -1;
  }

  TempDir dir_;
  std::string gsf_, drawing_;
  std::map<std::string, std::string> colours_;
  CSymbolLibrarySet set_;
};

TEST_F(ForeignLibraryTest, CataloguesTheLibraryAndReadsItsSymbols) {
  EXPECT_STREQ(set_.GetLibraryName(0), "Pipes and pumps");
  EXPECT_EQ(set_.GetLibrary(0)->Description.size(), 63u);
  ASSERT_EQ(set_.GetSymbolCount(0), 3);
  const int valve = IndexOf("valve"), pump = IndexOf("pump"), elbow = IndexOf("ElbowJoint");
  ASSERT_GE(valve, 0);
  ASSERT_GE(pump, 0);
  ASSERT_GE(elbow, 0);
  EXPECT_STREQ(set_.GetSymbolName(0, valve), "Gate valve");
  EXPECT_STREQ(set_.GetSymbolText1(0, valve), "V-1");
  // Flags 0: the stream name is the name and there are no texts.
  EXPECT_STREQ(set_.GetSymbolName(0, pump), "pump");
  EXPECT_STREQ(set_.GetSymbolText1(0, pump), "");
  // A stored name shorter than the stream name replaces it whole; the third text keeps 63 bytes.
  EXPECT_STREQ(set_.GetSymbolName(0, elbow), "El");
  EXPECT_STREQ(set_.GetSymbolText2(0, elbow), "ninety degrees");
  EXPECT_EQ(std::string(set_.GetSymbolText3(0, elbow)), std::string(63, 'x'));
}

TEST_F(ForeignLibraryTest, PreviewsAndDrawingsUnpack) {
  for (const auto& [key, colour] : colours_) {
    const int i = IndexOf(key);
    PackedSymbolBytes packed;
    ASSERT_TRUE(set_.GetSymbolPreview(0, i, &packed)) << key;
    std::vector<uint8_t> dib;
    ASSERT_TRUE(UnpackExactly(packed.Bytes, packed.PackedSize, packed.Size, 1u << 20, &dib)) << key;
    namespace le = lumen::little_endian;
    EXPECT_EQ(le::I32(&dib[4]), 48);
    EXPECT_EQ(le::I32(&dib[8]), 48);
    EXPECT_EQ(le::U16(&dib[14]), 24);
    // The first pixel (blue, green, red) after the 40-byte header.
    char pixel[16];
    std::snprintf(pixel, sizeof pixel, "%d,%d,%d", dib[42], dib[41], dib[40]);
    EXPECT_EQ(pixel, colour) << key;
  }
  PackedSymbolBytes drawing;
  ASSERT_TRUE(set_.GetSymbolDrawing(0, IndexOf("valve"), &drawing));
  std::vector<uint8_t> emf;
  ASSERT_TRUE(UnpackExactly(drawing.Bytes, drawing.PackedSize, drawing.Size, 1u << 24, &emf));
  EXPECT_EQ(emf, lumen::testing::ReadBytes(drawing_));
}

TEST_F(ForeignLibraryTest, SaveLibraryRewritesStreamsAsOlefileReadsThem) {
  const int pump = IndexOf("pump"), valve = IndexOf("valve");
  ASSERT_EQ(set_.DeleteSymbol(0, pump), 1);
  ASSERT_EQ(set_.SetSymbolText2(0, valve, "brass"), 1);
  ASSERT_EQ(set_.SetLibraryName(0, "Valves"), 1);
  ASSERT_EQ(set_.SaveLibrary(0), 1);
  EXPECT_EQ(set_.IsLibraryModified(0), 0);

  // olefile lists what is left and reads the rewritten streams back field by field.
  const char* check = R"(
import olefile, struct, sys
o = olefile.OleFileIO(sys.argv[1])
print(sorted("/".join(e) for e in o.listdir()))
h = o.openstream("Symbol Library/Symlib Header").read()
print(len(h), h[8:208].split(b"\0")[0].decode())
v = o.openstream("Symbol Library/valve").read()
flags, pp, ps, dp, ds = struct.unpack_from("<5I", v)
at = 20 + pp
texts = []
for bit in (8, 1, 2, 4):
    if flags & bit:
        n = struct.unpack_from("<I", v, at)[0]
        texts.append(v[at + 4:at + 4 + n].decode())
        at += 4 + n
print(flags, at == len(v), texts)
)";
  auto listed = RunCommand({"/usr/bin/python3", "-c", check, dir_ / "lib/pipes.kvsl"});
  if (listed.status != 0 && listed.err.find("olefile") != std::string::npos) GTEST_SKIP() << "no olefile";
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "['Symbol Data/ElbowJoint', 'Symbol Data/pump', 'Symbol Data/valve', 'Symbol Library/ElbowJoint', "
            "'Symbol Library/Symlib Header', 'Symbol Library/valve']\n"
            "340 Valves\n"
            "11 True ['Gate valve', 'V-1', 'brass']\n");

  CSymbolLibrarySet again;
  ASSERT_EQ(again.ScanFolder(dir_ / "lib"), 1);
  ASSERT_EQ(again.LoadSymbols(0), 1);
  EXPECT_EQ(again.GetSymbolCount(0), 2);
}

// --- Files of our own writer, for what a foreign tool need not show ---

TEST(SymbolLibrarySetTest, ScanTakesAtMostFiftyLibrariesAndTheSameFolderEitherWay) {
  TempDir dir;
  for (int i = 0; i < 51; ++i) {
    ASSERT_TRUE(WriteKvsl(dir / ("lib" + std::to_string(i) + ".kvsl"), {"Library " + std::to_string(i)}));
  }
  lumen::testing::WriteText(dir / "notes.txt", "not a library");
  lumen::testing::WriteText(dir / "broken.kvsl", "not a compound file");
  CSymbolLibrarySet set;
  EXPECT_EQ(set.ScanFolder(dir.path()), 1);
  EXPECT_EQ(set.GetLibraryCount(), 50);
  CSymbolLibrarySet slash;
  EXPECT_EQ(slash.ScanFolder(dir.path() + "\\"), 1);
  EXPECT_EQ(slash.GetLibraryCount(), 50);
  EXPECT_EQ(slash.GetLibrary(0)->FilePath, set.GetLibrary(0)->FilePath);

  TempDir empty;
  EXPECT_EQ(set.ScanFolder(empty.path()), 0);
  EXPECT_EQ(set.GetLibraryCount(), 0);
  EXPECT_EQ(set.ScanFolder(empty / "missing"), 0);
  EXPECT_EQ(set.GetLibraryName(0), nullptr);
}

TEST(SymbolLibrarySetTest, SizesBeyondTheStreamAreNeverRead) {
  TempDir dir;
  KvslLibrary library{"Broken"};
  KvslSymbol fine{"fine", PackForTest(std::string(100, 'p')), 100};
  KvslSymbol lying{"lying", PackForTest("preview"), 7};
  lying.announced_preview_packed = 1u << 30;  // far more than the stream holds
  KvslSymbol short_text{"shorttext", PackForTest("p"), 1};
  short_text.flags = SymbolDescriptor::kName;
  short_text.raw_tail = {200, 0, 0, 0, 'a', 'b'};  // a name of 200 bytes, 2 there
  KvslSymbol no_drawing{"nodrawing", PackForTest("p"), 1};
  no_drawing.announced_drawing_packed = 5000;  // "Symbol Data" holds 3 bytes
  no_drawing.drawing = {1, 2, 3};
  library.symbols = {fine, lying, short_text, no_drawing};
  ASSERT_TRUE(WriteKvsl(dir / "broken.kvsl", library));
  const auto before = lumen::testing::ReadBytes(dir / "broken.kvsl");

  CSymbolLibrarySet set;
  ASSERT_EQ(set.ScanFolder(dir.path()), 1);
  ASSERT_EQ(set.LoadSymbols(0), 1);
  ASSERT_EQ(set.GetSymbolCount(0), 4);
  std::map<std::string, int> index;
  for (int i = 0; i < 4; ++i) index[set.GetLibrary(0)->Symbols[i].Key] = i;
  PackedSymbolBytes bytes;
  EXPECT_TRUE(set.GetSymbolPreview(0, index["fine"], &bytes));
  EXPECT_FALSE(set.GetSymbolPreview(0, index["lying"], &bytes));
  EXPECT_STREQ(set.GetSymbolName(0, index["shorttext"]), "shorttext");
  EXPECT_FALSE(set.GetSymbolDrawing(0, index["nodrawing"], &bytes));
  EXPECT_FALSE(set.GetSymbolPreview(0, 4, &bytes));
  EXPECT_EQ(set.GetSymbolName(0, -1), nullptr);

  // Records read only in part are never written back: the file stays as it was.
  set.SetSymbolText1(0, index["fine"], "changed");
  EXPECT_EQ(set.SaveLibrary(0), 0);
  EXPECT_EQ(lumen::testing::ReadBytes(dir / "broken.kvsl"), before);
  // Once the broken ones are deleted, the rest is saved.
  set.DeleteSymbol(0, index["lying"]);
  set.DeleteSymbol(0, index["shorttext"]);
  EXPECT_EQ(set.SaveLibrary(0), 1);
}

TEST(SymbolLibrarySetTest, UnpackWantsExactlyTheStatedSize) {
  const std::string text(1000, 'a');
  const std::string packed = PackForTest(text);
  const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
  std::vector<uint8_t> out;
  EXPECT_TRUE(UnpackExactly(p, packed.size(), 1000, 1u << 20, &out));
  EXPECT_FALSE(UnpackExactly(p, packed.size(), 999, 1u << 20, &out));   // more than stated
  EXPECT_FALSE(UnpackExactly(p, packed.size(), 1001, 1u << 20, &out));  // less than stated
  EXPECT_FALSE(UnpackExactly(p, packed.size() - 3, 1000, 1u << 20, &out));
  EXPECT_FALSE(UnpackExactly(p, packed.size(), 1000, 999, &out));       // beyond the cap
  EXPECT_FALSE(UnpackExactly(p, packed.size(), 0, 1u << 20, &out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace lumen::control
