// The colour opposite to another on each channel, for ink that must show on a given background.
#pragma once

#include "kernel/wintypes.h"

namespace lumen {

inline COLORREF InverseColor(COLORREF colour) {
  return RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour));
}

}  // namespace lumen
