// PostScript and EPS through the Ghostscript renderer: pages of groff and gnuplot files against
// Ghostscript's own pictures of them, their texts, programs that never end or draw without end, and
// the readers of what the interpreter writes.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ghostscript_renderer.h"
#include "ghostscript_text.h"
#include "ppm_picture.h"
#include "gdi/metafile.h"
#include "stellent_fixtures.h"

namespace lumen::stellent {
namespace {

using testing::GhostscriptPage;
using testing::PlayPage;

std::vector<uint8_t> Record(PageRenderer& renderer, int index, DrawnPage* page, std::string* error, HRESULT* hr) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  *hr = renderer.DrawPage(index, dc, page, error);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  return bytes;
}

std::string AllText(const DrawnPage& page) {
  std::string all;
  for (const PageText& t : page.texts) all += t.text + "\n";
  return all;
}

// Each page recorded by the renderer, played at 200 dpi, against Ghostscript's picture of it.
void ExpectPagesLikeGhostscript(const std::string& file, bool eps, int pages) {
  GhostscriptRenderer renderer(eps);
  std::string error;
  ASSERT_EQ(renderer.Open(file, &error), S_OK) << error;
  ASSERT_EQ(renderer.PageCount(), pages);
  for (int i = 0; i < pages; ++i) {
    std::optional<testing::Picture> reference = GhostscriptPage(file, i + 1, eps);
    ASSERT_TRUE(reference) << "page " << i + 1;
    DrawnPage drawn;
    HRESULT hr = E_FAIL;
    const std::vector<uint8_t> emf = Record(renderer, i, &drawn, &error, &hr);
    ASSERT_EQ(hr, S_OK) << error;
    EXPECT_NEAR(drawn.width, reference->width * 72.0 / 200, 0.5);
    EXPECT_NEAR(drawn.height, reference->height * 72.0 / 200, 0.5);
    const testing::Picture ours = PlayPage(emf, reference->width, reference->height);
    EXPECT_LT(lumen::gdi::test::Mismatch(ours, *reference, 2, 60), 0.002) << "page " << i + 1;
  }
}

TEST(GhostscriptRenderer, GroffPagesLookAsGhostscriptDrawsThemAndKeepTheirTexts) {
  const lumen::testing::TempDir dir;
  const std::string file = testing::GroffManPage(dir);
  if (file.empty()) GTEST_SKIP() << "groff is missing";
  const int pages = testing::GhostscriptPageCount(file);
  ASSERT_GE(pages, 3);
  ExpectPagesLikeGhostscript(file, false, pages);

  GhostscriptRenderer renderer(false);
  std::string error;
  ASSERT_EQ(renderer.Open(file, &error), S_OK);
  DrawnPage first, last;
  HRESULT hr = E_FAIL;
  Record(renderer, 0, &first, &error, &hr);
  Record(renderer, pages - 1, &last, &error, &hr);
  EXPECT_NE(AllText(first).find("wrentest"), std::string::npos) << AllText(first);
  EXPECT_NE(AllText(last).find("option45"), std::string::npos);
  EXPECT_EQ(AllText(first).find("option45"), std::string::npos);
  // The header line of groff's page stands at its top, inside the page.
  ASSERT_FALSE(first.texts.empty());
  EXPECT_LT(first.texts[0].top, 100);
  EXPECT_GT(first.texts[0].left, 36);
  EXPECT_EQ(renderer.DrawPage(pages, nullptr, &last, &error), E_INVALIDARG);
  DrawnPage again;
  const std::vector<uint8_t> emf = Record(renderer, 1, &again, &error, &hr);
  EXPECT_LT(emf.size(), 1u << 20) << "a page of black text on white is one bit a pixel";
}

// The first page is drawn beside the text run at open, and shows before any other page is drawn;
// the next run draws a batch.
TEST(GhostscriptRenderer, TheFirstPageIsDrawnAloneThenPagesComeInBatches) {
  const lumen::testing::TempDir dir;
  const lumen::testing::TempDir temp;
  lumen::testing::ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  const std::string file = testing::GroffManPage(dir);
  if (file.empty()) GTEST_SKIP() << "groff is missing";
  auto waiting_pictures = [&] {
    int count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(temp.path()))
      count += e.path().extension() == ".ppm";
    return count;
  };
  GhostscriptRenderer renderer(false);
  std::string error;
  ASSERT_EQ(renderer.Open(file, &error), S_OK) << error;
  ASSERT_GT(renderer.PageCount(), 2);
  EXPECT_EQ(waiting_pictures(), 1) << "page 1 is not waiting when the open ends";
  DrawnPage page;
  HRESULT hr = E_FAIL;
  Record(renderer, 0, &page, &error, &hr);
  ASSERT_EQ(hr, S_OK) << error;
  EXPECT_EQ(waiting_pictures(), 0) << "pages drawn before the first one showed";
  Record(renderer, 1, &page, &error, &hr);
  ASSERT_EQ(hr, S_OK) << error;
  EXPECT_EQ(waiting_pictures(), std::min(renderer.PageCount() - 1, GhostscriptRenderer::kBatchPages) - 1);
}

