// V7 design files: the corpus files against GDAL's reader (ogrinfo), the reader's framing rules on
// small made files, and saving a V7 file as a V8 one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_application_elements.h"
#include "elements/dgn_arc_elements.h"
#include "elements/dgn_linear_elements.h"
#include "geometry/dgn_graphic_element.h"
#include "testing/test_support.h"
#include "dgn_reference_points.h"

namespace dgn {
namespace {

using Bytes = std::vector<uint8_t>;

struct OgrFeature {
  int fid = 0, type = 0, level = 0, group = 0, color = 0, weight = 0, style = 0;
  std::string text, wkt;
};

struct OgrLayer {
  std::vector<double> extent;
  std::vector<OgrFeature> features;
};

OgrLayer RunOgrInfo(const std::string& path) {
  const auto run = lumen::testing::RunCommand(
      {"/usr/bin/python3", std::string(DGN_TEST_SCRIPTS) + "/ogr_features.py", path});
  EXPECT_EQ(run.status, 0) << run.err;
  OgrLayer layer;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    if (!f.empty() && f[0] == "extent") {
      for (size_t i = 1; i < f.size(); ++i) layer.extent.push_back(std::stod(f[i]));
      continue;
    }
    if (f.size() < 9) continue;
    layer.features.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]),
                              std::stoi(f[5]), std::stoi(f[6]), f[7], f[8]});
  }
  return layer;
}

DgnFile* Open(const std::string& path) {
  const std::u16string wide(path.begin(), path.end());
  return dgn_open_file_wide(wide.c_str());
}

// The elements made from the file's records, in record order: those the reader adds of its own (the
// levels, views, table and model headers) left out.
std::vector<DgnElement*> RecordElements(DgnFile* file) {
  std::vector<DgnElement*> out;
  for (DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext()) {
    if (node->GetNodeKind() != DgnNode::kElementNode) continue;
    auto* e = static_cast<DgnElement*>(node);
    if ((e->GetType() >= 95 && e->GetType() <= 99) || e->GetList() == kListModelHeader) continue;
    out.push_back(e);
  }
  return out;
}

// The ordinal of every record of a V7 file that makes an element, as the framing rules go: deleted
// records, level-name records and the record after a raster reference make none.
std::vector<int> ElementRecordOrdinals(const Bytes& data) {
  std::vector<int> out;
  bool skip = false;
  for (size_t at = 0, ordinal = 0; at + 4 <= data.size(); ++ordinal) {
    const uint8_t type = data[at + 1] & 0x7F;
    const size_t length = size_t(data[at + 2] | data[at + 3] << 8) * 2 + 4;
    if (type == 0x7F || type == 0 || at + length > data.size()) break;
    const bool made = !skip && !(data[at + 1] & 0x80) && !(type == 66 && (data[at] & 0x3F) == 6);
    skip = !skip && type == 90;
    if (made) out.push_back(static_cast<int>(ordinal));
    at += length;
  }
  return out;
}

// A 3D arc or ellipse that is turned out of the view plane, which the other reader strokes unturned.
bool RotatedIn3D(const DgnElement* e) {
  const DgnQuaternion* q = nullptr;
  if (auto* arc = dynamic_cast<const DgnArc3D*>(e)) q = &arc->GetGeometry()->rotation;
  if (auto* ellipse = dynamic_cast<const DgnEllipse3D*>(e)) q = &ellipse->GetGeometry()->rotation;
  return q && std::abs(q->w) < 0.999999;
}

class DgnV7CorpusTest : public ::testing::TestWithParam<const char*> {};

