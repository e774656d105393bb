// Part files written by the library's own saver, for tests and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render_cache.h"

namespace prism::testing {

// x y z nx ny nz u v
using Vertex = std::array<double, 8>;

// A triangle-strip primitive of these strips with normals, parameters and edge flags, separators
// between them.
GraphicPrimitive* StripPrimitive(const std::vector<std::vector<Vertex>>& strips);

// A part file at `path`: the stream "PARASOLID/Body<id>_p_b", "Display/Styles/DefaultStyles" with
// `styles`, and the cache saved as Display/Cache<id>.
HRESULT WritePart(const std::string& path, uint32_t id, RenderCacheInfo& cache, const uint32_t styles[3]);

}  // namespace prism::testing
