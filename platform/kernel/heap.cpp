/*
 * Implements Win32 heaps on top of malloc, with each heap recording its blocks and their requested
 * sizes. A heap handle is the address of its Heap record and is accepted only while listed in a
 * global set, which has its own mutex; each heap's mutex then guards its blocks and byte count.
 * HeapDestroy must be the last call on a heap, as it frees the remaining blocks and the record
 * itself.
 */
#include "heap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Heap {
  std::mutex mutex;
  std::unordered_map<void*, size_t> blocks;
  // The sum of the sizes in blocks; each change to the map must adjust it too.
  size_t used = 0;
  size_t maximum = 0;
};

std::mutex g_heapsMutex;
std::unordered_set<Heap*>& Heaps() {
  static auto* heaps = new std::unordered_set<Heap*>;
  return *heaps;
}

// Takes g_heapsMutex itself, so it must not be called with that mutex held.
Heap* Find(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_heapsMutex);
  auto* heap = static_cast<Heap*>(handle);
  if (!Heaps().count(heap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return heap;
}

bool Fits(const Heap& heap, size_t more) {
  // A maximum of 0 means no limit. Subtracting avoids the overflow that used + more could cause:
  // with maximum 100 and used 60, 40 more fits and 41 does not.
  return heap.maximum == 0 || (more <= heap.maximum && heap.used <= heap.maximum - more);
}

}  // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximum_size) {
  auto* heap = new Heap;
  heap->maximum = maximum_size;
  std::lock_guard<std::mutex> lock(g_heapsMutex);
  Heaps().insert(heap);
  return heap;
}

BOOL HeapDestroy(HANDLE handle) {
  Heap* heap = Find(handle);
  if (!heap) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_heapsMutex);
    Heaps().erase(heap);
  }
  for (auto& [block, size] : heap->blocks) std::free(block);
  delete heap;
  return TRUE;
}

LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  Heap* heap = Find(handle);
  if (!heap) return nullptr;
  std::lock_guard<std::mutex> lock(heap->mutex);
  if (!Fits(*heap, bytes)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* block = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  heap->blocks[block] = bytes;
  heap->used += bytes;
  return block;
}

LPVOID HeapReAlloc(HANDLE handle, DWORD flags, LPVOID block, SIZE_T bytes) {
  Heap* heap = Find(handle);
  if (!heap) return nullptr;
  std::lock_guard<std::mutex> lock(heap->mutex);
  auto it = heap->blocks.find(block);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t old = it->second;
  if (bytes > old && !Fits(*heap, bytes - old)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Growth in place is always refused. Shrinking only lowers the recorded size, so 100 to 30 takes
  // 70 off used.
  if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
    if (bytes > old) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    it->second = bytes;
    heap->used -= old - bytes;
    return block;
  }
  // On failure realloc leaves the old block alone, and the records still describe it.
  void* moved = std::realloc(block, bytes ? bytes : 1);
  if (!moved) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & HEAP_ZERO_MEMORY) && bytes > old) std::memset(static_cast<char*>(moved) + old, 0, bytes - old);
  // Erase before inserting: realloc may return the same address, and the reverse order would then
  // delete the new record.
  heap->blocks.erase(it);
  heap->blocks[moved] = bytes;
  heap->used = heap->used - old + bytes;
  return moved;
}

BOOL HeapFree(HANDLE handle, DWORD, LPVOID block) {
  if (!block) return TRUE;
  Heap* heap = Find(handle);
  if (!heap) return FALSE;
  std::lock_guard<std::mutex> lock(heap->mutex);
  auto it = heap->blocks.find(block);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->used -= it->second;
  heap->blocks.erase(it);
  std::free(block);
  return TRUE;
}

SIZE_T HeapSize(HANDLE handle, DWORD, LPCVOID block) {
  Heap* heap = Find(handle);
  if (!heap) return static_cast<SIZE_T>(-1);
  std::lock_guard<std::mutex> lock(heap->mutex);
  // Failure is -1 because 0 is a valid size for an empty block.
  auto it = heap->blocks.find(const_cast<void*>(block));
  return it == heap->blocks.end() ? static_cast<SIZE_T>(-1) : it->second;
}

SIZE_T HeapCompact(HANDLE handle, DWORD) {
  Heap* heap = Find(handle);
  if (!heap) return 0;
  std::lock_guard<std::mutex> lock(heap->mutex);
  // Nothing is compacted; the result is the room left under the limit, or a fixed value without
  // one.
  return heap->maximum ? heap->maximum - heap->used : static_cast<SIZE_T>(0x7FFFFFFF);
}

HANDLE GetProcessHeap() {
  // Created once on first use, without a limit, so every caller shares the same handle.
  static HANDLE heap = HeapCreate(0, 0, 0);
  return heap;
}
