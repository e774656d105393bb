/*
 * Exercises the handle rules of the Windows global and local heap calls, from allocation to free.
 * A fixed block's handle is its data address, while a moveable block's handle stands apart from
 * its data and has to be locked to reach it. The lock count ties the tests together: it decides
 * whether a block may be discarded or moved, and what an unlock returns. Failures are read from
 * the return value and then from GetLastError, so that check has to follow the failing call
 * directly.
 */
#include "kernel/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool AllZero(const void* p, size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i]) return false;
  }
  return true;
}

TEST(GlobalMemory, FixedBlocksAreTheirOwnAddress) {
  HGLOBAL block = GlobalAlloc(GPTR, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), block);
  EXPECT_TRUE(AllZero(block, 16));
  EXPECT_EQ(GlobalSize(block), 16u);
  EXPECT_EQ(GlobalFlags(block), 0u);  // fixed blocks keep no lock count
  EXPECT_EQ(GlobalHandle(block), block);
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);  // freed already
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(GlobalMemory, MoveableBlocksCountTheirLocks) {
  HGLOBAL block = GlobalAlloc(GHND | GMEM_DDESHARE, 100);
  ASSERT_NE(block, nullptr);
  void* data = GlobalLock(block);
  ASSERT_NE(data, nullptr);
  // A moveable handle is not an address that can be read; the data is reached through the pointer
  // GlobalLock gives.
  EXPECT_NE(data, block);
  EXPECT_TRUE(AllZero(data, 100));
  EXPECT_EQ(GlobalLock(block), data);
  // The low byte of the flags holds the lock count, here 2 after two locks, beside the
  // GMEM_DDESHARE bit kept from the allocation.
  EXPECT_EQ(GlobalFlags(block), 2u | GMEM_DDESHARE);
  EXPECT_EQ(GlobalHandle(data), block);
  EXPECT_TRUE(GlobalUnlock(block));  // still locked once
  // The 99 is a marker: the last unlock returns FALSE although it succeeded, and only NO_ERROR in
  // place of the marker tells this from a failure.
  SetLastError(99);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  // The count is already 0, so the same FALSE now means an error.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalHandle(data), nullptr);
}

TEST(GlobalMemory, DiscardableBlocksAreDiscardedAndAllocatedAgain) {
  // The colour-match cache's life: filled, discarded when memory is short, allocated again on use.
  HGLOBAL cache = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
  ASSERT_NE(cache, nullptr);
  std::memset(GlobalLock(cache), 0xAB, 64);
  EXPECT_EQ(GlobalDiscard(cache), nullptr);  // a locked block stays
  // The lock taken inside the memset call has to be given back, or the next discard would be
  // refused too.
  GlobalUnlock(cache);
  EXPECT_EQ(GlobalDiscard(cache), cache);
  // Discarding drops the content but keeps the handle valid, with lock count 0, so it can be given
  // memory again.
  EXPECT_EQ(GlobalFlags(cache), GMEM_DISCARDABLE | GMEM_DISCARDED);
  EXPECT_EQ(GlobalSize(cache), 0u);
  EXPECT_EQ(GlobalLock(cache), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));
  EXPECT_EQ(GlobalReAlloc(cache, 128, GMEM_MOVEABLE | GMEM_ZEROINIT), cache);
  EXPECT_EQ(GlobalSize(cache), 128u);
  void* data = GlobalLock(cache);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(AllZero(data, 128));
  GlobalUnlock(cache);
  EXPECT_EQ(GlobalFree(cache), nullptr);

  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);  // starts discarded
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalFlags(empty) & GMEM_DISCARDED, GMEM_DISCARDED);
  EXPECT_EQ(GlobalReAlloc(empty, 8, GMEM_MOVEABLE), empty);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);

  HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 10);
  // With GMEM_MODIFY the size argument 0 is not a request to empty the block; only its attributes
  // change.
  EXPECT_EQ(GlobalReAlloc(plain, 0, GMEM_MODIFY | GMEM_DISCARDABLE), plain);
  EXPECT_EQ(GlobalFlags(plain), GMEM_DISCARDABLE);
  EXPECT_EQ(GlobalSize(plain), 10u);  // GMEM_MODIFY leaves the size
  GlobalFree(plain);
}

TEST(GlobalMemory, ReallocationKeepsContentAndMovesOnlyWhenAllowed) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  std::memcpy(GlobalLock(block), "abcdefgh", 8);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalReAlloc(block, 100000, GMEM_ZEROINIT), block);  // a moveable handle stays
  char* data = static_cast<char*>(GlobalLock(block));
  EXPECT_EQ(std::memcmp(data, "abcdefgh", 8), 0);
  EXPECT_TRUE(AllZero(data + 8, 100000 - 8));
  // The first lock is still held, so growing from 100000 to 400000 bytes fails and the old block
  // stays as it was.
  EXPECT_EQ(GlobalReAlloc(block, 400000, 0), nullptr);  // locked: it may not move
  EXPECT_EQ(GlobalSize(block), 100000u);
  GlobalUnlock(block);
  GlobalFree(block);

  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  std::memcpy(fixed, "12345678", 8);
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);  // a fixed block cannot grow elsewhere
  EXPECT_EQ(GlobalSize(fixed), 8u);
  EXPECT_EQ(GlobalReAlloc(fixed, 4, 0), fixed);           // shrinking stays in place
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  // The earlier shrink to 4 bytes left just "1234" as content that must survive the growth.
  EXPECT_EQ(std::memcmp(moved, "1234", 4), 0);
  EXPECT_EQ(GlobalLock(moved), moved);
  // The allocator may have grown the block in place; then the old address is still the valid
  // handle and must not be expected to have size 0.
  if (moved != fixed) {
    EXPECT_EQ(GlobalSize(fixed), 0u);  // the old address names nothing now
  }
  GlobalFree(moved);
}

TEST(GlobalMemory, RefusesBadHandlesAndHugeSizes) {
  HGLOBAL bogus = reinterpret_cast<HGLOBAL>(0x123456);
  EXPECT_EQ(GlobalLock(bogus), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalSize(bogus), 0u);
  EXPECT_EQ(GlobalFlags(bogus), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GlobalReAlloc(bogus, 10, 0), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0x80000000u), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_EQ(GlobalReAlloc(block, 0x80000000u, GMEM_MOVEABLE), nullptr);
  // The refused reallocation did not free the block, so the original handle is still owned here.
  GlobalFree(block);
}

TEST(LocalMemory, SharesTheRulesWithItsOwnFlags) {
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE | LMEM_ZEROINIT, 12);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LocalFlags(block), LMEM_DISCARDABLE);
  void* data = LocalLock(block);
  EXPECT_TRUE(AllZero(data, 12));
  EXPECT_EQ(LocalHandle(data), block);
  // A single lock was taken, so the first unlock brings the count to 0 and returns FALSE.
  EXPECT_FALSE(LocalUnlock(block));
  EXPECT_EQ(LocalDiscard(block), block);
  EXPECT_EQ(LocalFlags(block), LMEM_DISCARDABLE | LMEM_DISCARDED);
  EXPECT_EQ(LocalFree(block), nullptr);
  HLOCAL fixed = LocalAlloc(LPTR, 5);
  EXPECT_EQ(LocalSize(fixed), 5u);
  EXPECT_EQ(LocalReAlloc(fixed, 3, 0), fixed);
  EXPECT_EQ(LocalFree(fixed), nullptr);
}

}  // namespace
