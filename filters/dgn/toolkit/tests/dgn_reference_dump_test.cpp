// gdal_test_dgnv8.dgn of the corpus against another reader's dump of it (gdal_test_dgnv8_ref.csv):
// the type, level, graphic group and symbology of every line, line string, shape, curve, arc,
// ellipse and point string, the coordinates in master units of those with vertices and the first
// and last points of arcs and ellipses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "elements/dgn_arc_elements.h"
#include "elements/dgn_linear_elements.h"
#include "testing/test_support.h"
#include "dgn_reference_points.h"

namespace dgn {
namespace {

struct ReferenceRow {
  std::string wkt;
  int type = 0, level = 0, group = 0, color = 0, weight = 0, style = 0;
};

TEST(DgnReferenceDumpTest, ElementsAgreeWithTheOtherReader) {
  const std::string dir = lumen::testing::CorpusDir() + "/dgn/";
  const std::set<int> kinds = {3, 4, 6, 11, 15, 16, 22};
  std::vector<ReferenceRow> rows;
  std::ifstream csv(dir + "gdal_test_dgnv8_ref.csv");
  ASSERT_TRUE(csv);
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    const std::vector<std::string> f = CsvFields(line);
    if (f.size() < 7 || !kinds.count(std::stoi(f[1]))) continue;
    rows.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5]),
                    std::stoi(f[6])});
  }
  ASSERT_EQ(rows.size(), 18u);

  const std::string path = dir + "gdal_test_dgnv8.dgn";
  const std::u16string wide(path.begin(), path.end());
  DgnFile* file = dgn_open_file_wide(wide.c_str());
  ASSERT_NE(file, nullptr);
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  size_t row = 0;
  for (DgnNode* node = it->Next(); node; node = it->Next()) {
    auto* e = dynamic_cast<DgnGraphicElement*>(node);
    if (!e || !kinds.count(e->GetType())) continue;
    ASSERT_LT(row, rows.size());
    const ReferenceRow& want = rows[row++];
    SCOPED_TRACE(want.wkt.substr(0, 60));
    ExpectStoredSymbology(e, want);
    std::vector<double> ours = PointsOf(e), theirs = Numbers(want.wkt);
    if (want.type == 11) continue;  // the other reader strokes the smooth curve
    DgnPoint3 first{}, last{};
    if (CurveEnds(e, &first, &last)) {
      const size_t axes = e->Is3D() ? 3 : 2;
      ASSERT_GE(theirs.size(), 2 * axes);
      const double* end = theirs.data() + theirs.size() - axes;
      const double ours_first[3] = {first.x, first.y, first.z}, ours_last[3] = {last.x, last.y, last.z};
      for (size_t axis = 0; axis < axes; ++axis) {
        EXPECT_NEAR(ours_first[axis], theirs[axis], 1e-6) << "first " << axis;
        EXPECT_NEAR(ours_last[axis], end[axis], 1e-6) << "last " << axis;
      }
      continue;
    }
    // A line of two equal points is a point to the other reader.
    if (want.wkt.rfind("POINT ", 0) == 0) ours.resize(theirs.size());
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-9) << i;
  }
  EXPECT_EQ(row, rows.size());
  EXPECT_EQ(file->Close(), 0);
}

}  // namespace
}  // namespace dgn
