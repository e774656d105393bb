/*
 * Implements the Global and Local memory calls as thin wrappers over one shared set of functions,
 * so both families see the same blocks. Each block has a Block record, found through a map from
 * handle to record; a second map leads from the address of the data back to the handle. One mutex
 * guards both maps and the records in them, and whatever moves, discards or frees data must update
 * the maps with it. Discarding drops the data but keeps the record, which is why a moveable handle
 * outlives its memory.
 */
#include "global_memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

constexpr SIZE_T kMaxBlock = 0x7FFFFFFF;

struct Block {
  void* data = nullptr;  // null while discarded
  // The size asked for, not what malloc really reserved; ReAlloc relies on it to know where old
  // contents end.
  SIZE_T size = 0;
  bool moveable = false;
  bool discardable = false;
  bool shared = false;
  unsigned lock_count = 0;
};

// Fixed blocks are named by their address. Moveable ones by the address of their Block record, which
// is never the address of any block's memory, so the two kinds of handle cannot be confused.
struct Heap {
  std::mutex mutex;
  // Holds every live block, discarded ones included, while handle_of_data has an entry only for
  // blocks that have data.
  std::unordered_map<uintptr_t, Block*> by_handle;
  std::unordered_map<uintptr_t, uintptr_t> handle_of_data;
};

Heap& TheHeap() {
  // Never deleted, so memory calls made from static destructors still find the maps.
  static Heap* heap = new Heap;
  return *heap;
}

// The block of a handle; none is ERROR_INVALID_HANDLE.
Block* Find(Heap& heap, HGLOBAL handle) {
  // The caller must already hold heap.mutex. The handle is only compared as a number here, so an
  // unknown value is never dereferenced.
  auto it = heap.by_handle.find(reinterpret_cast<uintptr_t>(handle));
  if (it != heap.by_handle.end()) return it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

void* AllocateData(SIZE_T size, bool zero) {
  // Size 0 becomes one byte because malloc(0) may return null, which callers would take for a
  // failure and Block for a discarded block.
  void* data = zero ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
  return data;
}

HGLOBAL Alloc(UINT flags, SIZE_T size) {
  if (size > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* block = new Block;
  block->moveable = (flags & GMEM_MOVEABLE) != 0;
  block->discardable = block->moveable && (flags & GMEM_DISCARDABLE);
  block->shared = (flags & GMEM_DDESHARE) != 0;
  // A moveable block of size 0 starts without data. A fixed one still needs an allocation, since
  // its address is its handle.
  if (!(block->moveable && size == 0)) {
    block->data = AllocateData(size, flags & GMEM_ZEROINIT);
    if (!block->data) {
      delete block;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block->size = size;
  }
  uintptr_t handle = block->moveable ? reinterpret_cast<uintptr_t>(block) : reinterpret_cast<uintptr_t>(block->data);
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> lock(heap.mutex);
  heap.by_handle[handle] = block;
  if (block->data) heap.handle_of_data[reinterpret_cast<uintptr_t>(block->data)] = handle;
  return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID Lock(HGLOBAL handle) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, handle);
  if (!block) return nullptr;
  if (!block->data) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  // The count stops at 255 so that it fits the low byte that Flags reports. Fixed blocks stay at
  // 0.
  if (block->moveable && block->lock_count < GMEM_LOCKCOUNT) ++block->lock_count;
  return block->data;
}

BOOL Unlock(HGLOBAL handle) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, handle);
  if (!block) return FALSE;
  if (!block->moveable) return TRUE;  // fixed memory has no lock count to lower
  if (block->lock_count == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // Reaching 0 also returns FALSE, so the last error is cleared to tell this success from a failed
  // call.
  if (--block->lock_count > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T Size(HGLOBAL handle) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, handle);
  if (!block) return 0;
  return block->data ? block->size : 0;
}

HGLOBAL ReAlloc(HGLOBAL handle, SIZE_T size, UINT flags) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, handle);
  if (!block) return nullptr;
  // Handled before the size checks because size has no meaning here. A fixed block is left as it
  // is and still counts as success.
  if (flags & GMEM_MODIFY) {
    if (block->moveable) block->discardable = (flags & GMEM_DISCARDABLE) != 0;
    return handle;
  }
  if (size > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (size == 0 && block->moveable && (flags & GMEM_MOVEABLE)) {
    // A locked block has callers using its address, so its data may not be dropped.
    if (block->lock_count > 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (block->data) {
      heap.handle_of_data.erase(reinterpret_cast<uintptr_t>(block->data));
      std::free(block->data);
      block->data = nullptr;
      block->size = 0;
    }
    return handle;
  }
  bool zero = (flags & GMEM_ZEROINIT) != 0;
  // Only a moveable block can be without data, so the handle stays the same and just the address
  // entry is new. Size 0 without GMEM_MOVEABLE also lands here and leaves an empty block that is
  // no longer discarded.
  if (!block->data) {
    block->data = AllocateData(size, zero);
    if (!block->data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block->size = size;
    heap.handle_of_data[reinterpret_cast<uintptr_t>(block->data)] = reinterpret_cast<uintptr_t>(handle);
    return handle;
  }
  // Memory that callers hold by its address may only move when they allowed it.
  bool may_move = (block->moveable && block->lock_count == 0) || (flags & GMEM_MOVEABLE);
  // Shrinking, or growing into room malloc already reserved, keeps the address, so it is allowed
  // even for locked and fixed blocks. Zeroing starts at the recorded size: a block cut from 100 to
  // 40 bytes and then grown to 80 gets bytes 40 to 79 cleared.
  if (size <= block->size || malloc_usable_size(block->data) >= size) {
    if (zero && size > block->size) std::memset(static_cast<char*>(block->data) + block->size, 0, size - block->size);
    block->size = size;
    return handle;
  }
  if (!may_move) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The old data is released only after this succeeds, so on failure the block and its handle
  // remain valid.
  void* moved = std::malloc(size);
  if (!moved) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Here size is larger than block->size, so the copy fits and the subtraction below cannot wrap.
  std::memcpy(moved, block->data, block->size);
  if (zero) std::memset(static_cast<char*>(moved) + block->size, 0, size - block->size);
  heap.handle_of_data.erase(reinterpret_cast<uintptr_t>(block->data));
  std::free(block->data);
  block->data = moved;
  block->size = size;
  uintptr_t new_handle = reinterpret_cast<uintptr_t>(handle);
  if (!block->moveable) {
    // A fixed block's handle is its address, so the handle changes with it.
    heap.by_handle.erase(new_handle);
    new_handle = reinterpret_cast<uintptr_t>(moved);
    heap.by_handle[new_handle] = block;
  }
  // Stored last because new_handle is settled only above: the unchanged handle for a moveable
  // block, the new address for a fixed one.
  heap.handle_of_data[reinterpret_cast<uintptr_t>(moved)] = new_handle;
  return reinterpret_cast<HGLOBAL>(new_handle);
}

HGLOBAL Free(HGLOBAL handle) {
  Block* block = nullptr;
  {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    block = Find(heap, handle);
    if (!block) return handle;
    heap.by_handle.erase(reinterpret_cast<uintptr_t>(handle));
    // Both entries must go before the memory is freed. Otherwise another thread could be given the
    // same address by malloc and register it, and this erase would remove its entry.
    if (block->data) heap.handle_of_data.erase(reinterpret_cast<uintptr_t>(block->data));
  }
  std::free(block->data);
  delete block;
  return nullptr;
}

// The caller passes its own discardable bits because the two families differ: 0x0100 for global,
// 0x0F00 for local.
UINT Flags(HGLOBAL handle, UINT discardable_flag) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, handle);
  if (!block) return GMEM_INVALID_HANDLE;
  UINT flags = block->lock_count & GMEM_LOCKCOUNT;
  if (block->discardable) flags |= discardable_flag;
  if (block->moveable && !block->data) flags |= GMEM_DISCARDED;
  if (block->shared) flags |= GMEM_DDESHARE;
  return flags;
}

