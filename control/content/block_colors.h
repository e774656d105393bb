// Colour rules that the block renderers share.
#pragma once

#include <cstdlib>

#include "kernel/wintypes.h"

namespace lumen::control {

// A drawing colour too close to the page background would vanish: when the red, green and blue
// differences to the background add up to less than 30, the colour becomes the background's
// complement. Renderers skip this while the document keeps its drawing colours.
inline COLORREF ApplyContrastRule(COLORREF color, COLORREF background) {
  auto channel = [](COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  const int distance = std::abs(channel(color, 0) - channel(background, 0)) +
                       std::abs(channel(color, 8) - channel(background, 8)) +
                       std::abs(channel(color, 16) - channel(background, 16));
  return distance < 30 ? (~background & 0xFFFFFFu) : color;
}

}  // namespace lumen::control
