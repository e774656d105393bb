// Styles built from scene descriptions and their attribute lists, and the render state a style exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render_state.h"
#include "style_description.h"

namespace prism {
namespace {

struct DescribedStyle {
  DisplayStyle* style = new DisplayStyle();
  ~DescribedStyle() { style->Release(); }
  DisplayStyle* operator->() { return style; }
};

// A list of nodes kept alive with their payloads.
class AttributeList {
 public:
  template <class T>
  AttributeList& Add(uint8_t tag, const T& payload) {
    return AddBytes(tag, &payload, sizeof payload);
  }
  AttributeList& AddBytes(uint8_t tag, const void* bytes, size_t size) {
    payloads_.emplace_back(static_cast<const char*>(bytes), size);
    nodes_.push_back({tag, nullptr, uint32_t(size), nullptr});
    for (size_t i = 0; i < nodes_.size(); ++i) {
      nodes_[i].payload = payloads_[i].data();
      nodes_[i].next = i + 1 < nodes_.size() ? &nodes_[i + 1] : nullptr;
    }
    return *this;
  }
  const AttributeNode* head() const { return nodes_.empty() ? nullptr : &nodes_[0]; }

 private:
  std::vector<AttributeNode> nodes_;
  std::vector<std::string> payloads_;
};

EffectRecord Effect(uint32_t word0) {
  EffectRecord e{};
  e.words[0] = word0;
  e.words[1] = 0x1234;
  return e;
}

std::string ExtendedData(int32_t key, const std::string& bytes) {
  std::string out(8, '\0');
  const uint32_t length = uint32_t(bytes.size());
  std::memcpy(out.data(), &key, 4);
  std::memcpy(out.data() + 4, &length, 4);
  return out + bytes;
}

// The material block: colours with alpha 1, transparency from the opacity, its own list's render
// parameters (bits 0 and 2 become flag bits 16 and 18), texture (first wins), gradient texture
// (reset placement) and extended data; a kind-2 map with no gradient name is passed over.
TEST(StyleDescription, TheMaterialBlockAndItsList) {
  MapDescription wood;
  wood.image.name = u"wood.bmp";
  wood.scaleX = 3;
  MapDescription gradient = wood, stranger = wood;
  gradient.kind = 2, gradient.image.name = u"$$grad_n_f00_00f$$";
  stranger.kind = 2;
  MapDescription bump = wood;
  bump.kind = 1, bump.image.name = u"bumps.bmp";
  AttributeList material;
  material.Add(attribute_tag::kRenderParameters, RenderParameters{5, {0.3f, 0.6f}})
      .Add(attribute_tag::kMap, stranger)
      .Add(attribute_tag::kMap, bump)
      .Add(attribute_tag::kMap, wood)
      .Add(attribute_tag::kMap, gradient)
      .AddBytes(attribute_tag::kExtendedData, ExtendedData(7, "seven").data(), 13);
  MaterialColours colours{{0.5f, 0.25f, 0}, {1, 1, 1}, {0.1f, 0.2f, 0.3f}, {0, 0, 0}, 0.75f, 0.25f, material.head()};
  SceneDescription scene;
  scene.material.flags = 0x102;
  scene.material.colours = &colours;
  scene.flagSource = 1;
  DescribedStyle style;
  FromDescription(style.style, scene);
  EXPECT_EQ(style->modeAndFlags, 0x102u | (5u << 16));
  EXPECT_EQ(style->globalFlags, 1u);
  EXPECT_EQ(style->diffuse.r, 0.5f);
  EXPECT_EQ(style->diffuse.a, 1.0f);
  EXPECT_EQ(style->ambient.b, 0.3f);
  EXPECT_EQ(style->shininess, 0.75f);
  EXPECT_EQ(style->transparency, 0.75f);
  EXPECT_EQ(style->reflectivity, 0.3f);
  EXPECT_EQ(style->refraction, 0.6f);
  ASSERT_EQ(style->slots.size(), 2u);
  EXPECT_EQ(style->Texture()->image->name(), u"wood.bmp") << "the first texture wins";
  EXPECT_EQ(style->Texture()->image->scaleX, 3.0f);
  EXPECT_EQ(style->BumpMap()->image->name(), u"bumps.bmp");
  EXPECT_EQ(style->edo.at(7), "seven");
  // A gradient texture as the first texture: placement and colour reset.
  AttributeList first_gradient;
  first_gradient.Add(attribute_tag::kMap, gradient);
  colours.attributes = first_gradient.head();
  FromDescription(style.style, scene);
  ASSERT_NE(style->Texture(), nullptr);
  EXPECT_EQ(style->Texture()->image->name(), u"$$grad_n_f00_00f$$");
  EXPECT_EQ(style->Texture()->image->scaleX, 1.0f);
  EXPECT_EQ(style->Texture()->image->colour.a, 1.0f);
  EXPECT_EQ(style->Texture()->image->colour.r, 0.0f);
  EXPECT_TRUE(style->edo.find(7) == style->edo.end()) << "the style was emptied first";
  // No colour block: the diffuse colour is the wire's, alpha included (colour kind 1).
  WireDescription wire{1, {255, 0, 0, 51}, 2, 0x00FF, 3};
  scene.material.colours = nullptr;
  scene.material.wire = &wire;
  FromDescription(style.style, scene);
  EXPECT_EQ(style->visibleWire.width, 3.0f);
  EXPECT_EQ(style->visibleWire.secondWidth, 3.0f);
  EXPECT_EQ(style->visibleWire.stipplePattern, 0x00FF);
  EXPECT_EQ(style->diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(style->diffuse.a, 0.2f);
  EXPECT_TRUE(style->slots.empty());
}

// The scene: flag bits 2 and 3 from the options, the background image, the fog's halves swapped, the
// list's maps into the environment slots (bump map, then the oriented skybox), its lights, the render
// mode '#' in bits 8-9, render parameters 3 in bits 16-17 and the global reflectivity, the effect
// records with the description's bit 18, and tags 4, 8 and 13 kept as extended data.
TEST(StyleDescription, TheSceneAndItsList) {
  MapDescription bump;
  bump.kind = 1, bump.image.name = u"bumps.bmp";
  SkyboxDescription sky;
  sky.type = 1;
  sky.faces[0].name = u"sky.bmp";
  const SkyboxOrientation orientation{{1, 0, 0}, {0, 1, 0}, 45};
  // A count, then the records with no padding between.
  StyleLight two[2];
  two[0].flags = 7, two[1].flags = 9;
  std::string lights(4 + sizeof two, '\0');
  lights[0] = 2;
  std::memcpy(lights.data() + 4, two, sizeof two);
  AttributeList list;
  list.Add(attribute_tag::kMap, bump)
      .Add(attribute_tag::kSkybox, sky)
      .Add(attribute_tag::kOrientation, orientation)
      .AddBytes(attribute_tag::kLights, lights.data(), lights.size())
      .Add(attribute_tag::kRenderMode, RenderModeCharacter{1, '#'})
      .Add(attribute_tag::kRenderParameters, RenderParameters{3, {0.4f, 0.9f}})
      .Add(attribute_tag::kEffect6, Effect(6))
      .Add(attribute_tag::kEffect3, Effect(3))
      .Add(attribute_tag::kEffect5, Effect(0x80000005u))
      .AddBytes(attribute_tag::kExtendedData, ExtendedData(42, "abc").data(), 11);
  const uint32_t fog[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SceneDescription scene;
  scene.flags = 0x40001;
  scene.antialias = 9;
  scene.opacity = 0.5f;
  scene.background[0] = 0.25f;
  scene.hasBackgroundImage = 1;
  scene.backgroundImage = {4, 0, u"back.bmp"};
  scene.fourthOption = 1;
  scene.fog = fog;
  scene.attributes = list.head();
  DescribedStyle style;
  FromDescription(style.style, scene);
  EXPECT_EQ(style->modeAndFlags, 0x40001u) << "the flags word from the description";
  EXPECT_EQ(style->globalFlags, 0x4u | 0x8u | 0x300u | 0x30000u | 0x40000u);
  EXPECT_EQ(style->antialias, 9u);
  EXPECT_EQ(style->opacity, 0.5f);
  EXPECT_EQ(style->background.r, 0.25f);
  EXPECT_EQ(style->background.a, 1.0f);
  ASSERT_TRUE(style->backgroundImage);
  EXPECT_EQ(style->backgroundImage->image->name(), u"back.bmp");
  EXPECT_EQ(style->backgroundImage->image->flags, 4u);
  uint32_t words[8];
  std::memcpy(words, style->fog.get(), sizeof words);
  EXPECT_EQ(std::vector<uint32_t>(words, words + 8), (std::vector<uint32_t>{5, 6, 7, 8, 1, 2, 3, 4}));
  EXPECT_EQ(style->globalReflectivity, 0.4f);
  ASSERT_EQ(style->environment.size(), 2u);
  EXPECT_EQ(style->environment[0].usage, slot_usage::kBumpMap);
  EXPECT_EQ(style->environment[0].image->name(), u"bumps.bmp");
  EXPECT_EQ(style->environment[1].kind, slot_kind::kSkybox);
  EXPECT_EQ(style->environment[1].skybox->faces[0].name(), u"sky.bmp");
  EXPECT_EQ(style->environment[1].skybox->direction.x, 1.0);
  EXPECT_EQ(style->environment[1].skybox->fieldOfView, 45.0f);
  ASSERT_EQ(style->lights.size(), 2u);
  EXPECT_EQ(style->lights[1].flags, 9u);
  // Tags 9 then 10 switched on: 9's record stays on, 10's is switched off; 11's came off already.
  EXPECT_EQ(style->effects[0].words[0], 3u);
  EXPECT_EQ(style->effects[0].words[1], 0x1234u);
  EXPECT_EQ(style->effects[1].words[0], 0x80000006u);
  EXPECT_EQ(style->effects[2].words[0], 0x80000005u);
  EXPECT_EQ(style->effects[3].words[0] & 0xF, 7u) << "no tag 12: the default kind-7 record";
  EXPECT_EQ(style->globalEdo.at(42), "abc");
  EXPECT_EQ(style->globalEdo.at(0x10000004).size(), sizeof orientation);
  EXPECT_EQ(style->globalEdo.at(0x10000008).size(), sizeof(RenderModeCharacter));
}

// Payloads too short for their tag are passed over, a render mode node with a zero word clears the
// mode bits, and a list that loops back on itself ends.
TEST(StyleDescription, ShortPayloadsAndLoopingLists) {
  AttributeList list;
  list.AddBytes(attribute_tag::kMap, "xy", 2)
      .AddBytes(attribute_tag::kEffect3, "short", 5)
      .Add(attribute_tag::kRenderMode, RenderModeCharacter{0, '#'});
  SceneDescription scene;
  scene.flagSource = 1;
  scene.attributes = list.head();
  DescribedStyle style;
  FromDescription(style.style, scene);
  EXPECT_TRUE(style->environment.empty());
  EXPECT_TRUE(style->effects[0].off());
  EXPECT_EQ(style->globalFlags, 1u);
  AttributeNode loop{attribute_tag::kRenderMode, nullptr, 0, nullptr};
  const RenderModeCharacter u{1, 'U'};
  loop.payload = &u, loop.size = sizeof u, loop.next = &loop;
  scene.attributes = &loop;
  FromDescription(style.style, scene);
  EXPECT_EQ(style->globalFlags, 1u | 0x100u);
}

// Worked by hand: flags 0x106 export as (0x106 | 3) & ~0xC = 0x103; a red wire packs to 0xFF0000FF;
// transparency 0.25 is opacity 0.75. With the scene, override flags 0 blend the wire halfway toward a
// black background: 0.5 x 255 = 127 red, 0xFF00007F; global flags 0xC export as 3.
TEST(RenderState, TheChainsAStyleExports) {
  DescribedStyle style;
  style->modeAndFlags = 0x106;
  style->visibleWire.colour = {1, 0, 0, 1};
  style->visibleWire.width = 2;
  style->visibleWire.stippleFactor = 3;
  style->visibleWire.stipplePattern = 0x00FF;
  style->diffuse = {0.5f, 0.25f, 0.125f, 1};
  style->transparency = 0.25f;
  style->shininess = 0.5f;
  style->reflectivity = 0.75f;
  style->refraction = 0.125f;
  const RenderState& material = ExportRenderState(*style.style, false);
  EXPECT_FALSE(material.hasScene);
  EXPECT_EQ(material.material.header.flags, 0x103u);
  EXPECT_EQ(material.material.header.wireColour, 0xFF0000FFu);
  EXPECT_EQ(material.material.header.wireWidth, 2.0f);
  EXPECT_EQ(material.material.header.stippleFactor, 3);
  EXPECT_EQ(material.material.header.stipplePattern, 0x00FF);
  EXPECT_EQ(material.material.material.diffuse[2], 0.125f);
  EXPECT_EQ(material.material.material.opacity, 0.75f);
  EXPECT_EQ(material.material.material.shininess, 0.5f);
  EXPECT_EQ(material.material.material.coefficients.kind, 3u);
  EXPECT_EQ(material.material.material.coefficients.reflectivity, 0.75f);
  EXPECT_EQ(material.material.material.coefficients.refraction, 0.125f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(material.material.effects[i].tag, kRenderStateEffectTags[i]);
    EXPECT_EQ(material.material.effects[i].size, 24u);
    EXPECT_EQ(material.material.effects[i].record.kind(), kEffectKinds[i]);
  }
  style->globalFlags = 0xC;
  style->background = {0, 0, 0, 1};
  style->globalReflectivity = 0.5f;
  style->opacity = 0.25f;
  const RenderState& scene = ExportRenderState(*style.style, true);
  EXPECT_TRUE(scene.hasScene);
  EXPECT_EQ(scene.material.header.wireColour, 0xFF00007Fu);
  EXPECT_EQ(scene.scene.header.flags, 3u);
  EXPECT_EQ(scene.scene.material.diffuse[0], 0.0f);
  EXPECT_EQ(scene.scene.material.opacity, 0.25f);
  EXPECT_EQ(scene.scene.material.coefficients.reflectivity, 0.5f);
  EXPECT_EQ(scene.scene.effects[3].record.kind(), 7u);
}

}  // namespace
}  // namespace prism
