// The render state a style hands to a renderer: a chain of a header block, a material block and four
// effect blocks, and with the scene a second chain of the same shape for the background.
#pragma once

#include <cstdint>

#include "display_style.h"

namespace prism {

// The renderer's tags of the four effect blocks, in the style's record order (kinds 3, 6, 5, 7).
inline constexpr uint32_t kRenderStateEffectTags[4] = {0x4503, 0x4506, 0x4505, 0x4507};

struct RenderStateHeader {
  uint32_t flags;       // the flags word with bits 0-1 set and bits 2-3 clear
  uint32_t wireColour;  // 0xAABBGGRR
  float wireWidth;
  uint16_t stippleFactor, stipplePattern;
};
// Reflectivity and refraction travel in a sub-block of kind 3, 12 bytes long.
struct RenderStateCoefficients {
  uint32_t kind = 3;
  float reflectivity, refraction;
};
static_assert(sizeof(RenderStateCoefficients) == 12);
struct RenderStateMaterial {
  float diffuse[3], specular[3], ambient[3], emission[3];
  float opacity, shininess;
  RenderStateCoefficients coefficients;
};
struct RenderStateEffect {
  uint32_t tag, size;  // size 24
  EffectRecord record;
};
struct RenderStateChain {
  RenderStateHeader header;
  RenderStateMaterial material;
  RenderStateEffect effects[4];
};
struct RenderState {
  RenderStateChain material;
  bool hasScene;
  RenderStateChain scene;  // the background colour in every colour, the scene's reflectivity
};

// The chain of this thread, written anew by every call. The material chain takes the visible wire;
// with the scene both take the effective wire, and the scene chain's flags are the global flags.
const RenderState& ExportRenderState(const DisplayStyle& style, bool with_scene);

}  // namespace prism
