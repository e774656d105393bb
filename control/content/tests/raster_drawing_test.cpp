// Drawing of raster blocks onto device contexts: the bands of one-bit drawing (seen in the records of
// an enhanced metafile), scale to gray, colours and transparency, alpha blending, placement under
// scale, rotation and the page's flips, clip outlines and the limits on hostile sizes. Expected
// pixels are worked out by hand from the page mapping; a real scan is drawn and compared with
// libtiff's own decoding, and a few pictures are written as PNG files for a person to look at.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "control/content/dib_canvas.h"
#include "control/content/raster_block.h"
#include "control/content/tests/bilevel_test_images.h"
#include "gdi/qt_device.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// A bilevel raster whose lines are handed over as changing elements, as the Group 4 decoder does.
class RunRaster : public CRasterBlock {
 public:
  RunRaster(int width, int height) {
    Record.Width = width;
    Record.Height = height;
    Record.BitsPerPixel = 1;
    EXPECT_EQ(PrepareStorage(), S_OK);
  }
  // One line: its changing elements, the first starting a black run.
  RunRaster& Line(std::vector<int32_t> changes) {
    EXPECT_TRUE(PutChanges(changes.data(), int32_t(changes.size())));
    return *this;
  }
  // Lines drawn as text, '#' black, from the top.
  RunRaster& Picture(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      std::vector<int32_t> changes;
      bool black = false;
      for (int x = 0; x <= int(row.size()); ++x) {
        bool b = x < int(row.size()) && row[size_t(x)] == '#';
        if (b != black) changes.push_back(x), black = b;
      }
      if (!black) changes.push_back(int32_t(row.size()));
      Line(changes);
    }
    return *this;
  }
};

// A bitmap raster of 24 or 32 bits whose rows are given top row first, one COLORREF a pixel.
std::unique_ptr<CRasterBlock> BitmapRaster(int bpp, const std::vector<std::vector<COLORREF>>& rows, BYTE alpha = 255) {
  auto raster = std::make_unique<CRasterBlock>();
  raster->Record.Width = int32_t(rows[0].size());
  raster->Record.Height = int32_t(rows.size());
  raster->Record.BitsPerPixel = bpp;
  EXPECT_EQ(raster->PrepareStorage(), S_OK);
  const size_t stride = raster->Stride(), n = size_t(bpp / 8);
  std::vector<uint8_t> data(stride * rows.size(), 0);
  for (size_t y = 0; y < rows.size(); ++y) {
    uint8_t* row = data.data() + (rows.size() - 1 - y) * stride;  // bottom-up
    for (size_t x = 0; x < rows[y].size(); ++x) {
      row[x * n] = GetBValue(rows[y][x]);
      row[x * n + 1] = GetGValue(rows[y][x]);
      row[x * n + 2] = GetRValue(rows[y][x]);
      if (n == 4) row[x * n + 3] = alpha;
    }
  }
  EXPECT_EQ(raster->WriteData(data.data(), int32_t(rows.size()), data.size(), 0), S_OK);
  return raster;
}

// A 24-bit canvas with pixel access by column and row from the top.
class Canvas : public CDibCanvas {
 public:
  Canvas(int width, int height, COLORREF fill = kWhite) : CDibCanvas(width, height, 24) {
    EXPECT_NE(dc(), nullptr);
    Fill(fill);
  }
  void Fill(COLORREF c) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) Set(x, y, c);
  }
  uint8_t* Px(int x, int y) const { return bits() + size_t(height() - 1 - y) * size_t(bytesPerRow()) + size_t(x) * 3; }
  COLORREF At(int x, int y) const {
    const uint8_t* p = Px(x, y);
    return RGB(p[2], p[1], p[0]);
  }
  void Set(int x, int y, COLORREF c) {
    uint8_t* p = Px(x, y);
    p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
  }
  // The canvas as text: '#' for `ink`, '.' for anything else.
  std::string Text(COLORREF ink, int width = -1, int height = -1) const {
    std::string out;
    for (int y = 0; y < (height < 0 ? this->height() : height); ++y) {
      for (int x = 0; x < (width < 0 ? this->width() : width); ++x) out += At(x, y) == ink ? '#' : '.';
      out += '\n';
    }
    return out;
  }
  void SavePng(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ASSERT_NE(info, nullptr);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(file);
      FAIL() << "libpng could not write " << path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width()), png_uint_32(height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width()) * 3);
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) {
        COLORREF c = At(x, y);
        row[size_t(x) * 3] = GetRValue(c), row[size_t(x) * 3 + 1] = GetGValue(c), row[size_t(x) * 3 + 2] = GetBValue(c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
};

// A page of width x height units drawn at the device origin, y axis pointing down, black ink on
// white paper.
BlockDrawParams Page(HDC dc, int width, int height, double scale = 1.0) {
  BlockDrawParams p;
  p.Dc = dc;
  p.ScaleX = p.ScaleY = scale;
  p.YToggle = 1;
  p.PageMaxX = width - 1;
  p.PageMaxY = height - 1;
  p.MonochromeColor = kBlack;
  p.BackgroundColor = kWhite;
  return p;
}

// The one-bit blits recorded in an enhanced metafile: (y, height) of each EMR_BITBLT.
std::vector<std::pair<int, int>> RecordedBands(HENHMETAFILE metafile) {
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bytes.size()), bytes.data());
  auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  std::vector<std::pair<int, int>> bands;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint32_t type = u32(at), size = u32(at + 4);
    if (size < 8) break;
    if (type == EMR_BITBLT) bands.emplace_back(int32_t(u32(at + 28)), int32_t(u32(at + 36)));
    at += size;
  }
  return bands;
}

