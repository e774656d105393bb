// The engine's picture readers against independent ones: every page of every corpus TIFF, and
// copies of them that libtiff's own tools write in other compressions, tile layouts, depths and
// orientations, decode to the pixels Pillow decodes (which turns TIFF pages upright as it loads them);
// PNG, JPEG and BMP files that Pillow writes decode to Pillow's pixels; sizes read from a file are
// refused before anything is allocated for them; every corpus EMF is read except the damaged one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fax_runs.h"
#include "gdi/metafile.h"
#include "image_files.h"
#include "kernel/global_memory.h"
#include "metafile_pictures.h"
#include "picture_bounds.h"
#include "picture_kind.h"
#include "testing/test_support.h"
#include "tiff_pages.h"

namespace lumen::pictures {
namespace {

using lumen::testing::CommandResult;
using lumen::testing::RunCommand;

std::string Corpus(const std::string& name) { return lumen::testing::CorpusDir() + "/" + name; }

ComPtr<IStream> StreamOf(const std::vector<uint8_t>& bytes) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ULONG written = 0;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  return stream;
}

// Gray pixels, top row first, one byte each.
struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// Pillow's picture of a frame as gray bytes after a "W H" line. Pillow turns a TIFF page upright
// as its orientation tag says when it loads it.
// With `orientation` above 1 the frame is the stored picture, turned by Pillow's transpositions as
// that TIFF (and EXIF) orientation says.
Gray PillowGray(const std::string& path, int frame, int orientation = 1) {
  const CommandResult run = RunCommand(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom PIL import Image\ni = Image.open(sys.argv[1])\ni.seek(int(sys.argv[2]))\n"
       "T = Image.Transpose\nturn = {2: T.FLIP_LEFT_RIGHT, 3: T.ROTATE_180, 4: T.FLIP_TOP_BOTTOM, 5: T.TRANSPOSE,\n"
       "        6: T.ROTATE_270, 7: T.TRANSVERSE, 8: T.ROTATE_90}.get(int(sys.argv[3]))\n"
       "if turn is not None: i = i.transpose(turn)\nif i.mode in ('RGBA', 'LA', 'PA') or 'transparency' in i.info:\n"
       " w = Image.new('RGBA', i.size, 'white'); w.alpha_composite(i.convert('RGBA')); i = w\n"
       "g = i.convert('L')\nsys.stdout.buffer.write(b'%d %d\\n' % g.size + g.tobytes())\n",
       path, std::to_string(frame), std::to_string(orientation)});
  Gray gray;
  const size_t line = run.out.find('\n');
  EXPECT_EQ(run.status, 0) << run.err;
  if (run.status != 0 || line == std::string::npos) return gray;
  std::sscanf(run.out.c_str(), "%d %d", &gray.width, &gray.height);
  gray.pixels.assign(run.out.begin() + line + 1, run.out.end());
  return gray;
}

// Our picture as Pillow makes gray of colour (L = R * 299/1000 + G * 587/1000 + B * 114/1000).
Gray OurGray(const DibPicture& p) {
  Gray gray{p.width, p.height, std::vector<uint8_t>(size_t(p.width) * p.height)};
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = p.rows.data() + size_t(p.height - 1 - y) * p.stride;
    for (int x = 0; x < p.width; ++x) {
      uint32_t bgr = 0;
      if (p.bitCount == 24) bgr = uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
      else if (p.bitCount == 8) bgr = p.palette.at(row[x]);
      else if (p.bitCount == 4) bgr = p.palette.at(row[x / 2] >> (x % 2 ? 0 : 4) & 15);
      else bgr = p.palette.at(row[x / 8] >> (7 - x % 8) & 1);
      const uint32_t r = bgr >> 16 & 255, g = bgr >> 8 & 255, b = bgr & 255;
      gray.pixels[size_t(y) * p.width + x] = uint8_t((r * 19595 + g * 38470 + b * 7471 + 0x8000) >> 16);
    }
  }
  return gray;
}

// The largest difference of one pixel, and how many differ at all.
void ExpectSame(const Gray& ours, const Gray& theirs, int tolerance, const std::string& what) {
  ASSERT_EQ(ours.width, theirs.width) << what;
  ASSERT_EQ(ours.height, theirs.height) << what;
  ASSERT_EQ(ours.pixels.size(), theirs.pixels.size()) << what;
  size_t differing = 0;
  int largest = 0;
  for (size_t i = 0; i < ours.pixels.size(); ++i) {
    const int d = std::abs(int(ours.pixels[i]) - int(theirs.pixels[i]));
    largest = std::max(largest, d);
    differing += d > tolerance;
  }
  EXPECT_EQ(differing, 0u) << what << ": largest difference " << largest;
}

