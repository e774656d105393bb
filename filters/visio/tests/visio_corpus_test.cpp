// Every binary and XML drawing of the corpus, opened by kvdump and lumenrender, and drawn page by page
// by the filter; each page is compared with the same page as libvisio's own converter draws it
// (vsd2xhtml to SVG, rsvg-convert to PNG): where their ink lies and which words they show. The summary
// properties of the binary drawings are checked against what python3-olefile reads.
#include <QImage>
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "gdi_test_util.h"
#include "visio_fixture.h"

namespace lumen::visio::testing {
namespace {

using lumen::testing::CorpusDir;
using lumen::testing::FindProgram;
using lumen::testing::RunCommand;

std::vector<std::string> CorpusDrawings(const std::vector<std::string>& extensions) {
  std::vector<std::string> files;
  const std::string dir = CorpusDir() + "/visio";
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      for (const std::string& extension : extensions)
        if (name.size() > extension.size() && name.ends_with(extension)) files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool HaveOracle() {
  return !FindProgram("vsd2xhtml").empty() && !FindProgram("rsvg-convert").empty() &&
         RunCommand({"/usr/bin/python3", "-c", "import numpy, PIL, olefile"}).status == 0;
}

// A JSON number or string field of one line, as compare_pages.py prints them.
double Number(const std::string& line, const std::string& key) {
  std::smatch m;
  const std::regex pattern("\"" + key + "\": ([0-9.]+)");
  return std::regex_search(line, m, pattern) ? std::stod(m[1]) : -1;
}

class VisioCorpus : public VisioFilterTest {
 protected:
  void SetUp() override {
    lumen::testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_DUNLIN_PATH, LUMEN_VISIO_VIEWER_PATH});
  }

  // Our picture of a loaded page written as PNG (BASE.png), once more without its texts
  // (BASE-shapes.png), and the texts drawn on it (BASE.txt).
  void WritePage(IDispatch* node, const std::string& base) {
    const kv::ContentMetafile* metafile = Metafile(node);
    ASSERT_NE(metafile, nullptr);
    const int width = static_cast<int>(Attribute(node, "MediaMaxX").dblVal);
    const int height = static_cast<int>(Attribute(node, "MediaMaxY").dblVal);
    HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(metafile->bytes.size()), metafile->bytes.data());
    ASSERT_NE(handle, nullptr);
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(handle, sizeof header, &header);
    // The metafile's own bounds are where it was drawn.
    const RECT place{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1, header.rclBounds.bottom + 1};
    for (bool texts : {true, false}) {
      gdi::test::Canvas canvas(width, height, 32);
      EnumEnhMetaFile(
          canvas.dc(), handle,
          [](HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM withTexts) {
            if (withTexts || record->iType != EMR_EXTTEXTOUTW) PlayEnhMetaFileRecord(dc, table, record, handles);
            return 1;
          },
          reinterpret_cast<LPVOID>(static_cast<intptr_t>(texts)), &place);
      QImage image(width, height, QImage::Format_RGB32);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const COLORREF c = canvas.At(x, y);
          image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
      ASSERT_TRUE(image.save(QString::fromStdString(base + (texts ? ".png" : "-shapes.png")), "PNG"));
    }
    DeleteEnhMetaFile(handle);
    std::ofstream out(base + ".txt");
    for (const std::string& text : MetafileTexts(*metafile)) out << text << "\n";
  }
};

