// DIB sections as Windows lays them out, the DIB transfer calls, and .bmp files read against Qt's
// own BMP reader.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstring>
#include <fstream>

#include "gdi/qt_device.h"
#include "gdi_test_util.h"
#include "testing/test_support.h"

namespace lumen::gdi::test {
namespace {

struct Info {
  BITMAPINFOHEADER h{};
  RGBQUAD colors[256]{};
};

Info MakeInfo(int w, int h, int bpp, DWORD compression = BI_RGB) {
  Info i;
  i.h.biSize = 40;
  i.h.biWidth = w;
  i.h.biHeight = h;
  i.h.biPlanes = 1;
  i.h.biBitCount = WORD(bpp);
  i.h.biCompression = compression;
  return i;
}

TEST(DibSections, RowsArePaddedAndBottomUpByDefault) {
  Canvas c(10, 3, 24);
  DIBSECTION ds;
  ASSERT_EQ(GetObject(c.bitmap(), sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 32);  // 10 pixels x 3 bytes, padded to 4
  EXPECT_EQ(ds.dsBm.bmBits, c.bits());
  EXPECT_EQ(ds.dsBmih.biSizeImage, 96u);
  SetPixel(c.dc(), 0, 0, RGB(0x11, 0x22, 0x33));
  const uint8_t* last = c.bits() + 2 * 32;  // the top row is the last in memory
  EXPECT_EQ(last[0], 0x33);
  EXPECT_EQ(last[1], 0x22);
  EXPECT_EQ(last[2], 0x11);
  // The caller's writes are the picture.
  c.bits()[3 * 9] = 0x44;  // bottom row, pixel 9, blue
  EXPECT_EQ(GetPixel(c.dc(), 9, 2) & 0xFF0000, RGB(0, 0, 0x44));
  Canvas top(10, 3, 24, true);
  SetPixel(top.dc(), 0, 0, RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(top.bits()[0], 0x33);
}

TEST(DibSections, EveryDepthHasWindowsPixelLayout) {
  struct Case {
    int bpp;
    int stride;  // for 10 pixels
  } cases[] = {{1, 4}, {4, 8}, {8, 12}, {16, 20}, {24, 32}, {32, 40}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bpp);
    Canvas c(10, 2, k.bpp, true);
    DIBSECTION ds;
    GetObject(c.bitmap(), sizeof ds, &ds);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, k.stride);
    std::memset(c.bits(), 0, size_t(k.stride) * 2);
    SetPixel(c.dc(), 1, 0, RGB(255, 255, 255));
    const uint8_t* p = c.bits();
    switch (k.bpp) {
      case 1: EXPECT_EQ(p[0], 0x40); break;  // most significant bit first
      case 4: EXPECT_EQ(p[0], 0x0F); break;  // high nibble for even pixels
      case 8: EXPECT_EQ(p[1], 0xFF); break;
      case 16: EXPECT_EQ(p[2] | p[3] << 8, 0x7FFF); break;  // 5-5-5
      case 24: EXPECT_EQ(p[3] + p[4] + p[5], 3 * 255); break;
      case 32: EXPECT_EQ(p[4] + p[5] + p[6], 3 * 255); EXPECT_EQ(p[7], 0); break;
    }
  }
}

TEST(DibSections, BitfieldsAndColourTables) {
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } info{};
  info.h = MakeInfo(2, 1, 16, BI_BITFIELDS).h;
  info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;  // 5-6-5
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bmp, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  SetPixel(dc, 0, 0, RGB(0, 255, 0));
  uint16_t v;
  std::memcpy(&v, bits, 2);
  EXPECT_EQ(v, 0x07E0);
  DIBSECTION ds;
  GetObject(bmp, sizeof ds, &ds);
  EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
  // A DC holding a DIB section makes more DIB sections of its format.
  HBITMAP twin = CreateCompatibleBitmap(dc, 3, 3);
  DIBSECTION ts;
  ASSERT_EQ(GetObject(twin, sizeof ts, &ts), int(sizeof ts));
  EXPECT_EQ(ts.dsBm.bmBitsPixel, 16);
  EXPECT_EQ(ts.dsBitfields[1], 0x07E0u);
  DeleteObject(twin);
  SelectObject(dc, old);
  DeleteObject(bmp);

