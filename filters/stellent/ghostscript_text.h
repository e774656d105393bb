// The texts Ghostscript's text device writes for each page (its XML form: <page>, <span bbox=...>,
// <char c=...>), read into the texts of the pages.
#pragma once

#include <string_view>
#include <vector>

#include "page_renderer.h"

namespace lumen::stellent {

// One entry a page, in order; spans become texts with boxes of their font size around the baseline.
// At most `maxPages` pages are kept.
std::vector<std::vector<PageText>> ReadGhostscriptTexts(std::string_view xml, size_t maxPages);

}  // namespace lumen::stellent
