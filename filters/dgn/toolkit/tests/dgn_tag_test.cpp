// Tag set definitions, DgnStore elements and attribute tags: the check value, definitions added,
// found, removed and read back, value texts, placement, transforms, clones and write-back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dgn_file.h"
#include "dgn_cell_records.h"
#include "dgn_element_checks.h"
#include "dgn_glyph_range.h"
#include "dgn_owned.h"
#include "elements/dgn_tag_sets.h"
#include "elements/dgn_tags.h"

namespace dgn {
namespace {

using testing::Bytes;
using testing::PutLe;

Bytes StoreRecord(uint32_t signature, const Bytes& area, const Bytes& linkages = {}, uint64_t id = 60) {
  Bytes body;
  PutLe(body, 0, 4);
  PutLe(body, 0, 4);
  PutLe(body, signature, 4);
  PutLe(body, 3969, 4);
  PutLe(body, 0, 4);                // check
  PutLe(body, area.size(), 4);
  PutLe(body, area.size(), 4);
  body.insert(body.end(), area.begin(), area.end());
  if (body.size() % 2) body.push_back(0);
  return testing::Record({.type = 39, .flags = 0x2400, .level = 0, .id = id, .body = body, .linkages = linkages});
}

template <typename T>
T* Read(DgnFile& file, const Bytes& record, bool three_d = true) {
  return dynamic_cast<T*>(file.NewElement(record.data(), static_cast<uint32_t>(record.size()), three_d));
}

TEST(DgnTagSetTest, TheCheckValueIsTheExclusiveOrOfTheZeroPaddedArea) {
  DgnFile file;
  auto* set = Read<DgnTagSetDefinition>(file, StoreRecord(kTagSetSignature, {1, 2, 3, 4, 5}));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetDefinitionCount(), 0);  // the bytes are no definition: nothing is read past them
  const Bytes written = testing::WriteBack(set);
  EXPECT_EQ(Bytes(written.begin() + 52, written.begin() + 56), (Bytes{4, 2, 3, 4}));
  // Another signature is a DgnStore header that dumps its four characters.
  auto* store = Read<DgnStoreHeader>(file, StoreRecord(0x78787878, {1, 2, 3, 4}));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(testing::DumpOf(store).front(), "DgnStore Header - signature: xxxx");
  EXPECT_EQ(testing::WriteBack(store), StoreRecord(0x78787878, {1, 2, 3, 4}));
}

TEST(DgnTagSetTest, DefinitionsAreAddedFoundRemovedAndReadBack) {
  DgnFile file;
  DgnTagSetDefinition set(&file);
  set.SetName(testing::U("Doors"));
  const int16_t width = 90;
  const uint8_t blob[6] = {9, 8, 7, 6, 5, 4};
  ASSERT_NE(set.AddDefinition(kTagText, 1, 0, testing::U("Maker"), testing::U("Who"), "ACME", 4), nullptr);
  ASSERT_NE(set.AddDefinition(kTagShort, 2, 0, testing::U("Width"), testing::U("mm"), &width, 2), nullptr);
  DgnTagDefinition* third = set.AddDefinition(kTagBinary, -1, 0, testing::U("Blob"), testing::U(""), blob, 6);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->id, 3);  // id -1: the number of definitions
  EXPECT_EQ(set.FindDefinition(2)->name.ToUtf8(), "Width");
  EXPECT_EQ(set.FindDefinition(0x10002)->name.ToUtf8(), "Width");  // the low 16 bits
  EXPECT_EQ(set.FindDefinition(7), nullptr);
  set.Prepare();
  const Bytes written = testing::WriteBack(&set);
  DgnFile other;
  auto* back = Read<DgnTagSetDefinition>(other, written);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetDefinitionCount(), 3);
  EXPECT_EQ(back->GetName()->ToUtf8(), "Doors");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->FindDefinition(1)->value.GetData()), 4), "ACME");
  // A binary default keeps all of its bytes.
  DgnTagDefinition* binary = back->FindDefinition(3);
  ASSERT_EQ(binary->value.GetLength(), 6);
  EXPECT_EQ(std::memcmp(binary->value.GetData(), blob, 6), 0);
  EXPECT_EQ(testing::WriteBack(back), written);
  const std::vector<std::string> dump = testing::DumpOf(back);
  EXPECT_EQ(dump.front(), "TagSet Definition: Doors");
  EXPECT_NE(std::find(dump.begin(), dump.end(), "id: 2, type: 2, Name: Width, Prompt: mm, Flags: 0x0000, Unk: 0x00\n  Default: 90"),
            dump.end());
  EXPECT_TRUE(back->RemoveDefinition(binary));
  EXPECT_FALSE(back->RemoveDefinition(binary));
  EXPECT_EQ(back->GetDefinitionCount(), 2);
  // An area cut inside a definition keeps the definitions before it.
  Bytes cut = written;
  cut[60] = static_cast<uint8_t>(cut[60] - 4);  // the length at body offset 24
  DgnFile third_file;
  auto* short_set = Read<DgnTagSetDefinition>(third_file, cut);
  ASSERT_NE(short_set, nullptr);
  EXPECT_EQ(short_set->GetDefinitionCount(), 2);
}

