// Dimensions: a table of recorded drawings over the kinds (texts, fit and outside forms, stacking),
// records written back, prepared and transformed, V7 associative points, and the centre mark of the
// corpus file bsi_dim_center.dgn against the arc it marks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/dgn_element_iterator.h"
#include "core/dgn_file.h"
#include "dgn_cell_records.h"
#include "dgn_element_checks.h"
#include "dgn_owned.h"
#include "elements/dgn_arc_elements.h"
#include "elements/dgn_attributes.h"
#include "elements/dgn_dimensions.h"
#include "testing/test_support.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::PutLe;
namespace db = dimension_block;

// Records the dimension's texts (string and justification) beside the other calls.
class TextRecorder : public testing::RecordingOutput {
 public:
  void Text3D(const DgnTextParams3D* t, const uint8_t* text, int32_t flag) override {
    texts += std::string(reinterpret_cast<const char*>(text)) + " j" + std::to_string(t->justification_index) + " @" +
             testing::Num(t->origin.x) + "," + testing::Num(t->origin.y) + "\n";
    RecordingOutput::Text3D(t, text, flag);
  }
  void Text2D(const DgnTextParams2D* t, const uint8_t* text, int32_t flag) override {
    texts += std::string(reinterpret_cast<const char*>(text)) + " j" + std::to_string(t->justification_index) + " @" +
             testing::Num(t->origin.x) + "," + testing::Num(t->origin.y) + "\n";
    RecordingOutput::Text2D(t, text, flag);
  }
  int Count(const char* call) const {
    int n = 0;
    for (const std::string& line : Log()) n += line.rfind(call, 0) == 0;
    return n;
  }
  std::string texts;
};

struct DimensionSpec {
  uint8_t type = 1;
  bool three_d = true;
  std::vector<std::array<double, 4>> points;  // x, y, z, offset
  double step = 0;
  Bytes trailing;
};

// Text 1000 wide and high, terminators 1000 by 500, no witness gap or extension, centre size 500,
// text colour 6, the identity rotation.
Bytes DimensionRecord(const DimensionSpec& s) {
  Bytes block(kDimensionBlockBytes, 0);
  block[db::kType] = s.type;
  block[db::kPointCount] = static_cast<uint8_t>(s.points.size());
  auto put = [&](uint32_t at, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) block[at + i] = static_cast<uint8_t>(bits >> (8 * i));
  };
  put(db::kTextWidth, 1000), put(db::kTextHeight, 1000);
  put(db::kTerminatorWidth, 1000), put(db::kTerminatorHeight, 500);
  put(db::kStackOffset, s.step), put(db::kCentreSize, 500);
  block[db::kTextColor] = 6;
  if (s.three_d) put(db::kRotation, 1);
  else put(db::kRotation, 1), put(db::kRotation + 24, 1);
  for (const auto& p : s.points) {
    testing::PutDoubles(block, {p[0], p[1], p[2], p[3]});
    PutLe(block, 0, 16);
  }
  block.insert(block.end(), s.trailing.begin(), s.trailing.end());
  return testing::Graphic(33, 0, s.three_d ? testing::kThreeD : 0, block);
}

Bytes NoteTrailing(const std::string& text) {
  Bytes out(32 + text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) out[32 + i] = static_cast<uint8_t>(text[i]);
  return out;
}

