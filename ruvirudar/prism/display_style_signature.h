// The signatures a DisplayStyle caches, by which two styles are told to draw alike, and the dump that
// lists their components side by side.
#pragma once

#include <cstdint>
#include <string>

#include "display_style.h"

namespace prism {

uint32_t HashWire(const WireAttributes& wire);
uint32_t HashImageMap(const ImageMap& map, const EmbeddedImage* embedded);
uint32_t HashSkybox(const SkyboxMap& skybox);
uint32_t HashGradient(const GradientMap& gradient);
// The null marker for an absent slot.
uint32_t HashSlot(const StyleMapSlot* slot);
uint32_t HashExtendedData(const ExtendedDataMap& map);
uint32_t HashLight(const StyleLight& light);

// Computed, stored in the style and returned. The scene signature recomputes the material's first.
uint32_t MaterialSignature(DisplayStyle* style);
uint32_t SceneSignature(DisplayStyle* style);

// The dump of both styles' components, one line each, marking those that differ; also sent to the
// debug output.
std::string DumpStyles(DisplayStyle* a, DisplayStyle* b);

}  // namespace prism
