/*
 * Runs ModuleStartup against the registry and checks the settings it derives, the allocators it
 * builds and what ModuleShutdown takes down. Values have to be stored before start-up, because
 * that is when they are read and copied into the process-wide memory settings.
 */
#include <gtest/gtest.h>

#include "block_pools.h"
#include "memory_services.h"
#include "registry/registry.h"
#include "section_allocator.h"
#include "settings_readers.h"
#include "startup_settings.h"

namespace prism {
namespace {

// Creates the key if it is missing. A failed ASSERT leaves only this helper, not the calling test.
void StoreRender(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Daridarider Solutions\\Ruvir Udar\\Render", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { memory_ = CurrentMemorySettings(), state_ = ProcessMemoryState(); }
  void TearDown() override {
    // Runs even after a test has shut the module down itself, so a repeated shutdown must be
    // harmless.
    ModuleShutdown();
    CurrentMemorySettings() = memory_;
    ProcessMemoryState().conservativeMode = state_.conservativeMode;
  }
  MemorySettings memory_;
  MemoryState state_;
};

TEST_F(StartupTest, EmptyRegistryGivesEveryDefault) {
  ModuleStartup();
  const StartupValues& v = StartupSettings();
  EXPECT_FALSE(v.disableMMF);
  EXPECT_TRUE(v.memoryAllocatorMap);
  EXPECT_TRUE(v.allocateTopDown);
  EXPECT_FALSE(v.memoryAllocatorDebugLevel);
  EXPECT_EQ(v.conservativeThreshold, 384u);
  EXPECT_FALSE(v.allocateConservatively);
  EXPECT_EQ(v.enableMemoryConservation, 1u);
  EXPECT_TRUE(v.renderCacheInfoMap);
  EXPECT_EQ(v.lodOverrides, 0u);
  EXPECT_EQ(v.lodLoadMask, 127u);
  EXPECT_EQ(v.lodSaveMask, 7u);
  EXPECT_FALSE(v.traceRegistryLookups);
  EXPECT_EQ(v.optimizeMemory, 1u);
  EXPECT_EQ(v.optimizeMemoryDebug, 0u);
  EXPECT_DOUBLE_EQ(v.maximumCullingRatio, 0.2);
  EXPECT_FALSE(ProcessMemoryState().conservativeMode);
  // The static objects are in place; a second start-up builds nothing more.
  ASSERT_TRUE(GDataAllocator());
  EXPECT_STREQ(GDataAllocator()->GetName(), "GDATA");
  EXPECT_STREQ(BoundaryAllocator()->GetName(), "BOUNDARY");
  // Later counts are compared with this one, since the registry of allocators is shared by the
  // process.
  size_t allocators = RegisteredAllocatorCount();
  ModuleStartup();
  EXPECT_EQ(RegisteredAllocatorCount(), allocators);
  EXPECT_TRUE(AllocPrimitive());
  // Reading wrote nothing.
  HKEY key = nullptr;
  // Even the parent key must be absent, so start-up may not create keys while looking for values.
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Daridarider Solutions", 0, KEY_READ, &key), ERROR_SUCCESS);
  ModuleShutdown();
  // Start-up owns five registered allocators, and shutdown removes them all.
  EXPECT_EQ(RegisteredAllocatorCount(), allocators - 5);
  EXPECT_FALSE(GDataAllocator());
}

// The culling ratio is stored as a percentage, so 50 reads as 0.5. A threshold of 5 turns
// conservative allocation on, where the default of 384 leaves it off.
TEST_F(StartupTest, StoredValuesTakeEffect) {
  StoreRender("MaximumCullingRatio", 50);
  StoreRender("ConservativeThreshold", 5);
  StoreRender("DisableMMF", 1);
  ModuleStartup();
  EXPECT_DOUBLE_EQ(StartupSettings().maximumCullingRatio, 0.5);
  EXPECT_TRUE(StartupSettings().allocateConservatively);
  EXPECT_TRUE(ProcessMemoryState().conservativeMode);
  EXPECT_TRUE(CurrentMemorySettings().disableMMF);
  void* block = GDataAllocator()->Alloc(10);
  EXPECT_EQ(GDataAllocator()->GetSize(block), 0u);  // passed to the run-time heap
  // Has to come before TearDown, as the shutdown there removes the allocator.
  GDataAllocator()->Free(block);
}

}  // namespace
}  // namespace prism
