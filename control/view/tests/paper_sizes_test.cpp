// Paper sizes: naming page sizes (exact, nearest area, threshold, tolerance), looking sizes up by
// name, the table against itself and against libpaper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "control/view/paper_sizes.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

TEST(PaperSizes, NamingAPageSize) {
  const double nan = std::nan("");
  struct Case {
    double width, height;
    int result;
    const char* name;  // "-" for left alone
  } cases[] = {
      {210, 297, 1, "A4"},
      {297, 210, 1, "A4"},
      {8.5, 11, 1, "Letter"},
      {11, 17, 1, "Ledger"},  // the first of two equal rows
      {17, 11, 1, "Ledger"},
      {11.2, 17, 1, "Ledger"},  // nearest area: a tie goes to the lower row
      {322, 445, 1, "A3 Extra"},
      {297, 420, 1, "A3"},
      {7.33, 11, 1, "Slide"},
      {212, 300, 1, "A4"},  // within 5 percent
      // A Letter page in millimetres: A4 is the nearest area (2048 below 0.075 x 60322.46), its
      // height is not within 5 percent.
      {215.9, 279.4, 0, "A4"},
      // 220.5 is exactly 5 percent above 210: the bounds are strict.
      {220.5, 297, 0, "A4"},
      {199.5, 297, 0, "A4"},
      {0, 297, 0, "-"},
      {2000, 2000, 0, "-"},  // B0 is the nearest area, far beyond 7.5 percent
      {nan, 297, 0, "-"},
      {HUGE_VAL, 1, 0, "-"},
      {1e300, 1e300, 0, "-"},
      {-210, -297, 0, "A4"},  // the nearest area; the sides lie outside every tolerance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    std::string name = "-";
    EXPECT_EQ(GetPaperSizeName(c.width, c.height, &name), c.result);
    EXPECT_EQ(name, c.name);
  }
}

TEST(PaperSizes, LookingUpASizeByName) {
  struct Case {
    const char* name;
    int result;
    double width, height;
  } cases[] = {
      {"A4", 1, 210, 297},
      {"Letter", 1, 215.9, 279.4},
      {"Executive", 1, 184.15, 266.7},
      {"Slide", 1, 279.4, 186.182},
      {"Ledger", 1, 279.4, 431.8},
      {"letter", 0, -1, -1},
      {"", 0, -1, -1},
      {"Custom size", 0, -1, -1},
      {"Original size", 0, -1, -1},
      {"A4 ", 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double width = -1, height = -1;
    EXPECT_EQ(FindPaperSize(c.name, &width, &height), c.result);
    EXPECT_NEAR(width, c.width, 1e-9);
    EXPECT_NEAR(height, c.height, 1e-9);
  }
}

// Every description names its own row's size and unit, rows 0 and 1 are the export dialog's fixed
// choices, and each short name is found again as its own row (but for Tabloid's twin, the size).
TEST(PaperSizes, DescriptionsAgreeWithTheirRows) {
  std::span<const PaperSize> rows = PaperSizes();
  ASSERT_EQ(rows.size(), 47u);
  EXPECT_STREQ(rows[0].description, "Custom size");
  EXPECT_STREQ(rows[1].description, "Original size");
  auto number = [](double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  };
  for (size_t i = 2; i < rows.size(); ++i) {
    const PaperSize& p = rows[i];
    SCOPED_TRACE(p.description);
    ASSERT_NE(p.unit, kPaperUnitNone);
    const std::string size = "(" + number(p.width) + " x " + number(p.height) +
                             (p.unit == kPaperUnitMillimetre ? " mm)" : " inch)");
    EXPECT_NE(std::string(p.description).find(size), std::string::npos) << size;
    double w = 0, h = 0;
    ASSERT_EQ(FindPaperSize(p.name, &w, &h), 1);
    const double k = p.unit == kPaperUnitInch ? 25.4 : 1.0;
    EXPECT_DOUBLE_EQ(w, p.width * k);
    EXPECT_DOUBLE_EQ(h, p.height * k);
    std::string name;
    EXPECT_EQ(GetPaperSizeName(p.width, p.height, &name), 1);
    EXPECT_EQ(name, std::string(p.name) == "Tabloid" ? "Ledger" : p.name);
  }
}

// The rows libpaper knows, by its names, with the sizes in millimetres it gives (smaller side first).
struct LibpaperRow {
  const char* ours;
  const char* libpaper;
  double shorter, longer;
};
const LibpaperRow kLibpaper[] = {
    {"A0", "a0", 841, 1189},    {"A1", "a1", 594, 841},        {"A2", "a2", 420, 594},
    {"A3", "a3", 297, 420},     {"A4", "a4", 210, 297},        {"A5", "a5", 148, 210},
    {"A6", "a6", 105, 148},     {"A7", "a7", 74, 105},         {"A8", "a8", 52, 74},
    {"A9", "a9", 37, 52},       {"A10", "a10", 26, 37},        {"B0", "b0", 1000, 1414},
    {"B1", "b1", 707, 1000},    {"B2", "b2", 500, 707},        {"B3", "b3", 353, 500},
    {"B4", "b4", 250, 353},     {"B5", "b5", 176, 250},        {"B6", "b6", 125, 176},
    {"B7", "b7", 88, 125},      {"C3", "c3", 324, 458},        {"C4", "c4", 229, 324},
    {"C5", "c5", 162, 229},     {"C6", "c6", 114, 162},        {"Letter", "letter", 215.9, 279.4},
    {"Legal", "legal", 215.9, 355.6}, {"Executive", "executive", 184.15, 266.7},
    {"Statement", "statement", 139.7, 215.9}, {"Ledger", "ledger", 279.4, 431.8},
    {"Tabloid", "tabloid", 279.4, 431.8}, {"Arch A", "archA", 228.6, 304.8},
    {"Arch B", "archB", 304.8, 457.2}, {"Arch C", "archC", 457.2, 609.6},
    {"Arch D", "archD", 609.6, 914.4}, {"Arch E", "archE", 914.4, 1219.2},
    {"Engineering C", "csheet", 431.8, 558.8}, {"Engineering D", "dsheet", 558.8, 863.6},
    {"Engineering E", "esheet", 863.6, 1117.6},
};

TEST(PaperSizes, SizesAgreeWithLibpaper) {
  const bool paperconf = !lumen::testing::FindProgram("paperconf").empty();
  for (const LibpaperRow& row : kLibpaper) {
    SCOPED_TRACE(row.ours);
    double w = 0, h = 0;
    ASSERT_EQ(FindPaperSize(row.ours, &w, &h), 1);
    EXPECT_NEAR(std::min(w, h), row.shorter, 1e-9);
    EXPECT_NEAR(std::max(w, h), row.longer, 1e-9);
    if (!paperconf) continue;
    auto r = lumen::testing::RunCommand({"paperconf", "-p", row.libpaper, "-m", "-s"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    double a = 0, b = 0;
    std::string mm;
    in >> a >> mm >> b;
    EXPECT_NEAR(std::min(a, b), row.shorter, 0.005) << r.out;
    EXPECT_NEAR(std::max(a, b), row.longer, 0.005) << r.out;
  }
  if (!paperconf) GTEST_SKIP() << "paperconf (libpaper-utils) is not installed; the kept figures were checked";
}

}  // namespace
}  // namespace lumen::control
