// The list of types an Open dialog offers: the formats the engine opens itself and those the enabled
// registered filters open, each under a plain name of the format.
#pragma once

#include <vector>

#include "filter_registry.h"

namespace lumen::engine {

// "All supported files" with every pattern first, then each format by its plain name ("PNG Image",
// "DGN Drawing V7 and V8") in the order of the names, then "All Files" ("*"). A filter whose patterns
// span several formats gives one entry for each; patterns of no known format keep the filter's own
// registered name.
std::vector<OpenableFormat> OpenDialogFormats();

}  // namespace lumen::engine
