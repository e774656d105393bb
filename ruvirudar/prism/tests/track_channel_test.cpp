#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "system_python.h"
#include "testing/test_support.h"
#include "track_channel.h"

namespace prism {
namespace {

void Keys(TrackChannel* channel, const std::vector<int32_t>& frames, const std::vector<double>& values) {
  for (size_t k = 0; k < frames.size(); ++k) channel->AddKey(int(k), frames[k], &values[k * channel->dims()]);
}

TEST(TrackChannelTest, ThreeKeysAndLinearChannelsRampBetweenKeys) {
  TrackChannel triple(3, false);
  Keys(&triple, {0, 4, 8}, {0, 0, 0, 4, 8, -4, 6, 8, 0});
  const auto& dense = triple.Resample(13, 0);
  ASSERT_EQ(dense.size(), 39u);
  EXPECT_EQ(std::vector<double>(dense.begin() + 3, dense.begin() + 6), (std::vector<double>{1, 2, -1}));
  EXPECT_EQ(std::vector<double>(dense.begin() + 18, dense.begin() + 21), (std::vector<double>{5, 8, -2}));
  for (int p = 8; p < 13; ++p) EXPECT_EQ(dense[p * 3], 6) << p;

  TrackChannel scalar(1, true);  // linear only, however many keys
  Keys(&scalar, {5, 7, 9, 11, 13}, {1, 3, 3, 0, 2});
  EXPECT_EQ(scalar.Resample(12, 3), (std::vector<double>{1, 1, 1, 2, 3, 3, 3, 1.5, 0, 1, 2, 2}));
  EXPECT_TRUE(scalar.valid());
  scalar.AddKey(5, 14, std::vector<double>{0}.data());
  EXPECT_FALSE(scalar.valid());
}

TEST(TrackChannelTest, FourKeysFollowTheNaturalCubicSpline) {
  TrackChannel channel(1, false);
  std::vector<double> values = {1, 5, -2, 3};
  Keys(&channel, {0, 4, 8, 12}, values);
  std::vector<double> dense = channel.Resample(14, 0);
  EXPECT_DOUBLE_EQ(dense[0], 1);
  EXPECT_NEAR(dense[11], 3, 1e-12);
  EXPECT_EQ(dense[12], 3);
  EXPECT_EQ(dense[13], 3);
  // Sample i of the 12 from the first key is the spline through the keys at their share of the span
  // at the parameter i / 11.
  auto result = lumen::testing::RunCommand(
      {SystemPython(), "-c",
       "from scipy.interpolate import CubicSpline\n"
       "s = CubicSpline([0, 1/3, 2/3, 1], [1, 5, -2, 3], bc_type='natural')\n"
       "print(' '.join('%.17g' % s(i / 11) for i in range(12)))"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream in(result.out);
  for (int i = 0; i < 12; ++i) {
    double expected = 0;
    in >> expected;
    EXPECT_NEAR(dense[i], expected, 1e-9) << i;
  }
}

TEST(TrackChannelTest, RepeatedFramesKeepTheLinearFill) {
  TrackChannel channel(1, false);
  Keys(&channel, {0, 2, 2, 6}, {0, 2, 4, 8});  // no spline through two values at one frame
  EXPECT_EQ(channel.Resample(7, 0), (std::vector<double>{0, 1, 4, 5, 6, 7, 8}));
  TrackChannel single(2, false);
  Keys(&single, {3}, {1, 2});
  EXPECT_EQ(single.Resample(3, 0), (std::vector<double>{1, 2, 1, 2, 1, 2}));
}

}  // namespace
}  // namespace prism
