// The allocator of arrays that grow to many megabytes, such as the vertices of a model: a block of
// kLarge bytes or more is rounded up to whole 2 MiB pages, aligned to them and offered to the kernel
// for transparent huge pages. Touching a large model's memory for the first time then costs one page
// fault per 2 MiB instead of one per 4 KiB; on virtual machines those faults otherwise take longer
// than reading the file. Smaller blocks come from the heap as usual, where the rounding would cost
// more than the faults.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace lumen {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// `bytes` rounded up to whole 2 MiB pages, aligned to them and offered for transparent huge pages;
// null when memory runs out or the size cannot be rounded. std::free gives it back.
inline void* AllocateHugePages(size_t bytes) noexcept {
  if (bytes > std::numeric_limits<size_t>::max() - kHugePageBytes) return nullptr;
  const size_t rounded = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  void* memory = std::aligned_alloc(kHugePageBytes, rounded);
  if (memory) madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the memory works as it is
  return memory;
}

template <class T>
class LargeArrayAllocator {
 public:
  using value_type = T;
  static constexpr size_t kHugePage = kHugePageBytes;
  static constexpr size_t kLarge = size_t{16} << 20;

  LargeArrayAllocator() = default;
  template <class U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T) - kHugePage) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kLarge) return static_cast<T*>(::operator new(bytes));
    void* memory = AllocateHugePages(bytes);
    if (!memory) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) < kLarge)
      ::operator delete(p);
    else
      std::free(p);
  }

  template <class U>
  bool operator==(const LargeArrayAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace lumen
