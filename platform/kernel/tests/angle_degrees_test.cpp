#include "kernel/angle_degrees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumen {
namespace {

TEST(AngleDegrees, QuarterTurnsAreExactInEveryDirection) {
  struct Case {
    double degrees, sine, cosine;
  } const cases[] = {
      {0, 0, 1},     {90, 1, 0},    {180, 0, -1},  {270, -1, 0},  {360, 0, 1},
      {-90, -1, 0},  {-180, 0, -1}, {-270, 1, 0},  {450, 1, 0},   {-630, 1, 0},
      {720, 0, 1},   {1080 + 270, -1, 0},
  };
  for (const Case& c : cases) {
    double s = 9, co = 9;
    SinCosDegrees(c.degrees, &s, &co);
    EXPECT_EQ(s, c.sine) << c.degrees;
    EXPECT_EQ(co, c.cosine) << c.degrees;
  }
}

TEST(AngleDegrees, OtherTurnsFollowTheCircle) {
  // sin 30 = 1/2, cos 60 = 1/2, sin 45 = cos 45 = sqrt(2)/2, and a turn of -30 mirrors 30.
  struct Case {
    double degrees, sine, cosine;
  } const cases[] = {
      {30, 0.5, std::sqrt(3.0) / 2},
      {60, std::sqrt(3.0) / 2, 0.5},
      {45, std::sqrt(0.5), std::sqrt(0.5)},
      {-30, -0.5, std::sqrt(3.0) / 2},
      {210, -0.5, -std::sqrt(3.0) / 2},
  };
  for (const Case& c : cases) {
    double s = 9, co = 9;
    SinCosDegrees(c.degrees, &s, &co);
    EXPECT_NEAR(s, c.sine, 1e-12) << c.degrees;
    EXPECT_NEAR(co, c.cosine, 1e-12) << c.degrees;
  }
}

TEST(AngleDegrees, ATurnThatIsNotFiniteCountsAsNone) {
  for (double degrees : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    double s = 9, c = 9;
    SinCosDegrees(degrees, &s, &c);
    EXPECT_EQ(s, 0) << degrees;
    EXPECT_EQ(c, 1) << degrees;
  }
}

}  // namespace
}  // namespace lumen
