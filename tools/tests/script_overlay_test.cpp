// Two corpus Visio drawings laid over each other by a script, as a host page would ask for it: the
// window's picture shows the background's drawing in blue and the overlay's in red; closing the
// background leaves a window that shows the other drawing alone, in blue.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "control/content/tests/dib_test_util.h"
#include "testing/test_support.h"

namespace {

using lumen::testing::CommandResult;

class ScriptOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    const CommandResult registered =
        lumen::testing::RegisterModules(LUMEN_REGSVR_PATH, std::string(LUMEN_MODULE_PATH) + "|" + LUMEN_ENGINE_MODULES);
    ASSERT_EQ(registered.status, 0) << registered.out << registered.err;
  }
  lumen::testing::TempDir dir_;
};

// Whether the drawing area of the picture holds blue and red pixels; the bands above and below it
// are left out, because the tool bars' colour buttons show red too. Texts drawn small are smoothed:
// their pixels are the colour over white by a share, a clear tint of it.
std::string BlueAndRed(const std::string& png) {
  return lumen::control::test::Pillow(
      "im = Image.open(sys.argv[1]).convert('RGB')\n"
      "w, h = im.size\n"
      "px = list(im.crop((0, h * 22 // 100, w, h * 83 // 100)).getdata())\n"
      "blue = sum(1 for (r, g, b) in px if b > 150 and b - max(r, g) > 60)\n"
      "red = sum(1 for (r, g, b) in px if r > 150 and r - max(g, b) > 60)\n"
      "print(blue > 0, red > 0)\n",
      {png});
}

// Shares of the drawing area in full blue, full red and near black, as "0.003 0.006 0.018".
std::string ColourShares(const std::string& png) {
  return lumen::control::test::Pillow(
      "im = Image.open(sys.argv[1]).convert('RGB')\n"
      "w, h = im.size\n"
      "px = list(im.crop((0, h * 22 // 100, w, h * 83 // 100)).getdata())\n"
      "blue = sum(1 for (r, g, b) in px if b > 180 and r < 80 and g < 80)\n"
      "red = sum(1 for (r, g, b) in px if r > 180 and g < 80 and b < 80)\n"
      "dark = sum(1 for (r, g, b) in px if r < 60 and g < 60 and b < 60)\n"
      "print('%.3f %.3f %.3f' % (blue / len(px), red / len(px), dark / len(px)))\n",
      {png});
}

