// Windows metafiles: a hand-made one played in a caller's window and viewport as metafile blocks play
// them, against the picture wmf2svg makes of it; damaged ones; the DC afterwards.
#include <gtest/gtest.h>

#include "metafile_test_util.h"

namespace lumen::gdi::test {
namespace {


// Writes 16-bit metafile records; the placeable header is optional.
class WmfBuilder {
 public:
  void Record(uint16_t function, std::vector<uint16_t> params) {
    uint32_t words = uint32_t(3 + params.size());
    Word(uint16_t(words));
    Word(uint16_t(words >> 16));
    Word(function);
    for (uint16_t p : params) Word(p);
    maxRecord_ = std::max(maxRecord_, words);
  }
  std::vector<uint8_t> Finish(uint16_t objects, bool placeable, int16_t right, int16_t bottom) {
    Record(0x0000, {});
    std::vector<uint8_t> out;
    auto w16 = [&](uint16_t v) {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    };
    if (placeable) {
      uint16_t head[10] = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(right), uint16_t(bottom), 100, 0, 0};
      uint16_t sum = 0;
      for (uint16_t v : head) {
        w16(v);
        sum ^= v;
      }
      w16(sum);
    }
    uint32_t size = uint32_t(9 + body_.size() / 2);
    for (uint16_t v : {uint16_t(1), uint16_t(9), uint16_t(0x300), uint16_t(size), uint16_t(size >> 16), objects,
                       uint16_t(maxRecord_), uint16_t(maxRecord_ >> 16), uint16_t(0)})
      w16(v);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

