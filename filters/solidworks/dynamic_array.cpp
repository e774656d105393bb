/*
 * Keeps each array in one malloc block, a header directly before the elements, and hands out the
 * address of the first element. Calls that grow or trim go through Regrow, which makes a new block
 * and frees the old one, so callers must go on with the returned address and drop the one they
 * passed. NewBlock enters each block in a shared set of live arrays and FreeBlock takes it out;
 * amDynamicArrayFree asks that set first. The mutex guards the set alone, so callers must keep two
 * threads from changing one array at once.
 */
#include "dynamic_array.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

// The header before the elements. The self address makes a second free of the same array harmless;
// the set of live arrays makes that test safe, since the header of a freed block must not be read.
struct Header {
  // Elements in use, not above the capacity; the bytes of slots beyond it are not set.
  int32_t count;
  int32_t capacity;
  int16_t elementSize;
  int16_t growBy;
  // 1 grows by growBy each time, 2 by the current count once that has reached growBy.
  int16_t growthKind;
  int16_t spare;
  void* self;
};

std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}
std::unordered_set<const void*>& LiveArrays() {
  // The set is never destroyed, so an array freed while static objects are being torn down still
  // finds it.
  static auto* live = new std::unordered_set<const void*>;
  return *live;
}

Header* HeaderOf(const void* array) {
  // Works only for an address this API has handed out; any other pointer would have unrelated
  // memory read as a header.
  return reinterpret_cast<Header*>(static_cast<uint8_t*>(const_cast<void*>(array)) - sizeof(Header));
}
uint8_t* Elements(Header* h) { return reinterpret_cast<uint8_t*>(h + 1); }

bool ValidShape(int growBy, int growthKind, int elementSize) {
  // The limits let the casts to the header's 16-bit fields keep their values. A growBy of 0
  // passes: amDynArrayRealloc then grows to the exact need, while adding to a full array can fail.
  return elementSize > 0 && elementSize <= kDynArrayMaxElementSize && growBy >= 0 && growBy <= INT16_MAX &&
         (growthKind == 1 || growthKind == 2);
}

// A block of room for `capacity` elements, or null when that is too much.
Header* NewBlock(int64_t capacity, int elementSize) {
  if (capacity < 0 || capacity > INT32_MAX) return nullptr;
  // Cannot wrap: a capacity below 2^31 times an element size below 2^15 stays under 2^46.
  const uint64_t bytes = sizeof(Header) + static_cast<uint64_t>(capacity) * static_cast<uint64_t>(elementSize);
  if (bytes > (uint64_t{1} << 40)) return nullptr;
  auto* h = static_cast<Header*>(std::malloc(static_cast<size_t>(bytes)));
  if (!h) return nullptr;
  // Only the capacity and the self address are set here; the caller must fill in the count,
  // element size and growth fields.
  h->capacity = static_cast<int32_t>(capacity);
  h->self = Elements(h);
  std::lock_guard lock(LiveMutex());
  LiveArrays().insert(h->self);
  return h;
}

void FreeBlock(Header* h) {
  {
    // The entry must go before the memory does. Otherwise another thread could be given the same
    // address by malloc and enter it, and this erase would then remove the new array's entry.
    std::lock_guard lock(LiveMutex());
    LiveArrays().erase(h->self);
  }
  h->self = nullptr;
  std::free(h);
}

// The array moved into a block of `capacity` elements; null (the array unchanged) when there is no
// memory for it.
void* Regrow(void* array, int64_t capacity) {
  Header* old = HeaderOf(array);
  // The new block is made before the old one is touched, so a failure leaves the caller's array
  // whole.
  Header* h = NewBlock(capacity, old->elementSize);
  if (!h) return nullptr;
  // A smaller capacity cuts off the elements that no longer fit.
  const int32_t kept = static_cast<int32_t>(std::min<int64_t>(old->count, capacity));
  h->count = kept;
  h->elementSize = old->elementSize;
  h->growBy = old->growBy;
  h->growthKind = old->growthKind;
  h->spare = 0;
  std::memcpy(Elements(h), array, static_cast<size_t>(kept) * old->elementSize);
  FreeBlock(old);
  return h->self;
}