TEST(DgnTagSetTest, AStoreComponentKeepsItsBytesUpToTheLinkages) {
  for (uint32_t v : {0u, 5u}) {
    SCOPED_TRACE(v);
    Bytes body;
    PutLe(body, 1, 4);
    PutLe(body, v, 4);
    if (v == 0) PutLe(body, 0, 20);
    for (uint8_t b : {1, 2, 3, 4, 5, 6}) body.push_back(b);
    const Bytes record = testing::Record({.type = 38, .flags = 0x0400, .body = body, .linkages = testing::StringLinkage(1, "x")});
    DgnFile file;
    testing::Owned<DgnStoreComponent> component(Read<DgnStoreComponent>(file, record));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetBody()->GetLength(), 6);
    EXPECT_EQ(testing::WriteBack(component.get()), record);
  }
}

// A tag of `type` with its value bytes.
Bytes TagRecord(uint16_t type, const Bytes& value, uint16_t flags = 1, std::initializer_list<double> origin = {5, 5, 0},
                std::initializer_list<double> offset = {10, 0, 0}, uint16_t justification = 0) {
  Bytes fields(kTagFixedBytes, 0);
  auto put = [&](uint32_t at, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) fields[at + i] = static_cast<uint8_t>(bits >> (8 * i));
  };
  fields[48] = 3;
  fields[tag_fields::kFlags] = static_cast<uint8_t>(flags);
  int i = 0;
  for (double v : origin) put(tag_fields::kOrigin + 8 * i++, v);
  i = 0;
  for (double v : offset) put(tag_fields::kOffset + 8 * i++, v);
  fields[tag_fields::kTagId] = 1;
  fields[tag_fields::kValueType] = static_cast<uint8_t>(type);
  fields[tag_fields::kJustification] = static_cast<uint8_t>(justification);
  put(tag_fields::kLengthMultiplier, 10000), put(tag_fields::kHeightMultiplier, 10000), put(tag_fields::kRotation, 1);
  fields[tag_fields::kValueSize] = static_cast<uint8_t>(value.size());
  fields.insert(fields.end(), value.begin(), value.end());
  if (fields.size() % 2) fields.push_back(0);
  return testing::Graphic(37, 0, testing::kThreeD, fields);
}

std::string TextLine(const testing::RecordingOutput& output) {
  for (const std::string& line : output.Log())
    if (line.rfind("Text3D", 0) == 0) return line;
  return "";
}

