// V8 design files opened whole: the corpus files against the python reader, and fixture files
// written from the storage layout for the model names, counts and refusals.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "core/dgn_string.h"
#include "dgn_corpus_files.h"
#include "dgn_v8_fixture.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::ElementStream;
using testing::HeaderStream;
using testing::ModelStream;
using testing::Record;
using testing::V8FixtureWriter;

// Each byte of the path becomes one UTF-16 unit, so paths must be ASCII. The caller owns the one
// reference a successful open gives and ends it with Close.
DgnFile* Open(const std::string& path) {
  const std::u16string wide(path.begin(), path.end());
  return dgn_open_file_wide(wide.c_str());
}

// A model number the file does not hold gives an empty string rather than a failure, which the
// fixture test checks with model 5.
std::string ModelName(DgnFile* file, int32_t model) {
  DgnString name;
  file->GetModelName(model, &name);
  return name.ToUtf8();
}

class DgnV8CorpusOpenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DgnV8CorpusOpenTest, ModelsAndElementsMatchThePythonReader) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/" + GetParam();
  // The script must print the same text that is built below, one line of number and name for each
  // model and then the live total, because the two outputs are compared as whole strings.
  const auto run = lumen::testing::RunCommand(
      {"/usr/bin/python3", std::string(DGN_TEST_SCRIPTS) + "/dgn_records.py", path, "--models"});
  ASSERT_EQ(run.status, 0) << run.err;
  DgnFile* file = Open(path);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsLoaded());
  EXPECT_FALSE(file->IsFailed());
  EXPECT_EQ(file->GetDamagedStreams(), 0u);
  std::ostringstream ours;
  // NextModel leaves position one past the model it found, so the model is position - 1 and the
  // next call goes on from there. With models 0 and 3, position becomes 1, then 4, and then the
  // call returns false.
  for (int32_t position = 0; file->NextModel(&position);) ours << position - 1 << " " << ModelName(file, position - 1) << "\n";
  ours << "live " << file->GetElementsRead() << "\n";
  EXPECT_EQ(ours.str(), run.out);
  EXPECT_EQ(file->Close(), 0);
}

// Records by type of every element a file holds, as the python reader counts them in a file.
std::string CountsOf(DgnFile* file) {
  // The ordered map puts the lines in ascending type order, so the text does not depend on the
  // order of the elements in the file.
  std::map<int, int> counts;
  // The list of nodes closes with a marker node, which is not an element; the walk stops there or
  // at null.
  for (DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext()) {
    // The list can also hold nodes that are no elements, and these must not be counted by type.
    if (node->GetNodeKind() == DgnNode::kElementNode) ++counts[node->GetType()];
  }
  std::ostringstream text;
  for (const auto& [type, count] : counts) text << type << " " << count << "\n";
  return text.str();
}