// `orientation`: the page is `unturned` (a file Pillow reads upright) with its orientation tag set so.
void ExpectTiffLikePillow(const std::string& path, int expectPages, int orientation = 1,
                          const std::string& unturned = "") {
  SCOPED_TRACE(path);
  TiffPages tiff;
  std::string why;
  ASSERT_TRUE(tiff.Open(StreamOf(lumen::testing::ReadBytes(path)).get(), &why)) << why;
  if (expectPages > 0) { EXPECT_EQ(tiff.PageCount(), expectPages); }
  for (int page = 0; page < tiff.PageCount(); ++page) {
    DibPicture picture;
    PageFacts facts;
    ASSERT_TRUE(tiff.ReadPage(page, &picture, &facts, &why)) << why;
    const Gray theirs = orientation > 1 ? PillowGray(unturned, page, orientation) : PillowGray(path, page);
    ExpectSame(OurGray(picture), theirs, 0, path + " page " + std::to_string(page + 1));
  }
}

TEST(TiffPages, EveryCorpusPageThatPillowReadsHasPillowsPixels) {
  const struct {
    const char* file;
    int pages;
  } files[] = {
      {"tiff/gdal_slim_g4_palette.tif", 1},   {"tiff/libtiff_testfax4_imagegear.tiff", 1},
      {"tiff/pil_g4-fillorder-lsb.tif", 1},   {"tiff/pil_g4-multi.tiff", 3},
      {"tiff/pil_g4_orientation_3.tif", 1},   {"tiff/pil_g4_orientation_6.tif", 1},
      {"tiff/pil_hopper_g4_500.tif", 1},      {"tiff/pil_pport_g4.tif", 1},
      {"tiff/pil_total-pages-zero_g3fax.tif", 3},
  };
  for (const auto& f : files) ExpectTiffLikePillow(Corpus(f.file), f.pages);
}

// The page libtiff and Pillow refuse (a Group 3 page without end-of-line codes) is read by our own
// decoder of one-dimensional lines; the tiny damaged one shows what decodes of it.
TEST(TiffPages, GroupThreePagesLibtiffRefusesShowWhatIsWhole) {
  for (const char* name : {"tiff/libtiff_testfax3_1d_noEOL.tif", "tiff/libtiff_testfax3_bug_513_tiny.tiff"}) {
    SCOPED_TRACE(name);
    TiffPages tiff;
    std::string why;
    ASSERT_TRUE(tiff.Open(StreamOf(lumen::testing::ReadBytes(Corpus(name))).get(), &why)) << why;
    DibPicture picture;
    PageFacts facts;
    EXPECT_TRUE(tiff.ReadPage(0, &picture, &facts, &why)) << why;
    EXPECT_EQ(facts.compression, "Group 3");
  }
  // The fax page is whole: its text and rules (looked at) put ink on every part of the page's height
  // that holds them, down to the rule near its foot.
  TiffPages fax;
  std::string why;
  ASSERT_TRUE(fax.Open(StreamOf(lumen::testing::ReadBytes(Corpus("tiff/libtiff_testfax3_1d_noEOL.tif"))).get(), &why));
  DibPicture page;
  PageFacts facts;
  ASSERT_TRUE(fax.ReadPage(0, &page, &facts, &why)) << why;
  const Gray gray = OurGray(page);
  int lowest_ink = -1;
  size_t ink = 0;
  for (int y = 0; y < gray.height; ++y)
    for (int x = 0; x < gray.width; ++x)
      if (gray.pixels[size_t(y) * gray.width + x] < 128) ++ink, lowest_ink = y;
  EXPECT_GT(ink, size_t(gray.width) * gray.height / 100);
  EXPECT_GT(lowest_ink, gray.height * 9 / 10);
}