// The growth of one element: the grow-by, or the count once a geometric array has reached it.
int64_t StepForOne(const Header* h) {
  // With growBy 10 and kind 2, a full array of 4 gets 10 more slots, and a full array of 25 gets
  // 25 more, reaching 50.
  int64_t step = h->growBy;
  if (h->growthKind == 2 && h->count >= h->growBy) step = h->count;
  return step;
}

// Room for one more element; null when the step is not above 0 or memory runs out.
void* MakeRoomForOne(void* array) {
  Header* h = HeaderOf(array);
  if (h->count < h->capacity) return array;
  const int64_t step = StepForOne(h);
  if (step <= 0) return nullptr;
  return Regrow(array, int64_t{h->capacity} + step);
}

}  // namespace

void* suDynArrayAlloc(int capacity, int growBy, int growthKind, int elementSize) {
  if (capacity < 0 || !ValidShape(growBy, growthKind, elementSize)) return nullptr;
  Header* h = NewBlock(capacity, elementSize);
  if (!h) return nullptr;
  h->count = 0;
  h->elementSize = static_cast<int16_t>(elementSize);
  h->growBy = static_cast<int16_t>(growBy);
  h->growthKind = static_cast<int16_t>(growthKind);
  h->spare = 0;
  return h->self;
}

void* suDynArrayAllocSpecial(int capacity, int growBy, int growthKind, int elementSize) {
  void* array = suDynArrayAlloc(capacity, growBy, growthKind, elementSize);
  // All slots count as used at once although their bytes are not set, so the caller must write
  // them before reading.
  if (array) HeaderOf(array)->count = capacity;
  return array;
}

void* suDynArrayAlloc1(int capacity, const void* existing) {
  if (capacity < 0 || !existing) return nullptr;
  const Header* e = HeaderOf(existing);
  // Takes over only the shape of the existing array; the new one starts with no elements.
  return suDynArrayAlloc(capacity, e->growBy, e->growthKind, e->elementSize);
}

void* amDynArrayRealloc(void* array, int neededCapacity) {
  Header* h = HeaderOf(array);
  if (neededCapacity <= h->capacity) return array;
  // A grow-by of 0 grows to exactly what is needed.
  const int64_t difference = int64_t{neededCapacity} - h->capacity;
  // Rounds up to whole steps: capacity 10, growBy 4 and a need of 17 give a difference of 7, two
  // steps, and a capacity of 18. The growth kind plays no part here.
  const int64_t step =
      h->growBy > 0 ? static_cast<int64_t>(std::ceil(static_cast<double>(difference) / h->growBy)) * h->growBy
                    : difference;
  void* moved = Regrow(array, int64_t{h->capacity} + step);
  // Without memory the old array comes back rather than null, so only its capacity tells whether
  // it grew.
  return moved ? moved : array;
}

int amDynamicArrayCount(const void* array) { return HeaderOf(array)->count; }

void suDynamicGetStats(const void* array, int* growBy, int* growthKind, int* elementSize) {
  const Header* h = HeaderOf(array);
  if (growBy) *growBy = h->growBy;
  if (growthKind) *growthKind = h->growthKind;
  if (elementSize) *elementSize = h->elementSize;
}

void* amDynamicArrayFreeExtra(void* array, double fraction) {
  Header* h = HeaderOf(array);
  // `fraction` is the share of the capacity that may stay empty. At capacity 100 and 0.25, a count
  // of 75 or more is left alone, while a count of 60 is trimmed to a block of 60.
  if ((1.0 - fraction) * h->capacity <= h->count) return array;
  void* moved = Regrow(array, h->count);
  return moved ? moved : array;
}

void* amDynamicArrayAdd(void* array, const void* element) {
  // Null leaves the old array valid and still the caller's to free. `element` must not point into
  // a full array, because making room frees the block it lies in.
  void* room = MakeRoomForOne(array);
  if (!room) return nullptr;
  Header* h = HeaderOf(room);
  std::memcpy(Elements(h) + static_cast<size_t>(h->count) * h->elementSize, element, h->elementSize);
  ++h->count;
  return room;
}

void amDynamicArrayFree(void* array) {
  if (!array) return;
  {
    std::lock_guard lock(LiveMutex());
    // This test must come before the header is read. The lock ends with its block because
    // FreeBlock takes the same mutex, which cannot be locked twice by one thread.
    if (!LiveArrays().count(array)) return;
  }
  Header* h = HeaderOf(array);
  if (h->self != array) return;
  FreeBlock(h);
}

