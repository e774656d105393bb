// Fixed-block pools: blocks of one size carved from chunks of many blocks at a time and recycled
// through a free chain, so that building and dropping many small records costs no heap call each.
// The primitive and node pools of the reader are two such pools.
#pragma once

#include <cstdint>
#include <vector>

namespace prism {

class ReservedRegion;

class FixedBlockPool {
 public:
  // A block size below 8 (a pointer) is taken as 8; nothing is allocated before the first Take.
  FixedBlockPool(ReservedRegion* owner, uint32_t block_size, uint32_t blocks_per_chunk);
  ~FixedBlockPool();
  FixedBlockPool(const FixedBlockPool&) = delete;
  FixedBlockPool& operator=(const FixedBlockPool&) = delete;
  // A block, or null when no chunk can be had (the pool is left as it was).
  void* Take();
  void Give(void* block);
  uint32_t chunkCount() const { return static_cast<uint32_t>(chunks_.size()); }
  uint32_t blockSize() const { return blockSize_; }

 private:
  ReservedRegion* owner_;
  uint32_t blockSize_;
  uint32_t perChunk_;
  void* freeHead_ = nullptr;
  std::vector<void*> chunks_;
};

// The record sizes the two pools hand out, until the record types themselves fix them.
inline constexpr uint32_t kPrimitiveBlockBytes = 192;
inline constexpr uint32_t kPrimitiveNodeBlockBytes = 64;
inline constexpr uint32_t kBlocksPerChunk = 2048;

// The two pools are made by the module start-up and live for the process.
void CreatePrimitivePools();
void* AllocPrimitive();
void FreePrimitive(void* block);
void* AllocPrimitiveNode();
void FreePrimitiveNode(void* block);
const FixedBlockPool* PrimitivePool();

}  // namespace prism
