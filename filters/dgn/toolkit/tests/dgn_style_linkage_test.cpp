// Pattern fill, dependency and text style linkages: sizes by their flags, the fill kinds they give,
// the dependency operations of a linkage list, and what a list reads and writes back.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "core/dgn_byte_buffer.h"
#include "core/dgn_file.h"
#include "core/dgn_record_io.h"
#include "dgn_graphic_records.h"
#include "dgn_owned.h"
#include "elements/dgn_dependency_linkage.h"
#include "elements/dgn_fill_linkages.h"
#include "elements/dgn_generic_element.h"
#include "elements/dgn_text_style_linkage.h"
#include "geometry/dgn_graphic_element.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::PutDoubles;
using testing::PutLe;

// A pattern fill's data: the flags word, then doubles for the given bits and `records` records of
// `values` values each.
Bytes PatternData(uint32_t flags, std::initializer_list<double> fields, uint32_t records = 0, uint32_t values = 0) {
  Bytes d;
  PutLe(d, flags, 4);
  PutDoubles(d, fields);
  if (flags & kPatternRecords) {
    PutLe(d, records, 2);
    for (uint32_t r = 0; r < records; ++r) {
      PutDoubles(d, {1, 2, 3, 4, 5});
      PutLe(d, values, 2);
      for (uint32_t v = 0; v < values; ++v) PutDoubles(d, {0.5 * v});
    }
  }
  return d;
}

// Parses the linkages and writes them back.
Bytes RoundTrip(DgnAttributeList& list, const Bytes& area) {
  list.Parse(area.data(), static_cast<uint32_t>(area.size()));
  DgnByteBuffer out(64);
  DgnRecordWriter writer(out);
  EXPECT_TRUE(list.Write(writer));
  return Bytes(out.GetData(), out.GetData() + out.GetLength());
}

TEST(DgnPatternFillTest, SizesByFlagsAndRecordsKeptWhole) {
  const struct {
    Bytes data;
    int64_t size;
  } kCases[] = {
      {PatternData(0x10, {2.5}), 12},
      {PatternData(0x4001, {1}, 1, 3), 80},  // 4 + 8 + 2 + 42 + 24
      {PatternData(0x1020, {}), 4 + 24},     // a cell names no field; the origin is three doubles
      {PatternData(0x4000, {}, 1, 20), 4 + 2 + 42 + 160},
  };
  for (const auto& c : kCases) {
    Bytes data = c.data;
    data.resize(std::max<size_t>(data.size(), static_cast<size_t>(c.size)), 0);
    EXPECT_EQ(DgnPatternFillAttribute::SizeForFlags(data.data(), static_cast<uint32_t>(data.size())), c.size);
    DgnFile file;
    DgnAttributeList list(&file);
    const Bytes area = testing::Linkage(kPatternFillLinkage, data);
    EXPECT_EQ(RoundTrip(list, area), area);
    ASSERT_TRUE(dynamic_cast<DgnPatternFillAttribute*>(list.At(0)));
  }
  // Records past the data leave the linkage as it is, uninterpreted.
  Bytes cut = PatternData(0x4000, {}, 2, 3);
  cut.resize(cut.size() - 10);
  DgnFile file;
  DgnAttributeList list(&file);
  const Bytes area = testing::Linkage(kPatternFillLinkage, cut);
  EXPECT_EQ(RoundTrip(list, area), area);
  EXPECT_FALSE(dynamic_cast<DgnPatternFillAttribute*>(list.At(0)));
  // A copy keeps both records.
  DgnAttributeList two(&file);
  RoundTrip(two, testing::Linkage(kPatternFillLinkage, PatternData(0x4000, {}, 2, 3)));
  DgnAttributeList copy(&file);
  ASSERT_TRUE(copy.CopyFrom(two));
  EXPECT_EQ(static_cast<DgnPatternFillAttribute*>(copy.At(0))->GetRecordCount(), 2u);
}

Bytes DependencyData(uint16_t app_id, uint16_t app_value, uint16_t dlflags, const std::vector<uint64_t>& roots) {
  Bytes d;
  PutLe(d, app_id, 2), PutLe(d, app_value, 2), PutLe(d, dlflags, 2), PutLe(d, roots.size(), 2);
  for (uint64_t r : roots) PutLe(d, r, 8);
  return d;
}

TEST(DgnFillKindTest, SolidHatchAndPatternCell) {
  Bytes shape;
  PutLe(shape, 3, 4);
  PutLe(shape, 0, 4);
  PutDoubles(shape, {0, 0, 4, 0, 0, 3});
  Bytes solid;
  PutLe(solid, 8, 4), PutLe(solid, 5, 4), PutLe(solid, 0, 4);
  const Bytes hatch = testing::Linkage(kPatternFillLinkage, PatternData(0x1, {1}));
  const Bytes cross = testing::Linkage(kPatternFillLinkage, PatternData(0x5, {1, 2}));
  const Bytes cell = testing::Linkage(kPatternFillLinkage, PatternData(0x1030, {2.5, 10, 20, 30}));
  const Bytes to_cell = testing::Linkage(kDependencyLinkage, DependencyData(1, 2, 0x0200, {7}));
  Bytes both = testing::Linkage(kSolidFillLinkage, solid);
  both.insert(both.end(), hatch.begin(), hatch.end());
  Bytes cell_and_dependency = cell;
  cell_and_dependency.insert(cell_and_dependency.end(), to_cell.begin(), to_cell.end());
  const struct {
    Bytes linkages;
    int32_t kind, hatch_kind;
  } kCases[] = {{both, kFillSolid, 0}, {hatch, kFillHatch, 1}, {cross, kFillHatch, 2},
                {cell_and_dependency, kFillPatternCell, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    DgnFile file;
    const Bytes record = testing::GraphicRecord(6, false, shape, c.linkages);
    testing::Owned<DgnElement> e(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), false));
    auto* g = dynamic_cast<DgnGraphicElement*>(e.get());
    ASSERT_TRUE(g && g->GetFillInfo());
    EXPECT_EQ(g->GetFillInfo()->GetKind(), c.kind);
    EXPECT_EQ(g->GetFillInfo()->GetHatchKind(), c.hatch_kind);
    if (c.kind != kFillPatternCell) continue;
    // The cell is the element of the record that carried id 7.
    EXPECT_EQ(g->GetFillInfo()->GetPatternCell(), e.get());
    EXPECT_DOUBLE_EQ(g->GetFillInfo()->GetPatternScale(), 2.5);
    EXPECT_DOUBLE_EQ(g->GetFillInfo()->GetPatternOrigin().y, 20);
  }
}

