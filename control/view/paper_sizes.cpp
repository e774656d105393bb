#include "control/view/paper_sizes.h"

#include <array>
#include <cmath>
#include <limits>

namespace lumen::control {
namespace {

constexpr PaperUnit kNone = kPaperUnitNone, kMm = kPaperUnitMillimetre, kIn = kPaperUnitInch;
constexpr size_t kFirstPaper = 2;

// The descriptions keep their uneven spacing: the export dialog shows them as they stand.
constexpr std::array<PaperSize, 47> kPapers{{
    {kNone, 640, 480, "Custom size", ""},
    {kNone, 640, 480, "Original size", ""},
    {kMm, 841, 1189, "ISO A0  (841 x 1189 mm)", "A0"},
    {kMm, 594, 841, "ISO A1  (594 x 841 mm)", "A1"},
    {kMm, 420, 594, "ISO A2  (420 x 594 mm)", "A2"},
    {kMm, 322, 445, "ISO A3 Extra  (322 x 445 mm)", "A3 Extra"},
    {kMm, 297, 420, "ISO A3 (297 x 420 mm)", "A3"},
    {kMm, 236, 322, "ISO A4 Extra  (236 x 322 mm)", "A4 Extra"},
    {kMm, 210, 330, "ISO A4 Plus  (210 x 330 mm)", "A4 Plus"},
    {kMm, 210, 297, "ISO A4  (210 x 297 mm)", "A4"},
    {kMm, 174, 235, "ISO A5 Extra  (174 x 235 mm)", "A5 Extra"},
    {kMm, 148, 210, "ISO A5  (148 x 210 mm)", "A5"},
    {kMm, 105, 148, "ISO A6  (105 x 148 mm)", "A6"},
    {kMm, 74, 105, "ISO A7  (74 x 105 mm)", "A7"},
    {kMm, 52, 74, "ISO A8  (52 x 74 mm)", "A8"},
    {kMm, 37, 52, "ISO A9  (37 x 52 mm)", "A9"},
    {kMm, 26, 37, "ISO A10 (26 x 37 mm)", "A10"},
    {kMm, 1000, 1414, "ISO B0  (1000 x 1414 mm)", "B0"},
    {kMm, 707, 1000, "ISO B1  (707 x 1000 mm)", "B1"},
    {kMm, 500, 707, "ISO B2  (500 x 707 mm)", "B2"},
    {kMm, 353, 500, "ISO B3  (353 x 500 mm)", "B3"},
    {kMm, 250, 353, "ISO B4  (250 x 353 mm)", "B4"},
    {kMm, 201, 276, "ISO B5 Extra  (201 x 276 mm)", "B5 Extra"},
    {kMm, 176, 250, "ISO B5  (176 x 250 mm)", "B5"},
    {kMm, 125, 176, "ISO B6  (125 x 176 mm)", "B6"},
    {kMm, 88, 125, "ISO B7  (88 x 125 mm)", "B7"},
    {kMm, 324, 458, "ISO C3  (324 x 458 mm)", "C3"},
    {kMm, 229, 324, "ISO C4  (229 x 324 mm)", "C4"},
    {kMm, 162, 229, "ISO C5  (162 x 229 mm)", "C5"},
    {kMm, 114, 162, "ISO C6  (114 x 162 mm)", "C6"},
    {kIn, 8.5, 11, "Letter (8.5 x 11 inch)", "Letter"},
    {kIn, 11, 17, "Ledger  (11 x 17 inch)", "Ledger"},
    {kIn, 11, 17, "Tabloid (11 x 17 inch)", "Tabloid"},
    {kIn, 17, 22, "Engineering C (17 x 22 inch)", "Engineering C"},
    {kIn, 22, 34, "Engineering D (22 x 34 inch)", "Engineering D"},
    {kIn, 34, 44, "Engineering E (34 x 44 inch)", "Engineering E"},
    {kIn, 9, 12, "Architectural A  (9 x 12 inch)", "Arch A"},
    {kIn, 12, 18, "Architectural B  (12 x 18 inch)", "Arch B"},
    {kIn, 18, 24, "Architectural C  (18 x 24 inch)", "Arch C"},
    {kIn, 24, 36, "Architectural D  (24 x 36 inch)", "Arch D"},
    {kIn, 36, 48, "Architectural E  (36 x 48 inch)", "Arch E"},
    {kIn, 30, 42, "Architectural E1 (30 x 42 inch)", "Arch E1"},
    {kIn, 8.5, 14, "Legal  (8.5 x 14 inch)", "Legal"},
    {kIn, 11, 7.33, "Slide  (11 x 7.33 inch)", "Slide"},
    {kIn, 7.25, 10.5, "Executive  (7.25 x 10.5 inch)", "Executive"},
    {kIn, 5.5, 8.5, "Statement  (5.5 x 8.5 inch)", "Statement"},
    {kIn, 8, 10.5, "Government-Letter (8 x 10.5 inch)", "Gov-Letter"},
}};

double Area(double width, double height) { return std::sqrt(width * width * height * height); }

// |a - b| rounded to a whole number, as far as 32 bits reach; the largest value for what lies beyond
// them (or is not a number), which never beats the starting best.
uint32_t AreaDifference(double a, double b) {
  const double d = std::fabs(a - b) + 0.5;
  constexpr double kMax = std::numeric_limits<uint32_t>::max();
  return d < kMax ? uint32_t(d) : std::numeric_limits<uint32_t>::max();
}

bool Within5Percent(double value, double reference) {
  return reference - 0.05 * reference < value && value < reference + 0.05 * reference;
}

// The exact row in either orientation, else the row of the nearest area; null when every difference
// was out of reach.
const PaperSize* NearestPaper(double width, double height, uint32_t* difference) {
  for (size_t i = kFirstPaper; i < kPapers.size(); ++i) {
    const PaperSize& p = kPapers[i];
    if ((p.width == width && p.height == height) || (p.height == width && p.width == height)) {
      *difference = 0;
      return &p;
    }
  }
  const double target = Area(width, height);
  const PaperSize* best = nullptr;
  *difference = std::numeric_limits<uint32_t>::max();
  for (size_t i = kFirstPaper; i < kPapers.size(); ++i) {
    const uint32_t d = AreaDifference(Area(kPapers[i].width, kPapers[i].height), target);
    if (d < *difference) {
      *difference = d;
      best = &kPapers[i];
    }
  }
  return best;
}

}  // namespace

std::span<const PaperSize> PaperSizes() { return kPapers; }

int GetPaperSizeName(double width, double height, std::string* name) {
  uint32_t difference = 0;
  const PaperSize* best = NearestPaper(width, height, &difference);
  if (!best || !(double(difference) < 0.075 * Area(width, height))) return 0;
  if (name) *name = best->name;
  const bool upright = Within5Percent(width, best->width) && Within5Percent(height, best->height);
  const bool turned = Within5Percent(width, best->height) && Within5Percent(height, best->width);
  return upright || turned ? 1 : 0;
}

int FindPaperSize(std::string_view name, double* width, double* height) {
  for (size_t i = kFirstPaper; i < kPapers.size(); ++i) {
    const PaperSize& p = kPapers[i];
    if (name != p.name) continue;
    const double k = p.unit == kPaperUnitInch ? 25.4 : 1.0;
    if (width) *width = p.width * k;
    if (height) *height = p.height * k;
    return 1;
  }
  return 0;
}

}  // namespace lumen::control