TEST(GhostscriptRenderer, AnEpsPlotIsThePictureOfItsBoundingBox) {
  const lumen::testing::TempDir dir;
  const std::string file = testing::GnuplotEps(dir);
  if (file.empty()) GTEST_SKIP() << "gnuplot is missing";
  ExpectPagesLikeGhostscript(file, true, 1);
}

// Programs that never finish are stopped at the time limit, with a message that says so; the
// interpreter's own errors are named.
TEST(GhostscriptRenderer, ProgramsThatDoNotEndAreStoppedInTime) {
  const lumen::testing::TempDir dir;
  struct Case {
    const char* name;
    const char* program;
    const char* message;
  } cases[] = {
      {"loop", "%!PS-Adobe-3.0\n{ 1 pop } loop\n", "stopped after 2 seconds"},
      {"image", "%!PS-Adobe-3.0\n/s 4096 string def 600 800 scale\n"
                "1000000 1000000 8 [1000000 0 0 1000000 0 0] { s } image showpage\n",
       "stopped after 2 seconds"},
      {"undefined", "%!PS-Adobe-3.0\nnosuchoperator showpage\n", "undefined"},
  };
  for (const Case& c : cases) {
    const std::string file = dir / (std::string(c.name) + ".ps");
    lumen::testing::WriteText(file, c.program);
    GhostscriptLimits limits;
    limits.seconds = 2;
    GhostscriptRenderer renderer(false, limits);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(renderer.Open(file, &error), E_FAIL) << c.name;
    const auto took = std::chrono::steady_clock::now() - start;
    // Far less than the program would run for; loose enough for a busy machine.
    EXPECT_LT(took, std::chrono::seconds(30)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

// The parent process id of a process, from its stat line ("pid (name) state ppid ..."); -1 if gone.
pid_t ParentOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 1));
  char state = 0;
  long parent = -1;
  rest >> state >> parent;
  return static_cast<pid_t>(parent);
}