// ---- Bands ---------------------------------------------------------------------------------------

// One-bit drawing goes in bands of 200 rows, fewer when a band would pass 51200 bytes, the last band
// with the rows left; at zooms where 16.16 columns would overflow, the whole picture is one bitmap.
TEST(RasterBandsTest, BandRowsFollowTheRowBytes) {
  struct Case {
    int width, height;
    double scale;
    std::vector<int> heights;
  } cases[] = {
      {800, 650, 1.0, {200, 200, 200, 50}},  // 100-byte rows
      {800, 450, 1.0, {200, 200, 50}},
      {4096, 250, 1.0, {100, 100, 50}},  // 512-byte rows: 100 rows make 51200 bytes
      {64, 4, 512.0, {2048}},            // 64 x 512 columns reach 2^15: one bitmap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.scale);
    RunRaster raster(c.width, c.height);
    for (int y = 0; y < c.height; ++y) raster.Line({y % c.width, y % c.width + 1, c.width});
    HDC emf = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(emf, nullptr);
    EXPECT_EQ(raster.Draw(Page(emf, c.width, c.height, c.scale)), S_OK);
    HENHMETAFILE metafile = CloseEnhMetaFile(emf);
    std::vector<std::pair<int, int>> bands = RecordedBands(metafile);
    DeleteEnhMetaFile(metafile);
    std::vector<int> heights;
    int next = 0;
    for (auto [y, h] : bands) {
      EXPECT_EQ(y, next);
      next = y + h;
      heights.push_back(h);
    }
    EXPECT_EQ(heights, c.heights);
  }
}

// Just below the 16.16 limit bands are still used, at 12 times the size: source row i covers 13
// rows from 12 i - 6 (at least 0), so neighbouring source rows share rows. 2700 pixels give rows
// of 4050 bytes, of which 51200 bytes hold only 12: the band must still take a whole source row.
// 1707 pixels give bands of 19 rows, and the rows a band shares with the next must move into it.
// Each source row has its run in its own columns; every row shows the ink of every source row that
// covers it, and the rows none covers are paper. Overlay drawing inverts, so a row drawn twice
// would show.
TEST(RasterBandsTest, SourceRowsThatShareOrOverfillBands) {
  for (int overlay : {0, 1}) {
    for (int width : {2700, 1707}) {
      SCOPED_TRACE(::testing::Message() << width << (overlay ? ", overlay" : ""));
      RunRaster raster(width, 3);
      raster.Line({0, 10, width}).Line({20, 30, width}).Line({40, 50, width});
      Canvas canvas(width * 12, 36, kBlue);
      BlockDrawParams p = Page(canvas.dc(), width, 3, 12.0);
      p.Overlay = overlay;
      EXPECT_EQ(raster.Draw(p), S_OK);
      const COLORREF inked = overlay ? ~kBlue & 0xFFFFFF : kBlack, paper = overlay ? kBlue : kWhite;
      for (int y = 0; y < 36; ++y) {
        for (int i = 0; i < 3; ++i) {
          const int top = std::max(0, 12 * i - 6);
          bool ink = y >= top && y < top + 13;
          EXPECT_EQ(canvas.At((20 * i + 5) * 12, y), ink ? inked : paper) << "row " << y << ", source row " << i;
        }
        EXPECT_EQ(canvas.At(700, y), paper) << "row " << y;
      }
    }
  }
}

// Several source rows on one destination row: normal drawing keeps the first two of them,
// preserving black keeps them all, and so does scale to gray where it falls back on bands (overlay
// drawing, which over white paper shows the runs black).
TEST(RasterBandsTest, RowMergingAtAQuarter) {
  struct Case {
    int scaleType, overlay;
    const char* expected;
  } cases[] = {{0, 0, "##.."}, {2, 0, "####"}, {1, 1, "####"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scaleType);
    RunRaster raster(16, 4);
    raster.Picture({"####............", "....####........", "........####....", "............####"});
    Canvas canvas(4, 1);
    BlockDrawParams p = Page(canvas.dc(), 16, 4, 0.25);
    p.RasterScaleType = c.scaleType;
    p.Overlay = c.overlay;
    EXPECT_EQ(raster.Draw(p), S_OK);
    EXPECT_EQ(canvas.Text(kBlack), std::string(c.expected) + "\n");
  }
}

// ---- Colours and transparency --------------------------------------------------------------------