void* amDynamicArrayResize(void* array, int newCount) {
  if (!array) return nullptr;
  Header* h = HeaderOf(array);
  // Only shortens: a larger or negative count is ignored, and the capacity stays as it was.
  if (newCount >= 0 && newCount < h->count) h->count = newCount;
  return array;
}

void* amDynamicArrayInsertAt(void* array, int index, const void* element) {
  // An index equal to the count is allowed and adds at the end.
  if (index < 0 || index > HeaderOf(array)->count) return nullptr;
  void* room = MakeRoomForOne(array);
  if (!room) return nullptr;
  Header* h = HeaderOf(room);
  uint8_t* at = Elements(h) + static_cast<size_t>(index) * h->elementSize;
  std::memmove(at + h->elementSize, at, static_cast<size_t>(h->count - index) * h->elementSize);
  std::memcpy(at, element, h->elementSize);
  ++h->count;
  return room;
}

void* amDynamicArraySetAt(void* array, const void* source, int index, int number) {
  Header* h = HeaderOf(array);
  // Overwrites used elements only and does not lengthen the array; the 64-bit sum keeps a large
  // index from wrapping past the test.
  if (index < 0 || number <= 0 || int64_t{index} + number > h->count) return nullptr;
  std::memmove(Elements(h) + static_cast<size_t>(index) * h->elementSize, source,
               static_cast<size_t>(number) * h->elementSize);
  return array;
}

void amDynamicArrayRemoveAt(void* array, int index, int number) {
  Header* h = HeaderOf(array);
  if (number <= 0 || index < 0 || int64_t{index} + number > h->count) return;
  uint8_t* at = Elements(h) + static_cast<size_t>(index) * h->elementSize;
  // With a count of 10, index 2 and number 3, the five elements from 5 on move down to 2. The
  // ranges may overlap, hence memmove.
  std::memmove(at, at + static_cast<size_t>(number) * h->elementSize,
               static_cast<size_t>(h->count - index - number) * h->elementSize);
  h->count -= number;
}

void* amDynamicArrayAppend(void* array, const void* source) {
  if (!source) return array;
  const Header* s = HeaderOf(source);
  Header* h = HeaderOf(array);
  // A different element size gives the array back unchanged, not null, so the result does not show
  // that nothing was added.
  if (s->elementSize != h->elementSize) return array;
  // Read before any growth: when the source is the array itself, its header is freed by Regrow.
  const int32_t n = s->count;
  if (int64_t{h->count} + n > INT32_MAX) return nullptr;
  void* target = array;
  if (h->count + n > h->capacity) {
    // The step is at least n, so one growth is enough. Capacity 10, count 8, growBy 3 and n = 5
    // give a step of 5; with kind 2 the count of 8 is used instead, for a capacity of 18.
    int64_t step = std::max<int64_t>(h->growBy, n);
    if (h->growthKind == 2 && h->count >= step) step = h->count;
    if (step <= 0) return nullptr;
    target = Regrow(array, int64_t{h->capacity} + step);
    if (!target) return nullptr;
    h = HeaderOf(target);
  }
  // The source may be the array itself, which may just have moved.
  const void* from = source == array ? target : source;
  std::memcpy(Elements(h) + static_cast<size_t>(h->count) * h->elementSize, from, static_cast<size_t>(n) * h->elementSize);
  h->count += n;
  return target;
}

void* amDynamicArrayCopy(const void* array, int exact) {
  if (!array) return nullptr;
  const Header* s = HeaderOf(array);
  // An exact copy has no spare slots, so its next add must grow; otherwise the source's capacity
  // is kept.
  Header* h = NewBlock(exact ? s->count : s->capacity, s->elementSize);
  if (!h) return nullptr;
  h->count = s->count;
  h->elementSize = s->elementSize;
  h->growBy = s->growBy;
  h->growthKind = s->growthKind;
  h->spare = 0;
  std::memcpy(Elements(h), array, static_cast<size_t>(s->count) * s->elementSize);
  return h->self;
}

namespace lumen::solidworks {

int DynArrayCapacity(const void* array) { return array ? HeaderOf(array)->capacity : 0; }

}  // namespace lumen::solidworks
