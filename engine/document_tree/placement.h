// The placement of a node attached with AddChild: its transform into the parent and its clip.
#pragma once

#include "interfaces/kv_blocks.h"

namespace lumen::engine {

HRESULT MakePlacement(ComPtr<IDispatch>* placement);

}  // namespace lumen::engine
