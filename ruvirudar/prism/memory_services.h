// The process-wide memory state around the section allocators: the shared private heap, the total
// of all sections, the low-memory flag and the conservative mode, the settings the allocators read
// at module load, the free address-space measure and the registry of live allocators.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kernel/wintypes.h"

namespace prism {

class JMemAllocator;

struct MemorySettings {
  bool disableMMF = false;
  bool memoryAllocatorMap = true;
  bool allocateTopDown = true;
  bool memoryAllocatorDebugLevel = false;
  uint32_t conservativeThreshold = 384;  // MB
  bool allocateConservatively = false;
  uint32_t enableMemoryConservation = 1;
};
MemorySettings& CurrentMemorySettings();

struct MemoryState {
  HANDLE sharedPrivateHeap = nullptr;
  uint64_t sectionBytesTotal = 0;
  bool lowMemory = false;
  bool conservativeMode = false;
  uintptr_t topDownHint = 0;
  int createFileFailures = 0;
  int createMappingFailures = 0;
  int mapViewFailures = 0;
};
MemoryState& ProcessMemoryState();

// The shared private heap (64 KB initial, growable), made on first use or by the module start-up.
HANDLE SharedPrivateHeap();

bool IsLowMemory();
void SetLowMemory(bool on);

// The address space the process can still take: the least of its RLIMIT_AS headroom and the
// memory the system has available (physical plus swap), capped at 0xC0000000; 0 when unknown. On
// a 64-bit process the address space itself is never the limit, so memory is what is measured. A
// test may put another measure in place (an empty function restores this one).
uint32_t FreeAddressSpace();
void SetFreeAddressSpaceMeasure(std::function<uint64_t()> measure);

void RegisterAllocator(JMemAllocator* allocator);
void UnregisterAllocator(JMemAllocator* allocator);
size_t RegisteredAllocatorCount();
int MinimizeAllAllocators();
uint64_t ReservedBytesOfAllAllocators();

}  // namespace prism
