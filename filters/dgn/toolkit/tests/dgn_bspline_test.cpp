// B-spline curve elements: knot completion, the control net, drawing, and the curves of the corpus
// against another reader's strokes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_bspline_elements.h"
#include "elements/dgn_conic.h"
#include "testing/dgn_cell_records.h"
#include "testing/dgn_element_checks.h"
#include "testing/dgn_graphic_records.h"
#include "testing/dgn_owned.h"
#include "geometry/dgn_range_collector.h"
#include "testing/dgn_record_builder.h"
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

using testing::Bytes;
using testing::PutLe;

// A 2D curve header with its poles, as V8 records, read into `file` and grouped.
DgnBsplineCurve* Curve(DgnFile& file, uint32_t flags, const std::vector<DgnPoint2>& poles) {
  Bytes header(72, 0);
  PutLe(header, 1, 4);  // one component
  PutLe(header, flags, 4);
  PutLe(header, poles.size(), 4);
  PutLe(header, 0, 4);
  Bytes body(72, 0);
  PutLe(body, poles.size(), 4);
  PutLe(body, 0, 4);
  for (const DgnPoint2& p : poles) {
    for (double v : {p.x, p.y}) {
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      PutLe(body, bits, 8);
    }
  }
  const Bytes records[] = {testing::Record({.type = 27, .flags = 0x3000, .level = 1, .id = 7, .body = header}),
                           testing::Record({.type = 21, .flags = 0x5000, .level = 1, .id = 8, .body = body})};
  DgnElement* first = nullptr;
  for (const Bytes& r : records) {
    DgnElement* e = file.NewElement(r.data(), static_cast<uint32_t>(r.size()), false);
    if (!first) first = e;
  }
  dgn_group_complex_elements(&file);
  return dynamic_cast<DgnBsplineCurve*>(first);
}

// Drawing: the control polygon alone in line style 2 with its poles as points of weight 10; into a
// range collector only the poles' line string; a through-point curve is built on P3 P0 P1 P2 P4.
TEST(DgnBsplineCurveTest, DrawingAndTheControlNet) {
  const std::vector<DgnPoint2> poles = {{0, 0}, {10, 0}, {20, 10}, {30, 0}, {40, 0}};
  DgnFile file;
  DgnBsplineCurve* polygon = Curve(file, kBsplineDrawPolygon | 2, poles);
  ASSERT_NE(polygon, nullptr);
  testing::RecordingOutput out;
  polygon->Draw(nullptr, &out);
  std::string log = out.Text();
  EXPECT_NE(log.find("SetLineStyle(2)\nLineString2D(5; 0.0000, 0.0000; 10.0000, 0.0000; 20.0000, 10.0000; "
                     "30.0000, 0.0000; 40.0000, 0.0000)\nSetLineStyle(0)\nSetWeight(10)\nPoint2D(0.0000, 0.0000)"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("LineString2D("), log.rfind("LineString2D("));  // no curve: 0x20 is not set
  out.Clear();
  out.SetKind(kOutputRangeCollector);
  polygon->Draw(nullptr, &out);
  EXPECT_EQ(out.Log().back(), "LineString2D(5; 0.0000, 0.0000; 10.0000, 0.0000; 20.0000, 10.0000; 30.0000, 0.0000; "
                              "40.0000, 0.0000)");

  DgnFile other;
  DgnBsplineCurve* through = Curve(other, kBsplineDrawCurve | 0x20000 | 2, poles);
  ASSERT_NE(through, nullptr);
  const CGNurb2* built = through->BuildCurve2D();
  ASSERT_NE(built, nullptr);
  std::vector<double> xs;
  for (size_t i = 0; i < built->GetControlPoints().size(); i += 3) xs.push_back(built->GetControlPoints()[i]);
  EXPECT_EQ(xs, (std::vector<double>{30, 0, 10, 20, 40}));
}

// A V7 knot of 2147483647 reads as 1.0; a V7 curve header maps its flags to the V8 layout.
TEST(DgnBsplineCurveTest, V7Records) {
  DgnFile file;
  file.SetV8(false);
  Bytes knots = {0x01, 26, 0, 0};
  knots.resize(36, 0);
  knots.insert(knots.end(), {0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x40, 0x00, 0x00});  // 2147483647, then 2^30
  knots[2] = static_cast<uint8_t>((knots.size() - 4) / 2);
  auto* values = dynamic_cast<DgnBsplineValues*>(file.NewElementV7(knots.data(), static_cast<uint32_t>(knots.size())));
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->GetValues(), (std::vector<double>{1.0, 1073741824.0 / 2147483647.0}));
  Bytes curve = {0x01, 27, 0, 0};
  curve.resize(46, 0);
  curve[40] = 0x92, curve[42] = 6;  // order 4, drawn, closed; 6 poles
  curve[2] = static_cast<uint8_t>((curve.size() - 4) / 2);
  auto* header = dynamic_cast<DgnBsplineCurve*>(file.NewElementV7(curve.data(), static_cast<uint32_t>(curve.size())));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetFlags32(), 0x2u | 0x800u | kBsplineDrawCurve | kBsplineClosed);
}

