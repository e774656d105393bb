/*
 * Drives JMemAllocator through its sections, block reuse, mapping files and diagnostics, then
 * JHeapObject and the free-address-space measure. The fixture points the mapping folder at a
 * temporary directory and saves the process-wide settings that the tests change. Blocks carry an
 * 8-byte header just before the pointer that Alloc returns, and several tests read or overwrite it
 * directly. GetSize has three uses here: a block's payload, the reserved bytes for a null pointer,
 * and the bytes in use for an all-ones pointer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <vector>

#include "heap_object.h"
#include "kernel/virtual_memory.h"
#include "memory_section.h"
#include "memory_services.h"
#include "section_allocator.h"
#include "testing/test_support.h"

namespace prism {
namespace {

constexpr uint32_t kMB = 0x100000;

// Settings and memory state are process globals, so each test works on saved copies. Every
// allocator has to be gone before TearDown, which compares the section byte total with its
// starting value.
class SectionAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentMemorySettings();
    state_ = ProcessMemoryState();
  }
  void TearDown() override {
    CurrentMemorySettings() = saved_;
    ProcessMemoryState().conservativeMode = state_.conservativeMode;
    ProcessMemoryState().lowMemory = state_.lowMemory;
    // The hook may capture a test's locals by reference, so it must not outlive the test.
    SetMappingFailureHook(nullptr);
    // Checked rather than restored: a difference means that a section outlived its allocator.
    EXPECT_EQ(ProcessMemoryState().sectionBytesTotal, state_.sectionBytesTotal);
  }
  size_t FilesInMappingFolder() {
    std::string folder = dir_ / ("prism-mmf-" + std::to_string(getuid()));
    // A folder that was never created counts as empty; directory_iterator would throw on a missing
    // path.
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  // Must stay declared before env_, whose initializer reads its path.
  lumen::testing::TempDir dir_;
  lumen::testing::ScopedEnv env_{"ZUZERAV_ORIZ", dir_.path().c_str()};
  MemorySettings saved_;
  MemoryState state_;
};

// Owns the single reference that new gives, so a failed ASSERT that leaves the test early still
// releases the allocator.
struct Allocator {
  explicit Allocator(uint32_t size, const char* name) : a(new JMemAllocator(size, name)) {}
  ~Allocator() { a->Release(); }
  JMemAllocator* operator->() const { return a; }
  JMemAllocator* a;
};

// A 5 MB request would fit in 8 MB, yet the section size doubles to 16 MB. At 20 MB the size stops
// at 16 MB and the request gets a section of its own, whose reserved figure is 24 bytes below the
// section's bytes.
TEST_F(SectionAllocatorTest, SectionSizesFollowTheRequests) {
  struct Case {
    uint32_t request;
    uint32_t sectionSize;  // after the request
    uint64_t sectionBytes;  // of the section made
    uint32_t reserved;
  } cases[] = {
      {100, 8 * kMB, 8 * kMB, 8 * kMB},
      {5 * kMB, 16 * kMB, 16 * kMB, 16 * kMB},
      {20 * kMB, 16 * kMB, 20 * kMB + 88, 20 * kMB + 64},
  };
  for (const auto& c : cases) {
    // The total covers the whole process, so each row measures only its own growth.
    uint64_t before = ProcessMemoryState().sectionBytesTotal;
    Allocator graphic(0x800000, "GRAPHIC");
    void* block = graphic->Alloc(c.request);
    ASSERT_TRUE(block) << c.request;
    EXPECT_EQ(graphic->sectionSize(), c.sectionSize) << c.request;
    EXPECT_EQ(ProcessMemoryState().sectionBytesTotal - before, c.sectionBytes) << c.request;
    EXPECT_EQ(graphic->GetSize(nullptr), c.reserved) << c.request;
    // Writing the full request lets Verify notice a grant that is too small and runs into the next
    // header.
    std::memset(block, 0x5A, c.request);
    EXPECT_EQ(graphic->Verify(), S_OK);
  }
}

// Payloads round up to multiples of 8, so 1 byte becomes 8, while a request for 0 still gets a
// block, of size 0. Reallocating to a smaller size, even 0, keeps the block in place and does not
// free it.
TEST_F(SectionAllocatorTest, BlockSizesReallocAndForeignPointers) {
  Allocator a(0, "GDATA");
  void* one = a->Alloc(1);
  void* zero = a->Alloc(0);
  EXPECT_EQ(a->GetSize(one), 8u);
  EXPECT_EQ(a->GetSize(zero), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 8, 0u);
  EXPECT_EQ(a->Realloc(one, 4), one);
  EXPECT_EQ(a->Realloc(one, 0), one);
  void* grown = a->Realloc(one, 64);  // the next block is in use: moved
  EXPECT_NE(grown, one);
  EXPECT_EQ(a->GetSize(grown), 64u);
  void* last = a->Alloc(16);
  EXPECT_EQ(a->Realloc(last, 4096), last);  // the free tail follows: grown in place
  EXPECT_EQ(a->GetSize(last), 4096u);
  EXPECT_EQ(a->GetSize(reinterpret_cast<void*>(~uintptr_t(0))), 0u + 64 + 4096);  // `one` went with the move

  // A foreign pointer whose word before it looks like a granted header is left alone.
  std::vector<uint8_t> foreign(64, 0);
  // The fake header fills bytes 8 to 15 and claims the remaining 48 of the 64, so the pointer at
  // offset 16 looks like a granted block. Free must therefore decide by more than the tag.
  WriteHeader(foreign.data() + 8, 48, kTagGranted);
  a->Free(foreign.data() + 16);
  EXPECT_EQ(ReadHeader(foreign.data() + 8).tag, kTagGranted);
  EXPECT_EQ(a->GetSize(reinterpret_cast<void*>(~uintptr_t(0))), 64u + 4096);
  EXPECT_EQ(a->GetSize(foreign.data() + 16), 0u);
  a->Free(grown);
  a->Free(grown);  // a second free changes nothing
  EXPECT_EQ(a->GetSize(reinterpret_cast<void*>(~uintptr_t(0))), 4096u);
}

// Fills the current section so that the next request cannot be bumped from it.
void* FillSection(JMemAllocator* a, uint32_t used) {
  // Besides the bytes already used, 8 go to the filler's own header and 16 stay reserved at the
  // section's end. With 4008 used in a 1 MB section the filler is 1048576 - 4008 - 24 = 1044544
  // bytes.
  return a->Alloc(a->sectionSize() - used - 8 - 16);
}

// Splitting 4000 for 1000 leaves 4000 - 1000 - 8 = 2992 behind a new header. Splitting 1104 would
// leave only 96, so the whole block is granted.
TEST_F(SectionAllocatorTest, FreedBlocksServeBestFitAndSplitOnlyWhenMuchLarger) {
  struct Case {
    uint32_t freed, asked, granted, remainder;
  } cases[] = {{4000, 1000, 1000, 2992}, {1104, 1000, 1104, 0}};
  for (const auto& c : cases) {
    Allocator a(0x100000, "GDATA");
    uint8_t* block = static_cast<uint8_t*>(a->Alloc(c.freed));
    ASSERT_TRUE(FillSection(a.a, c.freed + 8));
    a->Free(block);
    uint8_t* reused = static_cast<uint8_t*>(a->Alloc(c.asked));
    EXPECT_EQ(reused, block);
    EXPECT_EQ(a->GetSize(reused), c.granted);
    if (c.remainder) {
      BlockHeader rest = ReadHeader(reused + c.granted);
      EXPECT_EQ(rest.tag, kTagFreed);
      EXPECT_EQ(rest.size, c.remainder);
    }
    // Still one section, so both the filler and the reused block came from the first.
    EXPECT_EQ(a->sectionCount(), 1u);
    EXPECT_GE(a->Verify(), 0);
  }
}

TEST_F(SectionAllocatorTest, FreeingEverythingResetsAndTheTailTakesBackTheLastBlock) {
  Allocator a(0x100000, "GDATA");
  uint8_t* first = static_cast<uint8_t*>(a->Alloc(100));
  void* second = a->Alloc(200);
  a->Free(second);
  a->Compact();
  // The block before the free tail went back to it: the next grant starts where it started.
  EXPECT_EQ(a->Alloc(300), second);
  a->Free(first);
  // This pointer now names the 300-byte block granted at the same address, so it is not a double
  // free.
  a->Free(second);
  EXPECT_EQ(a->GetSize(reinterpret_cast<void*>(~uintptr_t(0))), 0u);
  EXPECT_EQ(a->Alloc(50), first);  // after the reset, from the first section's start
  a->HeapMinimize();
  EXPECT_EQ(a->sectionSize(), 0x100000u);
}

// The setting is changed before the allocator exists. The block then belongs to no section, which
// is why GetSize answers 0, and not even the mapping folder is created.
TEST_F(SectionAllocatorTest, DisabledMappingsPassToTheRuntimeHeap) {
  CurrentMemorySettings().disableMMF = true;
  Allocator a(0, "GRAPHIC");
  void* block = a->Alloc(5 * kMB);
  ASSERT_TRUE(block);
  EXPECT_EQ(a->GetSize(block), 0u);
  EXPECT_EQ(a->sectionCount(), 0u);
  EXPECT_EQ(FilesInMappingFolder(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / ("prism-mmf-" + std::to_string(getuid()))));
  a->Free(block);
}

// The file's name is gone while the block is still mapped, so nothing is left on disk if the
// process dies. The name holds the user id in decimal and the process id in hex.
TEST_F(SectionAllocatorTest, MappingFilesAreNamedPrivateAndGoneOnceMapped) {
  Allocator a(0, "GRAPHIC");
  void* block = a->Alloc(64);
  ASSERT_TRUE(block);
  char expected[512];
  std::snprintf(expected, sizeof expected, "%s/prism-mmf-%d/GRAPHIC-%x-000.tmp", dir_.path().c_str(),
                static_cast<int>(getuid()), static_cast<unsigned>(getpid()));
  EXPECT_EQ(a->lastMappingFile(), expected);
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_TRUE(VirtualQuery(block, &info, sizeof info));
  EXPECT_EQ(info.Type, MEM_MAPPED);
  EXPECT_EQ(FilesInMappingFolder(), 0u);
  auto folder = std::filesystem::status(dir_ / ("prism-mmf-" + std::to_string(getuid())));
  // Masked to the permission bits: read, write and search for the owner, nothing for group or
  // others.
  EXPECT_EQ(folder.permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  a->Free(block);
  a->ReleaseEmptySections(true);
  EXPECT_EQ(a->sectionCount(), 0u);
  EXPECT_EQ(FilesInMappingFolder(), 0u);
}

// The 5 MB request first asks for the grown 16 MB section, then 8 MB. Another halving would give 4
// MB, too small, so the last try is the request plus 24 bytes. After that the conservative mode is
// switched on and the block comes from unmapped memory.
TEST_F(SectionAllocatorTest, FailedMappingsHalveDownToTheRequestThenUseTheHeap) {
  std::vector<uint32_t> tried;
  SetMappingFailureHook([&](const char* call, uint32_t size) {
    // True lets a call go ahead; only CreateFileMapping is made to fail and recorded.
    if (std::strcmp(call, "CreateFileMapping") != 0) return true;
    tried.push_back(size);
    return false;
  });
  Allocator a(0x800000, "GRAPHIC");
  void* block = a->Alloc(5 * kMB);
  ASSERT_TRUE(block);
  EXPECT_EQ(tried, (std::vector<uint32_t>{16 * kMB, 8 * kMB, 5 * kMB + 24}));
  EXPECT_TRUE(ProcessMemoryState().conservativeMode);
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_TRUE(VirtualQuery(block, &info, sizeof info));
  EXPECT_NE(info.Type, MEM_MAPPED);
  EXPECT_EQ(FilesInMappingFolder(), 0u);
}

TEST_F(SectionAllocatorTest, VerifyAndDumpReportTheBlocks) {
  Allocator a(0x10000, "GDATA");
  void* b1 = a->Alloc(100);  // 104
  void* b2 = a->Alloc(200);
  // Keeps b2 from bordering the free tail, so that once freed it is listed as a free block of its
  // own.
  a->Alloc(8);
  a->Free(b2);
  EXPECT_EQ(a->Verify(), S_OK);
  std::string text;
  a->Dump(nullptr, &text, ">");
  std::string expectedStart =
      ">= JMemAllocator ======================================\r\n"
      ">   MapFileBase[1]:   GDATA\r\n"
      ">   BlockSize/InUse/Total: 65536/112/65536\r\n"
      ">   FreeCount/LCB:         1,200\r\n";
  EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
  // Three blocks (104 + 200 + 8 with their headers: 336) and the tail (65536 - 336 - 24); the walk
  // ends before the sentinel, whose offset + 48 lies past the section's end.
  std::regex section(R"(>      Section\[000\],BaseAddress\[0x[0-9a-f]{8,}\],Objects\[4/65536, 2/112\(a\), 1/65176\(c\), 1/200\(f\), 0/0\(d\), 0/0\(o\)\],Valid\r\n$)");
  // The figures add up: 112 in use, 200 free and 65176 in the tail, plus four 8-byte headers and
  // the 16 reserved bytes, make 65536.
  EXPECT_TRUE(std::regex_search(text, section)) << text;
  // A header overwritten by a stray write makes the section invalid.
  WriteHeader(static_cast<uint8_t*>(b1) - 8, 104, 0x1234);
  EXPECT_EQ(a->Verify(), kBadTag);
  EXPECT_EQ(a->IsConsistent(), 0);
  // The right header goes back before the allocator is released with this section.
  WriteHeader(static_cast<uint8_t*>(b1) - 8, 104, kTagGranted);
  EXPECT_EQ(CheckBlockHeader(nullptr, 0), kNoHeader);
}

TEST_F(SectionAllocatorTest, InterfacesAndRegistry) {
  size_t before = RegisteredAllocatorCount();
  JMemAllocator* a = new JMemAllocator(0, nullptr);
  EXPECT_EQ(RegisteredAllocatorCount(), before + 1);
  EXPECT_STREQ(a->GetName(), "");
  IMalloc* malloc = nullptr;
  EXPECT_EQ(a->QueryInterface(IID_IMalloc, reinterpret_cast<void**>(&malloc)), S_OK);
  void* block = malloc->Alloc(10);
  EXPECT_EQ(ReservedBytesOfAllAllocators() >= 0x8000, true);
  // The refused call may overwrite malloc, so the code below goes through a.
  EXPECT_EQ(a->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&malloc)), E_NOINTERFACE);
  JHeapObject delegated;
  delegated.InitDelegate(a);
  void* fromDelegate = delegated.Alloc(24);
  EXPECT_EQ(delegated.Size(fromDelegate), 24u);
  delegated.Free(fromDelegate);
  a->Free(block);
  // One reference came from new and one from QueryInterface. The counts 1 and 0 show that the
  // delegating object holds none, so it must not be used after this.
  EXPECT_EQ(a->Release(), 1u);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(RegisteredAllocatorCount(), before);

  JHeapObject own;
  own.CreateHeap(0, 0);
  void* p = own.Alloc(40);
  EXPECT_EQ(own.liveCount(), 1u);
  EXPECT_EQ(own.Size(p), 40u);
  own.Free(p);
  EXPECT_EQ(own.liveCount(), 0u);
  own.DestroyHeap();
}

// A measure of 1 TB is cut to 3 GB, while 300 MB passes unchanged. The measure is global, so
// passing null at the end puts the built-in one back.
TEST(FreeAddressSpaceTest, MeasureIsCappedAndInjectable) {
  SetFreeAddressSpaceMeasure([] { return uint64_t(1) << 40; });
  EXPECT_EQ(FreeAddressSpace(), 0xC0000000u);
  SetFreeAddressSpaceMeasure([] { return uint64_t(300) << 20; });
  EXPECT_EQ(FreeAddressSpace(), 300u << 20);
  SetFreeAddressSpaceMeasure(nullptr);
  EXPECT_GT(FreeAddressSpace(), 0u);
}

}  // namespace
}  // namespace prism