// The interpreter runs in a program of ours started afresh, never in a copy of this process with its
// threads; the copy would run this test's program.
TEST(GhostscriptProcess, TheInterpreterRunsInAProgramOfItsOwn) {
  const lumen::testing::TempDir dir;
  const std::string file = dir / "loop.ps";
  lumen::testing::WriteText(file, "%!PS-Adobe-3.0\n{ 1 pop } loop\n");
  std::string program;
  std::error_code self_error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", self_error).string();
  std::thread watcher([&] {
    for (int tries = 0; tries < 400 && program.empty(); ++tries) {
      for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos || ParentOf(pid) != getpid()) continue;
        std::error_code ec;
        const std::string seen = std::filesystem::read_symlink(entry.path() / "exe", ec).string();
        // Between fork and exec the child is still this program for a moment; a busy machine can show
        // that moment, so only a child that stays this program to the last try counts as one.
        if (seen == self && tries < 399) break;
        program = seen;
        // Seen: the loop need not run to its time limit.
        kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
  GhostscriptLimits limits;
  limits.seconds = 10;
  const GhostscriptResult result =
      RunGhostscript({"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "-f", file}, limits, dir.path());
  watcher.join();
  EXPECT_TRUE(program.ends_with(std::string("/") + kGhostscriptChildName)) << program;
  EXPECT_NE(result.status, GhostscriptStatus::Done);
}

TEST(PpmPicture, ABrokenOrHugePictureIsRefused) {
  DibPicture picture;
  struct Case {
    std::string file;
    bool ok;
  } cases[] = {
      {"P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06", true},
      {"P6 # comment\n2 1 255 \x01\x02\x03\x04\x05\x06", true},
      {"P6\n2 1\n255\n\x01\x02\x03\x04\x05", false},      // short
      {"P5\n2 1\n255\n\x01\x02", false},                  // gray
      {"P6\n2 1\n65535\n\x01\x02\x03\x04\x05\x06", false},  // 16 bits
      {"P6\n20000 20000\n255\n", false},                   // larger than the bound
      {"P6\n99999999999 1\n255\n", false},
      {"P6\n", false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file(c.file.begin(), c.file.end());
    EXPECT_EQ(ReadPpmPicture(file, 100'000'000, &picture), c.ok) << c.file;
  }
}

// The fewest bits a pixel that hold the picture's colours, each pixel its colour's index.
TEST(PpmPicture, TakesTheFewestBitsThatHoldItsColours) {
  auto ppm = [](int width, int height, auto colour) {
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    for (int i = 0; i < width * height; ++i) {
      const uint32_t c = colour(i);
      file.insert(file.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
    return file;
  };
  DibPicture picture;
  ASSERT_TRUE(ReadPpmPicture(ppm(9, 2, [](int i) { return i % 3 ? 0xFFFFFFu : 0u; }), 100, &picture));
  EXPECT_EQ(picture.bitCount, 1);
  ASSERT_EQ(picture.palette.size(), 2u);
  EXPECT_EQ(picture.palette[1].rgbRed, 255);
  // Rows of 4 bytes, the bottom row first; pixels 0, 3, 6 black (index 0) in each row of nine.
  EXPECT_EQ(picture.rows, (std::vector<uint8_t>{0x6D, 0x80, 0, 0, 0x6D, 0x80, 0, 0}));
  ASSERT_TRUE(ReadPpmPicture(ppm(3, 1, [](int i) { return 0x010203u * uint32_t(i + 1); }), 100, &picture));
  EXPECT_EQ(picture.bitCount, 4);
  EXPECT_EQ(picture.rows, (std::vector<uint8_t>{0x01, 0x20, 0, 0}));
  ASSERT_TRUE(ReadPpmPicture(ppm(20, 1, [](int i) { return uint32_t(i) * 10; }), 100, &picture));
  EXPECT_EQ(picture.bitCount, 8);
  EXPECT_EQ(picture.rows[19], 19);
  ASSERT_TRUE(ReadPpmPicture(ppm(300, 1, [](int i) { return uint32_t(i); }), 1000, &picture));
  EXPECT_EQ(picture.bitCount, 24);
  EXPECT_TRUE(picture.palette.empty());
  EXPECT_EQ(picture.rows[3 * 299], 299 & 0xFF) << "blue first";
  EXPECT_EQ(picture.rows[3 * 299 + 1], 1);
}

TEST(GhostscriptText, SpansBecomeTextsOfTheirPages) {
  const std::string xml =
      "<page>\n</page>\n<page>\n<span bbox=\"72 770 156 770\" font=\"Times-Roman\" size=\"10.0000\">\n"
      "<char bbox=\"72 770 81 770\" c=\"A\"/>\n<char c=\"&amp;\"/><char c=\"&lt;\"/><char c=\"&#x20AC;\"/>"
      "<char c=\" \"/>\n</span>\n<span bbox=\"bad\"><char c=\"x\"/></span>\n</page>\n<page>\n</page>\n";
  std::vector<std::vector<PageText>> pages = ReadGhostscriptTexts(xml, 100);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages[0].empty());
  ASSERT_EQ(pages[1].size(), 1u);
  EXPECT_EQ(pages[1][0].text, "A&<\xE2\x82\xAC");
  EXPECT_DOUBLE_EQ(pages[1][0].top, 762);
  EXPECT_DOUBLE_EQ(pages[1][0].bottom, 772);
  EXPECT_EQ(ReadGhostscriptTexts(xml, 2).size(), 2u);
  EXPECT_TRUE(ReadGhostscriptTexts("<page><span bbox=\"1 2 3 4\"><char c=\"a", 10)[0].empty());
}

}  // namespace
}  // namespace lumen::stellent
