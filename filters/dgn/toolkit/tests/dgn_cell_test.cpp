// Cell headers and shared cells: records read and written back, the recorded drawing (hole fills,
// the current cell, placement under the transform stack), self-containing definitions and dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "dgn_cell_records.h"
#include "dgn_element_checks.h"
#include "dgn_owned.h"
#include "elements/dgn_cell_headers.h"
#include "elements/dgn_fill_linkages.h"
#include "elements/dgn_shared_cells.h"
#include "geometry/dgn_range_collector.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::PutLe;

// Loads the records and checks that each made an element.
std::vector<DgnElement*> Load(DgnFile& file, const std::vector<Bytes>& records) {
  std::vector<DgnElement*> out = testing::LoadGrouped(file, records);
  // A fatal gtest assertion needs a function returning void, so a null is just reported here and
  // keeps its place in the list. Callers rely on these places: index n is the nth record, nested
  // components included.
  for (DgnElement* e : out) EXPECT_NE(e, nullptr);
  return out;
}

// The calls of a drawing without the symbology, the queries and the file.
std::string Calls(const testing::RecordingOutput& output) {
  std::string out;
  for (const std::string& line : output.Log()) {
    // Each entry is matched as a prefix, so "Set" drops every call whose name begins with it.
    // "CurrentCell(null)" is spelt out because "CurrentCell(cell)" has to stay: it shows which
    // cell takes over the output. The goto leaves both the inner loop and the append, where a
    // continue would just try the next prefix.
    for (const char* skip : {"Set", "GetOutputKind", "IsInsideCell", "GetTransformStack", "CurrentCell(null)"})
      if (line.rfind(skip, 0) == 0) goto next;
    out += line + "\n";
  next:;
  }
  return out;
}

// Both outlines are closed triangles that repeat their first point, hence 4 points for 3 corners.
// The second lies within the first, as a hole must.
const char kShapeA[] = "Shape2D(4; 0.0000, 0.0000; 10.0000, 0.0000; 10.0000, 10.0000; 0.0000, 0.0000)\n";
const char kShapeB[] = "Shape2D(4; 2.0000, 2.0000; 4.0000, 2.0000; 4.0000, 4.0000; 2.0000, 2.0000)\n";

TEST(DgnCellTest, AnOuterShapeAndAHoleFillAsOneRegionUnlessTheCellHoldsAText) {
  const Bytes outer = testing::Vertices2D(6, {0, 0, 10, 0, 10, 10, 0, 0});
  // This shape and filled_plain have the same points and the same fill and differ in the hole flag
  // alone. The "hole with fill" and "no hole" cases therefore show that the flag, not the fill,
  // makes the cell open a region of its own.
  const Bytes hole = testing::Vertices2D(6, {2, 2, 4, 2, 4, 4, 2, 2}, testing::kHole, testing::SolidFillLinkage(3));
  const Bytes filled_plain = testing::Vertices2D(6, {2, 2, 4, 2, 4, 4, 2, 2}, 0, testing::SolidFillLinkage(3));
  // A type-17 record: text, which the toolkit keeps whole until its class draws it.
  const Bytes text = testing::Graphic(17, 0, 0, Bytes(60, 0));
  // The outer bracket is the cell's and opens before the first component; the inner one comes from
  // the fill linkage of the second shape.
  const std::string cell_fill = std::string("CurrentCell(cell)\nEnterCell(true)\nBeginComplex(fill)\n") + kShapeA +
                                "BeginComplex(fill)\n" + kShapeB + "EndComplex(fill)\nEndComplex(fill)\nEnterCell(false)\n";
  // This text stops before the closing EnterCell(false), which each case appends for itself. The
  // text record adds no call to the expected log.
  const std::string no_cell_fill = std::string("CurrentCell(cell)\nEnterCell(true)\n") + kShapeA +
                                   "BeginComplex(fill)\n" + kShapeB + "EndComplex(fill)\n";
  const struct {
    const char* name;
    std::vector<Bytes> components;
    std::string calls;
  } kCases[] = {
      {"hole with fill", {outer, hole}, cell_fill},
      {"with a text", {outer, hole, text}, no_cell_fill + "EnterCell(false)\n"},
      {"text first", {text, outer, hole}, std::string("CurrentCell(cell)\nEnterCell(true)\n") + kShapeA +
                                              "BeginComplex(fill)\n" + kShapeB + "EndComplex(fill)\nEnterCell(false)\n"},
      {"no hole", {outer, filled_plain}, no_cell_fill + "EnterCell(false)\n"},
  };
  // The cell's bracket opens ahead of the first component, yet a text in third place suppresses
  // it. The choice thus depends on components further on and can't be made while drawing them one
  // after another.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DgnFile file;
    // The header states how many of the following records belong to it, so the count has to match
    // the components appended below.
    std::vector<Bytes> records{testing::Cell2D(static_cast<uint32_t>(c.components.size()), "HOLES")};
    records.insert(records.end(), c.components.begin(), c.components.end());
    auto* cell = dynamic_cast<DgnCellHeader2D*>(Load(file, records)[0]);
    ASSERT_NE(cell, nullptr);
    testing::RecordingOutput output;
    cell->Draw(nullptr, &output);
    EXPECT_EQ(Calls(output), c.calls);
  }
}