TEST(DgnDimensionTest, EachKindDrawsItsLinesAndTexts) {
  // The unit divisor of a file without a model header is 10000.
  const struct {
    const char* name;
    DimensionSpec spec;
    int lines, arcs;
    const char* texts;
  } kCases[] = {
      {"linear fits", {1, true, {{0, 0, 0, 10000}, {20000, 0, 0, 0}}}, 7, 0, "2 j13 @10000.0000,10000.0000\n"},
      {"linear outside", {1, true, {{0, 0, 0, 10000}, {2000, 0, 0, 0}}}, 8, 0, "0.2 j12 @-4000.0000,10000.0000\n"},
      {"stacked by 2.5 x height", {4, true, {{0, 0, 0, 10000}, {20000, 0, 0, 0}, {40000, 0, 0, 0}}}, 14, 0,
       "2 j13 @10000.0000,10000.0000\n4 j13 @20000.0000,12500.0000\n"},
      {"locate single, no terminators", {3, true, {{0, 0, 0, 10000}, {20000, 0, 0, 0}}}, 3, 0,
       "2 j13 @10000.0000,10000.0000\n"},
      {"angle", {5, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {0, 10000, 0, 0}}}, 6, 1, "90 j13 @7071.0678,7071.0678\n"},
      {"radius", {11, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {20000, 0, 0, 0}}}, 3, 0, "R 1 j15 @20000.0000,0.0000\n"},
      {"diameter", {12, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {20000, 0, 0, 0}}}, 3, 0,
       "\xD8 2 j15 @20000.0000,0.0000\n"},
      {"diameter inside", {12, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {5000, 0, 0, 0}}}, 5, 0,
       "\xD8 2 j13 @0.0000,0.0000\n"},
      {"centre mark", {19, true, {{1000, 2000, 0, 0}}}, 2, 0, ""},
      {"label line", {52, true, {{0, 0, 0, 0}, {30000, 40000, 0, 0}}}, 0, 0,
       "5 j13 @15000.0000,20000.0000\n53.1301\xB0 j18 @15000.0000,20000.0000\n"},
      {"note", {53, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}}, 0, NoteTrailing(std::string("HELLO\0", 6))}, 3, 0,
       "HELLO j9 @10000.0000,0.0000\n"},
      {"note of 32 bytes", {53, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}}, 0, Bytes(32, 0)}, 3, 0, ""},
      {"unterminated note", {53, true, {{0, 0, 0, 0}}, 0, NoteTrailing("AB")}, 0, 0, "AB j10 @0.0000,0.0000\n"},
      {"ordinate", {16, true, {{0, 0, 0, 1000}, {0, 20000, 0, 1000}}}, 2, 0,
       "0 j9 @1000.0000,0.0000\n2 j9 @1000.0000,20000.0000\n"},
      {"angle axis", {10, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {0, 10000, 0, 0}}}, 0, 0, ""},
      {"unknown", {99, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {0, 10000, 0, 0}}}, 0, 0, ""},
      {"radius without its points", {11, true, {{0, 0, 0, 0}, {10000, 0, 0, 0}}}, 0, 0, ""},
      {"linear of one point", {1, true, {{0, 0, 0, 0}}}, 0, 0, ""},
      {"2d linear", {1, false, {{0, 0, 0, 10000}, {20000, 0, 0, 0}}}, 7, 0, "2 j13 @10000.0000,10000.0000\n"},
      {"2d angle", {5, false, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {0, 10000, 0, 0}}}, 6, 1,
       "90\xB0 j13 @7071.0678,7071.0678\n"},
      {"2d radius", {11, false, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {20000, 0, 0, 0}}}, 3, 0, "R 1 j15 @20000.0000,0.0000\n"},
      {"2d diameter perpendicular", {14, false, {{0, 0, 0, 0}, {10000, 0, 0, 0}, {20000, 0, 0, 0}}}, 3, 0,
       "\xD8 2 j15 @20000.0000,0.0000\n"},
      {"2d centre mark", {19, false, {{1000, 2000, 0, 0}}}, 2, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DgnFile file;
    const Bytes record = DimensionRecord(c.spec);
    testing::Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), c.spec.three_d));
    auto* dimension = dynamic_cast<DgnDimension*>(element.get());
    ASSERT_NE(dimension, nullptr);
    TextRecorder output;
    dimension->Draw(nullptr, &output);
    EXPECT_EQ(output.Count(c.spec.three_d ? "Line3D" : "Line2D"), c.lines) << output.Text();
    EXPECT_EQ(output.Count(c.spec.three_d ? "Arc3D" : "Arc2D"), c.arcs);
    EXPECT_EQ(output.texts, c.texts);
    // Every text is preceded by the text colour.
    EXPECT_EQ(output.Count("SetSecondSymbologyValue(6)"), static_cast<int>(std::count(c.texts, c.texts + std::strlen(c.texts), '\n')));
    EXPECT_EQ(testing::WriteBack(dimension), record);
  }
}