TEST(DgnTagTest, ValueTextsSizesAndWhatDraws) {
  Bytes short_value, double_value;
  PutLe(short_value, 7, 2);
  testing::PutDoubles(double_value, {2.5});
  const struct {
    uint16_t type;
    Bytes value;
    const char* text;
    bool draws;
  } kCases[] = {
      {kTagShort, short_value, "7 ", true},
      {kTagDouble, double_value, "2.5 ", true},
      {kTagText, {'A', 'B', 0}, "AB", true},
      {kTagBinary, Bytes(12, 0xEE), "12 bytes of binary data", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    DgnFile file;
    const Bytes record = TagRecord(c.type, c.value);
    testing::Owned<DgnTag> tag(Read<DgnTag>(file, record));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetValueText(), c.text);
    EXPECT_EQ(testing::WriteBack(tag.get()), record);
    testing::RecordingOutput output;
    tag->Draw(nullptr, &output);
    EXPECT_EQ(!TextLine(output).empty(), c.draws);
  }
  // A 16-bit value: size 2, linkages at (104 + 216 + 2) / 2 words.
  DgnFile file;
  testing::Owned<DgnTag> tag(Read<DgnTag>(file, TagRecord(kTagShort, short_value)));
  tag->Prepare();
  EXPECT_EQ(tag->GetLinkageOffset(), 161u);
  // Each call makes its own text: an earlier answer is not overwritten by a later one.
  const std::string first = tag->GetValueText();
  tag->SetShortValue(12345);
  EXPECT_EQ(first, "7 ");
  EXPECT_EQ(tag->GetValueText(), "12345 ");
}

TEST(DgnTagTest, TheOffsetPlacesTheTextOnlyWithFlagBitOne) {
  Bytes value;
  PutLe(value, 7, 2);
  const struct {
    uint16_t flags;
    const char* origin;
  } kCases[] = {{kTagAttached | kTagOffsetApplies, "origin 15.0000, 5.0000, 0.0000"}, {kTagAttached, "origin 5.0000, 5.0000, 0.0000"}};
  for (const auto& c : kCases) {
    DgnFile file;
    testing::Owned<DgnTag> tag(Read<DgnTag>(file, TagRecord(kTagShort, value, c.flags)));
    testing::RecordingOutput output;
    tag->Draw(nullptr, &output);
    EXPECT_NE(TextLine(output).find(c.origin), std::string::npos) << TextLine(output);
    EXPECT_NE(TextLine(output).find("height 60.0000"), std::string::npos);  // 10000 x 0.006
  }
  // A uniform scale of 2 doubles both multipliers and keeps the offset.
  DgnFile file;
  testing::Owned<DgnTag> tag(Read<DgnTag>(file, TagRecord(kTagShort, value, kTagAttached | kTagOffsetApplies)));
  DgnMatrix scale;
  dgn_matrix_identity(&scale);
  scale.m[0] = scale.m[5] = scale.m[10] = 2;
  ASSERT_TRUE(tag->Transform(&scale));
  const uint8_t* f = tag->GetFixedFields();
  EXPECT_DOUBLE_EQ(lumen::little_endian::F64(f + tag_fields::kHeightMultiplier), 20000);
  EXPECT_DOUBLE_EQ(lumen::little_endian::F64(f + tag_fields::kLengthMultiplier), 20000);
  EXPECT_DOUBLE_EQ(tag->GetOffset().x, 10);
  // Origin + offset (15, 5) doubled is (30, 10): the origin becomes (20, 10).
  EXPECT_DOUBLE_EQ(tag->GetOrigin().x, 20);
  EXPECT_DOUBLE_EQ(tag->GetOrigin().y, 10);
}

