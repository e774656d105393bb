// Solid fills: the linkage read and written back, the fill information a shape or an ellipse builds
// from it, and the brackets the fill puts around the outline in a drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "dgn_element_checks.h"
#include "dgn_graphic_records.h"
#include "dgn_owned.h"
#include "elements/dgn_fill_linkages.h"
#include "elements/dgn_table_entries.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::Owned;
using testing::PutDoubles;
using testing::PutLe;

Bytes SolidFill(int32_t color) {
  Bytes data;
  PutLe(data, 8, 4);
  PutLe(data, static_cast<uint32_t>(color), 4);
  PutLe(data, 0, 4);
  return testing::Linkage(kSolidFillLinkage, data);
}

DgnGraphicElement* Read(DgnFile& file, const Bytes& record) {
  return dynamic_cast<DgnGraphicElement*>(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
}

TEST(DgnFillTest, SolidFillsBracketTheOutline) {
  Bytes shape;
  PutLe(shape, 3, 4);
  PutLe(shape, 0, 4);
  PutDoubles(shape, {0, 0, 4, 0, 0, 3});
  Bytes ellipse;
  PutDoubles(ellipse, {0, 2, 1, 0, 0, 0, 0, 0, 0});  // a zero primary axis: nothing between the brackets
  const struct {
    uint16_t type;
    bool three_d;
    Bytes body;
    const char* geometry;
  } kCases[] = {
      {6, false, shape, "BeginComplex(fill)\nShape2D(3; 0.0000, 0.0000; 4.0000, 0.0000; 0.0000, 3.0000)\nEndComplex(fill)\n"},
      {15, true, ellipse, "BeginComplex(fill)\nEndComplex(fill)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    DgnFile file;
    const Bytes record = testing::GraphicRecord(c.type, c.three_d, c.body, SolidFill(5));
    Owned<DgnGraphicElement> element(Read(file, record));
    ASSERT_TRUE(element);
    ASSERT_TRUE(element->GetFillInfo());
    EXPECT_EQ(element->GetFillInfo()->GetKind(), kFillSolid);
    EXPECT_EQ(element->GetFillInfo()->GetColor(), 5);
    testing::RecordingOutput output;
    element->Draw(nullptr, &output);
    EXPECT_EQ(testing::Geometry(output), c.geometry);
    // The linkage is 16 bytes (mantissa 7) and writes back as read.
    Bytes written = testing::WriteBack(element.get());
    ASSERT_EQ(written.size(), record.size());
    EXPECT_TRUE(std::equal(record.end() - 16, record.end(), written.end() - 16));
    EXPECT_EQ(record[record.size() - 16], 7);
    const std::vector<std::string> dump = testing::DumpOf(element.get());
    EXPECT_NE(std::find(dump.begin(), dump.end(), "Fill Info present"), dump.end());
  }
  // Without a fill linkage, no fill information and no brackets.
  DgnFile file;
  Owned<DgnGraphicElement> plain(Read(file, testing::GraphicRecord(6, false, shape)));
  EXPECT_EQ(plain->GetFillInfo(), nullptr);
}

TEST(DgnFillTest, ABylevelLinkageColourLeavesTheElementsFillColour) {
  DgnFile file;
  Bytes body;
  PutDoubles(body, {10, 5, 0, 0, 0});
  Bytes record = testing::GraphicRecord(15, false, body, SolidFill(-1));
  record[36 + 20] = 9;  // the element's own colour, which is its fill colour without a level override
  Owned<DgnGraphicElement> element(Read(file, record));
  ASSERT_TRUE(element && element->GetFillInfo());
  EXPECT_EQ(element->GetFillInfo()->GetColor(), 9);
  // A clone builds its own fill information from its copied linkages.
  Owned<DgnElement> copy(element->Clone(nullptr, 0));
  auto* graphic = dynamic_cast<DgnGraphicElement*>(copy.get());
  ASSERT_TRUE(graphic && graphic->GetFillInfo());
  EXPECT_NE(graphic->GetFillInfo(), element->GetFillInfo());
}

// An element of colour by-level asks for its level's symbology: its fill takes the level's fill colour,
// as its outline takes the level's colour, and a by-level fill linkage keeps to it.
TEST(DgnFillTest, AByLevelElementFillsInItsLevelsFillColour) {
  DgnFile file;
  auto* level = new DgnLevelEntry(&file);
  level->GetLevelRecord()->number = 1;
  level->GetLevelRecord()->color = 4;
  level->GetLevelRecord()->fill_color = 6;
  level->GetLevelRecord()->flags = 0x0020;  // displayed, no override
  ASSERT_TRUE(file.SetLevelEntry(1, level));
  Bytes body;
  PutDoubles(body, {10, 5, 0, 0, 0});
  Bytes record = testing::GraphicRecord(15, false, body, SolidFill(-1));
  for (int i = 0; i < 4; ++i) record[36 + 20 + i] = 0xFF;  // colour -1: by level
  Owned<DgnGraphicElement> element(Read(file, record));
  ASSERT_TRUE(element && element->GetFillInfo());
  EXPECT_EQ(element->GetColor(), 4);
  EXPECT_EQ(element->GetFillInfo()->GetColor(), 6);
  level->Destroy(1);
}

}  // namespace
}  // namespace dgn
