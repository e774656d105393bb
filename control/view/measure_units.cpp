#include "control/view/measure_units.h"

#include <array>
#include <cstddef>

namespace lumen::control {
namespace {

struct MeasureUnit {
  const char* name;
  const char* abbreviation;
  const char* areaName;
  double factor;  // units per millimetre (metric) or per inch (imperial)
};

constexpr MeasureUnit kNoUnit{"", "", "", 0.0};

// The nautical mile is "NM" among the metric units and "nm" among the imperial ones; the metre's
// abbreviation is "meter".
constexpr std::array<MeasureUnit, 6> kMetric{{
    {"Millimeter", "mm", "mm²", 1.0},
    {"Centimeter", "cm", "cm²", 0.1},
    {"Decimeter", "dm", "dm²", 0.01},
    {"Meter", "meter", "m²", 0.001},
    {"Kilometer", "km", "km²", 1e-6},
    {"Nautical Miles", "NM", "NM²", 1.0 / 1852000.0},
}};

constexpr std::array<MeasureUnit, 5> kImperial{{
    {"Inch", "in.", "sq.in.", 1.0},
    {"Feet", "ft.", "sq.ft.", 1.0 / 12.0},
    {"Yard", "yd.", "sq.yd.", 1.0 / 36.0},
    {"Mile", "mi.", "sq.mi.", 1.0 / 63360.0},
    {"Nautical Miles", "nm", "sq.nm.", 1.0 / 72913.386},
}};

template <size_t N>
const MeasureUnit& Row(const std::array<MeasureUnit, N>& table, int index) {
  return index >= 0 && size_t(index) < N ? table[size_t(index)] : kNoUnit;
}

}  // namespace

int GetMetricUnitCount() { return int(kMetric.size()); }
const char* GetMetricUnitName(int index) { return Row(kMetric, index).name; }
const char* GetMetricUnitAbbrev(int index) { return Row(kMetric, index).abbreviation; }
const char* GetMetricAreaUnitName(int index) { return Row(kMetric, index).areaName; }
double GetMetricUnitsPerMM(int index) { return Row(kMetric, index).factor; }

int GetImperialUnitCount() { return int(kImperial.size()); }
const char* GetImperialUnitName(int index) { return Row(kImperial, index).name; }
const char* GetImperialUnitAbbrev(int index) { return Row(kImperial, index).abbreviation; }
const char* GetImperialAreaUnitName(int index) { return Row(kImperial, index).areaName; }
double GetImperialUnitsPerInch(int index) { return Row(kImperial, index).factor; }

}  // namespace lumen::control