// The justification code names the point of the text that lies on the origin: left bottom (2) puts
// the text above and right of it, left top (0) below it, right bottom (14) to its left. The box is 60
// wide and high (both multipliers 10000 x 0.006) at the origin (5, 5); the glyphs of the stroke font,
// placed by the width the font measures, keep to the same sides of the origin.
TEST(DgnTagTest, TheJustificationCodeNamesThePointOfTheTextAtTheOrigin) {
  Bytes value;
  PutLe(value, 7, 2);
  const struct {
    uint16_t code;
    double low_x, low_y, high_x, high_y;
    bool right, above;  // where the glyphs lie from the origin
  } kCases[] = {{2, 5, 5, 65, 65, true, true}, {0, 5, -55, 65, 5, true, false}, {14, -55, 5, 5, 65, false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    DgnFile file;
    testing::Owned<DgnTag> tag(Read<DgnTag>(file, TagRecord(kTagShort, value, kTagAttached, {5, 5, 0}, {0, 0, 0}, c.code)));
    DgnRangeCollector box;
    tag->Draw(nullptr, &box);
    const DgnRangeBlock* range = box.GetRange();
    ASSERT_TRUE(range->valid);
    EXPECT_NEAR(range->low[0], c.low_x, 1e-9);
    EXPECT_NEAR(range->low[1], c.low_y, 1e-9);
    EXPECT_NEAR(range->high[0], c.high_x, 1e-9);
    EXPECT_NEAR(range->high[1], c.high_y, 1e-9);
    testing::GlyphRange glyphs;
    tag->Draw(nullptr, &glyphs);
    const DgnRangeBlock* drawn = glyphs.GetRange();
    ASSERT_TRUE(drawn->valid);
    EXPECT_TRUE(c.right ? drawn->low[0] >= 5 : drawn->high[0] <= 5) << drawn->low[0] << " " << drawn->high[0];
    EXPECT_TRUE(c.above ? drawn->low[1] >= 5 : drawn->high[1] <= 5) << drawn->low[1] << " " << drawn->high[1];
  }
}

TEST(DgnTagTest, ATagNamesItsSetAndAClonedTagLeavesItsSourceAlone) {
  DgnFile file;
  DgnTagSetDefinition* set = new DgnTagSetDefinition(&file);
  set->SetId(600);
  file.RegisterElement(set);
  set->SetName(testing::U("Doors"));
  set->AddDefinition(kTagShort, 1, 0, testing::U("Width"), testing::U(""), "\x01\x00", 2);
  Bytes value;
  PutLe(value, 7, 2);
  auto* tag = Read<DgnTag>(file, TagRecord(kTagShort, value));
  ASSERT_NE(tag, nullptr);
  tag->SetDependencies(600, 0);
  const std::vector<std::string> dump = testing::DumpOf(tag);
  EXPECT_NE(std::find(dump.begin(), dump.end(), "set: Doors, id: 1, Width"), dump.end());
  EXPECT_EQ(dump[dump.size() - 2], "7 ");
  // A V7 tag attached to a missing target is not shown; its clone is not either, and the source stays.
  Bytes v7(36 + 120, 0);
  v7[0] = 1, v7[1] = 37;
  v7[2] = static_cast<uint8_t>((v7.size() - 4) / 2);
  v7[36 + 6] = kTagAttached;
  v7[36 + 8] = 0xE7, v7[36 + 9] = 0x03;  // target 999
  v7[36 + 38] = kTagShort;
  v7[36 + 114] = 2;
  v7[36 + 118] = 7;
  DgnFile old;
  old.SetV8(false);
  old.Set3D(true);
  auto* hidden = dynamic_cast<DgnTag*>(old.NewElementV7(v7.data(), static_cast<uint32_t>(v7.size())));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetValueText(), "7 ");
  EXPECT_FALSE(hidden->IsShown());
  testing::Owned<DgnElement> copy(hidden->Clone(nullptr, 0));
  EXPECT_FALSE(hidden->IsShown());
  EXPECT_FALSE(dynamic_cast<DgnTag*>(copy.get())->IsShown());
  testing::RecordingOutput output;
  hidden->Draw(nullptr, &output);
  EXPECT_EQ(TextLine(output), "");
}

