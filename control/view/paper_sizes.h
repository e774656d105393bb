// The named paper sizes: what names a page size (the document information dialog) and what the
// raster export dialog lists. Rows 0 and 1 are that dialog's two fixed choices, "Custom size" and
// "Original size"; the lookups visit only the paper rows after them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumen::control {

enum PaperUnit : int32_t { kPaperUnitNone = 0, kPaperUnitMillimetre = 1, kPaperUnitInch = 2 };

struct PaperSize {
  PaperUnit unit;
  double width, height;     // in `unit`
  const char* description;  // as the export dialog lists it
  const char* name;         // as the lookups give it
};

// All 47 rows, in order.
std::span<const PaperSize> PaperSizes();

// Names a page size given in any unit: the table's numbers are compared as they stand, so millimetre
// rows match pages measured in millimetres and inch rows pages measured in inches. An exact match (in
// either orientation) wins; else the row of the nearest area, when that lies within 7.5 % of the
// page's area. Such a row's short name goes into `name` (left alone otherwise); the answer is 1 when
// both sides lie within 5 % of that row's, in either orientation, else 0.
int GetPaperSizeName(double width, double height, std::string* name);

// The size in millimetres of the first row of that short name (exact, case-sensitive): 1, or 0 with
// the outputs left alone.
int FindPaperSize(std::string_view name, double* width, double* height);

}  // namespace lumen::control
