#include "memory_services.h"

#include <set>

#include "kernel/heap.h"
#include "kernel/virtual_memory.h"
#include "section_allocator.h"

namespace prism {
namespace {

std::function<uint64_t()> g_measure;
std::set<JMemAllocator*>* g_registry = nullptr;

uint64_t SystemMeasure() {
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  uint64_t memory = status.dwAvailPageFile;
  uint64_t space = status.dwAvailVirtual;
  return memory < space ? memory : space;
}

}  // namespace

MemorySettings& CurrentMemorySettings() {
  static MemorySettings settings;
  return settings;
}

MemoryState& ProcessMemoryState() {
  static MemoryState state;
  return state;
}

HANDLE SharedPrivateHeap() {
  MemoryState& state = ProcessMemoryState();
  if (!state.sharedPrivateHeap) state.sharedPrivateHeap = HeapCreate(0, 0x10000, 0);
  return state.sharedPrivateHeap;
}

bool IsLowMemory() { return ProcessMemoryState().lowMemory; }
void SetLowMemory(bool on) { ProcessMemoryState().lowMemory = on; }

uint32_t FreeAddressSpace() {
  uint64_t free = g_measure ? g_measure() : SystemMeasure();
  return free > 0xC0000000ull ? 0xC0000000u : static_cast<uint32_t>(free);
}

void SetFreeAddressSpaceMeasure(std::function<uint64_t()> measure) { g_measure = std::move(measure); }

void RegisterAllocator(JMemAllocator* allocator) {
  if (!CurrentMemorySettings().memoryAllocatorMap) return;
  if (!g_registry) g_registry = new std::set<JMemAllocator*>;
  g_registry->insert(allocator);
}

void UnregisterAllocator(JMemAllocator* allocator) {
  if (!g_registry) return;
  g_registry->erase(allocator);
  if (g_registry->empty()) {
    delete g_registry;
    g_registry = nullptr;
  }
}

size_t RegisteredAllocatorCount() { return g_registry ? g_registry->size() : 0; }

int MinimizeAllAllocators() {
  if (g_registry)
    for (JMemAllocator* allocator : *g_registry) allocator->HeapMinimize();
  return 0;
}

uint64_t ReservedBytesOfAllAllocators() {
  uint64_t total = 0;
  if (g_registry)
    for (JMemAllocator* allocator : *g_registry) total += allocator->GetSize(nullptr);
  return total;
}

}  // namespace prism