TEST_F(VisioCorpus, PagesAgreeWithLibvisiosOwnConverter) {
  if (!HaveOracle()) GTEST_SKIP() << "vsd2xhtml, rsvg-convert or python3 with numpy, PIL and olefile missing";
  const std::vector<std::string> drawings = CorpusDrawings({".vsd", ".vdx"});
  ASSERT_GE(drawings.size(), 6u);
  const std::string pictures = lumen::testing::PictureFolder("visio_corpus");
  for (const std::string& drawing : drawings) {
    SCOPED_TRACE(drawing);
    ASSERT_EQ(Open(drawing), S_OK);
    ComPtr<IDispatch> first;
    ASSERT_EQ(GetNode(Variant(), true, &first), S_OK);
    const LONG pages = Attribute(Contents().get(), "TotalNodes").lVal;
    ASSERT_GE(pages, 1);
    const std::string stem = drawing.substr(drawing.rfind('/') + 1);
    std::vector<std::string> argv = {"/usr/bin/python3", LUMEN_COMPARE_PAGES, drawing, pictures};
    for (LONG page = 1; page <= pages; ++page) {
      ComPtr<IDispatch> node;
      ASSERT_EQ(GetNode(Variant(static_cast<int32_t>(page)), true, &node), S_OK);
      const std::string base = pictures + "/" + stem + "-" + std::to_string(page);
      WritePage(node.get(), base);
      argv.push_back(std::to_string(page) + ":" + base);
    }
    lumen::testing::CommandResult run = RunCommand(argv);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    int compared = 0;
    while (std::getline(lines, line)) {
      SCOPED_TRACE(line);
      std::printf("%s\n", line.c_str());
      ++compared;
      // Our strokes and fills lie where theirs do, and theirs where ours do. What is left over are
      // things their picture lacks or has that the drawing has not (hatches, arrowheads we do not
      // draw, dots of dotted lines).
      if (Number(line, "ink_ours") + Number(line, "ink_theirs") > 0) {
        EXPECT_GE(Number(line, "ours_near_theirs"), 0.85);
        EXPECT_GE(Number(line, "theirs_near_ours"), 0.85);
      }
      // Square by square, which a share of the whole page hides: every part of their shapes has
      // ours there (an arc turned the wrong way, a shape left out or put elsewhere shows), and
      // ours has theirs but for a hatch their SVG cannot draw.
      EXPECT_EQ(Number(line, "tiles_lacking"), 0);
      EXPECT_LE(Number(line, "tiles_extra"), 1);
      // Every word they show, we show.
      EXPECT_EQ(Number(line, "words_found"), Number(line, "words"));
    }
    EXPECT_EQ(compared, pages);
  }
}

// A page at 100% (96 pixels an inch) as a person reads it: its texts smoothed as rsvg-convert smooths
// libvisio's SVG of it. Both pictures are kept (lv-100-ours.png, lv-100-theirs.png) to be looked at;
// the texts' edges are grey in ours about as often as in theirs.
TEST_F(VisioCorpus, TextsAtActualSizeAreSmoothedAsTheirs) {
  if (!HaveOracle()) GTEST_SKIP() << "vsd2xhtml, rsvg-convert or python3 with numpy, PIL and olefile missing";
  const std::string drawing = CorpusDir() + "/visio/lv_Visio11TextFieldsWithUnits.vsd";
  const std::string pictures = lumen::testing::PictureFolder("visio_corpus");
  const std::string theirs = pictures + "/lv-100-theirs.png", ours = pictures + "/lv-100-ours.png";
  // Their page: the first SVG page at rsvg-convert's 96 dpi; its size in inches is printed.
  const char* script =
      "import re, subprocess, sys\n"
      "out = subprocess.run(['vsd2xhtml', sys.argv[1]], capture_output=True, check=True).stdout.decode()\n"
      "svg = re.search(r'<svg:svg\\b.*?</svg:svg>', out, re.S).group(0)\n"
      "svg = svg.replace('<svg:', '<').replace('</svg:', '</').replace('xmlns:svg=', 'xmlns=')\n"
      "open(sys.argv[2] + '.svg', 'w').write(svg)\n"
      "subprocess.run(['rsvg-convert', '-b', 'white', sys.argv[2] + '.svg', '-o', sys.argv[2]], check=True)\n"
      "w, h = re.search(r'width=\"([0-9.]+)in\" height=\"([0-9.]+)in\"', svg).groups()\n"
      "print(w, h)\n";
  lumen::testing::CommandResult svg = RunCommand({"/usr/bin/python3", "-c", script, drawing, theirs});
  ASSERT_EQ(svg.status, 0) << svg.err;
  double inchesX = 0, inchesY = 0;
  ASSERT_EQ(std::sscanf(svg.out.c_str(), "%lf %lf", &inchesX, &inchesY), 2);

  ASSERT_EQ(Open(drawing), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(int32_t(1)), true, &node), S_OK);
  const kv::ContentMetafile* metafile = Metafile(node.get());
  ASSERT_NE(metafile, nullptr);
  // The page fills the drawing area at its top left corner: its pixels an inch there, scaled to 96.
  const double area = std::min(Attribute(node.get(), "MediaMaxX").dblVal / inchesX,
                               Attribute(node.get(), "MediaMaxY").dblVal / inchesY);
  const double k = 96 / area;
  HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(metafile->bytes.size()), metafile->bytes.data());
  ASSERT_NE(handle, nullptr);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(handle, sizeof header, &header);
  auto at = [k](LONG v) { return static_cast<LONG>(std::lround(v * k)); };
  const RECT place{at(header.rclBounds.left), at(header.rclBounds.top), at(header.rclBounds.right + 1),
                   at(header.rclBounds.bottom + 1)};
  const QImage their(QString::fromStdString(theirs));
  ASSERT_FALSE(their.isNull());
  gdi::test::Canvas canvas(their.width(), their.height(), 32);
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc(), handle, &place));
  DeleteEnhMetaFile(handle);
  QImage image(canvas.width(), canvas.height(), QImage::Format_RGB32);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const COLORREF c = canvas.At(x, y);
      image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  ASSERT_TRUE(image.save(QString::fromStdString(ours), "PNG"));
  // Of the pixels that are not paper, the share that is part ink, part paper (grey, neither near
  // white nor near the darkest): a jagged text has next to none.
  auto greyShare = [](const QImage& picture) {
    int inked = 0, grey = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const int v = qGray(picture.pixel(x, y));
        inked += v < 240;
        grey += v < 240 && v > 40;
      }
    return inked ? double(grey) / inked : 0.0;
  };
  const double mine = greyShare(image), rsvg = greyShare(their.convertToFormat(QImage::Format_RGB32));
  std::printf("grey share of the ink: ours %.3f, theirs %.3f\n", mine, rsvg);
  EXPECT_GT(mine, 0.6 * rsvg);
}

