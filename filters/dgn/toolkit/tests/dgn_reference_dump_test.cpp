// gdal_test_dgnv8.dgn of the corpus against another reader's dump of it (gdal_test_dgnv8_ref.csv):
// the type, level, graphic group and symbology of every line, line string, shape, curve, arc,
// ellipse, point string, multiline (its nodes) and text (its characters, height and angle too), the coordinates in master
// units of those with vertices and of text origins, and the first and last points of arcs and
// ellipses.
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
#include "elements/dgn_multiline.h"
#include "elements/dgn_text_elements.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

struct ReferenceRow {
  std::string wkt;
  int type = 0, level = 0, group = 0, color = 0, weight = 0, style = 0;
  std::string text, ogr_style;
};

// A number after `key` in the other reader's style string ("s:1.000000g", "a:-45"), or `absent`.
double StyleValue(const std::string& style, const std::string& key, double absent) {
  const size_t at = style.find(key);
  return at == std::string::npos ? absent : std::stod(style.substr(at + key.size()));
}

// A text's height in master units and its angle in degrees (0 for 3D texts turned about z only).
void TextSize(const DgnElement* e, double* height, double* degrees) {
  auto master = [&](double d) { return e->ToMasterUnits3D({d, 0, 0}).x - e->ToMasterUnits3D({0, 0, 0}).x; };
  if (auto* t2 = dynamic_cast<const DgnText2D*>(e)) {
    *height = master(t2->GetGeometry()->height);
    *degrees = t2->GetGeometry()->rotation * kRadToDeg;
  } else if (auto* t3 = dynamic_cast<const DgnText3D*>(e)) {
    *height = master(t3->GetGeometry()->height);
    double euler[3];
    dgn_quaternion_to_euler(&t3->GetGeometry()->rotation, euler);
    *degrees = euler[0] * kRadToDeg;
  }
}

// The quoted fields of one CSV line ("" stands for a quote inside a field).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

std::vector<double> Numbers(const std::string& wkt) {
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e-?[0-9]+)?)");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod(it->str()));
  return out;
}

// The element's points in master units, flattened; empty for kinds without vertices.
template <typename Array>
void AppendArray(const DgnElement* e, const Array* array, bool three_d, std::vector<double>* out) {
  for (uint32_t i = 0; array && i < array->GetCount(); ++i) {
    const double* p = &array->GetPoints()[i].x;
    const DgnPoint3 m = e->ToMasterUnits3D({p[0], p[1], three_d ? p[2] : 0});
    out->insert(out->end(), {m.x, m.y});
    if (three_d) out->push_back(m.z);
  }
}

std::vector<double> PointsOf(DgnElement* e) {
  std::vector<double> out;
  if (auto* l = dynamic_cast<DgnLine2D*>(e)) {
    DgnPointArray2D* a = dgn_new_point_array_2d(2, reinterpret_cast<const DgnPoint2*>(l->GetGeometry()));
    AppendArray(e, a, false, &out);
    a->Destroy(1);
  } else if (auto* l3 = dynamic_cast<DgnLine3D*>(e)) {
    DgnPointArray3D* a = dgn_new_point_array_3d(2, reinterpret_cast<const DgnPoint3*>(l3->GetGeometry()));
    AppendArray(e, a, true, &out);
    a->Destroy(1);
  } else if (auto* v2 = dynamic_cast<DgnVertexElement<DgnPointArray2D>*>(e)) {
    AppendArray(e, v2->GetGeometry(), false, &out);
  } else if (auto* v3 = dynamic_cast<DgnVertexElement<DgnPointArray3D>*>(e)) {
    AppendArray(e, v3->GetGeometry(), true, &out);
  } else if (auto* m = dynamic_cast<DgnMultiline*>(e)) {
    for (const DgnMultilineNode& n : m->GetNodes()) {
      const DgnPoint3 p = e->ToMasterUnits3D(n.point);
      out.insert(out.end(), {p.x, p.y, p.z});
    }
  } else if (auto* t2 = dynamic_cast<DgnText2D*>(e)) {
    const DgnPoint3 m = e->ToMasterUnits3D({t2->GetGeometry()->origin.x, t2->GetGeometry()->origin.y, 0});
    out = {m.x, m.y};
  } else if (auto* t3 = dynamic_cast<DgnText3D*>(e)) {
    const DgnPoint3& o = t3->GetGeometry()->origin;
    const DgnPoint3 m = e->ToMasterUnits3D(o);
    out = {m.x, m.y, m.z};
  }
  return out;
}

// A point of a curve at parameter t, in master units: centre + the rotated (a cos t, b sin t).
DgnPoint3 CurvePoint2D(const DgnElement* e, double a, double b, double r, double cx, double cy, double t) {
  double x = a * std::cos(t), y = b * std::sin(t);
  dgn_rotate_vector_2d(r, &x, &y);
  return e->ToMasterUnits3D({cx + x, cy + y, 0});
}