Bytes Doubles(std::initializer_list<double> values) {
  Bytes out;
  for (double v : values) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLe(out, bits, 8);
  }
  return out;
}

// A 3D surface header of 3 x 3 poles with the given rule counts and its rows, then `boundaries`
// boundary records; `rows` rows of poles (the last `short_row` poles short).
DgnBsplineSurface* Surface(DgnFile& file, uint32_t rules, int rows, int boundaries, bool short_row = false) {
  Bytes header(72, 0);
  header[8] = 0x00, header[9] = 0x08;  // the 3D bit of the properties
  for (uint32_t v : {uint32_t(rows + boundaries), 1u, 3u, 0u, rules, 1u, 3u, 0u, rules, 0u}) PutLe(header, v, 4);
  std::vector<Bytes> records = {testing::Record({.type = 24, .flags = 0x3000, .level = 1, .id = 7, .body = header})};
  for (int r = 0; r < rows; ++r) {
    Bytes body(72, 0);
    body[8] = 0x00, body[9] = 0x08;
    const int count = short_row && r == rows - 1 ? 2 : 3;
    PutLe(body, count, 4);
    PutLe(body, 0, 4);
    for (int u = 0; u < count; ++u) {
      const Bytes p = Doubles({double(u), double(r), 0});
      body.insert(body.end(), p.begin(), p.end());
    }
    records.push_back(testing::Record({.type = 21, .flags = 0x5000, .level = 1, .id = uint64_t(8 + r), .body = body}));
  }
  for (int b = 0; b < boundaries; ++b) {
    Bytes body;
    PutLe(body, b, 4);
    PutLe(body, 1, 4);
    const Bytes p = Doubles({0.5, 0.5});
    body.insert(body.end(), p.begin(), p.end());
    records.push_back(testing::Record({.type = 25, .flags = 0x4000, .level = 1, .id = uint64_t(100 + b), .body = body}));
  }
  DgnElement* first = nullptr;
  for (const Bytes& r : records) {
    DgnElement* e = file.NewElement(r.data(), static_cast<uint32_t>(r.size()), true);
    if (!first) first = e;
  }
  dgn_group_complex_elements(&file);
  return dynamic_cast<DgnBsplineSurface*>(first);
}

// Rule counts of 0 draw as 1: two iso-lines of each family, one piece each. Rows beyond the V pole
// count are left out, a row shorter than the U pole count builds nothing, and boundaries beyond 128
// are refused.
TEST(DgnBsplineSurfaceTest, BuildAndIsoLines) {
  DgnFile file;
  DgnBsplineSurface* surface = Surface(file, 0, 3, 0);
  ASSERT_NE(surface, nullptr);
  testing::RecordingOutput out;
  surface->Draw(nullptr, &out);
  std::vector<std::string> lines;
  for (const std::string& line : out.Log())
    if (line.rfind("LineString3D(", 0) == 0) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "LineString3D(2; 0.0000, 0.0000, 0.0000; 2.0000, 0.0000, 0.0000)",
                       "LineString3D(2; 0.0000, 2.0000, 0.0000; 2.0000, 2.0000, 0.0000)",
                       "LineString3D(2; 0.0000, 0.0000, 0.0000; 0.0000, 2.0000, 0.0000)",
                       "LineString3D(2; 2.0000, 0.0000, 0.0000; 2.0000, 2.0000, 0.0000)"}));
  DgnFile more, short_rows, bounded;
  EXPECT_NE(Surface(more, 1, 5, 0)->Build(), nullptr);
  EXPECT_EQ(Surface(short_rows, 1, 3, 0, true)->Build(), nullptr);
  DgnBsplineSurface* many = Surface(bounded, 1, 3, 130);
  ASSERT_NE(many->Build(), nullptr);
  EXPECT_EQ(many->GetBoundaryCount(), DgnBsplineSurface::kMaxBoundaries);
  EXPECT_EQ(many->GetRefusedBoundaries(), 2);
}