// The Letter plan (11 x 8.5 inches, landscape) is fitted by its height into the drawing area: its
// paper, and the white the page is drawn on, end at 11 inches; past them nothing is drawn.
TEST_F(VisioCorpus, APageIsWhiteOnItsPaperOnly) {
  ASSERT_EQ(Open(CorpusDir() + "/visio/lv_Visio6PlanWithDimensions.vsd"), S_OK);
  ComPtr<IDispatch> node;
  ASSERT_EQ(GetNode(Variant(int32_t(1)), true, &node), S_OK);
  const double lpi = Attribute(node.get(), "LpiX").dblVal;
  EXPECT_NEAR(Attribute(node.get(), "MediaMaxX").dblVal / lpi, 11.0, 1e-9);
  EXPECT_NEAR(Attribute(node.get(), "MediaMaxY").dblVal / lpi, 8.5, 1e-9);
  const kv::ContentMetafile* metafile = Metafile(node.get());
  ASSERT_NE(metafile, nullptr);
  HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(metafile->bytes.size()), metafile->bytes.data());
  ASSERT_NE(handle, nullptr);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(handle, sizeof header, &header);
  // Played at its own size onto a grey sheet as large as the whole drawing area.
  gdi::test::Canvas canvas(2200, 1500, 32);
  canvas.Clear(RGB(128, 128, 128));
  const RECT place{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1, header.rclBounds.bottom + 1};
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc(), handle, &place));
  DeleteEnhMetaFile(handle);
  const int paper = int(std::ceil(11 * lpi));
  EXPECT_LE(paper, 2200 - 100);
  int white_inside = 0, white_outside = 0;
  for (int y = 0; y < 1500; y += 10) {
    white_inside += canvas.At(paper - 3, y) == RGB(255, 255, 255);
    for (int x = paper + 1; x < 2200; x += 10) white_outside += canvas.At(x, y) == RGB(255, 255, 255);
  }
  EXPECT_GT(white_inside, 100) << "the paper's right edge is white";
  EXPECT_EQ(white_outside, 0) << "white past the paper's right edge at " << paper;
}

