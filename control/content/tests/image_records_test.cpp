// Image records of vector display lists: where an image lands, transparency on screen and in print,
// deep images, images on hidden layers, rotated pages and the reduction of one-bit images to gray.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "control/content/tests/vector_test_support.h"
#include "control/content/vector_block.h"

namespace {

using lumen::control::BlockDrawParams;
using namespace vector_test;

constexpr int32_t kSrcCopy = 0x00CC0020;

std::vector<uint8_t> ImageRecord(uint32_t code, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 const std::vector<uint8_t>& dib, COLORREF transparent = 0) {
  Rec r(code);
  r.I({x1, y1, x2, y2, kSrcCopy});
  if (code == 21) r.I({int32_t(transparent)});
  return r.Bytes(dib).Build();
}

void Draw(Canvas& canvas, const List& list, void (*setup)(BlockDrawParams&) = nullptr) {
  BlockDrawParams p = ParamsFor(canvas);
  if (setup) setup(p);
  MakeBlockOf(257, {list.bytes()})->Draw(p);
}

TEST(ImageRecords, ImageFillsItsRectangleTopRowFirst) {
  // Also on a hidden layer: images are not gated by the layer.
  const std::vector<uint8_t> dib = MakeDib(2, 2, 24, {kRed, kGreen, kBlue, kBlack});
  for (bool hidden : {false, true}) {
    Canvas canvas(30, 30);
    List list;
    if (hidden) list.Attr(68, 0);
    list.Add(ImageRecord(20, 19, 19, 10, 10, dib));  // corners in either order
    Draw(canvas, list, [](BlockDrawParams& p) {
      static const int32_t off[] = {0};
      p.LayerStates = off;
      p.LayerStateCount = 1;
    });
    EXPECT_EQ(canvas.At(12, 12), kRed) << hidden;
    EXPECT_EQ(canvas.At(17, 12), kGreen) << hidden;
    EXPECT_EQ(canvas.At(12, 17), kBlue) << hidden;
    EXPECT_EQ(canvas.At(19, 19), kBlack) << hidden;
    EXPECT_EQ(canvas.At(20, 15), kWhite) << hidden;
    EXPECT_EQ(canvas.At(9, 15), kWhite) << hidden;
    if (!hidden) std::printf("picture: %s\n", canvas.Save("image_record").c_str());
  }
}

TEST(ImageRecords, TransparencyOnScreenInPrintAndOnRotatedPages) {
  const std::vector<uint8_t> two = MakeDib(2, 1, 8, {0, 1}, {kRed, kGreen});
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    void (*setup)(BlockDrawParams&);
    bool green_shows;
  };
  const auto none = [](BlockDrawParams&) {};
  const Case cases[] = {
      {"on screen the transparent colour is left out", ImageRecord(21, 10, 10, 29, 19, two, kGreen), none, false},
      {"a colour near the transparent one picks the same entry", ImageRecord(21, 10, 10, 29, 19, two, 0x10F010), none,
       false},
      {"printing without transparent rasters draws it opaque", ImageRecord(21, 10, 10, 29, 19, two, kGreen),
       [](BlockDrawParams& p) {
         p.Printing = 1;
         p.TransparentRaster = 0;
       },
       true},
      {"printing with transparent rasters leaves it out", ImageRecord(21, 10, 10, 29, 19, two, kGreen),
       [](BlockDrawParams& p) {
         p.Printing = 1;
         p.TransparentRaster = 1;
       },
       false},
      {"a 24-bit image is drawn opaque",
       ImageRecord(21, 10, 10, 29, 19, MakeDib(2, 1, 24, {kRed, kGreen}), kGreen), none, true},
      {"on a rotated page it is drawn opaque, turned", ImageRecord(21, 10, 10, 29, 19, two, kGreen),
       [](BlockDrawParams& p) { p.Rotation = 90; }, true},
  };
  for (const Case& c : cases) {
    Canvas canvas(40, 40, kBlue);
    Draw(canvas, List().Add(c.record), c.setup);
    EXPECT_GT(canvas.Count(kRed), 0) << c.name;
    EXPECT_EQ(canvas.Count(kGreen) > 0, c.green_shows) << c.name;
  }
}

TEST(ImageRecords, ImagesOfAPixelOrLessAreNotDrawn) {
  Canvas canvas(20, 20);
  Draw(canvas, List().Add(ImageRecord(20, 5, 5, 5, 5, MakeDib(1, 1, 24, {kRed}))));
  EXPECT_EQ(canvas.Count(kRed), 0);
  Draw(canvas, List().Add(ImageRecord(20, 5, 5, 6, 5, MakeDib(1, 1, 24, {kRed}))));
  EXPECT_EQ(canvas.Count(kRed), 2);
}

TEST(ImageRecords, OneBitImagesShownSmallerAreReducedToGray) {
  // A 32 x 16 checker board of single pixels shown at 16 x 8: small enough for the plain stretch to
  // drop every other row and column rather than blend them.
  std::vector<uint32_t> checker(32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) checker[size_t(y) * 32 + x] = (x + y) % 2;
  const std::vector<uint8_t> ink_entry_1 = MakeDib(32, 16, 1, checker, {kWhite, kBlack});
  const std::vector<uint8_t> white_entry_1 = MakeDib(32, 16, 1, checker, {kBlack, kWhite});
  const auto draw = [&](const std::vector<uint8_t>& dib, int raster_scale_type, const char* name) {
    Canvas canvas(40, 20, kRed);
    BlockDrawParams p = ParamsFor(canvas);
    p.ScaleX = p.ScaleY = 0.5;
    p.RasterScaleType = raster_scale_type;
    MakeBlockOf(257, {List().Add(ImageRecord(20, 0, 0, 31, 15, dib)).bytes()})->Draw(p);
    std::printf("picture: %s\n", canvas.Save(name).c_str());
    std::set<COLORREF> colours;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) colours.insert(canvas.At(x, y));
    return colours;
  };
  // Without the reduction: only black and white.
  for (COLORREF c : draw(white_entry_1, 0, "mono_unreduced")) EXPECT_TRUE(c == kBlack || c == kWhite) << c;
  // Entry 1 black: scaled to gray, two of four pixels white in every cell.
  EXPECT_EQ(draw(ink_entry_1, 1, "mono_scaled_to_gray"), (std::set<COLORREF>{RGB(128, 128, 128)}));
  // Entry 1 white: reduced in shades of its black ink (the gray ramp, 256 / 4 x 2 for two ink pixels
  // of four), not in shades of white, which would make the drawing vanish.
  EXPECT_EQ(draw(white_entry_1, 1, "mono_reduced"), (std::set<COLORREF>{RGB(128, 128, 128)}));
}

}  // namespace
