// Whether the program has a screen to show windows on: a display named in the environment (X or
// Wayland) or a Qt platform chosen explicitly. Without one the window layer draws off-screen.
#pragma once

namespace lumen::ui {

bool DisplayConfigured();

}  // namespace lumen::ui
