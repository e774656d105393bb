// Complex chains and shapes, surface and solid headers and cones: the recorded drawing (gap bridging
// for outputs of kind 1, fill brackets, cone silhouettes), write-back, dumps and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "dgn_cell_records.h"
#include "dgn_element_checks.h"
#include "dgn_owned.h"
#include "elements/dgn_complex_elements.h"
#include "elements/dgn_fill_linkages.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::PutDoubles;
using testing::PutLe;

// Loads the records and checks that each made an element.
std::vector<DgnElement*> LoadAll(DgnFile& file, const std::vector<Bytes>& records) {
  std::vector<DgnElement*> out = testing::LoadGrouped(file, records);
  for (DgnElement* e : out) EXPECT_NE(e, nullptr);
  return out;
}

// Keeps the calls that produce geometry or brackets. rfind(prefix, 0) is 0 on a match and npos
// otherwise, so a nonzero result means that the line does not start with that prefix and stays.
std::string Drawn(const testing::RecordingOutput& output) {
  std::string out;
  for (const std::string& line : output.Log())
    if (line.find("Point()") == std::string::npos && line.rfind("Set", 0) && line.rfind("GetOutputKind", 0) &&
        line.rfind("IsInsideCell", 0))
      out += line + "\n";
  return out;
}

TEST(DgnComplexTest, AChainBridgesItsGapsOnlyForOutputsOfKindOne) {
  DgnFile file;
  const std::vector<DgnElement*> e =
      LoadAll(file, {testing::ComplexHeader(12, 4), testing::Vertices2D(4, {0, 0, 1, 0}),
                     testing::Vertices2D(4, {2, 0, 3, 0}),
                     // A B-spline pole record is left to its B-spline header.
                     testing::Graphic(21, 0, 0, Bytes(40, 0)), testing::Vertices2D(4, {3, 0, 3, 5})});
  // The pole record counts as a child, but neither drawing below shows a call for it.
  ASSERT_EQ(e[0]->GetChildCount(), 4);
  const char kPieces[] = "LineString2D(2; 0.0000, 0.0000; 1.0000, 0.0000)\n";
  testing::RecordingOutput drawing(kOutputDrawing);
  e[0]->Draw(nullptr, &drawing);
  EXPECT_EQ(Drawn(drawing), std::string(kPieces) + "LineString2D(2; 2.0000, 0.0000; 3.0000, 0.0000)\n"
                                                  "LineString2D(2; 3.0000, 0.0000; 3.0000, 5.0000)\n");
  testing::RecordingOutput recording(kOutputRecording);
  e[0]->Draw(nullptr, &recording);
  // Each bridge follows the piece it leads to: the second piece is drawn, then the line from (1,
  // 0) to (2, 0). A bridge appears even where the ends meet, with zero length at (3, 0). The pole
  // record in between does not disturb this, as the end of the second piece carries over to the
  // third.
  EXPECT_EQ(Drawn(recording), std::string(kPieces) +
                                  "LineString2D(2; 2.0000, 0.0000; 3.0000, 0.0000)\n"
                                  "Line3D(1.0000, 0.0000, 0.0000, 2.0000, 0.0000, 0.0000)\n"
                                  "LineString2D(2; 3.0000, 0.0000; 3.0000, 5.0000)\n"
                                  "Line3D(3.0000, 0.0000, 0.0000, 3.0000, 0.0000, 0.0000)\n");
  EXPECT_EQ(testing::DumpOf(e[0]).front(), "Complex Path (String)");
}

TEST(DgnComplexTest, AFilledShapeBracketsItsComponentsAndTransformsReachThem) {
  DgnFile file;
  // The fill sits on the header alone and the three lines have none, so the single pair of
  // brackets in the drawing can come from nowhere but the shape.
  const Bytes header = testing::ComplexHeader(14, 3, 0, testing::SolidFillLinkage(4));
  const std::vector<DgnElement*> e =
      LoadAll(file, {header, testing::Vertices2D(4, {0, 0, 1, 0}), testing::Vertices2D(4, {1, 0, 1, 1}),
                     testing::Vertices2D(4, {1, 1, 0, 0})});
  testing::RecordingOutput output;
  e[0]->Draw(nullptr, &output);
  EXPECT_EQ(Drawn(output), "BeginComplex(fill)\nLineString2D(2; 0.0000, 0.0000; 1.0000, 0.0000)\n"
                           "LineString2D(2; 1.0000, 0.0000; 1.0000, 1.0000)\n"
                           "LineString2D(2; 1.0000, 1.0000; 0.0000, 0.0000)\nEndComplex(fill)\n");
  // The shape's own symbology comes first.
  EXPECT_EQ(output.Log().front(), "GetOutputKind()");
  // Writing the shape back gives its header record without the components, which are records of
  // their own.
  EXPECT_EQ(testing::WriteBack(e[0]), header);
  DgnMatrix shift;
  dgn_matrix_identity(&shift);
  dgn_matrix_translate(&shift, 10, 0, 0);
  // The matrix is handed to the header alone, and the components have to follow: the first line
  // moves from x = 0 to 1 to x = 10 to 11.
  ASSERT_TRUE(dynamic_cast<DgnGraphicElement*>(e[0])->Transform(&shift));
  // The log adds up over drawings, so it is emptied before the shape is drawn again.
  output.Clear();
  e[0]->Draw(nullptr, &output);
  EXPECT_NE(Drawn(output).find("LineString2D(2; 10.0000, 0.0000; 11.0000, 0.0000)"), std::string::npos);
  EXPECT_EQ(testing::DumpOf(e[0])[0], "Complex Polygon");
}