TEST_P(DgnV8CorpusOpenTest, SavedFilesReopenWithTheSameModelsAndRecords) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/" + GetParam();
  DgnFile* file = Open(path);
  ASSERT_NE(file, nullptr);
  lumen::testing::TempDir dir;
  const std::string saved = dir / "saved.dgn";
  const std::u16string wide(saved.begin(), saved.end());
  ASSERT_TRUE(file->SaveAs(wide.c_str()));
  // The written count leaves out one element for each model that the read count includes. A file
  // of 2 models with 100 elements read must report 98 written.
  EXPECT_EQ(file->GetElementsWritten() + file->GetModelCount(), file->GetElementsRead());
  DgnFile* reopened = Open(saved);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetElementsRead(), file->GetElementsRead());
  // The loop below walks only the models of the first file, so this count is what catches a model
  // that only the saved file has.
  EXPECT_EQ(reopened->GetModelCount(), file->GetModelCount());
  for (int32_t position = 0; file->NextModel(&position);) {
    EXPECT_EQ(ModelName(reopened, position - 1), ModelName(file, position - 1));
  }
  // python's olefile and zlib read what we wrote: the same records by type.
  const auto run = lumen::testing::RunCommand(
      {"/usr/bin/python3", std::string(DGN_TEST_SCRIPTS) + "/dgn_records.py", saved});
  EXPECT_EQ(run.status, 0) << run.err;
  // The python reader sees the saved file while CountsOf walks the file still in memory, so a
  // record lost or changed in type by the save shows up here.
  EXPECT_EQ(run.out, CountsOf(file));
  // The storages and streams the toolkit does not read come through unchanged.
  const std::string script = std::string(DGN_TEST_SCRIPTS) + "/dgn_records.py";
  // The source's listing is taken first and its status asserted, so the comparison with the saved
  // file's listing starts from a run known to have worked.
  const auto kept = lumen::testing::RunCommand({"/usr/bin/python3", script, path, "--kept"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(lumen::testing::RunCommand({"/usr/bin/python3", script, saved, "--kept"}).out, kept.out);
  EXPECT_TRUE(file->KeptEveryEntry());
  reopened->Close();
  file->Close();
}

INSTANTIATE_TEST_SUITE_P(V8Files, DgnV8CorpusOpenTest,
                         ::testing::Values("bsi_AnnotationAttachment_Section_Plan_Elevation.dgn",
                                           "bsi_REFERENCE_2005.dgn", "gdal_test_dgnv8.dgn", "tika_testDGN8.dgn"),
                         dgn::testing::CorpusTestName);

class DgnV8FixtureTest : public ::testing::Test {
 protected:
  lumen::testing::TempDir dir_;
  // Members are initialised in the order they are declared, so dir_ has to stay above path_.
  std::string path_ = dir_ / "fixture.dgn";
};

TEST_F(DgnV8FixtureTest, ModelStoragesGiveModelsByDecimalOrHexNames) {
  // Names are read as decimal unless one of them has a hex digit: "#000010" alone would be model
  // 10, but beside "#00001a" it is 16.
  struct Case {
    std::vector<std::string> storages;
    std::vector<int32_t> models;
  } cases[] = {
      {{"#000000", "#000003"}, {0, 3}},
      {{"#000010", "#00001a"}, {16, 26}},  // one hex name makes every name hex
      {{"#000001", "#001024", "#zz"}, {1}},  // 1024 and more, and no number, are left out
  };
  for (const Case& c : cases) {
    {
      // The inner scope destroys the writer before the file is opened for reading.
      V8FixtureWriter writer(path_);
      writer.Stream("Dgn~H", HeaderStream(1596, false, 95));
      writer.Enter("Dgn-Md");
      for (const std::string& storage : c.storages) {
        writer.Enter(storage.c_str());
        writer.Stream("Dgn~Mh", ModelStream("M" + storage.substr(1), 7));
        writer.Leave();
      }
      writer.Leave();
    }
    DgnFile* file = Open(path_);
    ASSERT_NE(file, nullptr);
    std::vector<int32_t> models;
    for (int32_t position = 0; file->NextModel(&position);) models.push_back(position - 1);
    // The failure message reads the second storage name, so each case needs at least two.
    EXPECT_EQ(models, c.models) << c.storages[1];
    EXPECT_EQ(file->GetModelCount(), static_cast<int32_t>(c.models.size()));
    file->Close();
  }
}

TEST_F(DgnV8FixtureTest, ElementStreamsAreReadInTurnAndByTheirCounts) {
  const Bytes line = Record({.type = 3, .id = 200, .body = Bytes(72 + 48)});  // display header, 3D points
  // Flag 0x8000 marks the record deleted. It takes up one of the five places in "$1", yet the
  // expected total below counts only the four lines.
  const Bytes deleted = Record({.type = 3, .flags = 0x8000, .id = 201, .body = Bytes(8)});
  {
    V8FixtureWriter writer(path_);
    writer.Stream("Dgn~H", HeaderStream(1596, true, 95));
    writer.Enter("Dgn^Nm");
    writer.Stream("$1", ElementStream({line, deleted, line, line, line}, 5, 0));  // (5, 3, 1, 0)
    writer.Stream("$2", ElementStream({line}, 0, 0));                              // (0, 3, 1, 0): nothing
    writer.Stream("$4", ElementStream({line}, 1, 1));                              // no "$3": never read
    writer.Leave();
    writer.Enter("Dgn-Md");
    writer.Enter("#000000");
    writer.Stream("Dgn~Mh", ModelStream("Default", 9));
    writer.Enter("Dgn^G");
    Bytes cut = ElementStream({line, line, line}, 3, 3);
    // A zlib stream closes with a 4-byte checksum, so cutting 8 bytes takes compressed data as
    // well. How many of the three lines still come out whole is left open, hence the range checked
    // below.
    cut.resize(cut.size() - 8);  // its zlib stream ends early
    writer.Stream("$1", cut);
    writer.Leave();
    writer.Leave();
    writer.Leave();
  }
  DgnFile* file = Open(path_);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Is3D());
  // Four lines, the model header, and what the cut stream held whole.
  EXPECT_GE(file->GetElementsRead(), 5u);
  // The upper bound is 4 lines, 1 model header and at most the 3 lines of the cut stream.
  EXPECT_LE(file->GetElementsRead(), 8u);
  // Only the cut stream counts as damaged; the zero count of "$2" and the unreached "$4" do not.
  EXPECT_EQ(file->GetDamagedStreams(), 1u);
  // The lookup ignores case but needs the whole name, and gives -1 when no model matches.
  EXPECT_EQ(file->FindModelByName("default"), 0);
  EXPECT_EQ(file->FindModelByName("defaul"), -1);
  EXPECT_EQ(ModelName(file, 0), "Default");
  EXPECT_EQ(ModelName(file, 5), "");
  EXPECT_GE(file->GetNextElementId(), 201u);
  // Close returns the references left: two after AddRef, then 1, then 0. The file must not be used
  // after the 0.
  file->AddRef();
  EXPECT_EQ(file->Close(), 1);
  EXPECT_EQ(file->Close(), 0);
}