TEST(DgnDimensionTest, TheCentreMarkCrossesAtItsPoint) {
  DgnFile file;
  const Bytes record = DimensionRecord({19, true, {{1000, 2000, 0, 0}}});
  testing::Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), true));
  TextRecorder output;
  element->Draw(nullptr, &output);
  const std::string all = output.Text();
  EXPECT_NE(all.find("Line3D(500.0000, 2000.0000, 0.0000, 1500.0000, 2000.0000, 0.0000)"), std::string::npos) << all;
  EXPECT_NE(all.find("Line3D(1000.0000, 1500.0000, 0.0000, 1000.0000, 2500.0000, 0.0000)"), std::string::npos);
}

TEST(DgnDimensionTest, PrepareTransformAndBounds) {
  DgnFile file;
  const Bytes record = DimensionRecord({1, true, {{0, 0, 0, 0}, {10, 0, 0, 0}}, 0, Bytes(32, 0)});
  testing::Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), true));
  auto* dimension = dynamic_cast<DgnDimension*>(element.get());
  ASSERT_NE(dimension, nullptr);
  const uint8_t one = 0;
  ASSERT_EQ(dimension->GetTrailingData()->GetCount(), 32);
  dimension->GetTrailingData()->Append(&one, 1);
  dimension->Prepare();
  EXPECT_EQ(dimension->GetLinkageOffset(), 217u);  // (33 + 96 + 305) / 2
  EXPECT_EQ(testing::DumpOf(dimension).front(), "3d Dimension - Linear Size Arrow");
  // A quarter turn about z moves the points and turns the rotation with them.
  const DgnMatrix turn = dgn_rotation_z(kQuarterTurn);
  ASSERT_TRUE(dimension->Transform(&turn));
  EXPECT_NEAR(dimension->GetPoint(1)->y, 10, 1e-9);
  DgnPoint3 x_axis{1, 0, 0};
  const DgnQuaternion q{dimension->BlockDouble(db::kRotation), dimension->BlockDouble(db::kRotation + 8),
                        dimension->BlockDouble(db::kRotation + 16), dimension->BlockDouble(db::kRotation + 24)};
  dgn_quaternion_rotate_inverse(&q, &x_axis);
  EXPECT_NEAR(std::fabs(x_axis.y), 1, 1e-9);
  // The 2D axes turn too.
  const Bytes flat = DimensionRecord({1, false, {{0, 0, 0, 0}, {10, 0, 0, 0}}});
  testing::Owned<DgnElement> plane(file.NewElement(flat.data(), static_cast<uint32_t>(flat.size()), false));
  auto* d2 = dynamic_cast<DgnDimension*>(plane.get());
  ASSERT_TRUE(d2->Transform(&turn));
  EXPECT_NEAR(std::fabs(d2->BlockDouble(db::kRotation + 16)), 1, 1e-9);  // m10: the X axis now along y
  // A point count past the record's bytes refuses it; unknown types write back unchanged.
  Bytes bad = DimensionRecord({1, true, {{0, 0, 0, 0}}});
  bad[108 + db::kPointCount] = 100;
  EXPECT_EQ(file.NewElement(bad.data(), static_cast<uint32_t>(bad.size()), true), nullptr);
  const Bytes odd = DimensionRecord({77, true, {}});
  testing::Owned<DgnElement> unknown(file.NewElement(odd.data(), static_cast<uint32_t>(odd.size()), true));
  EXPECT_EQ(testing::WriteBack(unknown.get()), odd);
  EXPECT_EQ(testing::DumpOf(unknown.get()).front(), "3d Dimension (type 77)");
}

// V7 integers: the high 16 bits first.
void PutV7(Bytes& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  PutLe(out, u >> 16, 2);
  PutLe(out, u & 0xFFFF, 2);
}

