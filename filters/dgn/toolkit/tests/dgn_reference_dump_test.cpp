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
#include "elements/dgn_cell_headers.h"
#include "elements/dgn_shared_cells.h"
#include "elements/dgn_linear_elements.h"
#include "elements/dgn_multiline.h"
#include "elements/dgn_text_elements.h"
#include "testing/test_support.h"
#include "dgn_reference_points.h"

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

// The other reader's rows of the given element kinds, in file order.
std::vector<ReferenceRow> ReferenceRows(const std::string& dir, const std::set<int>& kinds) {
  std::vector<ReferenceRow> rows;
  std::ifstream csv(dir + "gdal_test_dgnv8_ref.csv");
  EXPECT_TRUE(csv);
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    const std::vector<std::string> f = CsvFields(line);
    if (f.size() < 7 || !kinds.count(std::stoi(f[1]))) continue;
    rows.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5]),
                    std::stoi(f[6]), f.size() > 7 ? f[7] : "", f.size() > 9 ? f[9] : ""});
  }
  return rows;
}

TEST(DgnReferenceDumpTest, ElementsAgreeWithTheOtherReader) {
  const std::string dir = lumen::testing::CorpusDir() + "/dgn/";
  const std::set<int> kinds = {3, 4, 6, 11, 15, 16, 17, 22, 36};
  const std::vector<ReferenceRow> rows = ReferenceRows(dir, kinds);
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
    ExpectStoredSymbology(e, want);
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
      ASSERT_NO_FATAL_FAILURE(ExpectCurveEnds(first, last, theirs, e->Is3D() ? 3 : 2));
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


// The components' vertices of a cell, chain or shape, in master units, pieces joined where one ends
// at the next one's start when asked. False when a component has no vertices (an arc).
bool ComponentPoints(DgnElement* header, bool join, std::vector<double>* out) {
  std::unique_ptr<DgnElementIterator> it(header->NewIterator(nullptr));
  bool all = true;
  for (DgnNode* node = it ? it->Next() : nullptr; node; node = it->Next()) {
    auto* e = dynamic_cast<DgnGraphicElement*>(node);
    std::vector<double> piece = e ? PointsOf(e) : std::vector<double>{};
    if (piece.empty()) {
      all = false;
      continue;
    }
    const size_t axes = e->Is3D() ? 3 : 2;
    if (join && out->size() >= axes && std::equal(piece.begin(), piece.begin() + axes, out->end() - axes))
      piece.erase(piece.begin(), piece.begin() + axes);
    out->insert(out->end(), piece.begin(), piece.end());
  }
  return all;
}

TEST(DgnReferenceDumpTest, CellsChainsShapesAndSharedCellsAgreeWithTheOtherReader) {
  const std::string dir = lumen::testing::CorpusDir() + "/dgn/";
  const std::set<int> kinds = {2, 12, 14, 35};
  const std::vector<ReferenceRow> rows = ReferenceRows(dir, kinds);
  ASSERT_EQ(rows.size(), 9u);
  const std::string path = dir + "gdal_test_dgnv8.dgn";
  const std::u16string wide(path.begin(), path.end());
  DgnFile* file = dgn_open_file_wide(wide.c_str());
  ASSERT_NE(file, nullptr);
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  size_t row = 0;
  for (DgnNode* node = it->Next(); node; node = it->Next()) {
    auto* e = dynamic_cast<DgnGraphicElement*>(node);
    if (!e || !kinds.count(e->GetType()) || e->GetList() != kListGraphic) continue;
    ASSERT_LT(row, rows.size());
    const ReferenceRow& want = rows[row++];
    SCOPED_TRACE(want.wkt.substr(0, 60));
    EXPECT_EQ(e->GetType(), want.type);
    EXPECT_EQ(static_cast<int>(e->GetLevel()), want.level);
    EXPECT_EQ(e->GetStoredColor(), want.color);
    const std::vector<double> theirs = Numbers(want.wkt);
    std::vector<double> ours;
    if (auto* instance = dynamic_cast<DgnSharedCellInstance*>(e)) {
      DgnPoint3 origin{};
      instance->GetOrigin(&origin);
      const DgnPoint3 m = e->ToMasterUnits3D(origin);
      ours = {m.x, m.y, m.z};
      EXPECT_NE(instance->GetDefinition(), nullptr);
    } else if (e->GetType() == 14) {
      // The other reader assembles the pieces of a complex shape into a closed ring of their ends,
      // reordered where the pieces leave gaps: each of its points is one of the pieces' points.
      ComponentPoints(e, false, &ours);
      // With an arc among the pieces, the points of the line before it.
      const size_t limit = want.wkt.find("CIRCULAR") == std::string::npos ? theirs.size() : 4;
      for (size_t i = 0; i + 1 < limit; i += 2) {
        bool found = false;
        for (size_t j = 0; j + 1 < ours.size(); j += 2)
          found = found || (std::fabs(ours[j] - theirs[i]) < 1e-9 && std::fabs(ours[j + 1] - theirs[i + 1]) < 1e-9);
        EXPECT_TRUE(found) << theirs[i] << ", " << theirs[i + 1];
      }
      continue;
    } else if (!ComponentPoints(e, false, &ours)) {
      // With an arc among the pieces, the pieces before it agree.
      ASSERT_LE(ours.size(), theirs.size());
      ours.resize(4);
      ASSERT_GE(theirs.size(), 4u);
    }
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-9) << i;
    if (want.wkt.find("CIRCULAR") == std::string::npos) {
      EXPECT_EQ(ours.size(), theirs.size());
    }
  }
  EXPECT_EQ(row, rows.size());
  EXPECT_EQ(file->Close(), 0);
}

}  // namespace
}  // namespace dgn
