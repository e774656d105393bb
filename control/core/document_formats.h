// The formats the registered format filters open, as the Open dialog lists them.
#pragma once

#include <string>

namespace lumen::control {

// The Open dialog's filter string ("description|patterns|...||") of the engine's list of types:
// "All supported files" first, each format by its plain name and patterns ("Visio Format
// (*.VSD;*.VDX)"), then every file.
std::string OpenDialogFilter();

}  // namespace lumen::control
