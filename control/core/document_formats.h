// The formats the registered format filters open, as the Open dialog lists them.
#pragma once

#include <string>

namespace lumen::control {

// The Open dialog's filter string ("description|patterns|...||"): every file first, then the
// engine's own content format, then each format an enabled filter opens by its name and extensions
// ("Visio Format (*.VSD;*.VDX)"), once each, in the order of their names.
std::string OpenDialogFilter();

}  // namespace lumen::control
