// Test helpers shared by the comparisons with another reader's dumps: the numbers of a WKT text, and
// an element's points and curve ends in master units.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_arc_elements.h"
#include "elements/dgn_linear_elements.h"
#include "elements/dgn_multiline.h"
#include "elements/dgn_text_elements.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {

// The quoted fields of one CSV line ("" stands for a quote inside a field).
inline std::vector<std::string> CsvFields(const std::string& line) {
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

inline std::vector<double> Numbers(const std::string& wkt) {
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e-?[0-9]+)?)");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod(it->str()));
  return out;
}

// The element's points in master units, flattened; empty for kinds without vertices.
template <typename Array>
inline void AppendArray(const DgnElement* e, const Array* array, bool three_d, std::vector<double>* out) {
  for (uint32_t i = 0; array && i < array->GetCount(); ++i) {
    const double* p = &array->GetPoints()[i].x;
    const DgnPoint3 m = e->ToMasterUnits3D({p[0], p[1], three_d ? p[2] : 0});
    out->insert(out->end(), {m.x, m.y});
    if (three_d) out->push_back(m.z);
  }
}

inline std::vector<double> PointsOf(DgnElement* e) {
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
    const DgnPoint3 p = e->ToMasterUnits3D({t2->GetGeometry()->origin.x, t2->GetGeometry()->origin.y, 0});
    out = {p.x, p.y};
  } else if (auto* t3 = dynamic_cast<DgnText3D*>(e)) {
    const DgnPoint3 p = e->ToMasterUnits3D(t3->GetGeometry()->origin);
    out = {p.x, p.y, p.z};
  }
  return out;
}

// A point of a curve at parameter t, in master units: centre + the rotated (a cos t, b sin t).
inline DgnPoint3 CurvePoint2D(const DgnElement* e, double a, double b, double r, double cx, double cy, double t) {
  double x = a * std::cos(t), y = b * std::sin(t);
  dgn_rotate_vector_2d(r, &x, &y);
  return e->ToMasterUnits3D({cx + x, cy + y, 0});
}

inline DgnPoint3 CurvePoint3D(const DgnElement* e, double a, double b, const DgnQuaternion& q, const double* c, double t) {
  DgnPoint3 p{a * std::cos(t), b * std::sin(t), 0};
  dgn_quaternion_rotate(&q, &p);
  return e->ToMasterUnits3D({c[0] + p.x, c[1] + p.y, c[2] + p.z});
}

// The first and last points of an arc (start, start + sweep) or an ellipse (parameter 0 twice).
inline bool CurveEnds(const DgnElement* e, DgnPoint3* first, DgnPoint3* last) {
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

// A curve's ends (on `axes` axes) against the first and the last of the other reader's vertices.
inline void ExpectCurveEnds(const DgnPoint3& first, const DgnPoint3& last, const std::vector<double>& theirs,
                            size_t axes) {
  ASSERT_GE(theirs.size(), 2 * axes);
  const double* end = theirs.data() + theirs.size() - axes;
  const double ours_first[3] = {first.x, first.y, first.z}, ours_last[3] = {last.x, last.y, last.z};
  for (size_t axis = 0; axis < axes; ++axis) {
    EXPECT_NEAR(ours_first[axis], theirs[axis], 1e-6) << "first " << axis;
    EXPECT_NEAR(ours_last[axis], end[axis], 1e-6) << "last " << axis;
  }
}

// The stored type and symbology of an element beside the other reader's row of the same element.
template <typename Row>
void ExpectStoredSymbology(const DgnGraphicElement* e, const Row& want) {
  EXPECT_EQ(e->GetType(), want.type);
  EXPECT_EQ(static_cast<int>(e->GetLevel()), want.level);
  EXPECT_EQ(static_cast<int>(e->GetGraphicGroup()), want.group);
  EXPECT_EQ(e->GetStoredColor(), want.color);
  EXPECT_EQ(e->GetStoredWeight(), want.weight);
  EXPECT_EQ(e->GetStoredLineStyle(), want.style);
}

}  // namespace dgn