  // The colour table can be read and changed through the DC.
  Canvas c(4, 1, 8);
  RGBQUAD q[2];
  ASSERT_EQ(GetDIBColorTable(c.dc(), 254, 5, q), 2u);
  EXPECT_EQ(q[1].rgbRed, 255);
  RGBQUAD red{0, 0, 255, 0};
  ASSERT_EQ(SetDIBColorTable(c.dc(), 255, 1, &red), 1u);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(255, 0, 0));  // white was index 255
  DeleteDC(dc);
}

TEST(DibSections, VersionFourHeadersCarryTheirMasks) {
  BITMAPV4HEADER v4{};
  v4.bV4Size = sizeof(BITMAPV4HEADER);
  v4.bV4Width = 2;
  v4.bV4Height = -1;
  v4.bV4Planes = 1;
  v4.bV4BitCount = 32;
  v4.bV4V4Compression = BI_BITFIELDS;
  v4.bV4RedMask = 0x000000FF;  // red in the low byte, unlike the default
  v4.bV4GreenMask = 0x0000FF00;
  v4.bV4BlueMask = 0x00FF0000;
  v4.bV4CSType = LCS_sRGB;
  ASSERT_EQ(sizeof(BITMAPV4HEADER), 108u);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&v4), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bmp, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  SetPixel(dc, 1, 0, RGB(0x12, 0x34, 0x56));
  const uint8_t* p = static_cast<uint8_t*>(bits) + 4;
  EXPECT_EQ(p[0], 0x12);
  EXPECT_EQ(p[2], 0x56);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(DibSections, BadHeadersAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(Info&);
  } cases[] = {
      {"zero width", [](Info& i) { i.h.biWidth = 0; }},
      {"zero height", [](Info& i) { i.h.biHeight = 0; }},
      {"three bits", [](Info& i) { i.h.biBitCount = 3; }},
      {"header size", [](Info& i) { i.h.biSize = 39; }},
      {"too many colours", [](Info& i) { i.h.biClrUsed = 257; }},
      {"bitfields on 8 bits", [](Info& i) { i.h.biCompression = BI_BITFIELDS; }},
      {"run-length section", [](Info& i) { i.h.biCompression = BI_RLE8; }},
      {"jpeg", [](Info& i) { i.h.biCompression = BI_JPEG; }},
      {"huge", [](Info& i) { i.h.biWidth = 1 << 20, i.h.biHeight = 1 << 20; }},
      {"over a gigabyte", [](Info& i) { i.h.biWidth = 200000, i.h.biHeight = 200000; }},
  };
  for (const Case& k : cases) {
    Info info = MakeInfo(4, 4, 8);
    k.spoil(info);
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
        << k.what;
    EXPECT_EQ(bits, nullptr);
  }
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } overlapping{MakeInfo(2, 2, 32, BI_BITFIELDS).h, {0xFF00, 0x0FF0, 0x00FF}};
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&overlapping), DIB_RGB_COLORS, nullptr, nullptr, 0),
            nullptr);
}