TEST(DgnDependencyTest, RootsAndTheListOperations) {
  EXPECT_EQ(DgnDependencyAttribute::RootBytes(0, 2, nullptr, 100), 16);
  EXPECT_EQ(DgnDependencyAttribute::RootBytes(2, 1, nullptr, 100), 40);
  EXPECT_EQ(DgnDependencyAttribute::RootBytes(3, 1, nullptr, 48), 48);  // kind 3 takes what the header holds
  EXPECT_EQ(DgnDependencyAttribute::RootBytes(9, 5, nullptr, 0), 0);
  EXPECT_EQ(DgnDependencyAttribute::RootBytes(0, 20, nullptr, 100), -1);
  Bytes variable;
  PutLe(variable, 2, 4);
  variable.resize(40, 0);
  EXPECT_EQ(DgnDependencyAttribute::RootBytes(6, 1, variable.data(), 40), 40);
  EXPECT_EQ(DgnDependencyAttribute::RootBytes(6, 2, variable.data(), 40), -1);

  DgnFile file;
  DgnAttributeList list(&file);
  const Bytes area = testing::Linkage(kDependencyLinkage, DependencyData(1, 2, 0x0200, {10, 11}));
  EXPECT_EQ(RoundTrip(list, area), area);
  auto* read = list.FindDependency(1, 2);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetDataSize(), 24u);
  EXPECT_EQ(read->GetFirstElementId(), 10u);
  list.SetDependencyElement(1, 2, 99);
  list.SetDependencyElement(1, 2, 98);
  ASSERT_TRUE(list.FindDependency(1, 2));
  EXPECT_EQ(list.NextDependency(list.FindDependency(1, 2)), nullptr);
  EXPECT_EQ(list.FindDependency(1, 2)->GetFirstElementId(), 98u);
  EXPECT_EQ(list.FindDependency(1, 2)->GetFlagsWord(), 0x0200);
  auto* association = list.SetDependencyAssociation(3, 4, 55);
  ASSERT_TRUE(association);
  EXPECT_EQ(association->GetRootKind(), 2u);
  EXPECT_EQ(association->GetRoots()[0], 7);
  EXPECT_EQ(association->GetRoots()[8], 55);
  EXPECT_TRUE(list.RemoveDependency(3, 4));
  EXPECT_FALSE(list.RemoveDependency(3, 4));
  std::vector<std::string> lines;
  list.FindDependency(1, 2)->Dump([&](const char* l) { lines.push_back(l ? l : ""); });
  EXPECT_EQ(lines.back(), " appId: 0x0001, appValue: 0x0002, dlflags: 0x0200, numRoots = 1");
  // Roots past the data leave the linkage uninterpreted and whole.
  DgnAttributeList damaged(&file);
  Bytes overrun = DependencyData(1, 2, 0x0200, {10});
  overrun[6] = 9;
  const Bytes bad = testing::Linkage(kDependencyLinkage, overrun);
  EXPECT_EQ(RoundTrip(damaged, bad), bad);
  EXPECT_EQ(damaged.FindDependency(1, 2), nullptr);
}

TEST(DgnTextStyleTest, FieldsByFlags) {
  Bytes data;
  PutLe(data, 0x0009, 2), PutLe(data, 0, 2), PutLe(data, 0, 4);
  PutDoubles(data, {0.25, 0.5});
  EXPECT_EQ(DgnTextStyleAttribute::SizeForFlags(0x0009, 0), 24u);
  EXPECT_EQ(DgnTextStyleAttribute::SizeForFlags(0x0200, (1u << 23) | (1u << 18)), 8u + 8 + 4 + 12);
  DgnFile file;
  DgnAttributeList list(&file);
  const Bytes area = testing::Linkage(kTextStyleLinkage, data);
  EXPECT_EQ(RoundTrip(list, area), area);
  auto* style = dynamic_cast<DgnTextStyleAttribute*>(list.FindId(kTextStyleLinkage));
  ASSERT_TRUE(style);
  EXPECT_FALSE(style->IsVertical());
  EXPECT_DOUBLE_EQ(style->GetSpacing(), 0.25);
  EXPECT_DOUBLE_EQ(style->GetSlant(), 0.5);
  style->SetVertical(true);
  EXPECT_TRUE(style->IsVertical());
  // Fewer bytes than the flags announce: kept whole, uninterpreted.
  Bytes short_data = data;
  short_data.resize(16);
  DgnAttributeList other(&file);
  const Bytes cut = testing::Linkage(kTextStyleLinkage, short_data);
  EXPECT_EQ(RoundTrip(other, cut), cut);
  EXPECT_FALSE(dynamic_cast<DgnTextStyleAttribute*>(other.At(0)));
}

}  // namespace
}  // namespace dgn
