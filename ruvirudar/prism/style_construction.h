// Building, packing, copying and exporting display styles: the packed style word, effective wire
// attributes, effect choice, slot and style copies, light export, and the blobs of style descriptions.
#pragma once

#include <cstdint>

#include "display_style.h"

namespace prism {

// Bits 0-15 red, green, blue, alpha nibbles; 16-18, 19-21, 22-24 shininess, reflectivity and
// refraction levels 0 to 7; 25-26 a line-width code; bit 30 set whenever a colour is packed.
namespace packed_word {
inline constexpr uint32_t kPacked = 1u << 30;
inline constexpr uint32_t kDefault = 0x0000FFFFu | (6u << 16) | kPacked;  // white, levels (0.85, 0, 0), width 1
float Component(uint32_t nibble);
uint32_t Nibble(float component);
float Level(uint32_t level);
uint32_t LevelOf(float value);
float Width(uint32_t code);
uint32_t WidthCode(float width);
// Stipple codes 0 to 7 as (pattern << 16) | factor 1; 0 for other codes.
uint32_t Stipple(uint32_t code);
uint32_t Pack(const Colour& c, float shininess, float reflectivity, float refraction, float width);
}  // namespace packed_word

// The material section's defaults, with no map slots and no extended data.
void ResetMaterial(DisplayStyle* style);
// Material defaults, then the packed colour, levels and width.
void FromPacked(DisplayStyle* style, uint32_t word);
// Colour from the wire colour (alpha 1) and its width.
uint32_t ToPackedWire(const DisplayStyle& style);
// Colour from the diffuse red, green, blue with alpha = transparency × diffuse alpha, the levels, and
// the wire width when asked.
uint32_t ToPackedMaterial(const DisplayStyle& style, bool with_width);
uint32_t ToPackedEffectiveWire(const DisplayStyle& style);
// A value with bit 30 is kept; else bytes 0-2 are red, green, blue with the default rest.
uint32_t PackedFromColour(uint32_t value);

// Mask bits: 1 wire colour (alpha 1), 2 ambient, 4 diffuse (and transparency 1 - alpha), 8 specular,
// 16 emission.
void SetColours(DisplayStyle* style, const Colour& colour, uint32_t mask);

// The visible wire, or with a scene the override's choices, blended toward the background and scaled.
WireAttributes EffectiveWire(const DisplayStyle& style, bool with_scene);

// Code 0: the first switched-on record of kinds 7, 5, 6, 3; else by the code's low four bits (7 and
// up kind 7, 6, 5, 2 to 4 kind 3); null for none.
const EffectRecord* SelectEffect(const DisplayStyle& style, uint32_t code);

// Material members, copies of the map slots and the extended data; CopyStyle the scene too.
void CopyMaterial(DisplayStyle* to, const DisplayStyle& from);
void CopyStyle(DisplayStyle* to, const DisplayStyle& from);
// CopyMaterial keeping the target's low 16 flag bits (its render mode too unless its global bit 0).
void CopyMaterialKeepMode(DisplayStyle* to, const DisplayStyle& from);

// Lights in order up to `max`, skipping those with bit 0; with `first_colour`, a light with bit 1
// gives its first colour there and is exported only with bit 4 (bit 1 cleared). With no array or
// max 0: the number of lights.
uint32_t ExportLights(const DisplayStyle& style, uint32_t max, StyleLight* out, Colour* first_colour);

// The blobs of a style description, in task memory: each an 8-byte header (id, length), then the bytes.
struct StyleBlob {
  uint32_t id, length;
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
struct StyleBlobList {
  uint32_t count = 0;
  StyleBlob** blobs = nullptr;
};
// Replaces the blob of that id or appends one; the list is unchanged when memory runs out.
HRESULT AddBlob(StyleBlobList* list, uint32_t id, uint32_t length, const void* bytes);
const StyleBlob* FindBlob(const StyleBlobList* list, uint32_t id);
void FreeBlobs(StyleBlobList* list);
// A description's single blob, which it frees only when it owns it.
struct StyleBlobHolder {
  uint32_t owned = 0;
  StyleBlob* blob = nullptr;
};
void FreeBlob(StyleBlobHolder* holder);

// The names of a style description exchanged with style libraries, UTF-16 strings in task memory
// (null when absent).
struct StyleDescriptionNames {
  char16_t* name = nullptr;
  char16_t* text = nullptr;
  char16_t* fileName = nullptr;
};
// Frees the three names and stores copies of those given (null stays null). Out of memory: all three
// null and E_OUTOFMEMORY.
HRESULT SetNames(StyleDescriptionNames* names, const char16_t* name, const char16_t* text, const char16_t* file_name);
void FreeNames(StyleDescriptionNames* names);
// A map description's file name, freed and replaced by a copy (null: none).
HRESULT SetMapFileName(char16_t** file_name, const char16_t* name);
void FreeMapFileName(char16_t** file_name);

}  // namespace prism
