// PNG files of packed DIBs, read back by programs that are not ours: pngcheck checks the file's
// structure and Pillow (python3-pil) its pixels, row order and colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/content/dib_png.h"
#include "control/content/tests/dib_test_util.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

using test::TestDib;

// What Pillow sees: mode, size and every pixel as RGB in hex, from the top row.
constexpr const char* kPixels =
    "im = Image.open(sys.argv[1])\n"
    "print(im.mode, im.size[0], im.size[1], im.convert('RGB').tobytes().hex())\n";

std::string Expected(const TestDib& dib, const char* mode) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (int y = 0; y < dib.height; ++y) {
    for (int x = 0; x < dib.width; ++x) {
      const uint32_t v = dib.Get(x, y);
      const COLORREF c = dib.bpp <= 8 ? dib.Entry(int(v)) : RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
      for (uint8_t byte : {GetRValue(c), GetGValue(c), GetBValue(c)}) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
      }
    }
  }
  return std::string(mode) + " " + std::to_string(dib.width) + " " + std::to_string(dib.height) + " " + hex + "\n";
}

bool WritePng(const void* dib, size_t size, const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = WritePackedDibPng(dib, size, file, error);
  std::fclose(file);
  return written;
}

TEST(DibPng, EveryDepthReadsBackAsThePicture) {
  if (!test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  lumen::testing::TempDir dir;
  struct Case {
    int bpp;
    const char* mode;
    std::vector<COLORREF> table;
    uint32_t clr_used;
  } cases[] = {
      {1, "P", {RGB(255, 0, 0), RGB(0, 0, 255)}, 0},
      {4, "P", {RGB(1, 2, 3), RGB(250, 128, 0), RGB(9, 200, 90), RGB(255, 255, 255)}, 0},
      {8, "P", {RGB(10, 20, 30), RGB(40, 50, 60)}, 0},
      // A table shorter than the depth: the missing entries are black.
      {8, "P", {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)}, 3},
      {24, "RGB", {}, 0},
  };
  for (const Case& c : cases) {
    // Odd sizes, so that rows end in padding.
    TestDib dib(13, 5, c.bpp, c.table, c.clr_used);
    test::FillPattern(&dib, 7);
    if (c.clr_used) {
      for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) dib.Set(x, y, uint32_t(x + y) % 4);
    }
    const std::string path = dir / ("picture" + std::to_string(c.bpp) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(dib.data(), dib.bytes.size(), path, &error)) << c.bpp << ": " << error;
    const lumen::testing::CommandResult check = lumen::testing::RunCommand({"pngcheck", path});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    TestDib shown = dib;
    if (c.clr_used) {
      // Index 3 has no table entry: black.
      shown.colors = 256;
      shown.bytes.insert(shown.bytes.begin() + 40 + 12, 4 * (256 - 3), 0);
    }
    EXPECT_EQ(test::Pillow(kPixels, {path}), Expected(shown, c.mode)) << c.bpp;
  }
}

TEST(DibPng, TopRowOfEitherRowOrderComesFirst) {
  if (!test::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  lumen::testing::TempDir dir;
  // Bottom-up: the top-left pixel lies in the last stored row, blue first.
  TestDib dib(2, 2, 24);
  dib.Set(0, 0, 0xFF0000);  // red, as 0xRRGGBB
  const std::string bottom_up = dir / "bottom_up.png";
  ASSERT_TRUE(WritePng(dib.data(), dib.bytes.size(), bottom_up, nullptr));
  EXPECT_EQ(test::Pillow("im = Image.open(sys.argv[1]).convert('RGB')\nprint(im.getpixel((0, 0)), im.getpixel((0, 1)))\n",
                         {bottom_up}),
            "(255, 0, 0) (0, 0, 0)\n");

  // Top-down (a negative height): the first stored row is the top.
  std::vector<uint8_t> top_down = dib.bytes;
  const int32_t height = -2;
  std::memcpy(top_down.data() + 8, &height, 4);
  const std::string path = dir / "top_down.png";
  ASSERT_TRUE(WritePng(top_down.data(), top_down.size(), path, nullptr));
  EXPECT_EQ(test::Pillow("im = Image.open(sys.argv[1]).convert('RGB')\nprint(im.getpixel((0, 0)), im.getpixel((0, 1)))\n",
                         {path}),
            "(0, 0, 0) (255, 0, 0)\n");
}

TEST(DibPng, RefusesPicturesItCannotWriteAndFailedWrites) {
  lumen::testing::TempDir dir;
  std::string error;
  TestDib sixteen(4, 4, 16);
  EXPECT_FALSE(WritePng(sixteen.data(), sixteen.bytes.size(), dir / "16.png", &error));
  EXPECT_NE(error.find("16 bits"), std::string::npos) << error;

  TestDib whole(4, 4, 24);
  error.clear();
  EXPECT_FALSE(WritePng(whole.data(), whole.bytes.size() - 1, dir / "short.png", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WritePackedDibPng(whole.data(), whole.bytes.size(), nullptr, &error));

  // A device that takes no bytes: the failed write is reported, not hidden in the buffer.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  error.clear();
  EXPECT_FALSE(WritePackedDibPng(whole.data(), whole.bytes.size(), full, &error));
  EXPECT_FALSE(error.empty());
  std::fclose(full);
}

}  // namespace
}  // namespace lumen::control
