// Finding the image files that display styles name. A name read from a document is reduced to its
// bare file name and looked for only in the configured image folders and below them (to a bounded
// depth, following no links); URL and UNC names are refused. Results, misses included, are cached
// for the life of the process.
#pragma once

#include <cstddef>
#include <string>

namespace prism {

// The path of `name` in `dir` or in a folder below it, searched depth first in listing order, at
// most `max_depth` folders deep and never through a link; "" when not found.
inline constexpr int kMaximumTreeDepth = 16;
std::string FindInTree(const std::string& dir, const std::string& name, int max_depth = kMaximumTreeDepth);

// The found path (with '\' separators), or "" when the name is not found. The disk is searched once
// per name (compared without regard to case).
std::string FindImageFile(const std::string& name);
std::u16string FindImageFileW(const std::u16string& name);
// How many names have been searched for on disk (for tests of the cache), and a cache reset.
size_t ImageSearchCount();
void ClearImageFileCache();

}  // namespace prism
