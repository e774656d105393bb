// Native outline records, assembled by hand, flattened to integer contours: the subdivision depth,
// rounding, the closing points, the scale, the limits and damaged records.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gdi/native_outline.h"

namespace lumen::gdi {
namespace {

class Records {
 public:
  Records& Contour(double x, double y) {
    header_ = bytes_.size();
    Dword(0).Dword(TT_POLYGON_TYPE).Fixed(x).Fixed(y);
    return End();
  }
  Records& Curve(WORD type, std::initializer_list<std::pair<double, double>> points) {
    Word(type).Word(WORD(points.size()));
    for (auto [x, y] : points) Fixed(x).Fixed(y);
    return End();
  }
  Records& Type(DWORD type) {
    Patch(header_ + 4, type);
    return *this;
  }
  Records& Size(DWORD cb) {
    Patch(header_, cb);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  Records& End() {
    Patch(header_, DWORD(bytes_.size() - header_));
    return *this;
  }
  Records& Word(WORD v) {
    bytes_.push_back(uint8_t(v)), bytes_.push_back(uint8_t(v >> 8));
    return *this;
  }
  Records& Dword(DWORD v) { return Word(WORD(v)).Word(WORD(v >> 16)); }
  Records& Fixed(double v) { return Dword(DWORD(int32_t(v * 65536))); }
  void Patch(size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(v >> (8 * i));
  }
  std::vector<uint8_t> bytes_;
  size_t header_ = 0;
};

// From (0, 0): a line to (10, 0), then the quadratic with control (10, 10) ending at (0, 10).
Records Corner() {
  Records r;
  r.Contour(0, 0).Curve(TT_PRIM_LINE, {{10, 0}}).Curve(TT_PRIM_QSPLINE, {{10, 10}, {0, 10}});
  return r;
}

TEST(NativeOutline, CurvesAreCutToTheDepthAndContoursClosedTwice) {
  NativeOutline out;
  ASSERT_TRUE(FlattenNativeOutline(Corner().bytes(), {}, &out));
  // The line point, 8 pieces of 2 points each, the start and the first point again.
  ASSERT_EQ(out.counts, std::vector<int>{19});
  auto at = [&](size_t i) { return std::pair{out.points[i].x, out.points[i].y}; };
  EXPECT_EQ(at(0), std::pair(10, 0));
  EXPECT_EQ(at(1), std::pair(10, 0));
  // t = 1/8: (9.84375, 2.34375); t = 1/2: (7.5, 7.5), rounded half up; the joint appears twice.
  EXPECT_EQ(at(2), std::pair(10, 2));
  EXPECT_EQ(at(8), std::pair(8, 8));
  EXPECT_EQ(at(9), std::pair(8, 8));
  EXPECT_EQ(at(16), std::pair(0, 10));
  EXPECT_EQ(at(17), std::pair(0, 0));
  EXPECT_EQ(at(18), std::pair(10, 0));

  NativeOutlineOptions deeper;
  deeper.depth = 5;
  ASSERT_TRUE(FlattenNativeOutline(Corner().bytes(), deeper, &out));
  EXPECT_EQ(out.counts, std::vector<int>{35});

  NativeOutlineOptions twice;
  twice.scale = 2.0;
  ASSERT_TRUE(FlattenNativeOutline(Corner().bytes(), twice, &out));
  EXPECT_EQ(at(8), std::pair(15, 15));
  EXPECT_EQ(at(16), std::pair(0, 20));
}

TEST(NativeOutline, LimitsAndDamagedRecordsKeepNothing) {
  NativeOutline out;
  NativeOutlineOptions few;
  few.maxPoints = 18;
  EXPECT_FALSE(FlattenNativeOutline(Corner().bytes(), few, &out));
  EXPECT_TRUE(out.points.empty() && out.counts.empty());
  NativeOutlineOptions none;
  none.maxContours = 0;
  EXPECT_FALSE(FlattenNativeOutline(Corner().bytes(), none, &out));

  Records badType = Corner();
  badType.Type(25);
  Records tooLong = Corner();
  tooLong.Size(4000);
  Records tooShort = Corner();
  tooShort.Size(8);
  for (const Records* r : {&badType, &tooLong, &tooShort}) EXPECT_FALSE(FlattenNativeOutline(r->bytes(), {}, &out));
  std::vector<uint8_t> cut = Corner().bytes();
  cut[16 + 2] = 200;  // the line record claims 200 points
  EXPECT_FALSE(FlattenNativeOutline(cut, {}, &out));

  // Without limits, many contours and points are all kept.
  Records many;
  for (int c = 0; c < 60; ++c) {
    many.Contour(c, 0);
    for (int k = 0; k < 10; ++k) many.Curve(TT_PRIM_QSPLINE, {{c + 1.0, k + 0.5}, {double(c), k + 1.0}});
  }
  ASSERT_TRUE(FlattenNativeOutline(many.bytes(), {}, &out));
  EXPECT_EQ(out.counts.size(), 60u);
  EXPECT_EQ(out.points.size(), 60u * (10 * 16 + 2));
}

}  // namespace
}  // namespace lumen::gdi
