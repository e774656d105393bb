// The unit tables: names as the view shows and stores them, and every factor against GNU units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/view/measure_units.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

struct Row {
  const char* name;
  const char* abbreviation;
  const char* area;
  double factor;
  const char* gnuUnit;  // the unit's name for GNU units
};

const Row kMetric[] = {
    {"Millimeter", "mm", "mm²", 1.0, "mm"},
    {"Centimeter", "cm", "cm²", 0.1, "cm"},
    {"Decimeter", "dm", "dm²", 0.01, "dm"},
    {"Meter", "meter", "m²", 0.001, "m"},
    {"Kilometer", "km", "km²", 1e-6, "km"},
    {"Nautical Miles", "NM", "NM²", 5.399568034557235e-7, "nauticalmile"},
};
const Row kImperial[] = {
    {"Inch", "in.", "sq.in.", 1.0, "inch"},
    {"Feet", "ft.", "sq.ft.", 0.08333333333333333, "ft"},
    {"Yard", "yd.", "sq.yd.", 0.027777777777777776, "yd"},
    {"Mile", "mi.", "sq.mi.", 1.5782828282828283e-5, "mile"},
    {"Nautical Miles", "nm", "sq.nm.", 1.3714902775191375e-5, "nauticalmile"},
};

TEST(MeasureUnits, TablesHoldTheirRows) {
  ASSERT_EQ(GetMetricUnitCount(), 6);
  ASSERT_EQ(GetImperialUnitCount(), 5);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(GetMetricUnitName(i), kMetric[i].name);
    EXPECT_STREQ(GetMetricUnitAbbrev(i), kMetric[i].abbreviation);
    EXPECT_STREQ(GetMetricAreaUnitName(i), kMetric[i].area);
    EXPECT_EQ(GetMetricUnitsPerMM(i), kMetric[i].factor);
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(GetImperialUnitName(i), kImperial[i].name);
    EXPECT_STREQ(GetImperialUnitAbbrev(i), kImperial[i].abbreviation);
    EXPECT_STREQ(GetImperialAreaUnitName(i), kImperial[i].area);
    EXPECT_EQ(GetImperialUnitsPerInch(i), kImperial[i].factor);
  }
  // Whole units convert to exactly one.
  EXPECT_EQ(63360 * GetImperialUnitsPerInch(3), 1.0);
  EXPECT_EQ(1852000 * GetMetricUnitsPerMM(5), 1.0);
  EXPECT_EQ(144 * GetImperialUnitsPerInch(1) * GetImperialUnitsPerInch(1), 1.0);
  // An index from damaged settings names nothing and converts to nothing.
  for (int bad : {-1, 6, 1 << 30}) {
    EXPECT_STREQ(GetMetricUnitName(bad), "");
    EXPECT_STREQ(GetMetricAreaUnitName(bad), "");
    EXPECT_EQ(GetMetricUnitsPerMM(bad), 0.0);
  }
  for (int bad : {-1, 5}) {
    EXPECT_STREQ(GetImperialUnitAbbrev(bad), "");
    EXPECT_EQ(GetImperialUnitsPerInch(bad), 0.0);
  }
}

// How many `to` make one `from`, as GNU units says; NaN when it cannot be asked.
double GnuUnits(const char* from, const char* to) {
  auto r = lumen::testing::RunCommand({"units", "-t", "-o", "%.17g", from, to});
  return r.status == 0 ? std::stod(r.out) : std::nan("");
}

TEST(MeasureUnits, FactorsAgreeWithGnuUnits) {
  if (lumen::testing::FindProgram("units").empty()) GTEST_SKIP() << "GNU units is not installed";
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(kMetric[i].gnuUnit);
    const double want = GnuUnits("mm", kMetric[i].gnuUnit);
    EXPECT_NEAR(GetMetricUnitsPerMM(i), want, want * 1e-15);
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kImperial[i].gnuUnit);
    const double want = GnuUnits("inch", kImperial[i].gnuUnit);
    // The table's nautical mile is 72913.386 inches, GNU units' 1852 m (72913.3858... inches).
    EXPECT_NEAR(GetImperialUnitsPerInch(i), want, want * (i == 4 ? 1e-8 : 1e-15));
  }
}

}  // namespace
}  // namespace lumen::control
