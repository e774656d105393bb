// Packed style words worked out by hand, wire attributes, effect choice, copies, light export and
// description blobs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/task_memory.h"
#include "style_construction.h"

namespace prism {
namespace {

struct Style {
  DisplayStyle* p = new DisplayStyle();
  ~Style() { p->Release(); }
  DisplayStyle* operator->() const { return p; }
};

TEST(StyleConstruction, PackedWords) {
  using namespace packed_word;
  // Nibble 8 unpacks to (255 × 8 + 7) / 15 = 136, / 255; a component packs by floor(15c + 1/30).
  EXPECT_FLOAT_EQ(Component(8), 136 / 255.0f);
  EXPECT_EQ(Component(0), 0.0f);
  EXPECT_EQ(Nibble(Component(8)), 8u);
  EXPECT_EQ(Nibble(0.5f), 7u);
  EXPECT_EQ(LevelOf(0.85f), 6u);
  struct WidthCase {
    float width;
    uint32_t code;
    float unpacked;
  } widths[] = {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 2, 3}, {5, 3, 5}, {6, 3, 5}, {7, 3, 5}};
  for (const WidthCase& c : widths) {
    EXPECT_EQ(WidthCode(c.width), c.code) << c.width;
    EXPECT_EQ(Width(c.code), c.unpacked) << c.width;
  }
  EXPECT_EQ(Stipple(4), 0x18FF0001u);
  EXPECT_EQ(Stipple(9), 0u);
  EXPECT_EQ(PackedFromColour(0xFFFFFF), kDefault);
  EXPECT_EQ(PackedFromColour(0x40000123u), 0x40000123u);
  Style s;
  s->shininess = 0.1f;
  s->visibleWire.width = 9;
  FromPacked(s.p, kDefault);
  EXPECT_EQ(s->diffuse.r, 1.0f);
  EXPECT_EQ(s->diffuse.a, 1.0f);
  EXPECT_EQ(s->transparency, 0.0f);
  EXPECT_FLOAT_EQ(s->shininess, 6 / 7.0f);
  EXPECT_EQ(s->visibleWire.width, 1.0f);
  EXPECT_EQ(s->visibleWire.secondWidth, 1.0f);
  EXPECT_EQ(ToPackedWire(*s.p), kDefault & ~(6u << 16));
  EXPECT_EQ(ToPackedMaterial(*s.p, true), 0x40060FFFu);  // alpha = transparency 0 × diffuse alpha
}

TEST(StyleConstruction, EffectiveWireAndEffects) {
  Style s;
  s->visibleWire.colour = {1, 0, 0, 1};
  s->background = {0, 0, 1, 1};
  // Override flags 0: blended halfway to the background; the material's stipple and widths.
  WireAttributes w = EffectiveWire(*s.p, true);
  EXPECT_FLOAT_EQ(w.colour.r, 0.5f);
  EXPECT_FLOAT_EQ(w.colour.b, 0.5f);
  EXPECT_EQ(w.stipplePattern, 0xFFFF);
  EXPECT_EQ(w.width, 1.0f);
  s->wireOverride.flags = wire_override_flags::kColour | wire_override_flags::kStipple;
  s->wireframeScale = 2.5f;
  w = EffectiveWire(*s.p, true);
  EXPECT_FLOAT_EQ(w.colour.r, 192 / 255.0f);
  EXPECT_EQ(w.stipplePattern, 0xF0F0);
  EXPECT_EQ(w.stippleFactor, 2);
  EXPECT_EQ(w.width, 2.5f);
  EXPECT_EQ(EffectiveWire(*s.p, false).colour.r, 1.0f);
  EXPECT_EQ(SelectEffect(*s.p, 0), nullptr);  // all off
  s->effects[1].words[0] = 6;
  s->effects[2].words[0] = 5;
  EXPECT_EQ(SelectEffect(*s.p, 0), &s->effects[2]);  // kind 5 before 6
  EXPECT_EQ(SelectEffect(*s.p, 9), &s->effects[3]);
  EXPECT_EQ(SelectEffect(*s.p, 3), &s->effects[0]);
  EXPECT_EQ(SelectEffect(*s.p, 1), nullptr);
}

TEST(StyleConstruction, CopiesAndLightExport) {
  Style from, to;
  from->modeAndFlags = 0xABCD0006;
  from->edo[5] = "five!";
  StyleMapSlot slot(slot_usage::kTexture, slot_kind::kImage);
  slot.image = std::make_unique<ImageMap>();
  from->slots.push_back(std::move(slot));
  from->fog = std::make_unique<FogRecord>();
  from->lights.resize(4);
  from->lights[0].flags = 1;      // skipped
  from->lights[1].flags = 2;      // its colour only
  from->lights[1].colours[0] = {0.25f, 0, 0, 1};
  from->lights[2].flags = 2 | 0x10;  // its colour, and exported
  to->modeAndFlags = 0x00001234;
  CopyMaterialKeepMode(to.p, *from.p);
  EXPECT_EQ(to->modeAndFlags, 0xABCD1234u);
  ASSERT_EQ(to->slots.size(), 1u);
  EXPECT_NE(to->slots[0].image.get(), from->slots[0].image.get());
  EXPECT_EQ(to->edo.at(5), "five!");
  CopyStyle(to.p, *from.p);
  ASSERT_TRUE(to->fog);
  EXPECT_NE(to->fog.get(), from->fog.get());
  StyleLight out[4];
  Colour first{};
  EXPECT_EQ(ExportLights(*from.p, 4, out, &first), 2u);
  EXPECT_EQ(out[0].flags, 0x10u);
  EXPECT_EQ(out[1].flags, 0u);
  EXPECT_EQ(ExportLights(*from.p, 4, out, nullptr), 3u);
  EXPECT_EQ(ExportLights(*from.p, 0, nullptr, nullptr), 4u);
}

TEST(StyleConstruction, BlobsAreReplacedByIdAndAppended) {
  StyleBlobList list;
  EXPECT_EQ(AddBlob(nullptr, 1, 0, nullptr), E_INVALIDARG);
  ASSERT_EQ(AddBlob(&list, 7, 3, "abc"), S_OK);
  ASSERT_EQ(AddBlob(&list, 8, 2, "xy"), S_OK);
  ASSERT_EQ(AddBlob(&list, 7, 4, "wxyz"), S_OK);
  EXPECT_EQ(list.count, 2u);
  const StyleBlob* seven = FindBlob(&list, 7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->length, 4u);
  EXPECT_EQ(std::memcmp(seven->bytes(), "wxyz", 4), 0);
  EXPECT_EQ(FindBlob(&list, 9), nullptr);
  // Too large to allocate: the list stays as it was.
  EXPECT_EQ(AddBlob(&list, 10, 0xFFFFFFF0u, "q"), E_OUTOFMEMORY);
  EXPECT_EQ(list.count, 2u);
  FreeBlobs(&list);
  EXPECT_EQ(list.count, 0u);
  // A single blob is freed only when its holder owns it (a borrowed one here lives on the stack).
  StyleBlob borrowed{1, 0};
  StyleBlobHolder holder{0, &borrowed};
  FreeBlob(&holder);
  EXPECT_EQ(holder.blob, nullptr);
  holder = {1, static_cast<StyleBlob*>(CoTaskMemAlloc(sizeof(StyleBlob)))};
  FreeBlob(&holder);
  EXPECT_EQ(holder.blob, nullptr);
}

// Description names are copies in task memory that replace the ones before; null stays null.
TEST(StyleConstruction, DescriptionNamesAreTaskMemoryCopies) {
  StyleDescriptionNames names;
  std::u16string name = u"Brass", text = u"polished", file = u"brass.p2m";
  ASSERT_EQ(SetNames(&names, name.c_str(), text.c_str(), file.c_str()), S_OK);
  ASSERT_NE(names.name, nullptr);
  EXPECT_NE(names.name, name.c_str());
  name[0] = u'X';
  EXPECT_EQ(std::u16string(names.name), u"Brass");
  EXPECT_EQ(std::u16string(names.fileName), u"brass.p2m");
  ASSERT_EQ(SetNames(&names, u"Steel", nullptr, u""), S_OK);
  EXPECT_EQ(std::u16string(names.name), u"Steel");
  EXPECT_EQ(names.text, nullptr);
  EXPECT_EQ(std::u16string(names.fileName), u"");
  FreeNames(&names);
  EXPECT_TRUE(!names.name && !names.text && !names.fileName);
  EXPECT_EQ(SetNames(nullptr, u"a", nullptr, nullptr), E_INVALIDARG);

  char16_t* map = nullptr;
  ASSERT_EQ(SetMapFileName(&map, u"wood.bmp"), S_OK);
  ASSERT_EQ(SetMapFileName(&map, u"oak.bmp"), S_OK);
  EXPECT_EQ(std::u16string(map), u"oak.bmp");
  FreeMapFileName(&map);
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(SetMapFileName(nullptr, u"x"), E_INVALIDARG);
}

}  // namespace
}  // namespace prism
