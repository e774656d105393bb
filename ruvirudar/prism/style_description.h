// Styles built from the scene descriptions that style libraries hand over: a material block, the
// scene's words, and attribute lists whose tagged nodes carry maps, a skybox, render parameters,
// lights, the render mode character, effect records and extended data.
#pragma once

#include <cstdint>

#include "display_style.h"

namespace prism {

// A line's look as a description gives it: the colour kind in the low two bits of the first word,
// four colour bytes, the stipple halves and the width.
struct WireDescription {
  uint32_t colourKind = 0;
  uint8_t colour[4] = {};
  uint16_t stippleFactor = 1, stipplePattern = 0xFFFF;
  float width = 1;
};
// Both widths take the width; the colour is the tagged colour of that kind and those bytes.
WireAttributes WireFromDescription(const WireDescription& wire);

// An image by its flags word, transient word and file name (null: none).
struct ImageDescription {
  uint32_t flags = 0, transient = 0;
  const char16_t* name = nullptr;
};
// The payload of a map node: its kind (0 texture, 1 bump map, other a gradient texture), then the
// image's longer description. Its two further words are not kept.
struct MapDescription {
  uint32_t kind = 0;
  ImageDescription image;
  int32_t further[2] = {0, 0};
  float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0, rotation = 0, weight = 1;
  MapColour colour{1, 1, 1, 1};
};
ImageMap ImageFromDescription(const ImageDescription& description);
ImageMap ImageFromDescription(const MapDescription& description);

// The payload of a skybox node: the type, then one face (type other than 0) or six.
struct SkyboxDescription {
  uint32_t type = 0;
  ImageDescription faces[6];
};
SkyboxMap SkyboxFromDescription(const SkyboxDescription& description);
struct SkyboxOrientation {
  Triple direction, up;
  float fieldOfView = 90;
};
// Render parameters: bits 0-2 of the first byte become flag bits 16-18; two values.
struct RenderParameters {
  uint32_t bits = 0;
  float values[2] = {0, 0};
};
// The render mode character ('#' 3, '2' 2, 'U' 1 in flag bits 8-9), taken when `valid` is nonzero.
struct RenderModeCharacter {
  uint32_t valid = 0;
  uint32_t character = 0;
};
// A light list payload is a u32 count and that many 128-byte lights; an extended-data payload a
// signed key, a u32 length and the bytes.

namespace attribute_tag {
inline constexpr uint8_t kMap = 1, kSkybox = 2, kRenderParameters = 3, kOrientation = 4, kLights = 7,
                         kRenderMode = 8, kEffect3 = 9, kEffect6 = 10, kEffect5 = 11, kEffect7 = 12,
                         kExtendedData = 13;
// Tags 4 and 8 are also kept as extended data under the tag with this bit.
inline constexpr int32_t kKeptTagBit = 0x10000000;
}  // namespace attribute_tag

struct AttributeNode {
  uint8_t tag = 0;
  const AttributeNode* next = nullptr;
  uint32_t size = 0;  // of the payload, in bytes
  const void* payload = nullptr;
};

// The material block: the flags word, a wire description and a colour block (either may be absent).
struct MaterialColours {
  float diffuse[3], specular[3], ambient[3], emission[3];
  float shininess = 0, opacity = 1;
  const AttributeNode* attributes = nullptr;
};
struct MaterialDescription {
  uint32_t flags = 1;
  const WireDescription* wire = nullptr;
  const MaterialColours* colours = nullptr;
};

struct SceneDescription {
  MaterialDescription material;
  uint32_t flagSource = 0;  // nonzero: global flag bit 0; zero: `flags` becomes the style's flags word
  uint32_t flags = 0;       // its bits 17-18 go to the global flags with each effect record taken
  uint32_t antialias = 0;
  float opacity = 1;
  float background[3] = {1, 1, 1};
  uint32_t hasBackgroundImage = 0;
  ImageDescription backgroundImage;
  uint32_t fourthOption = 0;
  const uint32_t* fog = nullptr;  // eight words, or none
  const AttributeNode* attributes = nullptr;
};

// The style emptied and built anew from the description. Nodes whose payload is shorter than their tag
// needs are passed over.
void FromDescription(DisplayStyle* style, const SceneDescription& description);

}  // namespace prism
