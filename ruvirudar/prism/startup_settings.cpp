#include "startup_settings.h"

#include <functional>
#include <vector>

#include "block_pools.h"
#include "class_factory_cache.h"
#include "context_pool.h"
#include "memory_services.h"
#include "product_registry.h"
#include "registry_setting.h"
#include "section_allocator.h"
#include "settings_readers.h"

namespace prism {
namespace {

StartupValues g_values;
bool g_started = false;
std::vector<std::function<void()>> g_teardown;
JMemAllocator* g_gdata = nullptr;
JMemAllocator* g_boundary = nullptr;
JMemAllocator* g_extra = nullptr;
JMemAllocator* g_ogl = nullptr;
JMemAllocator* g_renderEx = nullptr;

void ReadSettings() {
  StartupValues v;
  v.traceRegistryLookups = ReadRenderFlag("TraceRegistryLookups", 0);
  SetTraceRegistryLookups(v.traceRegistryLookups);
  v.disableMMF = ReadRenderFlag("DisableMMF", 0);
  v.memoryAllocatorMap = ReadRenderFlag("MemoryAllocatorMap", 1);
  v.allocateTopDown = ReadRenderFlag("AllocateTopDown", 1);
  v.memoryAllocatorDebugLevel = ReadRenderFlag("MemoryAllocatorDebugLevel", 0);
  v.conservativeThreshold = ReadRenderInteger("ConservativeThreshold", 384);
  v.allocateConservatively = v.conservativeThreshold <= 9 ? true : ReadRenderFlag("AllocateConservatively", 0);
  v.enableMemoryConservation = ReadDebugSwitch("ENABLE_MEMORY_CONSERVATION", 1);
  v.renderCacheInfoMap = ReadRenderFlag("RenderCacheInfoMap", 1);
  v.lodOverrides = ReadDebugSwitch("ENABLE_LOD_OVERRIDES", 0);
  v.lodLoadMask = ReadDebugSwitch("ENABLE_LOD_LOAD_MASK", 127);
  v.lodSaveMask = ReadDebugSwitch("ENABLE_LOD_SAVE_MASK", 7);
  v.optimizeMemory = ReadProductSwitch("OPTIMIZE_MEMORY", 1);
  v.optimizeMemoryDebug = ReadProductSwitch("OPTIMIZE_MEMORY_DEBUG", 0);
  v.maximumCullingRatio = ReadRenderInteger("MaximumCullingRatio", 20) / 100.0;
  v.directRegistry = NamedRenderFlag(u"DirectRegistry", 0).value;
  g_values = v;

  MemorySettings& memory = CurrentMemorySettings();
  memory.disableMMF = v.disableMMF;
  memory.memoryAllocatorMap = v.memoryAllocatorMap;
  memory.allocateTopDown = v.allocateTopDown;
  memory.memoryAllocatorDebugLevel = v.memoryAllocatorDebugLevel;
  memory.conservativeThreshold = v.conservativeThreshold;
  memory.allocateConservatively = v.allocateConservatively;
  memory.enableMemoryConservation = v.enableMemoryConservation;
  ProcessMemoryState().conservativeMode = v.allocateConservatively;
}

JMemAllocator* MakeAllocator(uint32_t size, const char* name) {
  auto* allocator = new JMemAllocator(size, name);
  g_teardown.push_back([allocator] { allocator->Release(); });
  return allocator;
}

}  // namespace

const StartupValues& StartupSettings() { return g_values; }
bool ModuleStarted() { return g_started; }
JMemAllocator* GDataAllocator() { return g_gdata; }
JMemAllocator* BoundaryAllocator() { return g_boundary; }

void ModuleStartup() {
  if (g_started) return;
  g_started = true;
  ReadSettings();
  SharedPrivateHeap();
  CreatePrimitivePools();
  g_boundary = MakeAllocator(0x200000, "BOUNDARY");
  g_extra = MakeAllocator(0x200000, nullptr);
  g_ogl = MakeAllocator(0x400000, "OGL");
  g_renderEx = MakeAllocator(0x1000000, "JRenderEx");
  g_gdata = MakeAllocator(0x200000, "GDATA");
  PoolInit();
  g_teardown.push_back([] { PoolDrain(); });
  g_teardown.push_back([] { TeardownClassFactoryCache(); });
}

void ModuleShutdown() {
  if (!g_started) return;
  while (!g_teardown.empty()) {
    auto step = std::move(g_teardown.back());
    g_teardown.pop_back();
    step();
  }
  g_gdata = g_boundary = g_extra = g_ogl = g_renderEx = nullptr;
  g_started = false;
}

}  // namespace prism
