// JHeapObject: the small base by which an object chooses where its own memory comes from: a
// delegate allocator, a private heap of its own, or the shared private heap.
#pragma once

#include <cstdint>

#include "com/malloc.h"

namespace prism {

class JMemAllocator;

class JHeapObject {
 public:
  void InitDelegate(IMalloc* allocator);
  void CreateHeap(SIZE_T initial, SIZE_T maximum);
  void DestroyHeap();
  void* Alloc(SIZE_T n);
  void* Realloc(void* p, SIZE_T n);
  void Free(void* p);
  SIZE_T Size(void* p);
  uint32_t liveCount() const { return live_; }

 private:
  uint32_t live_ = 0;
  IMalloc* delegate_ = nullptr;
  HANDLE heap_ = nullptr;
};

}  // namespace prism