TEST_F(DgnV8FixtureTest, FilesWithoutAWholeHeaderAreRefused) {
  // Zero stands for a file with no header stream at all, 335 for a header that is too short.
  for (uint32_t header : {0u, 335u}) {
    {
      V8FixtureWriter writer(path_);
      if (header) writer.Stream("Dgn~H", HeaderStream(header, false, 95));
      // Written in both rounds, so the container is valid and has content, and only the header can
      // be the cause of the refusal.
      writer.Stream("Dgn~S", Bytes(208, 0xFF));
    }
    EXPECT_EQ(Open(path_), nullptr) << header;
  }
  lumen::testing::WriteText(path_, "not a compound file");
  EXPECT_EQ(Open(path_), nullptr);
  EXPECT_EQ(Open(dir_ / "missing.dgn"), nullptr);
  EXPECT_EQ(dgn_open_file_wide(nullptr), nullptr);
  // A file that was never read is not saved, nor one whose folder does not exist.
  DgnFile fresh;
  const std::string target = dir_ / "out.dgn";
  EXPECT_FALSE(fresh.SaveAs(std::u16string(target.begin(), target.end()).c_str()));
  {
    V8FixtureWriter writer(path_);
    writer.Stream("Dgn~H", HeaderStream(1596, false, 95));
  }
  DgnFile* file = Open(path_);
  ASSERT_NE(file, nullptr);
  const std::string nowhere = dir_ / "no/such/folder.dgn";
  EXPECT_FALSE(file->SaveAs(std::u16string(nowhere.begin(), nowhere.end()).c_str()));
  // The same target was refused for the unread file above, so success here shows that the path was
  // not the cause. It also shows that a failed save leaves the file able to be saved elsewhere.
  EXPECT_TRUE(file->SaveAs(std::u16string(target.begin(), target.end()).c_str()));
  file->Close();
}

// Entries the toolkit does not read inside the element and index storages go back as they were;
// python3-olefile reads both files.
TEST_F(DgnV8FixtureTest, UnknownEntriesOfElementAndIndexStoragesAreSavedUnchanged) {
  const Bytes line = Record({.type = 3, .id = 200, .body = Bytes(72 + 48)});
  {
    V8FixtureWriter writer(path_);
    writer.Stream("Dgn~H", HeaderStream(1596, false, 95));
    writer.Enter("Dgn^Nm");
    writer.Stream("$1", ElementStream({line}, 1, 1));
    writer.Stream("$3", ElementStream({line, line}, 2, 2));  // no "$2": not read, but kept
    // Compound files keep streams under 4096 bytes in a shared mini stream and larger ones in
    // sectors of their own. At 70000 bytes this entry takes the second way, the other unknown
    // entries the first.
    writer.Stream("Notes", Bytes(70000, 0x5A));
    writer.Enter("Sub");
    writer.Stream("Inner", Bytes(9, 1));
    writer.Leave();
    writer.Leave();
    writer.Enter("Dgn^Ix");
    writer.Stream("Other", Bytes(33, 2));
    writer.Leave();
    writer.Enter("Dgn-Md");
    writer.Enter("#000000");
    writer.Stream("Dgn~Mh", ModelStream("Default", 9));
    writer.Enter("Dgn^G");
    writer.Stream("Extra", Bytes(5, 3));
    writer.Leave();
    writer.Leave();
    writer.Leave();
  }
  DgnFile* file = Open(path_);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->KeptEveryEntry());
  const std::string saved = dir_ / "saved.dgn";
  ASSERT_TRUE(file->SaveAs(std::u16string(saved.begin(), saved.end()).c_str()));
  file->Close();
  const char* script =
      "import olefile, sys, zlib\n"
      "for path in sys.argv[1:]:\n"
      "    ole = olefile.OleFileIO(path)\n"
      "    for e in ('Dgn^Nm/$3', 'Dgn^Nm/Notes', 'Dgn^Nm/Sub/Inner', 'Dgn^Ix/Other', 'Dgn-Md/#000000/Dgn^G/Extra'):\n"
      "        print(e, zlib.crc32(ole.openstream(e).read()) if ole.exists(e) else 'missing')\n";
  const auto original = lumen::testing::RunCommand({"/usr/bin/python3", "-c", script, path_});
  const auto written = lumen::testing::RunCommand({"/usr/bin/python3", "-c", script, saved});
  ASSERT_EQ(original.status, 0) << original.err;
  // Without this check an entry absent from both files would print "missing" twice and pass as
  // unchanged.
  EXPECT_EQ(original.out.find("missing"), std::string::npos) << original.out;
  EXPECT_EQ(written.out, original.out);
}

}  // namespace
}  // namespace dgn
