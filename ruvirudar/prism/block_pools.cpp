#include "block_pools.h"

#include <cstdlib>
#include <new>

#include "region_heap.h"

namespace prism {

FixedBlockPool::FixedBlockPool(ReservedRegion* owner, uint32_t block_size, uint32_t blocks_per_chunk)
    : owner_(owner), blockSize_(block_size < 8 ? 8 : (block_size + 7) & ~7u), perChunk_(blocks_per_chunk ? blocks_per_chunk : 1) {}

FixedBlockPool::~FixedBlockPool() {
  for (void* chunk : chunks_) {
    if (owner_) owner_->Free(chunk);
    else std::free(chunk);
  }
}

void* FixedBlockPool::Take() {
  if (!freeHead_) {
    size_t bytes = size_t(blockSize_) * perChunk_;
    auto* chunk = static_cast<uint8_t*>(owner_ ? owner_->Alloc(bytes) : std::malloc(bytes));
    if (!chunk) return nullptr;
    try {
      chunks_.push_back(chunk);
    } catch (const std::bad_alloc&) {
      if (owner_) owner_->Free(chunk);
      else std::free(chunk);
      return nullptr;
    }
    // Linked in address order; the last block ends the chain.
    for (uint32_t i = 0; i < perChunk_; ++i) {
      void* next = i + 1 < perChunk_ ? chunk + size_t(i + 1) * blockSize_ : nullptr;
      *reinterpret_cast<void**>(chunk + size_t(i) * blockSize_) = next;
    }
    freeHead_ = chunk;
  }
  void* block = freeHead_;
  freeHead_ = *static_cast<void**>(block);
  return block;
}

void FixedBlockPool::Give(void* block) {
  if (!block) return;
  *static_cast<void**>(block) = freeHead_;
  freeHead_ = block;
}

namespace {
FixedBlockPool* g_primitives = nullptr;
FixedBlockPool* g_nodes = nullptr;
}  // namespace

void CreatePrimitivePools() {
  if (!g_primitives) g_primitives = new (std::nothrow) FixedBlockPool(nullptr, kPrimitiveBlockBytes, kBlocksPerChunk);
  if (!g_nodes) g_nodes = new (std::nothrow) FixedBlockPool(nullptr, kPrimitiveNodeBlockBytes, kBlocksPerChunk);
}

void* AllocPrimitive() { return g_primitives ? g_primitives->Take() : nullptr; }
void FreePrimitive(void* block) {
  if (g_primitives) g_primitives->Give(block);
}
void* AllocPrimitiveNode() { return g_nodes ? g_nodes->Take() : nullptr; }
void FreePrimitiveNode(void* block) {
  if (g_nodes) g_nodes->Give(block);
}
const FixedBlockPool* PrimitivePool() { return g_primitives; }

}  // namespace prism