// The shaded draw: the symbology, then one closed quadrilateral per pair of steps over the surface
// S(u, v) = (2u, 2v, 0) of the 3 x 3 poles; rule counts of 0 give one step, as for the iso-lines.
TEST(DgnBsplineSurfaceTest, ShadedQuadrilaterals) {
  const struct {
    uint32_t rules;
    std::string shapes;
  } cases[] = {
      {0, "Shape3D(5; 0.0000, 0.0000, 0.0000; 2.0000, 0.0000, 0.0000; 2.0000, 2.0000, 0.0000; 0.0000, 2.0000, "
          "0.0000; 0.0000, 0.0000, 0.0000)\n"},
      {2, "Shape3D(5; 0.0000, 0.0000, 0.0000; 1.0000, 0.0000, 0.0000; 1.0000, 1.0000, 0.0000; 0.0000, 1.0000, "
          "0.0000; 0.0000, 0.0000, 0.0000)\n"
          "Shape3D(5; 1.0000, 0.0000, 0.0000; 2.0000, 0.0000, 0.0000; 2.0000, 1.0000, 0.0000; 1.0000, 1.0000, "
          "0.0000; 1.0000, 0.0000, 0.0000)\n"
          "Shape3D(5; 0.0000, 1.0000, 0.0000; 1.0000, 1.0000, 0.0000; 1.0000, 2.0000, 0.0000; 0.0000, 2.0000, "
          "0.0000; 0.0000, 1.0000, 0.0000)\n"
          "Shape3D(5; 1.0000, 1.0000, 0.0000; 2.0000, 1.0000, 0.0000; 2.0000, 2.0000, 0.0000; 1.0000, 2.0000, "
          "0.0000; 1.0000, 1.0000, 0.0000)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules);
    DgnFile file;
    DgnBsplineSurface* surface = Surface(file, c.rules, 3, 0);
    ASSERT_NE(surface, nullptr);
    testing::RecordingOutput out;
    surface->DrawShaded(nullptr, &out);
    EXPECT_EQ(testing::Geometry(out), c.shapes);
    ASSERT_FALSE(out.Log().empty());
    EXPECT_EQ(out.Log()[0].rfind("GetOutputKind", 0), 0u) << out.Log()[0];
  }
  // A surface that builds nothing draws nothing.
  DgnFile file;
  testing::RecordingOutput out;
  Surface(file, 1, 3, 0, true)->DrawShaded(nullptr, &out);
  EXPECT_TRUE(out.Log().empty());
}

// A surface of revolution about the z axis: rows of two poles (U, open, linear) from z = 0 to 10 at
// the eight corners and edge middles of a square of half side 5, turned once round (V, closed,
// quadratic), with weights, and the stored V knots given (none: the surface makes its own).
DgnBsplineSurface* Revolution(DgnFile& file, const std::vector<double>& v_knots, uint32_t rules = 6) {
  const double square[8][2] = {{5, 0}, {5, 5}, {0, 5}, {-5, 5}, {-5, 0}, {-5, -5}, {0, -5}, {5, -5}};
  Bytes header(72, 0);
  header[8] = 0x00, header[9] = 0x08;
  const uint32_t components = 8 * 2 + (v_knots.empty() ? 0 : 1);
  for (uint32_t v : {components, 0x80u, 2u, 0u, rules, 0x41u, 8u, uint32_t(v_knots.size()), rules, 0u}) PutLe(header, v, 4);
  std::vector<Bytes> records = {testing::Record({.type = 24, .flags = 0x3000, .level = 1, .id = 7, .body = header})};
  for (int r = 0; r < 8; ++r) {
    Bytes body(72, 0);
    body[8] = 0x00, body[9] = 0x08;
    PutLe(body, 2, 4);
    PutLe(body, 0, 4);
    for (double z : {0.0, 10.0}) {
      const Bytes p = Doubles({square[r][0], square[r][1], z});
      body.insert(body.end(), p.begin(), p.end());
    }
    records.push_back(testing::Record({.type = 21, .flags = 0x5000, .level = 1, .id = uint64_t(8 + 2 * r), .body = body}));
    records.push_back(testing::Record({.type = 28, .flags = 0x4000, .level = 1, .id = uint64_t(9 + 2 * r), .body = Doubles({1.0, 1.0})}));
  }
  if (!v_knots.empty()) {
    Bytes body;
    for (double k : v_knots) {
      const Bytes d = Doubles({k});
      body.insert(body.end(), d.begin(), d.end());
    }
    records.push_back(testing::Record({.type = 26, .flags = 0x4000, .level = 1, .id = 40, .body = body}));
  }
  file.Set3D(true);
  return dynamic_cast<DgnBsplineSurface*>(testing::LoadGrouped(file, records).front());
}

// The points of every line string and shape a drawing sent.
std::vector<DgnPoint3> DrawnPoints(const testing::RecordingOutput& out) {
  std::vector<DgnPoint3> points;
  for (const std::string& line : out.Log()) {
    if (line.rfind("LineString3D(", 0) != 0 && line.rfind("Shape3D(", 0) != 0) continue;
    std::vector<double> v;
    for (size_t at = line.find(';'); at != std::string::npos; at = line.find_first_of(",;", at + 1)) v.push_back(std::stod(line.substr(at + 1)));
    for (size_t i = 0; i + 3 <= v.size(); i += 3) points.push_back({v[i], v[i + 1], v[i + 2]});
  }
  return points;
}

// Closed in V, the iso-lines and quadrilaterals go once round and stay on the surface: every point
// lies within the poles' hull, the iso-lines reach it on all four sides, and none falls on the axis
// (a point answered where the basis sums to zero would be the origin).
TEST(DgnBsplineSurfaceTest, AClosedDirectionWrapsAndNeverReachesTheAxis) {
  // Stored knots from 0 to 1 leave the last span of the completed vector empty: at 1 itself every
  // basis value there is 0.
  const std::vector<std::vector<double>> knots = {{}, {0, 1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0, 5 / 6.0, 1}};
  for (size_t c = 0; c < knots.size(); ++c) {
    SCOPED_TRACE(c);
    for (bool shaded : {false, true}) {
      DgnFile file;
      DgnBsplineSurface* surface = Revolution(file, knots[c]);
      ASSERT_NE(surface, nullptr);
      testing::RecordingOutput out;
      if (shaded) surface->DrawShaded(nullptr, &out);
      else surface->Draw(nullptr, &out);
      const std::vector<DgnPoint3> points = DrawnPoints(out);
      ASSERT_GT(points.size(), 20u);
      double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
      for (const DgnPoint3& p : points) {
        EXPECT_GT(std::hypot(p.x, p.y), 2.5) << p.x << ", " << p.y << ", " << p.z;
        const double v[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis) low[axis] = std::min(low[axis], v[axis]), high[axis] = std::max(high[axis], v[axis]);
      }
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(low[axis], axis == 2 ? -1e-9 : -5 - 1e-9) << axis;
        EXPECT_LE(high[axis], axis == 2 ? 10 + 1e-9 : 5 + 1e-9) << axis;
      }
      if (!shaded && knots[c].empty()) {
        EXPECT_NEAR(low[0], -5, 1e-6);
        EXPECT_NEAR(high[0], 5, 1e-6);
        EXPECT_NEAR(low[1], -5, 1e-6);
        EXPECT_NEAR(high[1], 5, 1e-6);
      }
    }
  }
}

