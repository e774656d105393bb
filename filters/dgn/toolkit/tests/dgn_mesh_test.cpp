// Matrix and mesh header elements: the grid and indexed drawings, kinds that draw nothing, and
// hostile indices and counts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_mesh_elements.h"
#include "testing/dgn_record_builder.h"
#include "testing/dgn_recording_output.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::PutLe;

struct Matrix {
  int32_t per_struct, per_row, tag, ixtype, ixby;
  bool doubles;
  std::vector<double> values;
  int32_t used = -1;  // -1: the count of values
  uint32_t format = 0;
};

// A mesh header of `kind` and its matrices, as V8 records read into `file` and grouped.
DgnMeshHeader* Mesh(DgnFile& file, uint32_t kind, const std::vector<Matrix>& matrices) {
  Bytes mesh(72, 0);
  PutLe(mesh, matrices.size() * 2, 4);
  PutLe(mesh, kind, 4);
  std::vector<Bytes> records = {testing::Record({.type = 105, .flags = 0x3000, .level = 1, .id = 5, .body = mesh})};
  uint64_t id = 10;
  for (const Matrix& m : matrices) {
    Bytes header;
    PutLe(header, 1, 4);
    header.resize(76, 0);
    for (int32_t v : {m.per_struct, m.per_row, m.tag, m.ixtype, m.ixby}) PutLe(header, static_cast<uint32_t>(v), 4);
    records.push_back(testing::Record({.type = 101, .flags = 0x6000, .level = 1, .id = id++, .body = header}));
    Bytes data(72, 0);
    const int32_t used = m.used >= 0 ? m.used : static_cast<int32_t>(m.values.size());
    for (uint32_t v : {uint32_t(m.values.size()), uint32_t(used), m.format, 0u}) PutLe(data, v, 4);
    for (double v : m.values) {
      if (m.doubles) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        PutLe(data, bits, 8);
      } else {
        PutLe(data, static_cast<uint32_t>(static_cast<int32_t>(v)), 4);
      }
    }
    records.push_back(testing::Record(
        {.type = uint16_t(m.doubles ? 103 : 102), .flags = 0x4000, .level = 1, .id = id++, .body = data}));
  }
  DgnElement* first = nullptr;
  for (const Bytes& r : records) {
    DgnElement* e = file.NewElement(r.data(), static_cast<uint32_t>(r.size()), false);
    if (!first) first = e;
  }
  dgn_group_complex_elements(&file);
  return dynamic_cast<DgnMeshHeader*>(first);
}

std::vector<std::string> Lines(DgnMeshHeader* mesh) {
  testing::RecordingOutput out;
  mesh->Draw(nullptr, &out);
  std::vector<std::string> lines;
  for (const std::string& line : out.Log())
    if (line.rfind("Line", 0) == 0) lines.push_back(line);
  return lines;
}

const std::vector<double> kGrid = {0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 2, 1};  // two rows of three 2D points

// A grid with three points per row and two rows draws two cells of four edges; one point per row or
// fewer points than a cell needs draw nothing beyond the cells held.
TEST(DgnMeshTest, GridCells) {
  DgnFile file;
  const std::vector<std::string> lines = Lines(Mesh(file, 6, {{2, 3, 0, 0, 0, true, kGrid}}));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Line2D(0.0000, 0.0000, 0.0000, 1.0000)");
  EXPECT_EQ(lines[1], "Line2D(0.0000, 1.0000, 1.0000, 1.0000)");
  EXPECT_EQ(lines[7], "Line2D(2.0000, 0.0000, 1.0000, 0.0000)");
  DgnFile one, cut;
  EXPECT_TRUE(Lines(Mesh(one, 6, {{2, 1, 0, 0, 0, true, kGrid}})).empty());
  const std::vector<double> five(kGrid.begin(), kGrid.begin() + 10);  // the last corner missing
  EXPECT_EQ(Lines(Mesh(cut, 6, {{2, 3, 0, 0, 0, true, five}})).size(), 4u);
}

// The indexed face 1, 2, -3 with base 1 draws the edges 1-2 and 2-3, not 3-1; an index matrix whose
// tag names no value matrix draws nothing; indices outside the points held, INT_MIN among them, and a
// used count beyond the indices held are left out.
TEST(DgnMeshTest, IndexedFaces) {
  const std::vector<double> points = {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 2, 0};
  const Matrix values{3, 0, 2, 0, 7, true, points};
  DgnFile file;
  EXPECT_EQ(Lines(Mesh(file, 1, {values, {1, 0, 7, 1, 0, false, {1, 2, -3}, -1, 0x10}})),
            (std::vector<std::string>{"Line3D(1.0000, 0.0000, 0.0000, 2.0000, 0.0000, 0.0000)",
                                      "Line3D(2.0000, 0.0000, 0.0000, 2.0000, 2.0000, 0.0000)"}));
  DgnFile unmatched, hostile;
  EXPECT_TRUE(Lines(Mesh(unmatched, 1, {values, {1, 0, 8, 1, 0, false, {1, 2, 3}, -1, 0x10}})).empty());
  EXPECT_EQ(Lines(Mesh(hostile, 1, {values, {1, 0, 7, 1, 0, false, {1, double(INT_MIN), 9, 2, 3}, 1000, 0x10}})),
            (std::vector<std::string>{"Line3D(2.0000, 0.0000, 0.0000, 2.0000, 2.0000, 0.0000)",
                                      "Line3D(2.0000, 2.0000, 0.0000, 1.0000, 0.0000, 0.0000)"}));
}

// Kinds other than 1 and 6 draw nothing; the drawer of kind 2 answers -4.
TEST(DgnMeshTest, KindsThatDrawNothing) {
  DgnFile file;
  DgnMeshHeader* triangles = Mesh(file, 3, {{2, 3, 0, 0, 0, true, kGrid}});
  testing::RecordingOutput out;
  triangles->Draw(nullptr, &out);
  EXPECT_TRUE(out.Log().empty());
  EXPECT_EQ(DgnMeshMatrixDrawer(2, {}).Draw(&out, 1), -4);
  std::vector<std::string> dump;
  triangles->Dump([&](const char* line) {
    if (line) dump.push_back(line);
  });
  EXPECT_EQ(dump.front(), "Mesh Header - type TRIANGLES");
}

// The corpus file's meshes draw edges inside their stored ranges.
TEST(DgnMeshTest, CorpusMeshesDraw) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/bsi_Complex_Element_Sample_dataset.dgn";
  DgnFile* file = dgn_open_file_wide(std::u16string(path.begin(), path.end()).c_str());
  ASSERT_NE(file, nullptr);
  int meshes = 0;
  size_t edges = 0;
  for (DgnNode* node = file->GetNext(); node && node != file->GetEndMarker(); node = node->GetNext()) {
    auto* mesh = dynamic_cast<DgnMeshHeader*>(node);
    if (!mesh) continue;
    ++meshes;
    edges += Lines(mesh).size();
  }
  EXPECT_EQ(meshes, 16);
  EXPECT_GT(edges, 0u);
  EXPECT_EQ(file->Close(), 0);
}

}  // namespace
}  // namespace dgn
