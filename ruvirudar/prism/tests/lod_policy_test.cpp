/*
 * Drives the memory policy, the level masks and the detail factor with fixed numbers. The fixture
 * swaps the free address space measure for a constant and records purge bits instead of purging,
 * so each pressure band can be entered at will. The low-memory flag, the purge latch and the
 * measure outlive a single test, which is why they are put back on both sides of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lod_policy.h"
#include "block_pools.h"
#include "memory_services.h"
#include "render_cache.h"

namespace prism {
namespace {

class MemoryPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPurgeLatch();
    SetLowMemory(false);
  }
  void TearDown() override {
    SetFreeAddressSpaceMeasure({});
    SetLowMemory(false);
    ClearPurgeLatch();
  }
  void Free(uint64_t bytes) {
    // Captured by value: the measure is called long after this function has returned.
    SetFreeAddressSpaceMeasure([bytes] { return bytes; });
  }
  // The answer and the mask left of one load, and the purges it made.
  HRESULT Load(uint32_t* mask) {
    return ApplyMemoryPolicy(mask, [this](uint32_t bits) { purges.push_back(bits); });
  }
  std::vector<uint32_t> purges;
};

// 0x18000000 is 384 MiB. Of the low three bits the highest one set survives, so 127 leaves 4 there
// and 3 becomes 2. An empty mask fails even with 1 GiB free, and that refusal purges nothing.
TEST_F(MemoryPolicyTest, UnderHalfAGigabyteOnlyTheMostDetailedSlotStays) {
  Free(0x18000000);
  uint32_t all = 127, two = 3;
  EXPECT_EQ(Load(&all), S_OK);
  EXPECT_EQ(all & 7, 4u);
  EXPECT_EQ(Load(&two), S_OK);
  EXPECT_EQ(two, 2u);
  Free(0x40000000);
  uint32_t first = kFirstLevelFound, none = 0;
  EXPECT_EQ(Load(&first), S_OK);
  EXPECT_EQ(first, kFirstLevelFound);
  EXPECT_EQ(Load(&none), E_FAIL);
  EXPECT_TRUE(purges.empty());
}

// At 128 MiB the first refusal purges 0x39 and sets the latch, so the second adds nothing. The
// load that passes at 1 GiB clears the latch, which lets the 80 MiB band purge once more, now with
// 0x7F.
TEST_F(MemoryPolicyTest, PressureBandsPurgeOnceUntilALoadPasses) {
  Free(0x08000000);
  uint32_t mask = 127;
  EXPECT_EQ(Load(&mask), E_FAIL);
  EXPECT_EQ(Load(&mask), E_FAIL);
  EXPECT_EQ(purges, std::vector<uint32_t>{0x39});
  EXPECT_FALSE(IsLowMemory());
  Free(0x40000000);
  EXPECT_EQ(Load(&mask), S_OK);
  EXPECT_FALSE(PurgeLatched());

  Free(0x5000000);  // under 92 MiB: low memory, which stays set
  EXPECT_EQ(Load(&mask), E_FAIL);
  EXPECT_TRUE(IsLowMemory());
  Free(0x40000000);
  // The low-memory flag outweighs the measure: 1 GiB is free, yet the load is refused, and the
  // latch still holds back a third purge.
  EXPECT_EQ(Load(&mask), E_FAIL);
  EXPECT_EQ(purges, (std::vector<uint32_t>{0x39, 0x7F}));
}

TEST_F(MemoryPolicyTest, RefusedLoadPurgesTheCoarseSlotsOfLiveCaches) {
  CreatePrimitivePools();
  auto cache = lumen::ComPtr<RenderCacheInfo>::Adopt(new RenderCacheInfo());
  for (int s = 0; s < 3; ++s) cache->Slot(s)->faces = NewPrimitiveNode();
  Free(0x08000000);
  uint32_t mask = 127;
  EXPECT_EQ(ApplyMemoryPolicy(&mask), E_FAIL);
  EXPECT_FALSE(cache->Slot(0)->faces);  // 0x39: slots 0, 3, 4 and 5
  EXPECT_TRUE(cache->Slot(1)->faces);
  EXPECT_TRUE(cache->Slot(2)->faces);
}

// With the first switch at 1 and a load mask of 127, requests 4 and 6 both load 7; a load mask of
// 4 gives 4 either way. A save mask of 7 keeps the request, while 5 turns a request of 6 into 5,
// not into 6 & 5 = 4. kFirstLevelFound passes through untouched.
TEST(LodMaskTest, SwitchesShapeTheLoadAndSaveMasks) {
  struct Case {
    LodSwitches switches;
    uint32_t requested, load, save;
  } cases[] = {
      {{0, 127, 7}, 6, 6, 6},
      {{1, 127, 7}, 4, 7, 4},
      {{1, 127, 5}, 6, 7, 5},
      {{0, 4, 7}, 127, 4, 127},
      {{1, 4, 7}, 127, 4, 127},
      {{1, 12, 7}, kFirstLevelFound, kFirstLevelFound, kFirstLevelFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EffectiveLoadMask(c.requested, c.switches), c.load) << c.requested;
    EXPECT_EQ(EffectiveSaveMask(c.requested, c.switches), c.save) << c.requested;
  }
}

// The box lies off the origin in y and z, so a factor computed from coordinates instead of extents
// would show.
Box Extents(double x, double y, double z) {
  Box b;
  b.min[0] = -x / 2, b.max[0] = x / 2;
  b.min[1] = 1, b.max[1] = 1 + y;
  b.min[2] = -z, b.max[2] = 0;
  return b;
}

TEST(DetailFactorTest, SizesOfTheBox) {
  // Without a box the size counts as 256: slots 2, 0 and 5 give 1024, 64 and 2048 over 256.
  EXPECT_DOUBLE_EQ(DetailFactor(nullptr, 2), 4.0);
  EXPECT_DOUBLE_EQ(DetailFactor(nullptr, 0), 0.25);
  EXPECT_DOUBLE_EQ(DetailFactor(nullptr, 5), 32 * 64 / 256.0);
  Box flat = Extents(10, 1, 1);  // m = 5.5, 5m exceeds the diagonal: the size is the diagonal
  EXPECT_NEAR(DetailFactor(&flat, 1), 256 / std::sqrt(102.0), 1e-12);
  // Here 5m is 5, well below the diagonal of about 100.006, so the two are averaged.
  Box thin = Extents(100, 1, 0.5);  // m = 1: half of m and the diagonal
  double size = (1 + std::sqrt(10001.25)) / 2;
  EXPECT_NEAR(size, 50.503, 1e-3);
  EXPECT_NEAR(DetailFactor(&thin, 0), 64 / size, 1e-12);
  // A size of zero or close to it answers 1 instead of a huge quotient.
  Box point;
  EXPECT_DOUBLE_EQ(DetailFactor(&point, 1), 1.0);
  Box tiny = Extents(1e-9, 1e-9, 0);
  EXPECT_DOUBLE_EQ(DetailFactor(&tiny, 1), 1.0);
  // The diagonal is about 1.73e-5, and 1024 over that is near 5.9e7, so the answer stops at the
  // cap of 1000000.
  Box small = Extents(1e-5, 1e-5, 1e-5);
  EXPECT_DOUBLE_EQ(DetailFactor(&small, 2), 1000000.0);
}

}  // namespace
}  // namespace prism
