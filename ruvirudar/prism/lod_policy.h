// Which detail slots a cache load may fill, when a load is refused for want of address space (and
// which caches are purged then), and how detailed each slot is.
//
// Level masks: bit 1 slot 0, bit 2 slot 1, bit 4 slot 2; 127 everything; 128 the first level found
// of each list, past the load and save switches.
#pragma once

#include <cstdint>
#include <functional>

#include "com/hresult.h"
#include "geometry.h"

namespace prism {

inline constexpr uint32_t kFirstLevelFound = 128;

struct LodSwitches {
  uint32_t overrides = 0;   // ENABLE_LOD_OVERRIDES
  uint32_t loadMask = 127;  // ENABLE_LOD_LOAD_MASK
  uint32_t saveMask = 7;    // ENABLE_LOD_SAVE_MASK
};
// The switches as the module read them at start-up.
LodSwitches StartupLodSwitches();

uint32_t EffectiveLoadMask(uint32_t requested, const LodSwitches& switches = StartupLodSwitches());
uint32_t EffectiveSaveMask(uint32_t requested, const LodSwitches& switches = StartupLodSwitches());

// Frees the lists of the slots whose bit 1 << s is set, in every live cache.
using CachePurge = std::function<void(uint32_t slot_bits)>;

// Run by every load after its mask: under low memory (the flag, or less than 92 MiB of address space
// free) and under 256 MiB the load is refused with E_FAIL, purging once per pressure band (the latch
// below) and giving allocator memory back; under 512 MiB only the most detailed requested slot stays.
// A mask left empty refuses; a load that passes clears the latch.
HRESULT ApplyMemoryPolicy(uint32_t* mask, const CachePurge& purge);
// The same, purging the live render caches.
HRESULT ApplyMemoryPolicy(uint32_t* mask);
bool PurgeLatched();
void ClearPurgeLatch();

// The detail factor of slot `slot` for a cache of this box (null: no box): (4^slot, at most 32) × 64
// over the box's size, at most 1e6; the size is the diagonal, or half of the diagonal and the middle
// extent for a long thin box, and 256 without a box or for a degenerate one.
double DetailFactor(const Box* box, int slot);

}  // namespace prism