HGLOBAL HandleOf(LPCVOID address) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> lock(heap.mutex);
  // Matches only the exact start of a block's data; an address inside a block, or one from before
  // a move, is not found.
  auto it = heap.handle_of_data.find(reinterpret_cast<uintptr_t>(address));
  if (it == heap.handle_of_data.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(it->second);
}

// The local flags differ from the global ones only in the discardable bits.
UINT FromLocal(UINT flags) { return (flags & ~LMEM_DISCARDABLE) | ((flags & LMEM_DISCARDABLE) ? GMEM_DISCARDABLE : 0); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) { return Alloc(flags, size); }
LPVOID GlobalLock(HGLOBAL memory) { return Lock(memory); }
BOOL GlobalUnlock(HGLOBAL memory) { return Unlock(memory); }
SIZE_T GlobalSize(HGLOBAL memory) { return Size(memory); }
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T size, UINT flags) { return ReAlloc(memory, size, flags); }
HGLOBAL GlobalFree(HGLOBAL memory) { return Free(memory); }
UINT GlobalFlags(HGLOBAL memory) { return Flags(memory, GMEM_DISCARDABLE); }
HGLOBAL GlobalHandle(LPCVOID address) { return HandleOf(address); }

// Flags are translated before the shared code sees them: LMEM_MOVEABLE | LMEM_DISCARDABLE is
// 0x0F02 and arrives as 0x0102.
HLOCAL LocalAlloc(UINT flags, SIZE_T size) { return Alloc(FromLocal(flags), size); }
LPVOID LocalLock(HLOCAL memory) { return Lock(memory); }
BOOL LocalUnlock(HLOCAL memory) { return Unlock(memory); }
SIZE_T LocalSize(HLOCAL memory) { return Size(memory); }
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T size, UINT flags) { return ReAlloc(memory, size, FromLocal(flags)); }
HLOCAL LocalFree(HLOCAL memory) { return Free(memory); }
UINT LocalFlags(HLOCAL memory) { return Flags(memory, LMEM_DISCARDABLE); }
HLOCAL LocalHandle(LPCVOID address) { return HandleOf(address); }
