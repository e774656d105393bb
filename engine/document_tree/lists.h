// The free-standing objects a filter creates by ProgID: block lists (VemEngine.KvBlockRefs), layer
// lists (VemEngine.KvLayers) and attribute sets (VemEngine.KvAttribute).
#pragma once

#include "com/unknown.h"

namespace lumen::engine {

HRESULT CreateBlockRefs(REFIID riid, void** object);
HRESULT CreateLayers(REFIID riid, void** object);
HRESULT CreateAttributeSet(REFIID riid, void** object);

}  // namespace lumen::engine
