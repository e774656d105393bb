// The engine's blocks: 3D blocks, 2D and sheet display lists, metafiles and rasters. Each keeps what
// it is given in the plain form of interfaces/kv_block_content.h and answers IKvBlockData.
#pragma once

#include "interfaces/kv_block_content.h"
#include "tree_node.h"

namespace lumen::engine {

// Limits that keep a hostile or broken filter from exhausting memory: vertices or points one block
// holds, and elements one call may pass.
inline constexpr uint64_t kMaxBlockVertices = uint64_t{1} << 28;
inline constexpr LONG kMaxCallElements = LONG{1} << 26;
inline constexpr LONG kMaxDashes = 64;
inline constexpr uint64_t kMaxMetafileBytes = uint64_t{1} << 30;
inline constexpr uint64_t kMaxRasterBytes = uint64_t{1} << 29;

// The block object of a block child type (1201, 1202, 1203, 1204, 1206); E_INVALIDARG for others.
HRESULT MakeBlockObject(LONG type, std::shared_ptr<DocumentLink> link, ComPtr<IDispatch>* object);

// A raster block that is no child of a node (VemEngine.KvRasterBlock).
HRESULT CreateFreeRasterBlock(REFIID riid, void** object);

}  // namespace lumen::engine