// Builds a cone body by position: 8 zero bytes, four doubles, then each centre followed by its
// radius. With three coordinates to a centre that makes 8 + 32 + 32 + 32 = 104 bytes. A centre
// given with fewer would shift all that follows.
Bytes ConeRecord(std::initializer_list<double> centre1, double r1, std::initializer_list<double> centre2, double r2) {
  Bytes body;
  PutLe(body, 0, 8);
  PutDoubles(body, {1, 0, 0, 0});
  PutDoubles(body, centre1);
  PutDoubles(body, {r1});
  PutDoubles(body, centre2);
  PutDoubles(body, {r2});
  return testing::Graphic(23, 0, testing::kThreeD, body);
}

// A silhouette joins the points centre + r * d of the two circles, and a second one does the same
// with -d. For radii 2 and 1 and d = (0, -1, 0) the first runs from y = -2 to y = -1. A radius of
// 0 brings both lines to the same end point.
TEST(DgnComplexTest, ConesDrawTwoCirclesAndTwoSilhouettes) {
  const struct {
    Bytes record;
    const char* lines;
  } kCases[] = {
      // The axis along x: atan2(0, 10) less a quarter turn gives d = (0, -1, 0).
      {ConeRecord({0, 0, 0}, 2, {10, 0, 0}, 1),
       "Line3D(0.0000, -2.0000, 0.0000, 10.0000, -1.0000, 0.0000)\nLine3D(0.0000, 2.0000, 0.0000, 10.0000, 1.0000, 0.0000)\n"},
      // Centres on one vertical: atan2(0, 0) = 0, so again (0, -1, 0); radius 2 of 0 meets at the apex.
      {ConeRecord({0, 0, 0}, 3, {0, 0, 5}, 0),
       "Line3D(0.0000, -3.0000, 0.0000, 0.0000, 0.0000, 5.0000)\nLine3D(0.0000, 3.0000, 0.0000, 0.0000, 0.0000, 5.0000)\n"},
  };
  for (const auto& c : kCases) {
    DgnFile file;
    testing::Owned<DgnElement> cone(file.NewElement(c.record.data(), static_cast<uint32_t>(c.record.size()), true));
    ASSERT_NE(dynamic_cast<DgnCone*>(cone.get()), nullptr);
    testing::RecordingOutput output;
    cone->Draw(nullptr, &output);
    const std::string drawn = Drawn(output);
    // The silhouettes come after the circles, so the text from the first Line3D on holds just
    // these two lines. The count of calls below covers the part skipped here.
    EXPECT_EQ(drawn.substr(drawn.find("Line3D")), c.lines);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\n'), 7) << drawn;  // 2 ellipses, 3 mappings, 2 lines
    EXPECT_EQ(testing::WriteBack(cone.get()), c.record);
  }
}

TEST(DgnComplexTest, SurfaceAndSolidHeadersKeepTheirValues) {
  Bytes body;
  PutLe(body, 0, 4);
  PutLe(body, 77, 4);
  // After 4 zero bytes and the 77, the first of these 16-bit values is the kind, where 1 reads as
  // a revolution. The other three are the further values, so index 2 is the 7.
  for (uint16_t v : {1, 5, 6, 7}) PutLe(body, v, 2);
  const Bytes solid = testing::Graphic(19, 0x2000, testing::kThreeD, body);
  // Surface and solid share one body and differ in the type number alone, which decides the class
  // that reads them.
  const Bytes surface = testing::Graphic(18, 0x2000, testing::kThreeD, body);
  DgnFile file;
  const std::vector<DgnElement*> e = LoadAll(file, {solid, surface});
  auto* s = dynamic_cast<DgnSolidHeader*>(e[0]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetKind(), DgnSolidHeader::kRevolution);
  EXPECT_EQ(s->GetFurtherValues()[2], 7);
  EXPECT_EQ(testing::WriteBack(e[0]), solid);
  EXPECT_EQ(testing::WriteBack(e[1]), surface);
  const std::vector<std::string> dump = testing::DumpOf(e[0]);
  EXPECT_EQ(dump[dump.size() - 2], "Solid Type: DGN_SOLID_REVOLUTION");
  EXPECT_EQ(testing::DumpOf(e[1]), (std::vector<std::string>{"Complex Surface Header - Nr elements: 0", "<end>"}));
  // In a 2D model the types have no class of their own.
  const Bytes flat = testing::Graphic(19, 0x2000, 0, body);
  testing::Owned<DgnElement> generic(file.NewElement(flat.data(), static_cast<uint32_t>(flat.size()), false));
  EXPECT_EQ(dynamic_cast<DgnSolidHeader*>(generic.get()), nullptr);
}

}  // namespace
}  // namespace dgn