TEST(DgnCellTest, ANestedCellKeepsTheOuterCurrentCellAndItsSymbology) {
  DgnFile file;
  // The outer count of 3 covers everything below the cell: the inner header, the inner line and
  // the outer line. The inner cell claims one record, so the second line falls back to the outer
  // cell.
  const std::vector<DgnElement*> e =
      Load(file, {testing::Cell2D(3, "OUTER", 0, 0, 5), testing::Cell2D(1, "INNER", 0, 0, 9),
                  testing::Vertices2D(4, {0, 0, 1, 1}), testing::Vertices2D(4, {2, 2, 3, 3})});
  ASSERT_EQ(e[1]->GetOwner(), e[0]);
  testing::RecordingOutput output;
  e[0]->Draw(nullptr, &output);
  // CurrentCell(cell) appears once although two cells are entered: the inner one brackets its line
  // but does not replace the current cell.
  EXPECT_EQ(Calls(output),
            "CurrentCell(cell)\nEnterCell(true)\nEnterCell(true)\nLineString2D(2; 0.0000, 0.0000; 1.0000, 1.0000)\n"
            "EnterCell(false)\nLineString2D(2; 2.0000, 2.0000; 3.0000, 3.0000)\nEnterCell(false)\n");
  // Passing null asks for the current cell without changing it. The outer cell is still set after
  // the drawing ends, and the colour is its 5, not the inner cell's 9.
  EXPECT_EQ(output.CurrentCell(nullptr), e[0]);
  EXPECT_EQ(output.GetSymbology().cell_color, 5);
}

TEST(DgnCellTest, RecordsReadWriteBackAndDump) {
  for (bool three_d : {false, true}) {
    SCOPED_TRACE(three_d);
    DgnFile file;
    file.Set3D(three_d);
    const Bytes record = three_d ? testing::Cell3D(0, "DOOR", {1, 2, 3}) : testing::Cell2D(0, "DOOR", 4, 5);
    testing::Owned<DgnElement> element(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), three_d));
    auto* cell = dynamic_cast<DgnCellHeader*>(element.get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->IsThreeD(), three_d);
    EXPECT_EQ(testing::WriteBack(cell), record);
    EXPECT_EQ(cell->GetLinkageOffset(), three_d ? 128u : 96u);
    // The -1 values make sure that all coordinates get written: a 2D cell has to store z = 0
    // itself and not leave the third one untouched.
    double key[3] = {-1, -1, -1};
    int32_t kind = 0;
    ASSERT_TRUE(cell->GetKeyPoint(&kind, nullptr, key));
    EXPECT_EQ(key[0], three_d ? 1 : 4);
    EXPECT_EQ(key[2], three_d ? 3 : 0);
    // Key point 0 is the cell's origin; an index of 1 is refused.
    kind = 1;
    EXPECT_FALSE(cell->GetKeyPoint(&kind, nullptr, key));
    const std::vector<std::string> dump = testing::DumpOf(cell);
    EXPECT_EQ(dump.front(), three_d ? "3d Cell Header (non-shared)" : "2d Cell Header (non-shared)");
    // These lines are counted from the end of the dump, whose last line closes it.
    EXPECT_EQ(dump[dump.size() - 3], "Nr. elements: 0, Class:0");
    EXPECT_EQ(dump[dump.size() - 2], "Name: DOOR");
    // A 2D header's range has z = 0 in both corners.
    EXPECT_EQ(cell->GetRange()[2], 0);
    EXPECT_EQ(cell->GetRange()[5], three_d ? 1 : 0);
  }
  // A record too short for its fields is refused.
  DgnFile file;
  Bytes cut = testing::Cell2D(0, "X");
  cut.resize(36 + 72 + 40);
  // Bytes 8 and 12 hold lengths in 16-bit words, without the first 4 bytes: (148 - 4) / 2 = 72.
  // Setting both keeps the shortened record consistent with its own size, so the refusal comes
  // from the missing fields and not from a wrong length.
  cut[8] = static_cast<uint8_t>((cut.size() - 4) / 2), cut[12] = cut[8];
  EXPECT_EQ(file.NewElement(cut.data(), static_cast<uint32_t>(cut.size()), false), nullptr);
}