// A V7 tag set: type 66 on level 24, texts narrow, the list ended early by an empty name.
Bytes V7TagSet(const Bytes& linkages, uint16_t attribute_words) {
  Bytes e(28 + 20, 0);
  e[0] = 24, e[1] = 66;
  e[28 + 10] = 9;   // the value of body offset 12
  e[28 + 16] = 4;   // four definitions announced
  auto text = [&](const char* t) { e.insert(e.end(), t, t + std::strlen(t) + 1); };
  auto u16 = [&](uint16_t v) { PutLe(e, v, 2); };
  auto skip = [&] { e.insert(e.end(), 5, 0); };
  text("Doors"), text("Second");
  text("Width"), u16(1), text("mm"), u16(kTagShort), skip(), u16(7);
  text("Maker"), u16(2), text("Who"), u16(kTagText), skip(), text("ACME");
  text("Length"), u16(3), text(""), u16(kTagDouble), skip();
  e.insert(e.end(), {0x80, 0x40, 0, 0, 0, 0, 0, 0});  // 1.0
  text("");
  if (e.size() % 2) e.push_back(0);
  if (!linkages.empty()) {
    attribute_words = static_cast<uint16_t>((e.size() - 32) / 2);
    e.insert(e.end(), linkages.begin(), linkages.end());
  }
  if (attribute_words) e[33] = 0x08, e[30] = static_cast<uint8_t>(attribute_words), e[31] = attribute_words >> 8;
  e[2] = static_cast<uint8_t>((e.size() - 4) / 2), e[3] = static_cast<uint8_t>((e.size() - 4) / 2 >> 8);
  return e;
}

TEST(DgnTagSetTest, AV7SetReadsItsNarrowDefinitionsAndItsSetNumber) {
  Bytes entity;
  PutLe(entity, 4711, 4);
  struct Case {
    Bytes linkages;
    uint16_t attribute_words;
    uint32_t set_number;
  } cases[] = {{testing::Linkage(32047, entity), 0, 4711}, {{}, 0, 0}, {{}, 0xFFFF, 0}};  // last: offset past the end
  for (const Case& c : cases) {
    DgnFile file;
    file.SetV8(false);
    const Bytes record = V7TagSet(c.linkages, c.attribute_words);
    testing::Owned<DgnTagSetDefinition> set(
        dynamic_cast<DgnTagSetDefinition*>(file.NewElementV7(record.data(), static_cast<uint32_t>(record.size()))));
    ASSERT_NE(set.get(), nullptr);
    EXPECT_EQ(set->GetSetNumber(), c.set_number);
    EXPECT_EQ(set->GetName()->ToUtf8(), "Doors");
    EXPECT_EQ(set->GetSecondText()->ToUtf8(), "Second");
    ASSERT_EQ(set->GetDefinitionCount(), 3);
    const DgnTagDefinition* width = set->FindDefinition(1);
    EXPECT_EQ(width->name.ToUtf8(), "Width");
    EXPECT_EQ(width->prompt.ToUtf8(), "mm");
    EXPECT_EQ(Bytes(width->value.GetData(), width->value.GetData() + width->value.GetLength()), (Bytes{7, 0}));
    const DgnTagDefinition* maker = set->FindDefinition(2);
    EXPECT_EQ(maker->value.GetLength(), 5);  // the text with its zero byte
    EXPECT_EQ(std::memcmp(maker->value.GetData(), "ACME", 5), 0);
    double length = 0;
    std::memcpy(&length, set->FindDefinition(3)->value.GetData(), 8);
    EXPECT_EQ(length, 1.0);
    EXPECT_NE(set->GetArea().GetLength(), 0);
  }
  // Cut anywhere, the record still reads or is refused, never read past.
  const Bytes whole = V7TagSet({}, 0);
  for (size_t cut = 28; cut < whole.size(); cut += 3) {
    Bytes part(whole.begin(), whole.begin() + cut);
    part[2] = static_cast<uint8_t>((cut - 4) / 2), part[3] = 0;
    DgnFile file;
    file.SetV8(false);
    testing::Owned<DgnElement> e(file.NewElementV7(part.data(), static_cast<uint32_t>(part.size())));
  }
}

}  // namespace
}  // namespace dgn
