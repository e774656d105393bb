// The settings the component reads once when its module starts, with their defaults, and the one
// explicit start-up and shut-down of its static objects, built and torn down in a fixed order.
#pragma once

#include <cstdint>
#include <string>

namespace prism {

struct StartupValues {
  // Read by the facet path and its services.
  bool disableMMF = false;
  bool memoryAllocatorMap = true;
  bool allocateTopDown = true;
  bool memoryAllocatorDebugLevel = false;
  uint32_t conservativeThreshold = 384;
  bool allocateConservatively = false;
  uint32_t enableMemoryConservation = 1;
  std::string mmfDirectory;
  bool renderCacheInfoMap = true;
  uint32_t lodOverrides = 0;
  uint32_t lodLoadMask = 127;
  uint32_t lodSaveMask = 7;
  bool traceRegistryLookups = false;
  uint32_t optimizeMemory = 1;
  uint32_t optimizeMemoryDebug = 0;
  // Read, not consulted here.
  double maximumCullingRatio = 0.2;
  bool directRegistry = false;
};
const StartupValues& StartupSettings();

// Reads the settings and builds the static objects (shared private heap, pools, the allocators
// "BOUNDARY", "OGL", "JRenderEx" and "GDATA", the memory handler); a second call does nothing until
// ModuleShutdown, which tears them down in reverse order (the heap and the pools stay).
void ModuleStartup();
void ModuleShutdown();
bool ModuleStarted();

class JMemAllocator;
// The allocators of the module (null before start-up).
JMemAllocator* GDataAllocator();
JMemAllocator* BoundaryAllocator();

}  // namespace prism
