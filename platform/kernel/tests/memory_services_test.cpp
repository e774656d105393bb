/*
 * Checks private heaps, reserved and committed address space, and file mappings through their
 * Windows calls. Each test walks one resource through its life and also tries it with a wrong
 * owner, outside its range or after its release. VirtualQuery is the common witness: it reports
 * whether an address is reserved, committed, free or part of a mapped view.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/file_mapping.h"
#include "kernel/files.h"
#include "kernel/handles.h"
#include "kernel/heap.h"
#include "kernel/virtual_memory.h"
#include "testing/test_support.h"

namespace {

TEST(PrivateHeapTest, BlocksBelongToTheirHeap) {
  HANDLE heap = HeapCreate(0, 0x10000, 0);
  // The third argument caps this heap at 64 bytes: a request for 65 fails below, while one for
  // exactly 64 succeeds.
  HANDLE other = HeapCreate(0, 0, 64);
  void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, 100);
  ASSERT_TRUE(block);
  EXPECT_EQ(static_cast<char*>(block)[99], 0);
  EXPECT_EQ(HeapSize(heap, 0, block), 100u);
  // HeapSize reports failure as the largest SIZE_T, since 0 could be a real block size.
  EXPECT_EQ(HeapSize(other, 0, block), static_cast<SIZE_T>(-1));
  EXPECT_FALSE(HeapFree(other, 0, block));
  block = HeapReAlloc(heap, 0, block, 5000);
  EXPECT_EQ(HeapSize(heap, 0, block), 5000u);
  EXPECT_FALSE(HeapAlloc(other, 0, 65));  // beyond the maximum
  EXPECT_TRUE(HeapAlloc(other, 0, 64));
  HeapAlloc(heap, 0, 10);                 // left for HeapDestroy
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_TRUE(HeapDestroy(other));
  EXPECT_FALSE(HeapDestroy(heap));
}

TEST(VirtualMemoryTest, ReserveCommitQueryRelease) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  EXPECT_EQ(system.dwAllocationGranularity, 0x10000u);
  EXPECT_EQ(system.dwNumberOfProcessors, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
  // Reserving 0x40000 bytes claims addresses only; the memory can be used after a later commit.
  char* base = static_cast<char*>(VirtualAlloc(nullptr, 0x40000, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_TRUE(base);
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.State, MEM_RESERVE);
  ASSERT_EQ(VirtualAlloc(base, 0x4000, MEM_COMMIT, PAGE_READWRITE), base);
  std::memset(base, 7, 0x4000);
  ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.State, MEM_COMMIT);
  EXPECT_EQ(info.Type, MEM_PRIVATE);
  EXPECT_EQ(info.BaseAddress, base);
  // The region ends where the state changes: 0x4000 bytes are committed, and the rest of the
  // 0x40000 is still just reserved.
  EXPECT_EQ(info.RegionSize, 0x4000u);
  EXPECT_FALSE(VirtualAlloc(base + 0x40000, 0x1000, MEM_COMMIT, PAGE_READWRITE));  // outside the reservation
  // MEM_RELEASE takes size 0 and the base of the reservation, and gives the whole range back at
  // once.
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  ASSERT_EQ(VirtualQuery(base, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.State, MEM_FREE);
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  EXPECT_GT(status.dwTotalPhys, 0u);
  EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
  PROCESS_MEMORY_COUNTERS counters{};
  EXPECT_TRUE(GetProcessMemoryInfo(nullptr, &counters, sizeof counters));
  EXPECT_GT(counters.WorkingSetSize, 0u);
}

TEST(FileMappingTest, ViewsWriteThroughToTheFile) {
  lumen::testing::TempDir dir;
  std::string path = dir / "mapped.tmp";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file was just created and is empty; mapping it with a size of 0x20000 extends it to 131072
  // bytes, which is checked after closing.
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0x20000, nullptr);
  ASSERT_TRUE(mapping);
  char* view = static_cast<char*>(MapViewOfFileEx(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0x20000, nullptr));
  ASSERT_TRUE(view);
  // Offset 0x1FFF0 lies 16 bytes before the end, so the far end of the view has to be backed by
  // the file too.
  std::memcpy(view + 0x1FFF0, "tail", 4);
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_EQ(VirtualQuery(view, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.Type, MEM_MAPPED);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  CloseHandle(mapping);
  CloseHandle(file);
  // Read through the path after view, mapping and file are closed, so the bytes come from the file
  // and not from the view.
  std::string bytes = lumen::testing::ReadText(path);
  ASSERT_EQ(bytes.size(), 0x20000u);
  EXPECT_EQ(bytes.substr(0x1FFF0, 4), "tail");
  EXPECT_FALSE(CreateFileMappingA(nullptr, nullptr, PAGE_READWRITE, 0, 16, nullptr));
}

}  // namespace
