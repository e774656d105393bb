// GraphicEnum: the strips of a render cache's finest face list, node by node and strip by strip, as
// double arrays with the node's tag word and style id. It holds a reference on the cache, so it stays
// valid when its cache object goes first.
#pragma once

#include "graphic.h"

namespace prism {

// A new enumerator with one reference; E_OUTOFMEMORY when it or its work buffers cannot be had.
HRESULT CreateGraphicEnum(RenderCacheInfo* cache, IEnumCACHEDATA** out);

}  // namespace prism
