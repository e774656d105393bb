#include "heap_object.h"

#include "kernel/heap.h"
#include "memory_services.h"
#include "section_allocator.h"

namespace prism {

void JHeapObject::InitDelegate(IMalloc* allocator) {
  live_ = 0;
  delegate_ = allocator;
  heap_ = nullptr;
}

void JHeapObject::CreateHeap(SIZE_T initial, SIZE_T maximum) {
  live_ = 0;
  delegate_ = nullptr;
  heap_ = HeapCreate(0, initial ? initial : 0x8000, maximum);
}

void JHeapObject::DestroyHeap() {
  if (heap_) HeapDestroy(heap_);
  heap_ = nullptr;
}

void* JHeapObject::Alloc(SIZE_T n) {
  if (delegate_) return delegate_->Alloc(n);
  HANDLE heap = heap_ ? heap_ : SharedPrivateHeap();
  if (!heap) return nullptr;
  void* block = HeapAlloc(heap, 0, n);
  if (block) ++live_;
  return block;
}

void* JHeapObject::Realloc(void* p, SIZE_T n) {
  if (delegate_) return delegate_->Realloc(p, n);
  HANDLE heap = heap_ ? heap_ : SharedPrivateHeap();
  if (!heap) return nullptr;
  return p ? HeapReAlloc(heap, 0, p, n) : Alloc(n);
}

void JHeapObject::Free(void* p) {
  if (delegate_) {
    delegate_->Free(p);
    return;
  }
  if (live_ == 0 || !p) return;
  if (HeapFree(heap_ ? heap_ : SharedPrivateHeap(), 0, p)) --live_;
}

SIZE_T JHeapObject::Size(void* p) {
  if (heap_) return HeapSize(heap_, 0, p);
  if (delegate_) {
    SIZE_T size = delegate_->GetSize(p);
    return size;
  }
  HANDLE shared = SharedPrivateHeap();
  return shared ? HeapSize(shared, 0, p) : 0;
}

}  // namespace prism