// A line of 4 white, 8 black, 4 white pixels coded by hand from T.4's tables (white 4: 1011,
// black 8: 000101), then an end-of-line code and the same line again.
TEST(FaxRuns, ModifiedHuffmanLinesWithAndWithoutLineEnds) {
  // 1011 000101 1011 | 000000000001 | 1011 000101 1011, padded with zeros.
  const std::string bits = "10110001011011" "000000000001" "10110001011011";
  std::vector<uint8_t> coded((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') coded[i / 8] |= uint8_t(0x80 >> (i % 8));
  uint8_t rows[4] = {};
  ASSERT_EQ(DecodeModifiedHuffman(coded.data(), coded.size(), 16, 2, rows, 2), 2u);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(rows[r * 2], 0x0F) << r;
    EXPECT_EQ(rows[r * 2 + 1], 0xF0) << r;
  }
  // A run past the width breaks the line: nothing of it counts.
  uint8_t narrow[2] = {};
  EXPECT_EQ(DecodeModifiedHuffman(coded.data(), coded.size(), 8, 1, narrow, 1), 0u);
}

class TiffCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    if (lumen::testing::FindProgram("tiffcp").empty()) GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed";
  }
  std::string Made(const std::string& name, std::vector<std::string> argv) {
    const CommandResult run = RunCommand(argv);
    EXPECT_EQ(run.status, 0) << run.err;
    return dir_ / name;
  }
  lumen::testing::TempDir dir_;
};

// libtiff's tools write the photo of the corpus again: every compression, strips and tiles, colour
// with alpha, and every orientation tag (set by tiffset on an upright copy, and checked against
// Pillow's transpositions of that copy: Pillow's own reading of colour pages leaves 5 to 8 unturned).
TEST_F(TiffCopies, EveryCompressionLayoutAndOrientationHasPillowsPixels) {
  const std::string photo = Corpus("tiff/pil_hopper_g4_500.tif");
  std::vector<std::string> files;
  for (const char* compression : {"none", "packbits", "lzw", "zip", "g3:2d", "g3:1d", "g4"}) {
    files.push_back(Made(std::string("bilevel-") + compression + ".tif",
                         {"tiffcp", "-c", compression, photo, dir_ / (std::string("bilevel-") + compression + ".tif")}));
  }
  files.push_back(Made("tiles.tif", {"tiffcp", "-c", "lzw", "-t", "-w", "64", "-l", "48", photo, dir_ / "tiles.tif"}));
  files.push_back(Made("rgba.tif", {"tiff2rgba", "-c", "lzw", photo, dir_ / "rgba.tif"}));
  files.push_back(Made("rgba-tiles.tif", {"tiffcp", "-c", "zip", "-t", "-w", "128", "-l", "64", dir_ / "rgba.tif",
                                          dir_ / "rgba-tiles.tif"}));
  for (const std::string& file : files) ExpectTiffLikePillow(file, 1);
  // A picture that differs from its turned and mirrored forms: the top-left quarter of the photo.
  const std::string cut = Made("cut.tif", {"tiffcrop", "-z", "1,1,250,180", photo, dir_ / "cut.tif"});
  const std::string rgb_cut = Made("rgb-cut.tif", {"tiff2rgba", cut, dir_ / "rgb-cut.tif"});
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const std::string& source : {cut, rgb_cut}) {
      const std::string turned = dir_ / ("o" + std::to_string(orientation) + "-" +
                                         std::filesystem::path(source).filename().string());
      std::filesystem::copy_file(source, turned, std::filesystem::copy_options::overwrite_existing);
      ASSERT_EQ(RunCommand({"tiffset", "-s", "274", std::to_string(orientation), turned}).status, 0);
      ExpectTiffLikePillow(turned, 1, orientation, source);
    }
  }
}

// A header that claims more pixels than the engine shows is refused with its size named, before
// any row is allocated; so is a claim of no pixels.
TEST_F(TiffCopies, SizesBeyondTheLimitsAreRefused) {
  const std::string photo = Corpus("tiff/pil_hopper_g4_500.tif");
  for (const char* width : {"3000000", "0"}) {
    const std::string file = Made(std::string("wide-") + width + ".tif",
                                  {"tiffcp", "-c", "none", photo, dir_ / (std::string("wide-") + width + ".tif")});
    ASSERT_EQ(RunCommand({"tiffset", "-s", "256", width, file}).status, 0);
    TiffPages tiff;
    std::string why;
    DibPicture picture;
    PageFacts facts;
    if (!tiff.Open(StreamOf(lumen::testing::ReadBytes(file)).get(), &why)) continue;  // libtiff refused it itself
    EXPECT_FALSE(tiff.ReadPage(0, &picture, &facts, &why));
    EXPECT_NE(why.find(std::string(width) + " x 500 pixels"), std::string::npos) << why;
    EXPECT_TRUE(picture.rows.empty());
  }
}