// A conic keeps its record after the common header and writes it back as read; it dumps as a conic
// and draws only its symbology. One read from a V7 record has no bytes and still writes a whole
// graphic record: its display header, so that it reads back with its colour.
TEST(DgnConicTest, KeptBytesSymbologyAndV7Records) {
  Bytes body = testing::DisplayHeader(0, 1, 2, 5);
  for (int i = 0; i < 20; ++i) body.push_back(static_cast<uint8_t>(i * 7));
  const Bytes record = testing::Record(
      {.type = 13, .flags = 0x1000, .level = 1, .id = 9, .body = body, .linkages = testing::StringLinkage(1, "c")});
  DgnFile file;
  testing::Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
  auto* conic = dynamic_cast<DgnConic*>(element.get());
  ASSERT_NE(conic, nullptr);
  EXPECT_EQ(conic->GetBytes().GetLength(), 92);
  EXPECT_EQ(conic->GetStoredColor(), 5);
  EXPECT_EQ(testing::WriteBack(conic), record);
  EXPECT_EQ(testing::DumpOf(conic)[0], "Conic");
  testing::RecordingOutput out;
  conic->Draw(nullptr, &out);
  EXPECT_EQ(testing::Geometry(out), "");
  EXPECT_NE(std::find(out.Log().begin(), out.Log().end(), "SetColorIndex(5)"), out.Log().end());

  Bytes v7(40, 0);
  v7[0] = 2, v7[1] = 13, v7[2] = 18;
  v7[34] = 0x0A, v7[35] = 7;  // style 2, weight 1, colour 7
  v7[30] = 4;                  // no linkages
  testing::Owned<DgnElement> old(file.NewElementV7(v7.data(), static_cast<uint32_t>(v7.size())));
  auto* v7_conic = dynamic_cast<DgnConic*>(old.get());
  ASSERT_NE(v7_conic, nullptr);
  EXPECT_EQ(v7_conic->GetBytes().GetLength(), 0);
  const Bytes written = testing::WriteBack(v7_conic);
  EXPECT_EQ(written.size(), 36u + 72u);
  testing::Owned<DgnElement> again(file.NewElement(written.data(), static_cast<uint32_t>(written.size()), false));
  auto* reread = dynamic_cast<DgnConic*>(again.get());
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetStoredColor(), 7);
  EXPECT_EQ(reread->GetStoredLineStyle(), 2);
}

}  // namespace
}  // namespace dgn
