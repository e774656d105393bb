// The markup file extension must never name the documents themselves: markup files are found and
// replaced by their extension, so an extension that a format filter opens would make every save
// write markup over a drawing and every open read a drawing as its markup.
#pragma once

#include <string_view>

namespace lumen::control {

// The default markup file extension.
inline constexpr const char* kDefaultMarkupExtension = "xcm";

// Whether a registered format filter opens files of that extension (given without its point),
// whether or not the user has the filter enabled.
bool IsDocumentExtension(std::string_view extension);

}  // namespace lumen::control