TEST(ImageFiles, PngJpegAndBmpHavePillowsPixels) {
  lumen::testing::TempDir dir;
  const std::string photo = Corpus("tiff/pil_hopper_g4_500.tif");
  // Pillow writes the photo in each form: gray, palette, colour, colour with alpha; bitmaps of 1, 4
  // (through a palette of 16), 8 and 24 bits.
  const CommandResult made = RunCommand(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom PIL import Image\nd = sys.argv[2]\ni = Image.open(sys.argv[1]).convert('L')\n"
       "c = Image.merge('RGB', (i, i.rotate(90), i.transpose(Image.FLIP_LEFT_RIGHT)))\n"
       "a = c.convert('RGBA'); a.putalpha(i.rotate(180))\n"
       "i.save(d + '/gray.png'); c.quantize(64).save(d + '/palette.png'); c.save(d + '/colour.png')\n"
       "a.save(d + '/alpha.png'); c.save(d + '/colour.jpg', quality=90); i.save(d + '/gray.jpg')\n"
       "i.convert('1').save(d + '/one.bmp'); c.quantize(16).save(d + '/four.bmp')\n"
       "c.quantize(200).save(d + '/eight.bmp'); c.save(d + '/colour.bmp')\n",
       photo, dir.path()});
  ASSERT_EQ(made.status, 0) << made.err;
  const struct {
    const char* file;
    bool (*read)(std::span<const uint8_t>, DibPicture*, PageFacts*, std::string*);
    PictureKind kind;
  } cases[] = {
      {"gray.png", ReadPng, PictureKind::Png},     {"palette.png", ReadPng, PictureKind::Png},
      {"colour.png", ReadPng, PictureKind::Png},   {"alpha.png", ReadPng, PictureKind::Png},
      {"colour.jpg", ReadJpeg, PictureKind::Jpeg}, {"gray.jpg", ReadJpeg, PictureKind::Jpeg},
      {"one.bmp", ReadBmp, PictureKind::Bmp},      {"four.bmp", ReadBmp, PictureKind::Bmp},
      {"eight.bmp", ReadBmp, PictureKind::Bmp},    {"colour.bmp", ReadBmp, PictureKind::Bmp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = lumen::testing::ReadBytes(dir / c.file);
    EXPECT_EQ(KindOfPicture(bytes.data(), bytes.size()), c.kind);
    DibPicture picture;
    PageFacts facts;
    std::string why;
    ASSERT_TRUE(c.read(bytes, &picture, &facts, &why)) << why;
    // Both decode JPEG through libjpeg-turbo; Pillow's gray of colour rounds as ours does.
    ExpectSame(OurGray(picture), PillowGray(dir / c.file, 0), 1, c.file);
  }
}

TEST(ImageFiles, DamagedAndOversizedPicturesAreRefused) {
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 8, 2, 0, 0, 0};
  DibPicture picture;
  PageFacts facts;
  std::string why;
  EXPECT_FALSE(ReadPng(png, &picture, &facts, &why));
  EXPECT_TRUE(picture.rows.empty());
  const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F'};
  EXPECT_FALSE(ReadJpeg(jpeg, &picture, &facts, &why));
  EXPECT_NE(why.find("JPEG"), std::string::npos) << why;
  // A bitmap whose header claims 100000 x 100000 pixels of 24 bits.
  std::vector<uint8_t> bmp(54, 0);
  const uint32_t fields[][2] = {{2, 54}, {10, 54}, {14, 40}, {18, 100000}, {22, 100000}};
  bmp[0] = 'B', bmp[1] = 'M';
  for (const auto& f : fields) std::memcpy(bmp.data() + f[0], &f[1], 4);
  bmp[26] = 1, bmp[28] = 24;
  EXPECT_EQ(KindOfPicture(bmp.data(), bmp.size()), PictureKind::Bmp);
  EXPECT_FALSE(ReadBmp(bmp, &picture, &facts, &why));
  EXPECT_TRUE(picture.rows.empty());
}

