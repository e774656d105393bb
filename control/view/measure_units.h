// The measure units the view offers for measuring: the metric and the imperial table, each row with
// a long name, an abbreviation, an area name and a conversion factor. Texts are UTF-8, as everywhere
// inside the control ("mm²").
//
// A length in millimetres times a metric factor gives that metric unit; a length in inches times an
// imperial factor gives that imperial unit; areas convert with the square of the factor.
#pragma once

namespace lumen::control {

// The systems a measurement is shown in, as stored in the per-format settings.
enum MeasureSystem : int { kMeasureSystemUnits = 0, kMeasureSystemMetric = 1, kMeasureSystemImperial = 2,
                           kMeasureSystemCustom = 3 };

// An index outside a table reads as a row without names whose factor is 0; callers keep the index of
// the unit combo or of the stored settings within the table of the current system.
int GetMetricUnitCount();
const char* GetMetricUnitName(int index);
const char* GetMetricUnitAbbrev(int index);
const char* GetMetricAreaUnitName(int index);
double GetMetricUnitsPerMM(int index);

int GetImperialUnitCount();
const char* GetImperialUnitName(int index);
const char* GetImperialUnitAbbrev(int index);
const char* GetImperialAreaUnitName(int index);
double GetImperialUnitsPerInch(int index);

}  // namespace lumen::control