TEST(DeviceBitmaps, CreateBitmapReadsSixteenBitPaddedRows) {
  // 10 x 2 one-bit bitmap: each row takes 2 bytes.
  const uint8_t rows[4] = {0xC0, 0x40, 0x00, 0x80};  // row 0: pixels 0, 1, 9; row 1: pixel 8
  HBITMAP bmp = CreateBitmap(10, 2, 1, 1, rows);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 9, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 8, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
  uint8_t back[4];
  EXPECT_EQ(GetBitmapBits(bmp, 4, back), 4);
  EXPECT_EQ(std::memcmp(back, rows, 4), 0);
  // A memory DC's first bitmap is monochrome, so it makes monochrome bitmaps.
  HBITMAP compatible = CreateCompatibleBitmap(CreateCompatibleDC(nullptr), 3, 3);
  BITMAP bm;
  GetObject(compatible, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteObject(compatible);
  DeleteDC(dc);
}

TEST(DibTransfers, GetAndSetDIBitsConvertBetweenFormats) {
  Canvas c(5, 2);
  SetPixel(c.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(c.dc(), 4, 1, RGB(0, 0, 255));
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 5, 2);  // a 32-bit device bitmap
  Info info = MakeInfo(0, 0, 0);
  ASSERT_TRUE(GetDIBits(c.dc(), c.bitmap(), 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS));
  EXPECT_EQ(info.h.biWidth, 5);
  EXPECT_EQ(info.h.biBitCount, 24);
  EXPECT_EQ(info.h.biSizeImage, 32u);
  // Read as a bottom-up 8-bit DIB with the default colour table.
  Info as8 = MakeInfo(5, 2, 8);
  std::vector<uint8_t> bits8(16);
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, bits8.data(), reinterpret_cast<BITMAPINFO*>(&as8), DIB_RGB_COLORS), 2);
  const RGBQUAD& first = as8.colors[bits8[8]];  // line 1 of a bottom-up DIB is the top row
  EXPECT_EQ(RGB(first.rgbRed, first.rgbGreen, first.rgbBlue), RGB(255, 0, 0));
  const RGBQUAD& blue = as8.colors[bits8[4]];
  EXPECT_EQ(RGB(blue.rgbRed, blue.rgbGreen, blue.rgbBlue), RGB(0, 0, 255));
  // And written into the device bitmap from that DIB.
  ASSERT_EQ(SetDIBits(c.dc(), bmp, 0, 2, bits8.data(), reinterpret_cast<BITMAPINFO*>(&as8), DIB_RGB_COLORS), 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
  SelectObject(dc, old);
  // CreateDIBitmap takes the same route.
  HBITMAP ddb = CreateDIBitmap(GetDC(nullptr), &as8.h, CBM_INIT, bits8.data(), reinterpret_cast<BITMAPINFO*>(&as8),
                               DIB_RGB_COLORS);
  ASSERT_NE(ddb, nullptr);
  SelectObject(dc, ddb);
  EXPECT_EQ(GetPixel(dc, 4, 1), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteObject(ddb);
  DeleteObject(bmp);
  DeleteDC(dc);
}

// --- .bmp files ---

class Bytes {
 public:
  Bytes& u8(int v) { b.push_back(uint8_t(v)); return *this; }
  Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(int64_t v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
  std::vector<uint8_t> b;
};

// A .bmp file: file header, a 40-byte info header, `table` colours, then `pixels`.
std::vector<uint8_t> BmpFile(int w, int h, int bpp, DWORD compression, const std::vector<COLORREF>& table,
                             const std::vector<uint8_t>& pixels, const std::vector<DWORD>& masks = {}) {
  Bytes info;
  info.u32(40).u32(w).u32(h).u16(1).u16(bpp).u32(compression).u32(int64_t(pixels.size())).u32(2835).u32(2835)
      .u32(int64_t(table.size())).u32(0);
  for (DWORD m : masks) info.u32(m);
  for (COLORREF c : table) info.u8(GetBValue(c)).u8(GetGValue(c)).u8(GetRValue(c)).u8(0);
  Bytes file;
  int64_t offset = 14 + int64_t(info.b.size());
  file.u8('B').u8('M').u32(offset + int64_t(pixels.size())).u32(0).u32(offset);
  file.b.insert(file.b.end(), info.b.begin(), info.b.end());
  file.b.insert(file.b.end(), pixels.begin(), pixels.end());
  return file.b;
}

// The same with a 12-byte core header and three-byte colour entries.
std::vector<uint8_t> CoreBmpFile(int w, int h, int bpp, const std::vector<COLORREF>& table, const std::vector<uint8_t>& pixels) {
  Bytes info;
  info.u32(12).u16(w).u16(h).u16(1).u16(bpp);
  for (COLORREF c : table) info.u8(GetBValue(c)).u8(GetGValue(c)).u8(GetRValue(c));
  Bytes file;
  int64_t offset = 14 + int64_t(info.b.size());
  file.u8('B').u8('M').u32(offset + int64_t(pixels.size())).u32(0).u32(offset);
  file.b.insert(file.b.end(), info.b.begin(), info.b.end());
  file.b.insert(file.b.end(), pixels.begin(), pixels.end());
  return file.b;
}

// The files live in a folder of the test program, removed when it ends.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  static const lumen::testing::TempDir dir;
  const std::string path = dir / (name + ".bmp");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST(BmpFiles, LoadImageAgreesWithQtsReader) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int bpp;
  } cases[] = {
      {"rgb24", BmpFile(5, 3, 24, BI_RGB, {}, [] {
         std::vector<uint8_t> p(16 * 3);
         for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 37);
         return p;
       }()), 24},
      {"pal8", BmpFile(7, 2, 8, BI_RGB, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 99, 199)},
                       {0, 1, 2, 3, 2, 1, 0, 0, 3, 3, 3, 1, 1, 1, 0, 0}), 8},
      {"pal4", BmpFile(5, 2, 4, BI_RGB, {RGB(10, 20, 30), RGB(200, 100, 0), RGB(0, 0, 0)},
                       {0x01, 0x20, 0x10, 0, 0x22, 0x11, 0x00, 0}), 4},
      {"mono", BmpFile(9, 2, 1, BI_RGB, {RGB(255, 0, 0), RGB(0, 0, 255)}, {0xAA, 0x80, 0, 0, 0x0F, 0x00, 0, 0}), 1},
      {"rgb565", BmpFile(2, 2, 16, BI_BITFIELDS, {}, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF},
                         {0xF800, 0x07E0, 0x001F}), 16},
      {"rgb32", BmpFile(3, 1, 32, BI_RGB, {}, {1, 2, 3, 0, 40, 50, 60, 0, 255, 128, 0, 0}), 32},
      {"core1", CoreBmpFile(3, 2, 1, {RGB(0, 0, 0), RGB(250, 200, 150)}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}), 1},
      // Run-length: a run of 3 x index 1, an absolute run 2, 0, 1, end of line; row two: two runs, end.
      {"rle8", BmpFile(6, 2, 8, BI_RLE8, {RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 128, 255)},
                       {3, 1, 0, 3, 2, 0, 1, 0, 0, 0, 2, 2, 4, 1, 0, 1}), 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string path = WriteFile(k.name, k.file);
    QImage reference(QString::fromStdString(path));
    ASSERT_FALSE(reference.isNull());
    for (UINT flags : {LR_LOADFROMFILE | LR_CREATEDIBSECTION, LR_LOADFROMFILE}) {
      HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, flags));
      ASSERT_NE(bmp, nullptr);
      BITMAP bm;
      GetObject(bmp, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, reference.width());
      EXPECT_EQ(bm.bmHeight, reference.height());
      if (flags & LR_CREATEDIBSECTION) {
        EXPECT_EQ(bm.bmBitsPixel, k.bpp);
      }
      QImage ours = BitmapToImage(bmp);
      int wrong = 0;
      for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) wrong += (ours.pixel(x, y) & 0xFFFFFF) != (reference.pixel(x, y) & 0xFFFFFF);
      EXPECT_EQ(wrong, 0);
      DeleteObject(bmp);
    }
  }
}

