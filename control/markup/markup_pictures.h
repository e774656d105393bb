// The resource numbers of the markup engine's pictures and the module that holds them.
#pragma once

#include "kernel/wintypes.h"

namespace lumen::control {

inline constexpr int kEditPointsButtonPicture = 213;  // 9 x 11, "C"
inline constexpr int kRotateButtonPicture = 210;      // 9 x 11, "R"
inline constexpr int kResizeButtonPicture = 208;      // 9 x 11, "Z"
inline constexpr int kLinkIconPicture = 214;          // 16 x 15, a chain link
inline constexpr int kNoteIconPicture = 215;          // 32 x 32, a sticky note with a pin

// The module whose resources hold the pictures.
HINSTANCE MarkupPictureInstance();

}  // namespace lumen::control
