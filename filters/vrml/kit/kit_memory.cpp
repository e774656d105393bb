// The kit's allocator: the process heap, with a switch that makes allocations fail for tests.
#include <cstdlib>

#include "oxu_kit_private.h"

namespace {
int32_t allocations_left = -1;

bool allocation_allowed() {
  if (allocations_left < 0) return true;
  if (allocations_left == 0) return false;
  --allocations_left;
  return true;
}
}  // namespace

void* oxu_malloc(size_t size) { return allocation_allowed() ? std::malloc(size == 0 ? 1 : size) : nullptr; }
void* oxu_calloc(size_t count, size_t size) {
  return allocation_allowed() ? std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size) : nullptr;
}
void* oxu_realloc(void* block, size_t size) {
  return allocation_allowed() ? std::realloc(block, size == 0 ? 1 : size) : nullptr;
}
void oxu_fail_allocations_after(int32_t count) { allocations_left = count; }

int32_t oxu_pointer_array_append(OxuPointerArray* array, const void* item, int32_t first, int32_t step) {
  if (array->count >= array->capacity) {
    int32_t capacity = array->capacity == 0 ? first : array->capacity + step;
    void* grown = oxu_realloc(static_cast<void*>(array->items), sizeof(void*) * static_cast<size_t>(capacity));
    if (grown == nullptr) return OXU_E_MEMORY;
    array->items = static_cast<const void**>(grown);
    array->capacity = capacity;
  }
  array->items[array->count++] = item;
  return OXU_OK;
}

void oxu_pointer_array_clear(OxuPointerArray* array) {
  std::free(static_cast<void*>(array->items));
  *array = OxuPointerArray{};
}