TEST(DgnDimensionTest, V7AssociativePointsKeepOneDependencyEachAndTheirIntegers) {
  DgnFile file;
  file.SetV8(false);
  file.Set3D(true);
  // A line (id 500) that the first point lies on at 1/2 of the way; the second names a missing element.
  Bytes line_body;
  testing::PutDoubles(line_body, {0, 0, 0, 100, 0, 0});
  const Bytes line = testing::Graphic(3, 0, testing::kThreeD, line_body, {}, 0, 500);
  ASSERT_NE(file.NewElement(line.data(), static_cast<uint32_t>(line.size()), true), nullptr);
  Bytes v7(36, 0);
  v7[0] = 1, v7[1] = 33;
  Bytes body(100, 0);
  body[11] = 1;   // type
  body[13] = 2;   // points
  Bytes points;
  auto associative = [&](int32_t id, uint16_t a, uint16_t b, uint16_t c, int32_t z_word) {
    PutV7(points, id);
    PutLe(points, a, 2), PutLe(points, b, 2), PutLe(points, c, 2);
    PutLe(points, static_cast<uint32_t>(z_word), 2);
    PutV7(points, 0);   // offset
    PutLe(points, 0, 2);
    PutLe(points, 1, 2);  // associative
  };
  associative(500, 0, 1, 2, 0x0100);  // kind 1 in byte 11: vertex 0, 1 of 2
  associative(999, 0, 1, 2, 0x0100);
  body.insert(body.end(), points.begin(), points.end());
  v7.insert(v7.end(), body.begin(), body.end());
  const uint16_t words = static_cast<uint16_t>((v7.size() - 4) / 2);
  v7[2] = static_cast<uint8_t>(words), v7[3] = static_cast<uint8_t>(words >> 8);
  v7[30] = static_cast<uint8_t>((v7.size() - 32) / 2);  // no linkages
  DgnElement* element = file.NewElementV7(v7.data(), static_cast<uint32_t>(v7.size()));
  auto* dimension = dynamic_cast<DgnDimension*>(element);
  ASSERT_NE(dimension, nullptr);
  ASSERT_EQ(dimension->GetPointCount(), 2);
  EXPECT_EQ(dimension->GetPoint(0)->x, 50);
  // Without its element the point keeps the integers of the record: 999, then the words.
  EXPECT_EQ(dimension->GetPoint(1)->x, 999);
  EXPECT_EQ(dimension->GetPoint(1)->y, static_cast<double>(static_cast<int32_t>(0x00000001)));
  int dependencies = 0;
  for (DgnAttribute* a = dimension->GetAttributes()->FindId(22224); a;
       a = dimension->GetAttributes()->NextWithId(a, 22224))
    ++dependencies;
  EXPECT_EQ(dependencies, 2);
}

TEST(DgnDimensionTest, TheCorpusCentreMarkCrossesAtItsArcsCentre) {
  const std::string path = lumen::testing::CorpusDir() + "/dgn/bsi_dim_center.dgn";
  const std::u16string wide(path.begin(), path.end());
  DgnFile* file = dgn_open_file_wide(wide.c_str());
  ASSERT_NE(file, nullptr);
  DgnDimension* mark = nullptr;
  const DgnEllipse2D* circle = nullptr;
  std::unique_ptr<DgnElementIterator> it(file->NewIterator(nullptr));
  for (DgnNode* node = it->Next(); node; node = it->Next()) {
    if (auto* d = dynamic_cast<DgnDimension*>(node)) mark = d;
    if (auto* e = dynamic_cast<const DgnEllipse2D*>(node)) circle = e;
  }
  ASSERT_NE(mark, nullptr);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(mark->GetDimensionType(), 19);
  TextRecorder output;
  mark->Draw(nullptr, &output);
  std::vector<DgnSegment2> arms;
  for (const std::string& line : output.Log()) {
    DgnSegment2 s{};
    if (std::sscanf(line.c_str(), "Line2D(%lf, %lf, %lf, %lf)", &s.x0, &s.y0, &s.x1, &s.y1) == 4) arms.push_back(s);
  }
  ASSERT_EQ(arms.size(), 2u);
  const DgnEllipseParams2D& g = *circle->GetGeometry();
  for (const DgnSegment2& s : arms) {
    EXPECT_NEAR((s.x0 + s.x1) / 2, g.cx, 1e-3);
    EXPECT_NEAR((s.y0 + s.y1) / 2, g.cy, 1e-3);
  }
  file->Close();
}

}  // namespace
}  // namespace dgn