TEST(RasterColorsTest, InkPaperAndTransparency) {
  struct Case {
    const char* name;
    COLORREF ink, paper;
    int keep = 0;
    bool transparent = false;
    COLORREF blockColor = CLR_INVALID;  // the block's own monochrome colour
    int overlay = 0;
    double scale = 1.0;
    COLORREF run, rest;  // expected; the canvas starts blue
  } cases[] = {
      {"black on white", kBlack, kWhite, 0, false, CLR_INVALID, 0, 1.0, kBlack, kWhite},
      {"ink equal to paper turns round", kWhite, kWhite, 0, false, CLR_INVALID, 0, 1.0, kBlack, kWhite},
      {"kept drawing colours", kWhite, kWhite, 1, false, CLR_INVALID, 0, 1.0, kWhite, kWhite},
      {"transparent red", kRed, kWhite, 0, true, CLR_INVALID, 0, 1.0, kRed, kBlue},
      {"transparent white in bands", kWhite, kBlack, 0, true, CLR_INVALID, 0, 1.0, 0xE0E0E0, kBlue},
      {"transparent white as one bitmap", kWhite, kBlack, 0, true, CLR_INVALID, 0, 4096.0, 0xC0C0C0, kBlue},
      {"the block's colour", kRed, kWhite, 0, false, kGreen, 0, 1.0, kGreen, kWhite},
      {"overlay inverts under the runs", kBlack, kWhite, 0, false, CLR_INVALID, 1, 1.0, ~kBlue & 0xFFFFFF, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRaster raster(8, 2);
    raster.Picture({"..##....", "..##...."});
    if (c.transparent) raster.TransparencyMarker = 0;
    if (c.blockColor != CLR_INVALID) {
      raster.Record.Flags |= CRasterBlock::kHasMonoColor;
      raster.MonoColor = c.blockColor;
    }
    Canvas canvas(16, 16, kBlue);
    BlockDrawParams p = Page(canvas.dc(), 8, 2, c.scale);
    p.MonochromeColor = c.ink;
    p.BackgroundColor = c.paper;
    p.KeepColors = c.keep;
    p.Overlay = c.overlay;
    // At large zoom only the part on the canvas is drawn; column 2 lies at 2 x scale.
    if (c.scale > 1) p.OffsetX = 2;
    EXPECT_EQ(raster.Draw(p), S_OK);
    EXPECT_EQ(canvas.At(c.scale > 1 ? 0 : 2, 0), c.run);
    EXPECT_EQ(canvas.At(c.scale > 1 ? 0 : 3, 1), c.run);
    if (c.scale == 1) {
      EXPECT_EQ(canvas.At(5, 1), c.rest);
    }
    EXPECT_EQ(GetTextColor(canvas.dc()), kBlack);  // the DC's colours are given back
    EXPECT_EQ(GetBkColor(canvas.dc()), kWhite);
  }
}

// Printers get the runs as zero bits in the text colour; the picture on the page is the same.
TEST(RasterColorsTest, PrinterDrawingShowsInkOnPaper) {
  lumen::testing::TempDir temp;
  std::string pdf = temp / "printer_reference.pdf";
  HDC printer = gdi::CreatePdfDC(pdf, 100, 100, 96);
  ASSERT_NE(printer, nullptr);
  ASSERT_EQ(GetDeviceCaps(printer, TECHNOLOGY) & 2, 2);
  HDC emf = CreateEnhMetaFileA(printer, nullptr, nullptr, nullptr);
  ASSERT_NE(emf, nullptr);
  ASSERT_EQ(GetDeviceCaps(emf, TECHNOLOGY) & 2, 2);
  RunRaster raster(8, 2);
  raster.Picture({"..##....", "......##"});
  raster.TransparencyMarker = 0;  // printers draw opaque
  BlockDrawParams p = Page(emf, 8, 2);
  p.MonochromeColor = kRed;
  EXPECT_EQ(raster.Draw(p), S_OK);
  HENHMETAFILE metafile = CloseEnhMetaFile(emf);
  DeleteDC(printer);
  Canvas canvas(8, 2, kBlue);
  RECT frame{0, 0, 7, 1};  // edges included
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &frame));
  DeleteEnhMetaFile(metafile);
  EXPECT_EQ(canvas.Text(kRed), "..##....\n......##\n");
  EXPECT_EQ(canvas.At(0, 0), kWhite);
}

// ---- Scale to gray -------------------------------------------------------------------------------