TEST(Metafiles, EveryCorpusMetafileIsReadAndTheDamagedOneRefused) {
  const std::filesystem::path folder = Corpus("emf");
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".emf") continue;
    SCOPED_TRACE(entry.path().string());
    const std::vector<uint8_t> bytes = lumen::testing::ReadBytes(entry.path());
    EXPECT_EQ(KindOfPicture(bytes.data(), bytes.size()), PictureKind::Emf);
    MetafilePage page;
    std::string why;
    const bool damaged = entry.path().filename().string().find("CORRUPT") != std::string::npos;
    EXPECT_EQ(ReadEnhancedMetafile(bytes, &page, &why), !damaged) << why;
    if (damaged) {
      // The text record at byte 46984 gives its string at an offset far past its 96 bytes.
      EXPECT_EQ(why, "its record at byte 46984 is damaged");
      continue;
    }
    ++read;
    EXPECT_GT(page.frame.right, page.frame.left);
    EXPECT_GT(page.frame.bottom, page.frame.top);
  }
  EXPECT_EQ(read, 7);
}

// The page is the frame when it holds the bounds, give or take a wide pen's reach (the zero-coordinates
// file's bounds stick out by 12 pixels of 8000), and the bounds when the frame lies elsewhere: here the
// drawing moved above a frame of its size at the origin, as some writers store it.
TEST(Metafiles, APageIsTheFrameUnlessTheFrameDoesNotHoldTheBounds) {
  auto put = [](std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  std::vector<uint8_t> zero = lumen::testing::ReadBytes(Corpus("emf/tika_testEMF_zero_coords.emf"));
  std::vector<uint8_t> above = lumen::testing::ReadBytes(Corpus("emf/tika_testEMF.emf"));
  put(above, 12, -96);  // bounds (0, 0, 154, 95) become (0, -96, 154, -1); the frame stays (0, 0, 155, 96)
  put(above, 20, -1);
  struct Case {
    const char* name;
    const std::vector<uint8_t>& bytes;
    KvBounds page;
  } cases[] = {
      {"frame holding its bounds", zero, {-1, -1, 7999, 4499}},
      {"drawing above its frame", above, {0, -96, 154, -1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MetafilePage page;
    std::string why;
    ASSERT_TRUE(ReadEnhancedMetafile(k.bytes, &page, &why)) << why;
    EXPECT_EQ(page.frame.left, k.page.left);
    EXPECT_EQ(page.frame.top, k.page.top);
    EXPECT_EQ(page.frame.right, k.page.right);
    EXPECT_EQ(page.frame.bottom, k.page.bottom);
  }
}

// A placeable Windows metafile of 1000 x 500 units at 1000 units an inch, filling a rectangle:
// played into an enhanced metafile of 96 x 48 pixels, in which the rectangle is drawn.
TEST(Metafiles, AWindowsMetafileBecomesAnEnhancedOne) {
  std::vector<uint8_t> wmf;
  auto u16 = [&](uint32_t v) {
    wmf.push_back(uint8_t(v));
    wmf.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u32(0x9AC6CDD7), u16(0), u16(0), u16(0), u16(1000), u16(500), u16(1000), u32(0);
  u16(0);  // checksum (not checked by players)
  const uint32_t records = 7 + 3;  // the rectangle and the end record, in words
  u16(1), u16(9), u16(0x300), u32(9 + records), u16(0), u32(7), u16(0);
  u32(7), u16(0x041B), u16(400), u16(900), u16(100), u16(100);  // Rectangle(left 100, top 100, right 900, bottom 400)
  u32(3), u16(0);                                                   // EOF
  EXPECT_EQ(KindOfPicture(wmf.data(), wmf.size()), PictureKind::Wmf);
  MetafilePage page;
  std::string why;
  ASSERT_TRUE(ReadWindowsMetafile(wmf, &page, &why)) << why;
  EXPECT_EQ(page.frame.right, 96);
  EXPECT_EQ(page.frame.bottom, 48);
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(page.bits.size()), page.bits.data());
  ASSERT_NE(emf, nullptr);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(emf, sizeof header, &header);
  // The rectangle's bounds in the picture's pixels: 100 to 900 units of 1000 across 96 pixels.
  EXPECT_NEAR(header.rclBounds.left, 10, 1);
  EXPECT_NEAR(header.rclBounds.right, 86, 1);
  EXPECT_NEAR(header.rclBounds.top, 10, 1);
  EXPECT_NEAR(header.rclBounds.bottom, 38, 1);
  DeleteEnhMetaFile(emf);
}

}  // namespace
}  // namespace lumen::pictures