TEST(DgnCellTest, ACloneWritesWhatItsSourceWritesAfterPrepare) {
  DgnFile file;
  const std::vector<DgnElement*> e =
      Load(file, {testing::Cell2D(2, "PAIR"), testing::Vertices2D(4, {0, 0, 3, 4}), testing::Vertices2D(4, {-1, 0, 2, 2})});
  auto* cell = dynamic_cast<DgnCellHeader*>(e[0]);
  // A fixed clock keeps times out of the comparison below, since anything stamped with the current
  // time gets the same value in the source and in the copy.
  SetClock([] { return int64_t{1000}; });
  cell->Prepare();
  // The range holds the low corner in 0 to 2 and the high one in 3 to 5. Prepare joins both lines:
  // x runs from min(0, -1) = -1 to max(3, 2) = 3, and y reaches 4.
  const double* range = cell->GetRange();
  EXPECT_EQ(range[0], -1);
  EXPECT_EQ(range[3], 3);
  EXPECT_EQ(range[4], 4);
  DgnElement* copy = cell->Clone(nullptr, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(testing::WriteBack(copy), testing::WriteBack(cell));
  // The clock is shared state outside this test, so the replacement is taken out again.
  SetClock(nullptr);
}

// Shared cells.

TEST(DgnSharedCellTest, AnInstancePlacesItsDefinitionAndADefinitionAloneDrawsNothing) {
  DgnFile file;
  file.Set3D(true);
  // The instance spells the name "BOLT" and the definition "Bolt"; the lookup ignores case.
  const std::vector<DgnElement*> e =
      Load(file, {testing::SharedDefinition(1, "Bolt", 40), testing::Line3DRecord({0, 0, 0, 10, 0, 0}, 41),
                  testing::SharedInstance("BOLT", {100, 0, 0})});
  auto* instance = dynamic_cast<DgnSharedCellInstance*>(e[2]);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetDefinition(), e[0]);
  testing::RecordingOutput output;
  instance->Draw(nullptr, &output);
  // The recorded line keeps the definition's own coordinates. The placement at x = 100 is not
  // applied to the points but goes through the output's transform stack, and this log leaves out
  // the calls that fetch it.
  EXPECT_EQ(Calls(output), "CurrentCell(cell)\nEnterCell(true)\nLine3D(0.0000, 0.0000, 0.0000, 10.0000, 0.0000, 0.0000)\n"
                           "EnterCell(false)\n");
  DgnRangeCollector* collector = dgn_new_range_collector();
  instance->Draw(nullptr, collector);
  // The collector does apply the stack, so the line from 0 to 10 ends up at 100 to 110. Level 0
  // afterwards shows that the drawing took its placement off again. The range is read through the
  // collector's pointer, so Destroy has to come last.
  const DgnRangeBlock* range = collector->GetRange();
  EXPECT_EQ(range->valid, 1);
  EXPECT_DOUBLE_EQ(range->low[0], 100);
  EXPECT_DOUBLE_EQ(range->high[0], 110);
  EXPECT_EQ(collector->GetTransformStack()->GetLevel(), 0);
  collector->Destroy(1);

  testing::RecordingOutput alone;
  e[0]->Draw(nullptr, &alone);
  EXPECT_EQ(Calls(alone), "");
}

TEST(DgnSharedCellTest, SelfContainingDefinitionsEnd) {
  // D1 holds an instance of itself; D2 and D3 hold instances of each other.
  DgnFile file;
  file.Set3D(true);
  const std::vector<DgnElement*> e = Load(
      file, {testing::SharedDefinition(2, "Self", 40), testing::Line3DRecord({0, 0, 0, 1, 0, 0}, 41),
             testing::SharedInstance("Self", {1, 0, 0}, 42), testing::SharedDefinition(1, "A", 43),
             testing::SharedInstance("B", {0, 1, 0}, 44), testing::SharedDefinition(1, "B", 45),
             testing::SharedInstance("A", {0, 2, 0}, 46), testing::SharedInstance("Self", {5, 5, 5}, 47),
             testing::SharedInstance("a", {9, 9, 9}, 48)});
  // Index 7 enters the definition that holds itself. Index 8 goes from A to B and back to A, again
  // found under a name in the other case.
  for (int at : {7, 8}) {
    testing::RecordingOutput output;
    e[at]->Draw(nullptr, &output);
    const std::string calls = Calls(output);
    // The bound catches a runaway recursion without fixing how deep the mutual pair is followed.
    // The stack has to be level even where the recursion is cut off.
    EXPECT_LT(calls.size(), 2000u) << calls;
    EXPECT_EQ(output.GetTransformStack()->GetLevel(), 0);
  }
  testing::RecordingOutput output;
  e[7]->Draw(nullptr, &output);
  // The outer instance, its definition's line, the nested instance and the line again, once.
  EXPECT_EQ(Calls(output), "CurrentCell(cell)\nEnterCell(true)\nLine3D(0.0000, 0.0000, 0.0000, 1.0000, 0.0000, 0.0000)\n"
                           "EnterCell(true)\nLine3D(0.0000, 0.0000, 0.0000, 1.0000, 0.0000, 0.0000)\n"
                           "EnterCell(false)\nEnterCell(false)\n");
  // Preparing ends too.
  e[0]->Prepare();
  // There is nothing to compare here: returning at all is the check, as endless recursion would
  // exhaust the call stack.
  dynamic_cast<DgnGraphicElement*>(e[7])->Prepare();
}

