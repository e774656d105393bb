// The dynamic arrays the SolidWorks records keep their bulk data in: one heap block of a small header
// followed by fixed-size elements, handed around as the address of the first element. The module
// exports the whole API under C names; every call that may move an array returns its new address.
#pragma once

#include <cstddef>

#include "com/unknown.h"

// Largest element size an array takes (its header keeps it in 16 bits).
inline constexpr int kDynArrayMaxElementSize = 32767;

LUMEN_EXPORT void* suDynArrayAlloc(int capacity, int growBy, int growthKind, int elementSize);
LUMEN_EXPORT void* suDynArrayAllocSpecial(int capacity, int growBy, int growthKind, int elementSize);
LUMEN_EXPORT void* suDynArrayAlloc1(int capacity, const void* existing);
LUMEN_EXPORT void* amDynArrayRealloc(void* array, int neededCapacity);
LUMEN_EXPORT int amDynamicArrayCount(const void* array);
LUMEN_EXPORT void suDynamicGetStats(const void* array, int* growBy, int* growthKind, int* elementSize);
LUMEN_EXPORT void* amDynamicArrayFreeExtra(void* array, double fraction);
LUMEN_EXPORT void* amDynamicArrayAdd(void* array, const void* element);
LUMEN_EXPORT void amDynamicArrayFree(void* array);
LUMEN_EXPORT void* amDynamicArrayResize(void* array, int newCount);
LUMEN_EXPORT void* amDynamicArrayInsertAt(void* array, int index, const void* element);
LUMEN_EXPORT void* amDynamicArraySetAt(void* array, const void* source, int index, int number);
LUMEN_EXPORT void amDynamicArrayRemoveAt(void* array, int index, int number);
LUMEN_EXPORT void* amDynamicArrayAppend(void* array, const void* source);
LUMEN_EXPORT void* amDynamicArrayCopy(const void* array, int exact);

namespace lumen::solidworks {

// The capacity of an array (the API itself only tells the count).
int DynArrayCapacity(const void* array);

// Owns one array and frees it when it goes.
class DynArray {
 public:
  DynArray() = default;
  explicit DynArray(void* array) : array_(array) {}
  DynArray(DynArray&& other) noexcept : array_(other.release()) {}
  DynArray& operator=(DynArray&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~DynArray() { reset(); }

  void* get() const { return array_; }
  void* release() {
    void* a = array_;
    array_ = nullptr;
    return a;
  }
  void reset(void* array = nullptr) {
    if (array_ && array_ != array) amDynamicArrayFree(array_);
    array_ = array;
  }
  int count() const { return array_ ? amDynamicArrayCount(array_) : 0; }
  template <class T>
  const T* as() const { return static_cast<const T*>(array_); }

 private:
  void* array_ = nullptr;
};

}  // namespace lumen::solidworks
