/*
 * Exercises the allocators and the services that outlive a single test. Fixed block pools hand out
 * equal blocks from chunks, which can come from a region heap; that heap manages memory it is
 * given, or address space it reserves and commits itself. Counters, the memory handler and the
 * context pool keep state for the whole process, so their tests set a known state first, and the
 * ones that change a callback or close a pool put it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "block_pools.h"
#include "context_pool.h"
#include "growable_array.h"
#include "memory_services.h"
#include "region_heap.h"
#include "statistics.h"
#include "testing/test_support.h"

namespace prism {
namespace {

TEST(FixedBlockPoolTest, ChunksOf2048AndImmediateReuse) {
  FixedBlockPool pool(nullptr, 80, 2048);
  EXPECT_EQ(pool.chunkCount(), 0u);
  std::vector<uint8_t*> blocks;
  // Exactly one chunk is used up here, so the next Take has to open the second.
  for (int i = 0; i < 2048; ++i) blocks.push_back(static_cast<uint8_t*>(pool.Take()));
  EXPECT_EQ(pool.chunkCount(), 1u);
  EXPECT_EQ(blocks[1] - blocks[0], 80);  // address order inside the chunk
  EXPECT_EQ(blocks[2047] - blocks[0], 2047 * 80);
  void* next = pool.Take();
  EXPECT_EQ(pool.chunkCount(), 2u);
  // The block given back last is the next one handed out.
  pool.Give(next);
  EXPECT_EQ(pool.Take(), next);
  FixedBlockPool tiny(nullptr, 1, 4);
  // A block size of 1 is raised to 8.
  EXPECT_EQ(tiny.blockSize(), 8u);

  CreatePrimitivePools();
  void* primitive = AllocPrimitive();
  ASSERT_TRUE(primitive);
  FreePrimitive(primitive);
  EXPECT_EQ(AllocPrimitive(), primitive);
  FreePrimitive(primitive);
  void* node = AllocPrimitiveNode();
  EXPECT_TRUE(node);
  FreePrimitiveNode(node);
}

TEST(RegionHeapTest, InitialisesFromTwelveKilobytes) {
  // The first buffer really is 0x3000 bytes long, as 0x2FFF / 8 + 1 is 1536 words; it is the
  // stated size, one byte short, that is refused. Words of 64 bits also give the heap an aligned
  // start.
  std::vector<uint64_t> small(0x2FFF / 8 + 1), enough(0x3000 / 8);
  EXPECT_EQ(RegionHeap::Initialise(small.data(), 0x2FFF, 64, 25), nullptr);
  RegionHeap* heap = RegionHeap::InitialiseDefault(enough.data(), 0x3000);
  ASSERT_TRUE(heap);
  void* a = heap->Alloc(100);
  ASSERT_TRUE(a);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  // With true the answer is the room in the block, 100 rounded up to a multiple of 8; with false
  // it is the size asked for.
  EXPECT_EQ(heap->UsableSize(a, true), 104u + 0);
  EXPECT_EQ(heap->UsableSize(a, false), 100u);
  EXPECT_EQ(heap->UsableSize(nullptr, true), 0u);
  EXPECT_EQ(heap->Alloc(0x4000), nullptr);  // more than the range holds, and no callback
}

TEST(RegionHeapTest, FreeMergesReallocGrowsAndRangesExtend) {
  std::vector<uint64_t> memory(0x10000 / 8);
  RegionHeap* heap = RegionHeap::InitialiseDefault(memory.data(), 0x8000);
  ASSERT_TRUE(heap);
  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(heap->Alloc(200));
  for (void* b : blocks) std::memset(b, 0xAB, 200);
  // Every other block goes first, so the frees that follow find free neighbours and must merge
  // with them.
  for (int i = 0; i < 10; i += 2) EXPECT_EQ(heap->Free(blocks[i]), 0);
  for (int i = 1; i < 10; i += 2) EXPECT_EQ(heap->Free(blocks[i]), 0);
  // Everything merged back: one block as large as the first grant can be had again.
  void* big = heap->Alloc(0x5000);
  ASSERT_TRUE(big);
  void* grown = heap->Realloc(big, 0x5800);
  EXPECT_EQ(grown, big);  // grown into the free space behind it
  EXPECT_EQ(heap->Realloc(grown, 16), grown);
  EXPECT_EQ(heap->Alloc(0x9000), nullptr);
  // The new range starts where the first one ends. 0x9000 bytes fit in neither half of 0x8000, so
  // the next Alloc succeeds only if the two were joined.
  EXPECT_EQ(heap->AddRange(reinterpret_cast<uint8_t*>(memory.data()) + 0x8000, 0x8000), 0);
  EXPECT_TRUE(heap->Alloc(0x9000));
  EXPECT_EQ(heap->AddRange(reinterpret_cast<uint8_t*>(memory.data()) + 0x9000, 0x100), -1);  // overlaps
  EXPECT_EQ(heap->AddRange(memory.data(), 40), -1);
}

TEST(RegionHeapTest, PointerChecksReportForeignAndDoubleFrees) {
  // The variable switches the pointer checks on, which PointerChecks confirms before any bad
  // pointer is passed in.
  lumen::testing::ScopedEnv checks("BLKCHECKS", "1");
  std::vector<uint64_t> memory(0x4000 / 8);
  RegionHeap* heap = RegionHeap::InitialiseDefault(memory.data(), 0x4000);
  ASSERT_TRUE(heap);
  ASSERT_TRUE(RegionHeap::PointerChecks());
  int outside = 0;
  void* block = heap->Alloc(64);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(heap->Free(&outside), -1);
  EXPECT_EQ(heap->Free(block), 0);
  // The block is already marked free, so the second Free is reported and refused, and Realloc
  // answers null for it.
  EXPECT_EQ(heap->Free(block), -1);
  EXPECT_EQ(heap->Realloc(block, 10), nullptr);
  std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find(") out of domain:  cannot free.\n"), std::string::npos) << messages;
  EXPECT_NE(messages.find(") is free/reserved:  cannot free.\n"), std::string::npos) << messages;
  EXPECT_NE(messages.find(") is free/reserved:  cannot realloc.\n"), std::string::npos) << messages;
}

TEST(ReservedRegionTest, GrowsByCommittingAndReserving) {
  ReservedRegion region(0x40000);
  std::vector<void*> blocks;
  // 64 blocks of 0x2000 bytes need 0x80000, twice what the region was created with, so it has to
  // add a range.
  for (int i = 0; i < 64; ++i) {
    void* b = region.Alloc(0x2000);
    ASSERT_TRUE(b) << i;
    std::memset(b, i, 0x2000);
    blocks.push_back(b);
  }
  EXPECT_GE(region.rangeCount(), 2u);
  // Each block was filled with its own number; checking the last byte after all allocations shows
  // that no later block overlaps an earlier one.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<uint8_t*>(blocks[i])[0x1FFF], i);
  // A chunk of 2048 blocks of 192 bytes is 0x60000 bytes, more than the region's first size. The
  // pool is declared after the region and so is destroyed before it.
  FixedBlockPool pool(&region, 192, 2048);
  EXPECT_TRUE(pool.Take());
  for (void* b : blocks) region.Free(b);
}

TEST(StatisticsTest, CountersFollowTheirRules) {
  // Counters are shared by the whole process, so earlier tests may have left values in them.
  ReadCounter(kResetAllCounters, false);
  AddCounter(67, 5);
  // AddCounter answers the new total, while SetCounter answers the value it replaced: 0, then 7.
  EXPECT_EQ(AddCounter(67, 5), 10);
  EXPECT_EQ(ReadCounter(67, false), 10);
  // The read with reset still gives the old value; the zero shows from the next read on.
  EXPECT_EQ(ReadCounter(67, true), 0);
  EXPECT_EQ(ReadCounter(67, false), 0);
  // Counter 68 does not take a set: it still reads 0 afterwards.
  EXPECT_EQ(SetCounter(68, 1), 0);
  EXPECT_EQ(ReadCounter(68, false), 0);
  EXPECT_EQ(SetCounter(3, 7), 0);
  EXPECT_EQ(SetCounter(3, 8), 7);
  EXPECT_GT(ReadCounter(36, true), 0);  // a memory counter read with reset gives its current value
  EXPECT_GT(ReadCounter(43, false), 0);  // committed address space
  // Resetting all works with the flag false too; counter 3 still held 8 until here.
  EXPECT_EQ(ReadCounter(kResetAllCounters, false), 0);
  for (uint32_t i = 0; i < kCounterCount; ++i) EXPECT_EQ(ReadCounter(i, false), 0) << i;
}

// Kept at namespace scope because the purge callback captures nothing.
int g_purges = 0;

TEST(MemoryHandlerTest, ModeChangesPurgeOnceAndAnswerSuccess) {
  SetCachePurge([](uint32_t bits) {
    EXPECT_EQ(bits, 56u);
    ++g_purges;
  });
  IJMemoryHandler* handler = GMemoryHandler();
  IJMemoryHandler* again = nullptr;
  EXPECT_EQ(handler->QueryInterface(IJMemoryHandler::kIid, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, handler);
  handler->Release();
  handler->Release();
  handler->Release();  // never destroyed
  g_purges = 0;
  // Leaving a mode that was not entered purges nothing, and of two calls with TRUE just the first
  // changes the mode and purges.
  EXPECT_EQ(handler->MemoryLow(FALSE), S_OK);
  EXPECT_EQ(g_purges, 0);
  EXPECT_EQ(handler->MemoryLow(TRUE), S_OK);
  EXPECT_EQ(handler->MemoryLow(TRUE), S_OK);
  EXPECT_EQ(g_purges, 1);
  EXPECT_TRUE(IsLowMemory());
  EXPECT_EQ(handler->MemoryRecovered(), S_OK);
  EXPECT_FALSE(IsLowMemory());
  EXPECT_EQ(MemoryMode(), 2);
  EXPECT_EQ(handler->Reserved8(0), E_NOTIMPL);
  // The callback would otherwise stay installed and count purges made by later tests.
  SetCachePurge(nullptr);
}

int g_teardowns = 0;

// Builds a context with something to release of each kind: a malloc block, a block list and a
// teardown that counts itself. The list ends in a static link, so whoever frees it must stop at
// the link whose next is null and leave that one alone.
WorkingContext* NewContext() {
  auto* c = new WorkingContext;
  c->inUse = 1;
  c->arrays[0] = std::malloc(16);
  c->componentTeardown = [](WorkingContext*) { ++g_teardowns; };
  auto* owned = static_cast<BlockLink*>(std::malloc(sizeof(BlockLink)));
  static BlockLink last{nullptr};
  owned->next = &last;
  c->blockLists[0] = owned;
  return c;
}

TEST(ContextPoolTest, KeepsSixteenThenFrees) {
  PoolInit();
  g_teardowns = 0;
  WorkingContext other;
  // With this tag the context is not accepted: it lives on the stack and must be neither pooled
  // nor freed, and inUse stays 1.
  other.tag = 0x12345678;
  other.inUse = 1;
  ReleaseContext(&other);
  EXPECT_EQ(other.inUse, 1);
  ReleaseContext(nullptr);
  for (int i = 0; i < 16; ++i) ReleaseContext(NewContext());
  EXPECT_EQ(PooledContextCount(), 16);
  EXPECT_EQ(g_teardowns, 0);
  // The pool is full at 16, so the seventeenth is torn down at once. Draining then adds the
  // sixteen kept ones, which makes 17.
  ReleaseContext(NewContext());
  EXPECT_EQ(g_teardowns, 1);
  PoolDrain();
  EXPECT_EQ(PooledContextCount(), 0);
  EXPECT_EQ(g_teardowns, 17);
  // After a drain the pool keeps nothing until PoolInit opens it again, so this context goes
  // straight to teardown.
  ReleaseContext(NewContext());
  EXPECT_EQ(g_teardowns, 18);
  PoolInit();
}

struct Slot {
  int* order;
  int id;
};
std::vector<int> g_destroyed;
// Takes the pointer by reference so that it can clear the array's entry; entries never filled are
// null and are skipped.
void DestroySlot(Slot*& slot) {
  if (!slot) return;
  g_destroyed.push_back(slot->id);
  delete slot;
  slot = nullptr;
}

TEST(GrowableArrayTest, GrowthStepsAndDestructionOrder) {
  struct Row {
    uint8_t bytes[40];
  };
  GrowableArray<Row> rows;
  ASSERT_TRUE(rows.SetCount(10, -1));
  EXPECT_EQ(rows.capacity(), 10u);
  // One element more than fits grows the capacity by four, to 14, and the new elements are zeroed.
  // A jump from 100 to 200 gets just what was asked for. Shrinking gives no capacity back.
  ASSERT_TRUE(rows.SetCount(11, -1));
  EXPECT_EQ(rows.capacity(), 14u);
  EXPECT_EQ(rows[10].bytes[39], 0);
  GrowableArray<Row> hundred;
  hundred.SetCount(100, -1);
  hundred.SetCount(200, -1);
  EXPECT_EQ(hundred.capacity(), 200u);
  rows[3].bytes[0] = 9;
  rows.SetCount(2, -1);
  EXPECT_EQ(rows.capacity(), 14u);

  g_destroyed.clear();
  {
    GrowableArray<Slot*, DestroySlot> slots;
    slots.SetCount(3, -1);
    for (int i = 0; i < 3; ++i) slots[i] = new Slot{nullptr, i};
    // Emptying the array destroys from the last element to the first.
    slots.SetCount(0, -1);
    EXPECT_EQ(g_destroyed, (std::vector<int>{2, 1, 0}));
  }
  // From the top byte down: alpha 0x80, blue 0xFF, green 0, red 0. An alpha byte of 0 is read as
  // opaque, as the second colour shows.
  Colour c = ColourFromPacked(0x80FF0000);
  EXPECT_FLOAT_EQ(c.b, 1.0f);
  EXPECT_FLOAT_EQ(c.r, 0.0f);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(ColourFromPacked(0x00FFFFFF).a, 1.0f);
  // The low four bits are dropped: 0x1230 becomes 0x123.
  EXPECT_EQ(PointerHash(reinterpret_cast<void*>(0x1230)), 0x123u);
}

}  // namespace
}  // namespace prism
