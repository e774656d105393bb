// The dynamic arrays through their exported C API: growth rules, shrinking, insertion, removal,
// appending and the harmless second free.
#include <gtest/gtest.h>

#include <vector>

#include "dynamic_array.h"

namespace lumen::solidworks {
namespace {

// Drives the dynamic arrays as a caller of the C API would, holding a plain pointer to the first
// element. A call that may move the block returns the pointer to use from then on, so the tests
// store the result back over the old one. A null result means the request was refused and the
// array passed in is still alive, which is why calls expected to fail are checked without storing
// what they return. Capacities, counts and contents are then read back through the same pointer.
struct Element {
  double a, b, c;
};

// Adds `n` elements, recording the capacity after each growth.
std::vector<int> CapacitiesWhileAdding(void** array, int n) {
  std::vector<int> capacities;
  int last = DynArrayCapacity(*array);
  for (int i = 0; i < n; ++i) {
    Element e{double(i), 0, 0};
    void* grown = amDynamicArrayAdd(*array, &e);
    EXPECT_NE(grown, nullptr);
    *array = grown;
    // The assignment inside the call keeps `last` in step, so each growth is recorded once and the
    // starting capacity is left out.
    if (DynArrayCapacity(*array) != last) capacities.push_back(last = DynArrayCapacity(*array));
  }
  return capacities;
}

TEST(DynamicArray, GrowsLinearlyOrByDoublingOnceTheGrowByIsReached) {
  // The arguments are capacity, grow-by, growth kind and element size; 24 is the size of the three
  // doubles in Element. Kind 2 goes from 0 to the grow-by of 100 and doubles from there, so the
  // 401st element takes the capacity from 400 to 800.
  void* geometric = suDynArrayAlloc(0, 100, 2, 24);
  ASSERT_NE(geometric, nullptr);
  EXPECT_EQ(amDynamicArrayCount(geometric), 0);
  EXPECT_EQ(CapacitiesWhileAdding(&geometric, 401), (std::vector<int>{100, 200, 400, 800}));
  EXPECT_EQ(amDynamicArrayCount(geometric), 401);
  EXPECT_EQ(static_cast<const Element*>(geometric)[400].a, 400.0);
  amDynamicArrayFree(geometric);

  // Kind 1 adds the grow-by each time: element 901 no longer fits in 900 and brings 1200.
  void* linear = suDynArrayAlloc(0, 300, 1, 24);
  EXPECT_EQ(CapacitiesWhileAdding(&linear, 901), (std::vector<int>{300, 600, 900, 1200}));
  amDynamicArrayFree(linear);

  // A grow-by of 0 cannot grow: the add fails and the array stays.
  void* fixed = suDynArrayAlloc(1, 0, 1, 4);
  int v = 7;
  // The initial capacity of 1 takes this element without growing; only the next add needs room.
  fixed = amDynamicArrayAdd(fixed, &v);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(amDynamicArrayAdd(fixed, &v), nullptr);
  EXPECT_EQ(amDynamicArrayCount(fixed), 1);
  amDynamicArrayFree(fixed);
}

TEST(DynamicArray, RefusesShapesItCannotHold) {
  EXPECT_EQ(suDynArrayAlloc(4, 10, 1, 0), nullptr);
  EXPECT_EQ(suDynArrayAlloc(4, -1, 1, 8), nullptr);
  EXPECT_EQ(suDynArrayAlloc(4, 10, 3, 8), nullptr);
  EXPECT_EQ(suDynArrayAlloc(-1, 10, 1, 8), nullptr);
  EXPECT_EQ(suDynArrayAlloc(4, 10, 1, kDynArrayMaxElementSize + 1), nullptr);
  EXPECT_EQ(suDynArrayAlloc1(-1, nullptr), nullptr);
  // Unlike suDynArrayAlloc, which starts at a count of 0, this one starts with its 5 elements
  // already counted.
  void* special = suDynArrayAllocSpecial(5, 10, 2, 8);
  EXPECT_EQ(amDynamicArrayCount(special), 5);
  // The second array serves as a pattern: grow-by, kind and element size come from it, while the
  // count starts at 0 and the capacity is the 3 asked for.
  void* like = suDynArrayAlloc1(3, special);
  int growBy = 0, kind = 0, size = 0;
  suDynamicGetStats(like, &growBy, &kind, &size);
  EXPECT_EQ((std::vector<int>{growBy, kind, size, amDynamicArrayCount(like), DynArrayCapacity(like)}),
            (std::vector<int>{10, 2, 8, 0, 3}));
  amDynamicArrayFree(special);
  amDynamicArrayFree(like);
}

TEST(DynamicArray, ReallocRoundsUpToTheGrowByAndFreeExtraShrinksToTheCount) {
  void* a = suDynArrayAlloc(10, 4, 1, 8);
  a = amDynArrayRealloc(a, 17);
  // Growth goes in whole steps from the current capacity, not to a multiple of the grow-by: 10 + 4
  // + 4 = 18 is the first value that holds 17.
  EXPECT_EQ(DynArrayCapacity(a), 18);
  // A request below the capacity leaves it alone; this call does not shrink.
  a = amDynArrayRealloc(a, 5);
  EXPECT_EQ(DynArrayCapacity(a), 18);
  amDynamicArrayFree(a);

  void* seventy = suDynArrayAllocSpecial(100, 10, 1, 8);
  seventy = amDynamicArrayResize(seventy, 70);
  // Resizing lowered the count but not the capacity. With 0.25 given, 30 unused slots out of 100
  // are enough to shrink the block, while the 20 of the next array are not.
  seventy = amDynamicArrayFreeExtra(seventy, 0.25);
  EXPECT_EQ(DynArrayCapacity(seventy), 70);
  void* eighty = suDynArrayAllocSpecial(100, 10, 1, 8);
  eighty = amDynamicArrayResize(eighty, 80);
  eighty = amDynamicArrayFreeExtra(eighty, 0.25);
  EXPECT_EQ(DynArrayCapacity(eighty), 100);
  // A larger or negative count leaves the count.
  eighty = amDynamicArrayResize(eighty, 90);
  eighty = amDynamicArrayResize(eighty, -1);
  EXPECT_EQ(amDynamicArrayCount(eighty), 80);
  EXPECT_EQ(amDynamicArrayResize(nullptr, 1), nullptr);
  amDynamicArrayFree(seventy);
  amDynamicArrayFree(eighty);
}

TEST(DynamicArray, InsertsSetsRemovesAndAppendsInsideTheCountOnly) {
  void* a = suDynArrayAlloc(2, 2, 1, 4);
  for (int v : {1, 2, 3}) a = amDynamicArrayAdd(a, &v);
  int v = 9;
  // The count is 3, so index 3 is the last one accepted and 4 would leave a gap.
  EXPECT_EQ(amDynamicArrayInsertAt(a, 4, &v), nullptr);
  a = amDynamicArrayInsertAt(a, 3, &v);  // at the count: appends
  v = 0;
  a = amDynamicArrayInsertAt(a, 0, &v);
  auto contents = [](const void* array) {
    const int* p = static_cast<const int*>(array);
    return std::vector<int>(p, p + amDynamicArrayCount(array));
  };
  EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 3, 9}));
  const int two[] = {7, 8};
  // The whole range has to lie inside the count: two elements from index 4 would reach index 5 of
  // an array of five. From index 3 they fit and replace 3 and 9.
  EXPECT_EQ(amDynamicArraySetAt(a, two, 4, 2), nullptr);
  EXPECT_EQ(amDynamicArraySetAt(a, two, -1, 1), nullptr);
  EXPECT_EQ(amDynamicArraySetAt(a, two, 3, 2), a);
  amDynamicArrayRemoveAt(a, 4, 2);  // past the count: nothing
  // Takes 1 and 2 out of {0, 1, 2, 7, 8}, and the tail moves down.
  amDynamicArrayRemoveAt(a, 1, 2);
  EXPECT_EQ(contents(a), (std::vector<int>{0, 7, 8}));

  void* wide = suDynArrayAlloc(1, 1, 1, 8);
  EXPECT_EQ(amDynamicArrayAppend(a, wide), a);
  EXPECT_EQ(amDynamicArrayAppend(a, nullptr), a);
  // Source and target are the same array, so the number of elements to copy is the count before
  // the append: three become six.
  a = amDynamicArrayAppend(a, a);
  EXPECT_EQ(contents(a), (std::vector<int>{0, 7, 8, 0, 7, 8}));

  // A flag of 1 cuts the copy's capacity to the count; 0 keeps the capacity of the source.
  void* exact = amDynamicArrayCopy(a, 1);
  void* roomy = amDynamicArrayCopy(a, 0);
  EXPECT_EQ(contents(exact), contents(a));
  EXPECT_EQ(DynArrayCapacity(exact), 6);
  EXPECT_EQ(DynArrayCapacity(roomy), DynArrayCapacity(a));
  EXPECT_EQ(amDynamicArrayCopy(nullptr, 1), nullptr);
  for (void* array : {a, wide, exact, roomy}) amDynamicArrayFree(array);
}

TEST(DynamicArray, ASecondFreeOfTheSameArrayIsHarmless) {
  void* a = suDynArrayAlloc(4, 4, 1, 16);
  amDynamicArrayFree(a);
  amDynamicArrayFree(a);  // under the sanitizers: no double free, no read of the freed block
  amDynamicArrayFree(nullptr);
  DynArray owned(suDynArrayAlloc(1, 1, 1, 4));
  owned.reset(owned.get());  // the same array again keeps it
  EXPECT_EQ(owned.count(), 0);
}

}  // namespace
}  // namespace lumen::solidworks
