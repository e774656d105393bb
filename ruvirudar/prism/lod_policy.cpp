#include "lod_policy.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "memory_services.h"
#include "render_cache.h"
#include "startup_settings.h"

namespace prism {

namespace {
constexpr uint32_t kSlotBits = 1 | 2 | 4;
constexpr uint32_t kLowMemoryFree = 0x5C00000;
constexpr uint32_t kRefuseFree = 0x10000000;
constexpr uint32_t kSingleSlotFree = 0x20000000;
constexpr uint32_t kPurgeAllSlots = 0x7F;
constexpr uint32_t kPurgeCoarseSlots = 0x39;  // slots 0, 3, 4 and 5

std::atomic<bool> g_purgeLatch{false};

void PurgeOnce(const CachePurge& purge, uint32_t slot_bits) {
  if (g_purgeLatch.exchange(true)) return;
  if (purge) purge(slot_bits);
}
}  // namespace

LodSwitches StartupLodSwitches() {
  const StartupValues& v = StartupSettings();
  return LodSwitches{v.lodOverrides, v.lodLoadMask, v.lodSaveMask};
}

uint32_t EffectiveLoadMask(uint32_t requested, const LodSwitches& switches) {
  if (requested == kFirstLevelFound) return requested;
  if (switches.loadMask != 127) return switches.loadMask & kSlotBits;
  if (switches.overrides) return requested | 3;
  return requested;
}

uint32_t EffectiveSaveMask(uint32_t requested, const LodSwitches& switches) {
  if (switches.overrides && requested == 6) return switches.saveMask & kSlotBits;
  return requested;
}

HRESULT ApplyMemoryPolicy(uint32_t* mask, const CachePurge& purge) {
  bool low = IsLowMemory();
  uint32_t free = FreeAddressSpace();
  if (low || free < kLowMemoryFree) {
    PurgeOnce(purge, kPurgeAllSlots);
    SetLowMemory(true);
    MinimizeAllAllocators();
    return E_FAIL;
  }
  if (free < kRefuseFree) {
    PurgeOnce(purge, kPurgeCoarseSlots);
    MinimizeAllAllocators();
    return E_FAIL;
  }
  if (free < kSingleSlotFree) {
    if (*mask & 4) *mask &= ~3u;
    if (*mask & 2) *mask &= ~1u;
  }
  if (*mask == 0) return E_FAIL;
  g_purgeLatch = false;
  return S_OK;
}

HRESULT ApplyMemoryPolicy(uint32_t* mask) {
  return ApplyMemoryPolicy(mask, [](uint32_t slot_bits) { PurgeCaches(slot_bits); });
}

bool PurgeLatched() { return g_purgeLatch; }
void ClearPurgeLatch() { g_purgeLatch = false; }

double DetailFactor(const Box* box, int slot) {
  double size = 256;
  if (box) {
    double e[3];
    for (int i = 0; i < 3; ++i) e[i] = std::fabs(box->max[i] - box->min[i]);
    double d = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    std::sort(e, e + 3);
    double m = (e[0] < e[1] && e[1] < e[2]) ? e[1] : (e[0] + e[2]) / 2;
    size = 5 * m < d ? (m + d) / 2 : d;
    if (size < 1e-6) size = 256;
  }
  double k = slot >= 3 ? 32 : std::pow(4.0, std::max(slot, 0));
  return std::min(k * 64 / size, 1000000.0);
}

}  // namespace prism