// At scale 0.5 each pixel covers 2 x 2 source pixels and loses 64 for each black one: a black cell
// gives 0 (255 - 4 x 64, limited), one black pixel 191, a white cell the paper. The image has only
// the two rows of its cells: the cell of the last rows must still count the last row.
TEST(RasterGrayTest, CellValuesAtHalfSize) {
  struct Case {
    const char* name;
    COLORREF paper, ink;
    int keep = 0;
    bool transparent = false;
    COLORREF full, one, empty;
  } cases[] = {
      {"white paper", kWhite, kBlack, 0, false, 0x000000, 0xBFBFBF, kWhite},
      {"dark paper turns the ramp round", kBlack, kWhite, 0, false, 0xFFFFFF, 0x404040, kBlack},
      {"kept colours put the ink at 0", kWhite, kRed, 1, false, kRed, 0xBFBFBF, kWhite},
      {"transparent paper", kWhite, kBlack, 0, true, 0x000000, 0xBFBFBF, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRaster raster(6, 2);
    raster.Picture({"###...", "##...."});
    if (c.transparent) raster.TransparencyMarker = 7;
    Canvas canvas(3, 1, kBlue);
    BlockDrawParams p = Page(canvas.dc(), 6, 2, 0.5);
    p.RasterScaleType = 1;
    p.BackgroundColor = c.paper;
    p.MonochromeColor = c.ink;
    p.KeepColors = c.keep;
    EXPECT_EQ(raster.Draw(p), S_OK);
    EXPECT_EQ(canvas.At(0, 0), c.full);
    EXPECT_EQ(canvas.At(1, 0), c.one);
    EXPECT_EQ(canvas.At(2, 0), c.empty);
  }
}

// Scale to gray is for reduced views: at a y scale of exactly 1.0, or with overlay drawing, the
// runs are drawn as one-bit bands.
TEST(RasterGrayTest, FullSizeAndOverlayDrawBands) {
  for (int overlay : {0, 1}) {
    RunRaster raster(4, 2);
    raster.Picture({"#...", "...."});
    Canvas canvas(4, 2);
    BlockDrawParams p = Page(canvas.dc(), 4, 2, overlay ? 0.5 : 1.0);
    p.RasterScaleType = 1;
    p.Overlay = overlay;
    EXPECT_EQ(raster.Draw(p), S_OK);
    if (overlay)
      EXPECT_EQ(canvas.At(0, 0), kBlack);  // white under a black run, inverted
    else
      EXPECT_EQ(canvas.Text(kBlack), "#...\n....\n");
  }
}

// ---- Bitmap rasters ------------------------------------------------------------------------------

// A 32-bit raster blends at the alpha of its first pixel: black at 128 over white gives
// (255 x 127 + 127) / 255 = 127, wherever the raster lies.
TEST(RasterBitmapTest, ThirtyTwoBitsBlendAtTheFirstPixelsAlpha) {
  struct Case {
    int x, y;
    double scale;
    int probeX, probeY;
  } cases[] = {{0, 0, 0, 1, 1}, {4, 2, 2.0, 6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    auto raster = BitmapRaster(32, {{kBlack, kBlack}, {kBlack, kBlack}}, 128);
    raster->Record.X = c.x, raster->Record.Y = c.y, raster->Record.XScale = c.scale;
    Canvas canvas(16, 16);
    EXPECT_EQ(raster->Draw(Page(canvas.dc(), 16, 16)), S_OK);
    EXPECT_EQ(canvas.At(c.probeX, c.probeY), RGB(127, 127, 127));
    EXPECT_EQ(canvas.At(12, 12), kWhite);
  }
}

// A picture under a clip box shows, inside the box, exactly what it shows unclipped (only the part of
// it the box takes is copied for a blend, or resampled when turned), and nothing outside; scaled by
// 2.7, so that the rounding meets the box's sides at every phase.
TEST(RasterBitmapTest, PicturesUnderAClipBoxDrawAsUnclipped) {
  std::vector<std::vector<COLORREF>> picture(30, std::vector<COLORREF>(40));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture[y][x] = RGB(x * 6, y * 8, (x * 7 + y * 5) % 256);
  const struct {
    const char* name;
    int bpp;
    double view, turn;  // the view's turn in degrees, the block's in radians
    int flipX, flipY;
    int x, y;
    double scale;
  } cases[] = {
      {"blended", 32, 0, 0, 0, 0, 3, 2, 2.7},
      {"view turned", 24, 90, 0, 0, 0, 3, 2, 2.7},
      {"view turned at thirty degrees", 24, 30, 0, 0, 0, 3, 2, 2.7},
      {"block turned", 24, 0, 0.5, 0, 0, 3, 2, 2.7},
      {"block turned on a page flipped both ways", 24, 0, 0.5, 1, 1, 3, 2, 2.7},
      {"block turned on a mirrored page", 24, 0, 0.5, 1, 0, 3, 2, 2.7},
      {"block turned as the whole page", 24, 0, 0.5, 0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas whole(120, 120), clipped(120, 120);
    for (Canvas* canvas : {&whole, &clipped}) {
      auto raster = BitmapRaster(c.bpp, picture, 200);
      raster->Record.X = c.x, raster->Record.Y = c.y, raster->Record.XScale = c.scale, raster->Record.Rotation = c.turn;
      if (canvas == &clipped) IntersectClipRect(canvas->dc(), 17, 11, 53, 47);
      BlockDrawParams p = Page(canvas->dc(), 120, 120);
      p.Rotation = c.view;
      p.FlipX = c.flipX, p.FlipY = c.flipY;
      EXPECT_EQ(raster->Draw(p), S_OK);
    }
    int differing = 0, outside = 0, shown = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 120; ++x) {
        const bool inside = x >= 17 && x < 53 && y >= 11 && y < 47;
        if (inside) {
          differing += clipped.At(x, y) != whole.At(x, y);
          shown += whole.At(x, y) != kWhite;
        } else {
          outside += clipped.At(x, y) != kWhite;
        }
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(shown, 36 * 36 / 2);
  }
}

// Placement of a 24-bit raster: block scale, its turn, the view's turn and the page's flips. The
// picture is 4 x 2 with a red top-left and a green top-right pixel; positions by hand.
TEST(RasterBitmapTest, PlacementUnderScaleRotationAndFlips) {
  const std::vector<std::vector<COLORREF>> picture = {{kRed, kWhite, kWhite, kGreen}, {kWhite, kWhite, kWhite, kWhite}};
  struct Case {
    const char* name;
    int x, y;
    double xScale, yScale, rotation, view;
    int flipX, flipY;
    int redX, redY, greenX, greenY;
  } cases[] = {
      {"at its corner", 3, 2, 0, 0, 0, 0, 0, 0, 3, 2, 6, 2},
      // An x scale of 2 and a y scale of 0 draw at 2 in both directions.
      {"scaled", 3, 2, 2, 0, 0, 0, 0, 0, 3, 2, 9, 2},
      // A quarter turn clockwise on the page: the top row becomes the right column.
      {"turned", 3, 2, 0, 0, M_PI / 2, 0, 0, 0, 4, 2, 4, 5},
      // A view turned a quarter counterclockwise: the top row becomes the left column, upward.
      {"view turned", 0, 0, 0, 0, 0, 90, 0, 0, 0, 3, 0, 0},
      // Mirrored first, then turned: red is at the top right and goes to the top left.
      {"view turned, page mirrored", 0, 0, 0, 0, 0, 90, 1, 0, 0, 0, 0, 3},
      // Flipped both ways: a half turn about the page's centre.
      {"flipped both ways", 3, 2, 0, 0, 0, 0, 1, 1, 12, 13, 9, 13},
      {"mirrored", 3, 2, 0, 0, 0, 0, 1, 0, 12, 2, 9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto raster = BitmapRaster(24, picture);
    raster->Record.X = c.x, raster->Record.Y = c.y;
    raster->Record.XScale = c.xScale, raster->Record.YScale = c.yScale, raster->Record.Rotation = c.rotation;
    Canvas canvas(16, 16);
    BlockDrawParams p = Page(canvas.dc(), 16, 16);
    p.Rotation = c.view;
    p.FlipX = c.flipX, p.FlipY = c.flipY;
    if (c.view == 90) p.PageMaxX = 3, p.PageMaxY = 1;  // the picture is the page
    EXPECT_EQ(raster->Draw(p), S_OK);
    EXPECT_EQ(canvas.At(c.redX, c.redY), kRed);
    EXPECT_EQ(canvas.At(c.greenX, c.greenY), kGreen);
    if (c.xScale == 0) {
      EXPECT_EQ(raster->Record.XScale, 1.0);
    }
    EXPECT_EQ(raster->Record.YScale, raster->Record.XScale);
  }
}

// ---- Bilevel placement ---------------------------------------------------------------------------

// The page's flips mirror a bilevel raster as they mirror vector content: x becomes W - x, and y
// H - y on a page whose y axis points down. The raster has a run at columns 1..2 of its top row and
// a pixel-less (width, width) pair, which must not become a pixel at column 0 when mirrored.
TEST(RasterBilevelTest, FlipsFollowThePage) {
  struct Case {
    const char* name;
    int x, y, flipX, flipY;
    const char* expected;  // the canvas over the 12 x 8 page
  } cases[] = {
      {"the page itself", 0, 0, 0, 0,
       ".##.........\n............\n............\n............\n............\n............\n............\n"
       "............\n"},
      {"the page mirrored", 0, 0, 1, 0,
       ".........##.\n............\n............\n............\n............\n............\n............\n"
       "............\n"},
      {"the page upside down", 0, 0, 0, 1,
       "............\n............\n............\n............\n............\n............\n............\n"
       ".##.........\n"},
      {"placed and mirrored", 2, 1, 1, 0,
       "............\n.......##...\n............\n............\n............\n............\n............\n"
       "............\n"},
      {"placed and flipped both ways", 2, 1, 1, 1,
       "............\n............\n............\n............\n............\n............\n.......##...\n"
       "............\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRaster raster(8, 4);
    raster.Line({1, 3, 8, 8}).Line({8}).Line({8}).Line({8});
    raster.Record.X = c.x, raster.Record.Y = c.y;
    Canvas canvas(12, 8, kBlue);
    BlockDrawParams p = Page(canvas.dc(), 12, 8);
    p.FlipX = c.flipX, p.FlipY = c.flipY;
    EXPECT_EQ(raster.Draw(p), S_OK);
    EXPECT_EQ(canvas.Text(kBlack), c.expected);
  }
}

// Turned rasters: by the view (counterclockwise), by the block (clockwise, about its corner) and
// by both with a flip. The raster is 8 x 4 with one black pixel at column 1 of its top row.
TEST(RasterBilevelTest, RotationByViewAndBlock) {
  struct Case {
    const char* name;
    int x, y, toggle, flipX;
    double rotation, view;
    int pageW, pageH;
    int inkX, inkY;
  } cases[] = {
      // A quarter turn of the view: (x, y) goes to (y, W - 1 - x).
      {"view turned", 0, 0, 1, 0, 0, 90, 8, 4, 0, 6},
      // Mirrored first, then turned: column 1 is column 6 and goes to row 8 - 1 - 6.
      {"view turned, page mirrored", 0, 0, 1, 1, 0, 90, 8, 4, 0, 1},
      // A half turn of the block about its corner (device 10, 12) on a page whose y axis points up:
      // the picture lies left of and above the corner, (1, 0) at (20 - 1 - 11, 24 - 1 - 12).
      {"block turned half round", 10, 7, 0, 0, M_PI, 0, 20, 20, 8, 11},
      // A half turn of the view: (x, y) goes to (W - 1 - x, H - 1 - y).
      {"view turned half round", 0, 0, 1, 0, 0, 180, 8, 4, 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRaster raster(8, 4);
    raster.Picture({".#......", "........", "........", "........"});
    raster.Record.X = c.x, raster.Record.Y = c.y, raster.Record.Rotation = c.rotation;
    Canvas canvas(24, 24, kBlue);
    BlockDrawParams p = Page(canvas.dc(), c.pageW, c.pageH);
    p.YToggle = c.toggle;
    p.FlipX = c.flipX;
    p.Rotation = c.view;
    EXPECT_EQ(raster.Draw(p), S_OK);
    std::string text = canvas.Text(kBlack);
    EXPECT_EQ(std::count(text.begin(), text.end(), '#'), 1) << text;
    EXPECT_EQ(canvas.At(c.inkX, c.inkY), kBlack) << text;
  }
}

// At an angle that is not a quarter turn the picture fills the box of the turned page: a black
// 20 x 20 raster turned by 30 degrees spans the 27 x 27 box from its first rows and columns. Both
// kinds of raster; the bitmap's corners outside the turned picture are drawn black, so it is red.
TEST(RasterBilevelTest, ThirtyDegreesFillTheTurnedBox) {
  for (bool bitmap : {false, true}) {
    SCOPED_TRACE(bitmap ? "bitmap" : "bilevel");
    std::unique_ptr<CRasterBlock> raster;
    if (bitmap) {
      raster = BitmapRaster(24, std::vector<std::vector<COLORREF>>(20, std::vector<COLORREF>(20, kRed)));
    } else {
      auto runs = std::make_unique<RunRaster>(20, 20);
      for (int i = 0; i < 20; ++i) runs->Line({0, 20});
      raster = std::move(runs);
    }
    Canvas canvas(40, 40, kBlue);
    BlockDrawParams p = Page(canvas.dc(), 20, 20);
    p.Rotation = 30;
    EXPECT_EQ(raster->Draw(p), S_OK);
    const COLORREF ink = bitmap ? kRed : kBlack;
    int left = 40, top = 40, right = -1, bottom = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (canvas.At(x, y) == ink) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_LE(left, 1);
    EXPECT_LE(top, 1);
    EXPECT_GE(right, 25);
    EXPECT_GE(bottom, 25);
    EXPECT_LE(right, 26);
    EXPECT_LE(bottom, 26);
  }
}

// ---- Visibility, clipping and hostile values -----------------------------------------------------

TEST(RasterDrawTest, HiddenLayersAndDisabledBlocksDrawNothing) {
  const int32_t states[] = {1, 0};
  struct Case {
    const char* name;
    int32_t layer;
    bool withStates, enabled, drawn;
  } cases[] = {
      {"visible layer", 0, true, true, true},
      {"hidden layer", 1, true, true, false},
      {"no layer", -1, true, true, true},
      {"layer without states", 1, false, true, true},
      {"layer outside the table", 7, true, true, true},
      {"disabled", -1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRaster raster(2, 1);
    raster.Picture({"##"});
    raster.LayerIndex = c.layer;
    raster.Enabled = c.enabled;
    Canvas canvas(2, 1);
    BlockDrawParams p = Page(canvas.dc(), 2, 1);
    if (c.withStates) p.LayerStates = states, p.LayerStateCount = 2;
    EXPECT_EQ(raster.Draw(p), S_OK);
    EXPECT_EQ(canvas.At(0, 0), c.drawn ? kBlack : kWhite);
  }
}

// A clip outline narrows the clip region the page drawing set (a crop area) instead of replacing
// it, and the DC's own clipping is back afterwards.
TEST(RasterDrawTest, ClipOutlinesNarrowTheCropRegion) {
  for (bool bitmap : {false, true}) {
    SCOPED_TRACE(bitmap ? "bitmap" : "bilevel");
    std::unique_ptr<CRasterBlock> raster;
    if (bitmap) {
      raster = BitmapRaster(24, std::vector<std::vector<COLORREF>>(8, std::vector<COLORREF>(8, kBlack)));
    } else {
      auto runs = std::make_unique<RunRaster>(8, 8);
      for (int i = 0; i < 8; ++i) runs->Line({0, 8});
      raster = std::move(runs);
    }
    CRasterBlock::ClipOutline square;
    square.FillFlag = 1;
    square.PolygonCounts = {4};
    square.Points = {{2, 2}, {7, 2}, {7, 7}, {2, 7}};
    raster->ClipOutlines = {square};
    Canvas canvas(8, 8);
    HRGN crop = CreateRectRgn(0, 0, 5, 8);
    SelectClipRgn(canvas.dc(), crop);
    EXPECT_EQ(raster->Draw(Page(canvas.dc(), 8, 8)), S_OK);
    EXPECT_EQ(canvas.Text(kBlack),
              "........\n........\n..###...\n..###...\n..###...\n..###...\n..###...\n........\n");
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.dc(), after), 1);
    EXPECT_TRUE(EqualRgn(after, crop));
    DeleteObject(after);
    DeleteObject(crop);
  }
}

// Bad arguments to the drawing routines give their errors, not pictures.
TEST(RasterDrawTest, RoutineErrors) {
  RunRaster runs(4, 2);
  runs.Picture({"#...", "...."});
  auto bitmap = BitmapRaster(24, {{kRed}});
  Canvas canvas(4, 4);
  BlockDrawParams p = Page(canvas.dc(), 4, 2);
  EXPECT_EQ(runs.DrawRunsGray(canvas.dc(), 0, 0, 4, 2, 0, 2, 4, 2, false, p), E_INVALIDARG);
  EXPECT_EQ(runs.DrawRunsBanded(canvas.dc(), 0, 0, 4, 2, 0, 3, 4, 2, false, p, SRCCOPY, DWORD(-1)), E_INVALIDARG);
  EXPECT_EQ(runs.DrawRunsBanded(canvas.dc(), 0, 0, 4, 2, 0, 2, 4, 2, false, p, SRCCOPY, DWORD(-1)), S_OK);
  EXPECT_EQ(bitmap->DrawRunsGray(canvas.dc(), 0, 0, 4, 2, 0, 0, 4, 2, false, p), E_FAIL);
  EXPECT_EQ(bitmap->DrawRunsBanded(canvas.dc(), 0, 0, 4, 2, 0, 0, 4, 2, false, p, SRCCOPY, DWORD(-1)), E_FAIL);
  EXPECT_EQ(bitmap->DrawRunsWhole(canvas.dc(), 0, 0, 4, 2, 0, 0, 4, 2, false, p, SRCCOPY, DWORD(-1)), E_FAIL);
  EXPECT_EQ(bitmap->RenderRunsRotated(p, 4, 4, 30, 1, 1), nullptr);
  p.ScaleX = std::nan("");
  EXPECT_EQ(runs.DrawRunsBanded(canvas.dc(), 0, 0, 4, 2, 0, 0, 4, 2, false, p, SRCCOPY, DWORD(-1)), E_INVALIDARG);
  EXPECT_EQ(canvas.Text(kBlack), "....\n....\n....\n....\n");
  // A bilevel raster 65536 pixels wide or wider keeps no rows and draws nothing.
  CRasterBlock wide;
  wide.Record.Width = 70000, wide.Record.Height = 2, wide.Record.BitsPerPixel = 1;
  ASSERT_EQ(wide.PrepareStorage(), S_OK);
  EXPECT_EQ(wide.Draw(Page(canvas.dc(), 4, 4)), S_OK);
  EXPECT_EQ(canvas.At(0, 0), kWhite);
}

// Huge zoom draws only the part on the device: a 2000 x 2000 raster at 1000 times its size would be
// a bitmap of 10^12 pixels. Absurd scales and turns draw nothing and return at once.
TEST(RasterDrawTest, HugeZoomAndHostileValues) {
  RunRaster raster(2000, 2000);
  for (int y = 0; y < 2000; ++y) raster.Line(y == 1000 ? std::vector<int32_t>{1000, 1001, 2000} : std::vector<int32_t>{2000});
  auto start = std::chrono::steady_clock::now();
  for (int scaleType : {0, 1}) {
    Canvas canvas(64, 64);
    BlockDrawParams p = Page(canvas.dc(), 2000, 2000, 1000.0);
    p.OffsetX = p.OffsetY = 1000;
    p.RasterScaleType = scaleType;
    EXPECT_EQ(raster.Draw(p), S_OK);
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    EXPECT_EQ(canvas.At(63, 63), kBlack);
  }
  for (double view : {0.0, 33.0}) {
    Canvas canvas(64, 64);
    BlockDrawParams p = Page(canvas.dc(), 2000, 2000, 1000.0);
    p.Rotation = view;
    raster.Record.Rotation = 0.5;
    EXPECT_EQ(raster.Draw(p), S_OK);
  }
  struct Hostile {
    double scale, xScale, rotation, offset;
  } hostile[] = {{1e300, 0, 0, 0}, {1, 1e300, 0, 0}, {1, 1, std::nan(""), 0}, {1, 1, 0, 1e300},
                 {-1, 1, 0, 0},    {1, -3, 0, 0},    {1e-300, 1, 0, 0},        {1, 1, 1e300, 0}};
  for (const Hostile& h : hostile) {
    for (bool bitmap : {false, true}) {
      std::unique_ptr<CRasterBlock> block = bitmap ? BitmapRaster(24, {{kRed, kRed}}) : nullptr;
      CRasterBlock& r = bitmap ? *block : raster;
      r.Record.XScale = h.xScale;
      r.Record.Rotation = h.rotation;
      Canvas canvas(8, 8);
      BlockDrawParams p = Page(canvas.dc(), 2000, 2000, h.scale);
      p.OffsetX = h.offset;
      EXPECT_EQ(r.Draw(p), S_OK);
      p.Rotation = 45;
      EXPECT_EQ(r.Draw(p), S_OK);
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// ---- A real scan ---------------------------------------------------------------------------------

// A Group 4 scan from the sample files, decoded by the block and drawn at full size, equals
// libtiff's decoding of it pixel for pixel; the same scan drawn reduced to gray, turned and flipped
// is written as PNG files to look at.
TEST(RasterPictureTest, RealScanDrawsAsLibtiffDecodesIt) {
  std::string tiffcp = lumen::testing::FindProgram("tiffcp");
  std::string sample = lumen::testing::CorpusDir() + "/tiff/pil_hopper_g4_500.tif";
  if (tiffcp.empty()) GTEST_SKIP() << "tiffcp is not installed (Debian package libtiff-tools)";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample file " << sample;
  lumen::testing::TempDir temp;
  ASSERT_EQ(testimages::RunTool({tiffcp, "-c", "none", "-f", "msb2lsb", sample, temp / "plain.tif"}), 0);
  testimages::Bitmap expected =
      testimages::UncompressedPixels(testimages::ReadTiff(lumen::testing::ReadBytes(temp / "plain.tif"))[0]);
  auto page = testimages::ReadTiff(lumen::testing::ReadBytes(sample))[0];
  CRasterBlock raster;
  raster.Record.Width = page.width, raster.Record.Height = page.height, raster.Record.BitsPerPixel = 1;
  ASSERT_EQ(raster.PrepareStorage(), S_OK);
  for (auto strip : page.strips) {
    if (page.fillOrder == 2) testimages::ReverseBits(strip.bytes);
    std::vector<uint8_t> record;
    for (uint32_t v : {uint32_t(strip.rows), uint32_t(CRasterBlock::kGroup4), uint32_t(strip.bytes.size()), 1u})
      for (int i = 0; i < 4; ++i) record.push_back(uint8_t(v >> (8 * i)));
    record.insert(record.end(), strip.bytes.begin(), strip.bytes.end());
    ASSERT_EQ(raster.AddDataRecord(CRasterBlock::kDataRecordCode, record.data(), record.size()), S_OK);
  }

  const int w = page.width, h = page.height;
  Canvas full(w, h, kBlue);
  ASSERT_EQ(raster.Draw(Page(full.dc(), w, h)), S_OK);
  testimages::Bitmap drawn(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) drawn.at(x, y) = full.At(x, y) == kBlack ? 1 : 0;
  EXPECT_EQ(testimages::FirstDifference(expected, drawn), "");

  const std::string folder = lumen::testing::PictureFolder("content_raster_drawing");
  full.SavePng(folder + "/scan_full.png");
  struct Look {
    const char* name;
    double scale, view;
    int flipX, scaleType;
    COLORREF ink;
    bool transparent;
  } looks[] = {{"scan_gray_half", 0.5, 0, 0, 1, kBlack, false},
               {"scan_turned_30", 0.75, 30, 0, 0, kBlack, false},
               {"scan_mirrored_red_transparent", 1.0, 0, 1, 0, kRed, true}};
  for (const Look& look : looks) {
    Canvas canvas(w + 40, h + 40, kWhite);
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if ((x / 16 + y / 16) % 2) canvas.Set(x, y, RGB(200, 220, 255));
    BlockDrawParams p = Page(canvas.dc(), w, h, look.scale);
    p.X = p.Y = 20;
    p.Rotation = look.view;
    p.FlipX = look.flipX;
    p.RasterScaleType = look.scaleType;
    p.MonochromeColor = look.ink;
    raster.TransparencyMarker = look.transparent ? 1 : -1;
    EXPECT_EQ(raster.Draw(p), S_OK);
    canvas.SavePng(folder + "/" + look.name + ".png");
  }
  std::cout << "raster pictures: " << folder << std::endl;
}

}  // namespace
}  // namespace lumen::control