TEST(BmpFiles, DamagedFilesAreRefused) {
  std::vector<uint8_t> good = BmpFile(4, 4, 24, BI_RGB, {}, std::vector<uint8_t>(48, 7));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"truncated_rows", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"offset_past_end", [&] { auto f = good; f[10] = 0xFF, f[11] = 0xFF; return f; }()},
      {"offset_into_header", [&] { auto f = good; f[10] = 20, f[11] = 0; return f; }()},
      {"header_size", [&] { auto f = good; f[14] = 41; return f; }()},
      {"not_bm", [&] { auto f = good; f[0] = 'X'; return f; }()},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"huge", BmpFile(1 << 17, 1 << 17, 24, BI_RGB, {}, {})},
      {"colours", BmpFile(2, 2, 8, BI_RGB, std::vector<COLORREF>(300), std::vector<uint8_t>(8))},
      {"rle_overrun", BmpFile(4, 2, 8, BI_RLE8, {RGB(0, 0, 0)}, {0, 40, 1, 2})},
      // Forty million pixels from one end-of-picture code.
      {"rle_claiming_far_more_than_its_data", BmpFile(20000, 2000, 8, BI_RLE8, {RGB(0, 0, 0)}, {0, 1})},
  };
  for (const Case& k : cases) {
    std::string path = WriteFile(k.name, k.file);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION), nullptr)
        << k.name;
  }
  EXPECT_EQ(LoadImageA(nullptr, "/nonexistent/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(BmpFiles, AnExplicitSizeStretchesTheImage) {
  std::string path = WriteFile("stretch", BmpFile(2, 1, 24, BI_RGB, {}, {0, 0, 255, 255, 0, 0, 0, 0}));
  HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 4, 2, LR_LOADFROMFILE));
  ASSERT_NE(bmp, nullptr);
  QImage img = BitmapToImage(bmp);
  EXPECT_EQ(img.width(), 4);
  EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(img.pixel(2, 0)), QColor(0, 0, 255));
  DeleteObject(bmp);
}

}  // namespace
}  // namespace lumen::gdi::test
