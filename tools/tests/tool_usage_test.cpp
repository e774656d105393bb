// Every program of the system as a person meets it on the command line: --help gives the usage on
// standard output and status 0, an unknown option the usage on standard error and status 2, and
// neither is ever taken as a file name. kvdump loads a page by its number, kvdump and lumenrender
// show every model of a DGN file, and lumenscript's off-screen window has the size it was asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace {

using lumen::testing::CommandOptions;
using lumen::testing::CommandResult;
using lumen::testing::RunCommand;

const char* const kTools[] = {LUMEN_CFBDUMP_PATH,    LUMEN_KVDUMP_PATH,         LUMEN_LSCLASSES_PATH,
                              LUMEN_RENDER_PATH,     LUMEN_SCRIPT_PATH,         LUMEN_MARKUPDUMP_PATH,
                              LUMEN_REGSVR_PATH,     LUMEN_SAMPLE_DRAWING_PATH, LUMEN_VIEWERHOST_PATH,
                              LUMEN_DGNDUMP_PATH,    LUMEN_SWDUMP_PATH,         LUMEN_VRMLDUMP_PATH,
                              LUMEN_PRISMDUMP_PATH,  LUMEN_FONT_BUILDER_PATH};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(ToolUsage, HelpIsAnsweredAndAnUnknownOptionRefusedWithoutTouchingAFile) {
  lumen::testing::TempDir dir;
  CommandOptions options;
  options.workDir = dir.path();
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    const CommandResult help = RunCommand({"timeout", "30", tool, "--help"}, options);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(Lower(help.out).find("usage: "), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--no-such-option"},
                                                 std::vector<std::string>{"--no-such-option", "file.stl"}}) {
      std::vector<std::string> argv = {"timeout", "30", tool};
      argv.insert(argv.end(), args.begin(), args.end());
      const CommandResult unknown = RunCommand(argv, options);
      EXPECT_EQ(unknown.status, 2) << unknown.err;
      EXPECT_EQ(unknown.out, "");
      EXPECT_NE(unknown.err.find("--no-such-option"), std::string::npos) << unknown.err;
      EXPECT_NE(Lower(unknown.err).find("usage: "), std::string::npos) << unknown.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "an option became a file";
  }
}

class ToolPages : public ::testing::Test {
 protected:
  void SetUp() override {
    const CommandResult registered = lumen::testing::RegisterModules(LUMEN_REGSVR_PATH, LUMEN_ALL_MODULES);
    ASSERT_EQ(registered.status, 0) << registered.out << registered.err;
  }
  lumen::testing::TempDir dir_;
};

TEST_F(ToolPages, KvdumpLoadsAPageByItsNumber) {
  const std::string file = dir_ / "two.ps";
  lumen::testing::WriteText(file, "%!PS-Adobe-3.0\n/Times-Roman findfont 20 scalefont setfont\n"
                                  "72 700 moveto (one) show showpage\n72 700 moveto (two) show showpage\n");
  const CommandResult dump = RunCommand({LUMEN_KVDUMP_PATH, "--node", "2", file});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("[2] node\n      NodeID = 2 [flags 2]\n      Loaded = true"), std::string::npos) << dump.out;
  const CommandResult past = RunCommand({LUMEN_KVDUMP_PATH, "--node", "3", file});
  EXPECT_EQ(past.status, 3) << past.err;
  EXPECT_NE(past.err.find("node 3 of \"Contents\": failed"), std::string::npos) << past.err;
}

// A corpus design file of eleven models, its active model "MasterPlan" first: each is a layout of
// its own. The names are those python3-olefile finds in the file's model headers.
TEST_F(ToolPages, KvdumpAndLumenrenderShowEveryModelOfADesignFile) {
  const std::string file = lumen::testing::CorpusDir() + "/dgn/bsi_AnnotationAttachment_Section_Plan_Elevation.dgn";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  const std::vector<std::string> models = {"MasterPlan", "Default", "Top_Bottom", "Front_Back",
                                           "Right_Left", "Section", "Section [Sheet]", "Elevation",
                                           "Elevation [Sheet]", "Plan", "Plan [Sheet]"};
  const CommandResult dump = RunCommand({LUMEN_KVDUMP_PATH, file});
  ASSERT_EQ(dump.status, 0) << dump.err;
  size_t at = 0;
  for (const std::string& model : models) {
    // Each contents node names its model and holds the model's node, loaded, with its main block.
    at = dump.out.find("LayoutName = \"" + model + "\"", at);
    ASSERT_NE(at, std::string::npos) << model << "\n" << dump.out;
    const size_t node = dump.out.find("[\"Default\"] node\n", at);
    ASSERT_NE(node, std::string::npos) << model;
    EXPECT_EQ(dump.out.find("contents\n", at), dump.out.find("contents\n", node)) << model << ": no node of its own";
    EXPECT_NE(dump.out.find("Loaded = true", node), std::string::npos);
    EXPECT_NE(dump.out.find("[10000] 2D block", node), std::string::npos);
  }

  const std::string out = dir_ / "pictures";
  std::filesystem::create_directory(out);
  const CommandResult render = RunCommand({LUMEN_RENDER_PATH, "--out", out, file});
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_NE(render.out.find(": 11 pages in 11 layouts, KvFilterMicrostationV8\n"), std::string::npos) << render.out;
  const std::string stem = out + "/bsi_AnnotationAttachment_Section_Plan_Elevation-";
  for (size_t i = 0; i < models.size(); ++i) {
    const std::string picture = stem + std::to_string(i + 1) + ".png";
    EXPECT_NE(render.out.find("page " + std::to_string(i + 1) + ": " + picture + ", layout \"" + models[i] + "\"\n"),
              std::string::npos)
        << render.out;
    EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
  }
  // Two models are two drawings; the pages ask for by number go through the layouts.
  EXPECT_NE(lumen::testing::ReadBytes(stem + "1.png"), lumen::testing::ReadBytes(stem + "2.png"));
  std::filesystem::remove_all(out);
  std::filesystem::create_directory(out);
  const CommandResult some = RunCommand({LUMEN_RENDER_PATH, "--out", out, "--pages", "3,10-11", file});
  ASSERT_EQ(some.status, 0) << some.err;
  EXPECT_NE(some.out.find("page 10: " + stem + "10.png, layout \"Plan\"\n"), std::string::npos) << some.out;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 3);
}

// The size of a PNG file from its header: width and height, big-endian, at bytes 16 and 20.
std::pair<int, int> PngSize(const std::string& path) {
  const std::vector<uint8_t> bytes = lumen::testing::ReadBytes(path);
  if (bytes.size() < 24) return {0, 0};
  auto at = [&](size_t i) { return int(bytes[i]) << 24 | int(bytes[i + 1]) << 16 | int(bytes[i + 2]) << 8 | bytes[i + 3]; };
  return {at(16), at(20)};
}

TEST_F(ToolPages, AnOffscreenScriptWindowHasTheAskedSize) {
  for (const auto& [size, width, height] :
       {std::tuple{"1000x700", 1000, 700}, std::tuple{"1600x1200", 1600, 1200}, std::tuple{"320x200", 320, 200}}) {
    SCOPED_TRACE(size);
    const std::string script = dir_ / "snap.txt", picture = dir_ / "window.png";
    lumen::testing::WriteText(script, "snapshot \"" + picture + "\"\n");
    const CommandResult run = RunCommand({LUMEN_SCRIPT_PATH, "--size", size, script});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PngSize(picture), std::make_pair(width, height));
  }
}

}  // namespace