 private:
  void Word(uint16_t v) {
    body_.push_back(uint8_t(v));
    body_.push_back(uint8_t(v >> 8));
  }
  std::vector<uint8_t> body_;
  uint32_t maxRecord_ = 3;
};

uint16_t Lo(COLORREF c) { return uint16_t(c); }
uint16_t Hi(COLORREF c) { return uint16_t(c >> 16); }

// A 100 x 80 picture on a yellow ground (which gives the other reader the picture's extent): a red
// rectangle with a blue outline, a green ellipse, a triangle and a line. The colours are ones the
// other reader, which writes colours by name, keeps exactly.
std::vector<uint8_t> Picture100x80(bool placeable) {
  WmfBuilder w;
  w.Record(0x020B, {0, 0});    // SETWINDOWORG y, x
  w.Record(0x020C, {80, 100});  // SETWINDOWEXT y, x
  w.Record(0x02FA, {PS_NULL, 0, 0, 0, 0});                                 // CREATEPENINDIRECT: slot 0
  w.Record(0x02FC, {0, Lo(RGB(255, 255, 0)), Hi(RGB(255, 255, 0)), 0});  // CREATEBRUSHINDIRECT: slot 1
  w.Record(0x012D, {0});                                                   // SELECTOBJECT
  w.Record(0x012D, {1});
  w.Record(0x041B, {81, 101, 0, 0});  // RECTANGLE bottom, right, top, left (a null pen leaves out one more)
  w.Record(0x02FA, {0, 2, 0, Lo(RGB(0, 0, 255)), Hi(RGB(0, 0, 255))});  // slot 2
  w.Record(0x02FC, {0, Lo(RGB(255, 0, 0)), Hi(RGB(255, 0, 0)), 0});     // slot 3
  w.Record(0x012D, {2});
  w.Record(0x012D, {3});
  w.Record(0x041B, {50, 60, 10, 10});
  w.Record(0x01F0, {3});  // DELETEOBJECT of the selected brush: it goes when the DC lets go
  w.Record(0x02FC, {0, Lo(RGB(0, 255, 0)), Hi(RGB(0, 255, 0)), 0});  // slot 3 again
  w.Record(0x012D, {3});
  w.Record(0x0418, {70, 95, 40, 55});           // ELLIPSE
  w.Record(0x0324, {3, 10, 75, 40, 75, 25, 55});  // POLYGON count, x y ...
  w.Record(0x0214, {5, 70});                    // MOVETO y, x
  w.Record(0x0213, {20, 95});                   // LINETO y, x
  return w.Finish(4, placeable, 100, 80);
}

// The offset of the n-th record of a function in a metafile without placeable header.
size_t RecordOffset(const std::vector<uint8_t>& wmf, uint16_t function, int nth) {
  size_t off = 18;
  while (off + 6 <= wmf.size()) {
    uint32_t words = U32At(wmf, off);
    uint16_t f = uint16_t(wmf[off + 4] | wmf[off + 5] << 8);
    if (f == function && nth-- == 0) return off;
    if (words == 0) break;
    off += 2 * size_t(words);
  }
  return 0;
}

Picture PlayAsBlock(const std::vector<uint8_t>& bits, int width, int height, bool* ok) {
  Canvas canvas(width, height);
  HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
  *ok = mf != nullptr;
  if (!mf) return PictureOf(canvas);
  // As metafile blocks set up a Windows metafile: the picture's frame onto the destination size.
  HDC dc = canvas.dc();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 100, 80, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  *ok = PlayMetaFile(dc, mf) && *ok;
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);  // the DC is handed back as it was
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  DeleteMetaFile(mf);
  return PictureOf(canvas);
}

TEST(Wmf, PlaysInTheCallersSpaceAsTheIndependentReaderShowsIt) {
  std::vector<uint8_t> bits = Picture100x80(true);
  bool ok = false;
  Picture ours = PlayAsBlock(bits, 200, 160, &ok);
  ASSERT_TRUE(ok);
  // Hand-checked: twice the size, the rectangle's inside red, the ellipse green, the outline blue.
  EXPECT_EQ(ours.At(60, 50), RGB(255, 0, 0));
  EXPECT_EQ(ours.At(150, 110), RGB(0, 255, 0));
  EXPECT_EQ(ours.At(20, 60), RGB(0, 0, 255));
  EXPECT_EQ(ours.At(130, 20), RGB(255, 255, 0));
  std::optional<Picture> reference = ReferenceWmf(bits, 200, 160);
  if (!reference) GTEST_SKIP() << "wmf2svg or rsvg-convert is missing";
  // wmf2svg fits the drawn extent (pens included) to the picture: a pixel or two of shift remains.
  EXPECT_LT(Mismatch(*reference, ours, 2, 60), 0.08);
}

TEST(Wmf, BitsWithAndWithoutPlaceableHeaderAreTheSameMetafile) {
  std::vector<uint8_t> plain = Picture100x80(false), placeable = Picture100x80(true);
  HMETAFILE a = SetMetaFileBitsEx(UINT(plain.size()), plain.data());
  HMETAFILE b = SetMetaFileBitsEx(UINT(placeable.size()), placeable.data());
  ASSERT_TRUE(a && b);
  std::vector<uint8_t> out(GetMetaFileBitsEx(b, 0, nullptr));
  ASSERT_EQ(GetMetaFileBitsEx(b, UINT(out.size()), out.data()), plain.size());
  EXPECT_EQ(out, plain);
  EXPECT_TRUE(DeleteMetaFile(a));
  EXPECT_TRUE(DeleteMetaFile(b));
  EXPECT_FALSE(DeleteMetaFile(b));
}

TEST(Wmf, DamagedMetafilesAreRefusedOrEndCleanly) {
  std::vector<uint8_t> good = Picture100x80(false);
  auto refused = [](std::vector<uint8_t> b) { return SetMetaFileBitsEx(UINT(b.size()), b.data()) == nullptr; };
  std::vector<uint8_t> b = good;
  b[2] = 8;  // header size
  EXPECT_TRUE(refused(b));
  b = good;
  PutU32(b, 6, uint32_t(good.size()));  // more words than bytes given
  EXPECT_TRUE(refused(b));
  EXPECT_TRUE(refused({1, 0, 9, 0}));
  EXPECT_FALSE(refused(good));
  // The red rectangle's record size made too large, then zero: playback ends there, the DC intact.
  size_t rect = RecordOffset(good, 0x041B, 1);
  ASSERT_NE(rect, 0u);
  for (uint32_t words : {0x7FFFFFu, 0u}) {
    b = good;
    PutU32(b, rect, words);
    bool ok = true;
    Picture p = PlayAsBlock(b, 200, 160, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.At(60, 50), RGB(255, 255, 0));
  }
  // A polygon claiming more points than its record holds draws nothing.
  b = good;
  size_t polygon = RecordOffset(good, 0x0324, 0);
  ASSERT_NE(polygon, 0u);
  b[polygon + 6] = 0xFF;
  bool ok = false;
  Picture p = PlayAsBlock(b, 200, 160, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.At(50, 140), RGB(255, 255, 0));
  EXPECT_EQ(p.At(150, 110), RGB(0, 255, 0));
  // Bytes changed anywhere after the header: refused or played within the bits.
  uint32_t seed = 777;
  for (int round = 0; round < 300; ++round) {
    b = good;
    for (int i = 0; i < 4; ++i) {
      seed = seed * 1103515245u + 12345u;
      b[18 + (seed >> 8) % (b.size() - 18)] = uint8_t(seed >> 24);
    }
    PlayAsBlock(b, 50, 40, &ok);
  }
}

}  // namespace
}  // namespace lumen::gdi::test
