// Documents of the document filter as a person shows them: the render tool hosts the viewer control,
// which opens the file through our engine and this filter and writes each page as a PNG file.
#include <gtest/gtest.h>

#include <filesystem>

#include "stellent_fixtures.h"

namespace lumen {
namespace {

using lumen::testing::CommandResult;
using lumen::testing::RunCommand;

class StellentRender : public ::testing::Test {
 protected:
  void SetUp() override {
    const CommandResult registered = lumen::testing::RegisterModules(LUMEN_REGSVR_PATH, LUMEN_VIEWER_MODULES);
    ASSERT_EQ(registered.status, 0) << registered.out << registered.err;
    out_ = dir_ / "out";
    std::filesystem::create_directory(out_);
  }
  // The share of a page picture's pixels that are dark: ink on the paper.
  static double Ink(const std::string& png) {
    auto picture = gdi::test::LoadPng(png);
    if (!picture) return -1;
    size_t dark = 0;
    for (COLORREF c : picture->pixels) dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
    return double(dark) / double(picture->pixels.size());
  }

  lumen::testing::TempDir dir_;
  std::string out_;
};

TEST_F(StellentRender, EveryPageOfAManPageAndOfAnRtfLetterIsWritten) {
  const std::string manPage = stellent::testing::GroffManPage(dir_);
  if (manPage.empty()) GTEST_SKIP() << "groff is missing";
  const int pages = stellent::testing::GhostscriptPageCount(manPage);
  const std::string letter = dir_ / "letter.rtf";
  lumen::testing::WriteText(letter, "{\\rtf1\\ansi {\\b Dear reader,}\\par\\page The second page.\\par}");
  struct Case {
    std::string file;
    int pages;
  } cases[] = {{manPage, pages}, {letter, 2}};
  for (const Case& c : cases) {
    const CommandResult run = RunCommand({LUMEN_RENDER_PATH, "--out", out_, "--size", "425x550", c.file});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(std::to_string(c.pages) + " pages, KvFilterStellent"), std::string::npos) << run.out;
    const std::string stem = std::filesystem::path(c.file).stem().string();
    for (int page = 1; page <= c.pages; ++page) {
      const double ink = Ink(out_ + "/" + stem + "-" + std::to_string(page) + ".png");
      EXPECT_GT(ink, 0.0005) << c.file << " page " << page;
      EXPECT_LT(ink, 0.3) << c.file << " page " << page;
    }
  }
}

}  // namespace
}  // namespace lumen
