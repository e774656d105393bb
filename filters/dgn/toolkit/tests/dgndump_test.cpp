// dgndump on the corpus's V8 files, counted and their tables read against the python readers, and on arguments and files it
// cannot use: bad arguments, unreadable files, cut and damaged copies.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dgn_corpus_files.h"
#include "dgn_v8_fixture.h"
#include "testing/test_support.h"

namespace {

using dgn::testing::Bytes;
using dgn::testing::ElementStream;
using dgn::testing::HeaderStream;
using dgn::testing::Record;
using dgn::testing::V8FixtureWriter;
using lumen::testing::RunCommand;

lumen::testing::CommandResult Dump(const std::vector<std::string>& args) {
  std::vector<std::string> argv{DGN_DUMP_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv);
}

// "TYPE COUNT" lines in type order, summed over every group of the summary.
std::string TypeCounts(const std::string& summary) {
  std::map<int, int> counts;
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) {
    int type, count;
    if (std::sscanf(line.c_str(), "  type %d: %d", &type, &count) == 2) counts[type] += count;
  }
  std::ostringstream text;
  for (const auto& [type, count] : counts) text << type << " " << count << "\n";
  return text.str();
}

class DgnDumpCorpusTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DgnDumpCorpusTest, CountsByTypeAreThoseOfThePythonReader) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/" + GetParam();
  const auto ours = Dump({"--summary", path});
  ASSERT_EQ(ours.status, 0) << ours.err;
  EXPECT_NE(ours.out.find("\nmodel "), std::string::npos);
  EXPECT_EQ(ours.out.find("damaged"), std::string::npos);
  const auto python = RunCommand({"/usr/bin/python3", std::string(DGN_TEST_SCRIPTS) + "/dgn_records.py", path});
  ASSERT_EQ(python.status, 0) << python.err;
  EXPECT_EQ(TypeCounts(ours.out), python.out);
}

// The active model, levels, colour table and views, as the python reader reads them from the records.
TEST_P(DgnDumpCorpusTest, TablesAreThoseOfThePythonReader) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/" + GetParam();
  const auto ours = Dump({"--summary", path});
  ASSERT_EQ(ours.status, 0) << ours.err;
  const size_t tables = ours.out.find("active model ");
  ASSERT_NE(tables, std::string::npos);
  const auto python = RunCommand({"/usr/bin/python3", std::string(DGN_TEST_SCRIPTS) + "/dgn_tables.py", path});
  ASSERT_EQ(python.status, 0) << python.err;
  EXPECT_EQ(ours.out.substr(tables), python.out);
  EXPECT_NE(python.out.find("\nview 0 "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    V8Files, DgnDumpCorpusTest,
    ::testing::ValuesIn(dgn::testing::kV8CorpusFiles),
    dgn::testing::CorpusTestName);

TEST(DgnDumpTest, TheFullDumpFollowsTheCountsWithEveryElement) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/gdal_test_dgnv8.dgn";
  const auto summary = Dump({"--summary", path});
  const auto full = Dump({path});
  ASSERT_EQ(full.status, 0) << full.err;
  ASSERT_EQ(full.out.rfind(summary.out, 0), 0u);
  EXPECT_GT(full.out.size(), summary.out.size() + 84 * 2);
}

TEST(DgnDumpTest, ArgumentsAndFilesItCannotUse) {
  lumen::testing::TempDir dir;
  const std::string text = dir / "text.dgn";
  lumen::testing::WriteText(text, "not a compound file");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{}, 1, "usage"},
      {{"--summary"}, 1, "usage"},
      {{"--bogus", text}, 2, "unknown option"},
      {{text, text}, 1, "usage"},
      {{dir / "missing.dgn"}, 2, "missing.dgn"},
      {{dir.path()}, 2, ""},
      {{text}, 2, "not a V8 design file"},
  };
  for (const Case& c : cases) {
    const auto run = Dump(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Dump({"--help"}).status, 0);
}

TEST(DgnDumpTest, CutAndDamagedCopiesAreRefusedOrMarkedDamaged) {
  lumen::testing::TempDir dir;
  const std::string copy = dir / "copy.dgn";
  const Bytes whole = lumen::testing::ReadBytes(lumen::testing::CorpusDir() + "/dgn/bsi_REFERENCE_2005.dgn");
  for (size_t keep : {size_t(0), size_t(511), size_t(512), whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
    lumen::testing::WriteBytes(copy, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(keep)));
    const auto run = Dump({copy});
    // Refused, or read as far as it goes; never a crash.
    EXPECT_TRUE(run.status == 2 || run.status == 0) << keep << run.err;
  }
  // An element stream whose zlib data is cut is read up to its last whole record and said to be damaged.
  {
    V8FixtureWriter writer(copy);
    writer.Stream("Dgn~H", HeaderStream(1596, false, 95));
    writer.Enter("Dgn^Nm");
    const Bytes line = Record({.type = 3, .id = 200, .body = Bytes(8)});
    Bytes cut = ElementStream({line, line, line}, 3, 3);
    cut.resize(cut.size() - 8);
    writer.Stream("$1", cut);
    writer.Leave();
  }
  const auto run = Dump({"--summary", copy});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("damaged: 1 element streams"), std::string::npos) << run.out;
}

}  // namespace
