// A stamp of everything a drawing of a markup document depends on: its users and elements, the
// context's display settings, and what was written into the shared background picture. A picture
// of the markup may be kept as long as the stamp stays the same.
#pragma once

#include <cstdint>

namespace lumen::control {

class CMarkupManager;

// 0 while an element is being made or the user has a selection: the picture is then redrawn at
// every paint, since edit feedback goes through the background picture.
uint64_t MarkupDrawStamp(const CMarkupManager& document);

}  // namespace lumen::control