// Every feature the other reader reports is the element of its record here, with the same type,
// level, graphic group and symbology, and the same vertices in master units.
TEST_P(DgnV7CorpusTest, AgreesWithOgrInfo) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/" + GetParam();
  const OgrLayer layer = RunOgrInfo(path);
  DgnFile* file = Open(path);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsV8());
  EXPECT_EQ(file->GetDamagedStreams(), 0u);
  const std::vector<DgnElement*> elements = RecordElements(file);
  const std::vector<int> ordinals = ElementRecordOrdinals(lumen::testing::ReadBytes(path));
  ASSERT_EQ(elements.size(), ordinals.size());
  std::map<int, DgnElement*> by_record;
  for (size_t i = 0; i < ordinals.size(); ++i) by_record[ordinals[i]] = elements[i];
  int compared = 0;
  for (const OgrFeature& want : layer.features) {
    SCOPED_TRACE("feature " + std::to_string(want.fid) + " " + want.wkt.substr(0, 60));
    ASSERT_TRUE(by_record.count(want.fid));
    auto* e = dynamic_cast<DgnGraphicElement*>(by_record[want.fid]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), want.type);
    EXPECT_EQ(static_cast<int>(e->GetLevel()), want.level);
    EXPECT_EQ(static_cast<int>(e->GetGraphicGroup()), want.group);
    EXPECT_EQ(e->GetStoredColor(), want.color);
    EXPECT_EQ(e->GetStoredWeight(), want.weight);
    EXPECT_EQ(e->GetStoredLineStyle(), want.style);
    const std::vector<double> theirs = Numbers(want.wkt);
    DgnPoint3 first{}, last{};
    const size_t axes = e->Is3D() ? 3 : 2;
    if (RotatedIn3D(e)) continue;  // see RotatedArcsEndOnTheLinesTheyJoin
    if (CurveEnds(e, &first, &last)) {
      ASSERT_GE(theirs.size(), 2 * axes);
      const double* end = theirs.data() + theirs.size() - axes;
      const double ours_first[3] = {first.x, first.y, first.z}, ours_last[3] = {last.x, last.y, last.z};
      for (size_t axis = 0; axis < axes; ++axis) {
        EXPECT_NEAR(ours_first[axis], theirs[axis], 1e-6) << "first " << axis;
        EXPECT_NEAR(ours_last[axis], end[axis], 1e-6) << "last " << axis;
      }
      ++compared;
      continue;
    }
    std::vector<double> ours = PointsOf(e);
    if (ours.empty()) continue;  // kinds without a class of their own keep their record as bytes
    if (want.wkt.rfind("POINT", 0) == 0) ours.resize(theirs.size());
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-9) << i;
    ++compared;
  }
  EXPECT_EQ(compared > 0, !layer.features.empty());
  EXPECT_EQ(file->Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, DgnV7CorpusTest,
                         ::testing::Values("gdal_smalltest.dgn", "gdal_seed_2d.dgn", "gdal_seed_3d.dgn",
                                           "tika_testDGN7.dgn", "ezdxf_underlay_v7_3d.dgn"));

// The other reader strokes 3D arcs without their rotation, so the rotated arcs of the 3D corpus file
// are checked against the drawing itself: the arcs of this drawing begin and end on the lines they
// join, and with the rotation read wrongly most of them would not.
TEST(DgnV7ArcTest, RotatedArcsEndOnTheLinesTheyJoin) {
  DgnFile* file = Open(lumen::testing::CorpusDir() + "/dgn/ezdxf_underlay_v7_3d.dgn");
  ASSERT_NE(file, nullptr);
  std::vector<DgnPoint3> line_ends;
  std::vector<std::pair<DgnPoint3, DgnPoint3>> arcs;
  for (DgnElement* e : RecordElements(file)) {
    DgnPoint3 first{}, last{};
    if (auto* arc = dynamic_cast<DgnArc3D*>(e); arc && arc->GetGeometry()->rotation.w < 0.999 &&
                                                 CurveEnds(e, &first, &last)) {
      arcs.emplace_back(first, last);
    } else if (dynamic_cast<DgnLine3D*>(e)) {
      const std::vector<double> p = PointsOf(e);
      line_ends.push_back({p[0], p[1], p[2]});
      line_ends.push_back({p[3], p[4], p[5]});
    }
  }
  ASSERT_GT(arcs.size(), 20u);
  auto on_a_line = [&](const DgnPoint3& p) {
    for (const DgnPoint3& q : line_ends)
      if (std::abs(p.x - q.x) < 1e-4 && std::abs(p.y - q.y) < 1e-4 && std::abs(p.z - q.z) < 1e-4) return true;
    return false;
  };
  size_t joined = 0;
  for (const auto& [first, last] : arcs) joined += on_a_line(first) || on_a_line(last);
  EXPECT_GT(joined, arcs.size() * 9 / 10) << joined << " of " << arcs.size();
  EXPECT_EQ(file->Close(), 0);
}

}  // namespace
}  // namespace dgn
