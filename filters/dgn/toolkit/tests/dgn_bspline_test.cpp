// B-spline curve elements: knot completion, the control net, drawing, and the curves of the corpus
// against another reader's strokes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_bspline_elements.h"
#include "geometry/dgn_range_collector.h"
#include "testing/dgn_recording_output.h"
#include "testing/test_support.h"
#include "dgn_reference_points.h"

namespace dgn {
namespace {

double SegmentDistance(const DgnPoint3& p, const DgnPoint3& a, const DgnPoint3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z, length = dx * dx + dy * dy + dz * dz;
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy, p.z - a.z - t * dz);
}

// The type 27 curves of the corpus file (closed cubics whose last pole repeats the first): every
// point the other reader stroked lies within 1e-4 master units of our densely sampled curve, and
// both curves begin and end at the same point, the curve's own closure.
TEST(DgnBsplineCurveTest, CorpusCurvesAgreeWithTheOtherReader) {
  const std::string dir = lumen::testing::CorpusDir() + "/dgn/";
  std::vector<std::vector<double>> rows;
  std::vector<bool> rows_3d;
  std::ifstream csv(dir + "gdal_test_dgnv8_ref.csv");
  ASSERT_TRUE(csv);
  for (std::string line; std::getline(csv, line);) {
    const std::vector<std::string> f = CsvFields(line);
    if (f.size() < 2 || f[1] != "27") continue;
    rows.push_back(Numbers(f[0]));
    rows_3d.push_back(f[0].find(" Z ") != std::string::npos);
  }
  ASSERT_EQ(rows.size(), 2u);
  const std::string path = dir + "gdal_test_dgnv8.dgn";
  DgnFile* file = dgn_open_file_wide(std::u16string(path.begin(), path.end()).c_str());
  ASSERT_NE(file, nullptr);
  size_t row = 0;
  for (DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext()) {
    auto* curve = dynamic_cast<DgnBsplineCurve*>(node);
    if (!curve) continue;
    ASSERT_LT(row, rows.size());
    SCOPED_TRACE("curve " + std::to_string(row));
    const size_t axes = rows_3d[row] ? 3 : 2;
    std::vector<DgnPoint3> ours;
    for (int i = 0; i <= 4000; ++i) {
      DgnPoint3 p{};
      if (curve->Is3D()) {
        const CGNurb3* c = curve->BuildCurve3D();
        ASSERT_NE(c, nullptr);
        c->Evaluate(i / 4000.0, &p);
      } else {
        const CGNurb2* c = curve->BuildCurve2D();
        ASSERT_NE(c, nullptr);
        DgnPoint2 q;
        c->Evaluate(i / 4000.0, &q);
        p = {q.x, q.y, 0};
      }
      ours.push_back(curve->ToMasterUnits3D(p));
    }
    const std::vector<double>& theirs = rows[row++];
    ASSERT_EQ(theirs.size() % axes, 0u);
    for (size_t i = 0; i < theirs.size(); i += axes) {
      const DgnPoint3 p{theirs[i], theirs[i + 1], axes == 3 ? theirs[i + 2] : 0};
      double nearest = HUGE_VAL;
      for (size_t k = 1; k < ours.size(); ++k) nearest = std::min(nearest, SegmentDistance(p, ours[k - 1], ours[k]));
      EXPECT_LT(nearest, 1e-4) << "point " << i / axes;
    }
    const double* last = &theirs[theirs.size() - axes];
    EXPECT_NEAR(ours.front().x, theirs[0], 1e-9);
    EXPECT_NEAR(ours.front().y, theirs[1], 1e-9);
    // Default knots carry single precision: the last parameter ends within 1e-6 of the closure.
    EXPECT_NEAR(ours.back().x, last[0], 1e-6);
    EXPECT_NEAR(ours.back().y, last[1], 1e-6);
  }
  EXPECT_EQ(row, rows.size());
  EXPECT_EQ(file->Close(), 0);
}

// Knot completion of stored knots: an open cubic of 6 poles with interior knots 0.3 and 0.6; a first
// knot of 0.00005 stays the front value, one of 0.2 gives 0.
TEST(DgnBsplineCurveTest, OpenKnotCompletion) {
  struct Case {
    std::vector<double> stored, want;
  } cases[] = {
      {{0.3, 0.6}, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}},
      {{0.00005, 0.6}, {0.00005, 0.00005, 0.00005, 0.00005, 0.00005, 0.6, 1, 1, 1, 1}},
      {{0.2, 0.6}, {0, 0, 0, 0, 0.2, 0.6, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<double> k = c.stored;
    const double front = k.front() <= 0.0001 ? k.front() : 0.0;
    k.insert(k.begin(), 4, front);
    k.insert(k.end(), 4, front < 0.0001 ? 1.0 : k.back());
    dgn_bspline_open_completion(&k, 5, 6);
    EXPECT_EQ(k, c.want);
  }
  // Interior knots alone, for poles beyond them: zeros and ones of the order go round them.
  std::vector<double> bare = {0.5};
  dgn_bspline_open_completion(&bare, 3, 4);
  EXPECT_EQ(bare, (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
}

}  // namespace
}  // namespace dgn