TEST_F(VisioCorpus, SummaryEqualsWhatOlefileReads) {
  if (!HaveOracle()) GTEST_SKIP() << "python3 with olefile missing";
  const char* script =
      "import olefile, sys\n"
      "names = {4: 'Author', 2: 'Title', 7: 'Template', 5: 'Keywords', 18: 'AppName', 9: 'RevNumber',\n"
      "         3: 'Subject', 6: 'Comments', 8: 'LastAuthor', 15: 'WordCount', 16: 'CharCount', 14: 'PageCount'}\n"
      "more = {2: 'Category', 15: 'Company', 14: 'Manager'}\n"
      "o = olefile.OleFileIO(sys.argv[1])\n"
      "for stream, table in (('\\x05SummaryInformation', names), ('\\x05DocumentSummaryInformation', more)):\n"
      "    if not o.exists(stream): continue\n"
      "    props = o.getproperties(stream)\n"
      "    cp = props.get(1, 1252)\n"
      "    codec = 'utf-8' if cp == 65001 else 'cp%d' % cp\n"
      "    for pid, name in table.items():\n"
      "        v = props.get(pid)\n"
      "        if isinstance(v, bytes): print('%s=%s' % (name, v.split(b'\\0')[0].decode(codec)))\n"
      "        elif isinstance(v, int) and not isinstance(v, bool): print('%s=%d' % (name, v))\n";
  for (const std::string& drawing : CorpusDrawings({".vsd"})) {
    SCOPED_TRACE(drawing);
    lumen::testing::CommandResult oracle = RunCommand({"/usr/bin/python3", "-c", script, drawing});
    ASSERT_EQ(oracle.status, 0) << oracle.err;
    ASSERT_EQ(Open(drawing), S_OK);
    ASSERT_EQ(GetNode(Variant(), true), S_OK);
    Variant summary = Attribute(document_.get(), "SummaryInformation");
    std::string ours;
    if (summary.vt == VT_DISPATCH) {
      ComPtr<IKvAttributes> set;
      summary.pdispVal->QueryInterface(IKvAttributes::kIid, set.put_void());
      std::istringstream lines(oracle.out);
      std::string line;
      while (std::getline(lines, line)) {
        const std::string name = line.substr(0, line.find('='));
        Variant value = Attribute(set.get(), name.c_str());
        ours += name + "=" + (value.vt == VT_I4 ? std::to_string(value.lVal) : value.Utf8()) + "\n";
      }
      LONG count = 0;
      set->Count(&count);
      EXPECT_EQ(count, std::count(oracle.out.begin(), oracle.out.end(), '\n'));
    }
    EXPECT_EQ(ours, oracle.out);
  }
}

TEST(VisioTools, OpenEveryDrawingAndRefuseZippedOnes) {
  for (const char* modules : {LUMEN_MODULE_PATH, LUMEN_ENGINE_MODULES}) {
    const lumen::testing::CommandResult registered = lumen::testing::RegisterModules(LUMEN_REGSVR_PATH, modules);
    ASSERT_EQ(registered.status, 0) << registered.out << registered.err;
  }
  lumen::testing::TempDir out;
  for (const std::string& drawing : CorpusDrawings({".vsd", ".vdx", ".vsdx"})) {
    SCOPED_TRACE(drawing);
    const bool zipped = drawing.ends_with(".vsdx");
    lumen::testing::CommandResult dump = RunCommand({LUMEN_KVDUMP_PATH, drawing});
    lumen::testing::CommandResult render =
        RunCommand({LUMEN_RENDER_PATH, "--out", out.path(), "--size", "750x1100", drawing});
    if (zipped) {
      EXPECT_EQ(dump.status, 2);
      EXPECT_NE(dump.err.find("not a format this viewer reads"), std::string::npos) << dump.err;
      EXPECT_GT(render.status, 0) << render.err;
      continue;
    }
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("Loaded = true"), std::string::npos);
    EXPECT_NE(dump.out.find("metafile block"), std::string::npos);
    ASSERT_EQ(render.status, 0) << render.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(render.out, m, std::regex(": ([0-9]+) pages?, KvFilterVisio"))) << render.out;
    const int pages = std::stoi(m[1]);
    int written = 0;
    for (size_t at = 0; (at = render.out.find(".png", at)) != std::string::npos; ++at) ++written;
    EXPECT_EQ(written, pages) << render.out;
  }
}

}  // namespace
}  // namespace lumen::visio::testing