DgnPoint3 CurvePoint3D(const DgnElement* e, double a, double b, const DgnQuaternion& q, const double* c, double t) {
  DgnPoint3 p{a * std::cos(t), b * std::sin(t), 0};
  dgn_quaternion_rotate(&q, &p);
  return e->ToMasterUnits3D({c[0] + p.x, c[1] + p.y, c[2] + p.z});
}

// The first and last points of an arc (start, start + sweep) or an ellipse (parameter 0 twice).
bool CurveEnds(const DgnElement* e, DgnPoint3* first, DgnPoint3* last) {
  if (auto* a = dynamic_cast<const DgnArc2D*>(e)) {
    const DgnArcParams2D& g = *a->GetGeometry();
    *first = CurvePoint2D(e, g.primary, g.secondary, g.rotation, g.cx, g.cy, g.start);
    *last = CurvePoint2D(e, g.primary, g.secondary, g.rotation, g.cx, g.cy, g.start + g.sweep);
  } else if (auto* a3 = dynamic_cast<const DgnArc3D*>(e)) {
    const DgnArcParams3D& g = *a3->GetGeometry();
    const double c[3] = {g.cx, g.cy, g.cz};
    *first = CurvePoint3D(e, g.primary, g.secondary, g.rotation, c, g.start);
    *last = CurvePoint3D(e, g.primary, g.secondary, g.rotation, c, g.start + g.sweep);
  } else if (auto* l = dynamic_cast<const DgnEllipse2D*>(e)) {
    const DgnEllipseParams2D& g = *l->GetGeometry();
    *first = *last = CurvePoint2D(e, g.primary, g.secondary, g.rotation, g.cx, g.cy, 0);
  } else if (auto* l3 = dynamic_cast<const DgnEllipse3D*>(e)) {
    const DgnEllipseParams3D& g = *l3->GetGeometry();
    const double c[3] = {g.cx, g.cy, g.cz};
    *first = *last = CurvePoint3D(e, g.primary, g.secondary, g.rotation, c, 0);
  } else {
    return false;
  }
  return true;
}

TEST(DgnReferenceDumpTest, ElementsAgreeWithTheOtherReader) {
  const std::string dir = lumen::testing::CorpusDir() + "/dgn/";
  const std::set<int> kinds = {3, 4, 6, 11, 15, 16, 17, 22, 36};
  std::vector<ReferenceRow> rows;
  std::ifstream csv(dir + "gdal_test_dgnv8_ref.csv");
  ASSERT_TRUE(csv);
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    const std::vector<std::string> f = CsvFields(line);
    if (f.size() < 7 || !kinds.count(std::stoi(f[1]))) continue;
    rows.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5]),
                    std::stoi(f[6]), f.size() > 7 ? f[7] : "", f.size() > 9 ? f[9] : ""});
  }
  ASSERT_EQ(rows.size(), 23u);

  const std::string path = dir + "gdal_test_dgnv8.dgn";
  const std::u16string wide(path.begin(), path.end());
  DgnFile* file = dgn_open_file_wide(wide.c_str());
  ASSERT_NE(file, nullptr);
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  // The texts of text nodes are rows of their own; the components of other headers are not.
  std::vector<DgnGraphicElement*> elements;
  for (DgnNode* node = it->Next(); node; node = it->Next()) {
    auto* e = dynamic_cast<DgnGraphicElement*>(node);
    if (e && e->GetType() == 7 && e->GetEndMarker()) {
      for (DgnNode* c = e->GetNext(); c && c != e->GetEndMarker(); c = c->GetLast()->GetNext())
        if (auto* text = dynamic_cast<DgnGraphicElement*>(c)) elements.push_back(text);
    } else if (e && kinds.count(e->GetType())) {
      elements.push_back(e);
    }
  }
  size_t row = 0;
  for (DgnGraphicElement* e : elements) {
    ASSERT_LT(row, rows.size());
    const ReferenceRow& want = rows[row++];
    SCOPED_TRACE(want.wkt.substr(0, 60));
    EXPECT_EQ(e->GetType(), want.type);
    EXPECT_EQ(static_cast<int>(e->GetLevel()), want.level);
    EXPECT_EQ(static_cast<int>(e->GetGraphicGroup()), want.group);
    EXPECT_EQ(e->GetStoredColor(), want.color);
    EXPECT_EQ(e->GetStoredWeight(), want.weight);
    EXPECT_EQ(e->GetStoredLineStyle(), want.style);
    std::vector<double> ours = PointsOf(e), theirs = Numbers(want.wkt);
    if (auto* text = dynamic_cast<DgnText*>(e)) {
      EXPECT_EQ(text->GetText()->ToUtf8(), want.text);
      double height = 0, degrees = 0;
      TextSize(e, &height, &degrees);
      EXPECT_NEAR(height, StyleValue(want.ogr_style, "s:", -1), 1e-9);
      EXPECT_NEAR(std::remainder(degrees - StyleValue(want.ogr_style, "a:", 0), 360.0), 0, 1e-6);
    }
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