// Two plans whose pages are filled, compared: each stays readable, its lines in its colour and its
// fills a light tint of it, instead of one solid block of red over a dark one; and the plan left after
// the other closes is no solid blue block either.
TEST_F(ScriptOverlay, FilledPlansComparedStayReadable) {
  if (!lumen::control::test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  const std::string corpus = lumen::testing::CorpusDir() + "/visio/";
  const std::string five = corpus + "lv_Visio5PlanWithDimensions.vsd", six = corpus + "lv_Visio6PlanWithDimensions.vsd";
  if (!std::filesystem::exists(five) || !std::filesystem::exists(six)) GTEST_SKIP() << "no corpus at " << corpus;
  const std::string both = dir_ / "both.png", after = dir_ / "after.png";
  const std::string script = "SingleDocumentMode = false\n"
                             "CompareFiles(\"" + five + "\", \"" + six + "\")\nwait LoadComplete 60\n"
                             "snapshot \"" + both + "\"\n"
                             "FileClose(\"" + five + "\")\n"
                             "snapshot \"" + after + "\"\n";
  const std::string path = dir_ / "plans.script";
  lumen::testing::WriteText(path, script);
  const CommandResult run = lumen::testing::RunCommand({LUMEN_SCRIPT_PATH, "--size", "900x700", path});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  double blue = 0, red = 0, dark = 0;
  const std::string shares = ColourShares(both);
  ASSERT_EQ(std::sscanf(shares.c_str(), "%lf %lf %lf", &blue, &red, &dark), 3) << shares;
  EXPECT_GT(blue, 0) << shares;
  EXPECT_GT(red, 0) << shares;
  // Lines and texts only: a filled page in full colour covers a fifth of the area, its overlap a tenth.
  EXPECT_LT(blue, 0.05) << shares;
  EXPECT_LT(red, 0.05) << shares;
  EXPECT_LT(dark, 0.05) << shares;
  const std::string left = ColourShares(after);
  ASSERT_EQ(std::sscanf(left.c_str(), "%lf %lf %lf", &blue, &red, &dark), 3) << left;
  EXPECT_GT(blue, 0) << left;
  EXPECT_LT(blue, 0.05) << left;
  EXPECT_EQ(red, 0) << left;
}

TEST_F(ScriptOverlay, TwoDrawingsShowInTheirColoursAndClosingOneLeavesTheOther) {
  if (!lumen::control::test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  const std::string corpus = lumen::testing::CorpusDir() + "/visio/";
  const std::string plan = corpus + "lv_Visio5PlanWithDimensions.vsd";
  const std::string fields = corpus + "lv_Visio11TextFieldsWithUnits.vsd";
  if (!std::filesystem::exists(plan) || !std::filesystem::exists(fields)) GTEST_SKIP() << "no corpus at " << corpus;
  const std::string both = dir_ / "both.png", after = dir_ / "after.png";
  const std::string script = "SingleDocumentMode = false\n"
                             "LocalSource = \"" + plan + "\"\nwait LoadComplete 60\n"
                             "LocalSource = \"" + fields + "\"\nwait LoadComplete 60\n"
                             "CreateOverlay(0)\nwait LoadComplete 60\n"
                             "LoadedFiles\nexpect 3\n"
                             "snapshot \"" + both + "\"\n"
                             "FileClose(\"" + plan + "\")\n"
                             "LoadedFiles\nexpect 2\n"
                             "snapshot \"" + after + "\"\n";
  const std::string path = dir_ / "overlay.script";
  lumen::testing::WriteText(path, script);
  const CommandResult run = lumen::testing::RunCommand({LUMEN_SCRIPT_PATH, "--size", "640x480", path});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("event FileActivate(FileName=\"Compare 1\")"), std::string::npos) << run.out;
  EXPECT_EQ(BlueAndRed(both), "True True\n");
  EXPECT_EQ(BlueAndRed(after), "True False\n") << "the drawing left is the background now";
}

// CompareFiles with two raster files and nothing else open: a window named "Compare 1" in which the
// first page shows in blue and the second in red (where they agree, both colours make another).
TEST_F(ScriptOverlay, TwoRasterFilesCompareInTheirColours) {
  if (!lumen::control::test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  const std::string corpus = lumen::testing::CorpusDir() + "/tiff/";
  const std::string first = corpus + "pil_g4_orientation_3.tif", second = corpus + "pil_g4-fillorder-lsb.tif";
  if (!std::filesystem::exists(first) || !std::filesystem::exists(second)) GTEST_SKIP() << "no corpus at " << corpus;
  const std::string picture = dir_ / "compare.png";
  const std::string script = "SingleDocumentMode = false\n"
                             "CompareFiles(\"" + first + "\", \"" + second + "\")\nwait LoadComplete 60\n"
                             "snapshot \"" + picture + "\"\n";
  const std::string path = dir_ / "compare.script";
  lumen::testing::WriteText(path, script);
  const CommandResult run = lumen::testing::RunCommand({LUMEN_SCRIPT_PATH, "--size", "640x480", path});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("event FileActivate(FileName=\"Compare 1\")"), std::string::npos) << run.out;
  EXPECT_EQ(BlueAndRed(picture), "True True\n");
  // Kept beside the build for a person to look at.
  const std::string kept = std::string(LUMEN_BINARY_DIR) + "/testtmp";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file(picture, kept + "/raster-compare.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