TEST(DgnSharedCellTest, AMissingDefinitionDrawsNothingAndAnswersNoRange) {
  DgnFile file;
  file.Set3D(true);
  // Loading succeeds without the definition. The gap shows up on use, as an empty drawing, a null
  // range or a false answer, so callers have to test for each.
  const std::vector<DgnElement*> e = Load(file, {testing::SharedInstance("Nowhere", {0, 0, 0})});
  auto* instance = dynamic_cast<DgnSharedCellInstance*>(e[0]);
  testing::RecordingOutput output;
  instance->Draw(nullptr, &output);
  EXPECT_EQ(Calls(output), "");
  EXPECT_TRUE(instance->IsNotFound());
  EXPECT_EQ(instance->GetDefinition(), nullptr);
  EXPECT_EQ(instance->ComputeDrawnRange(), nullptr);
  EXPECT_FALSE(instance->DrawApproximateRange(nullptr, &output));
}

TEST(DgnSharedCellTest, TheApproximateBoxIsFlatForAFlatInstance) {
  DgnFile file;
  file.Set3D(true);
  const std::vector<DgnElement*> e =
      Load(file, {testing::SharedDefinition(1, "Flat", 40, {-5, -2, 0, 3, 4, 0}), testing::Line3DRecord({0, 0, 0, 1, 0, 0}, 41),
                  testing::SharedInstance("Flat", {10, 20, 30})});
  auto* instance = dynamic_cast<DgnSharedCellInstance*>(e[2]);
  testing::RecordingOutput output;
  ASSERT_TRUE(instance->DrawApproximateRange(nullptr, &output));
  // The expected values fit a box of the definition's largest absolute coordinate, 5, to each side
  // of the origin: x = 10 - 5 to 10 + 5 and y = 20 - 5 to 20 + 5. The stored z range is 0 to 0, so
  // z stays at 30. The box is drawn as one diagonal line.
  EXPECT_EQ(Calls(output), "Line3D(5.0000, 15.0000, 30.0000, 15.0000, 25.0000, 30.0000)\n");
}

TEST(DgnSharedCellTest, RecordsWriteBackAndDump) {
  // Read one by one, as the records of a stream are before grouping.
  DgnFile file;
  file.Set3D(true);
  const Bytes definition = testing::SharedDefinition(3, "Gear", 40, {-1, -2, -3, 4, 5, 6});
  // The nine values are the rotation row by row, a quarter turn about z that takes the x axis to
  // the y axis.
  const Bytes instance = testing::SharedInstance("Gear", {7, 8, 9}, 50, {0, -1, 0, 1, 0, 0, 0, 0, 1});
  std::vector<DgnElement*> e;
  for (const Bytes* r : {&definition, &instance})
    e.push_back(file.NewElement(r->data(), static_cast<uint32_t>(r->size()), true));
  EXPECT_EQ(testing::WriteBack(e[0]), definition);
  EXPECT_EQ(testing::WriteBack(e[1]), instance);
  const std::vector<std::string> dump = testing::DumpOf(e[0]);
  // No components were loaded, so the 3 comes from the header's own field and not from a count of
  // children.
  EXPECT_NE(std::find(dump.begin(), dump.end(), "Nr. elements: 3"), dump.end());
  EXPECT_NE(std::find(dump.begin(), dump.end(), "Name: Gear"), dump.end());
  const std::vector<std::string> lines = testing::DumpOf(e[1]);
  // R row by row with O / f in the last column.
  EXPECT_NE(std::find(lines.begin(), lines.end(), " [   0.0000  -1.0000   0.0000       0.0007 ]"), lines.end());
  // The placement maps (1, 0, 0) to R (1, 0, 0) + O = (7, 9, 9).
  DgnPoint3 p{1, 0, 0};
  dgn_matrix_transform_point(dynamic_cast<DgnSharedCell*>(e[1])->GetPlacement(), &p);
  EXPECT_DOUBLE_EQ(p.x, 7);
  EXPECT_DOUBLE_EQ(p.y, 9);
}

}  // namespace
}  // namespace dgn
