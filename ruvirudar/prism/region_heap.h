// RegionHeap: a general-purpose heap that lives inside the address ranges given to it, its header at
// the start of the first. Blocks are preceded by one 32-bit word (an allocated block's end address
// with bit 0 set; a free block's size), free blocks sit in 32 bins by floor(log2(size)), first fit
// below 64 KB and best fit above. ReservedRegion feeds one with address space reserved in large
// steps and committed 16 KB at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prism {

class RegionHeap;
// Asked for more address space: answers 1 when it added a range to the heap.
using RegionGrowCallback = int (*)(RegionHeap* heap, size_t bytes, void* context);

class RegionHeap {
 public:
  static constexpr uint32_t kMagic = 0x426C6B21;
  // None for a range shorter than 0x3000 bytes. With BLKCHECKS set (and not "0"), pointer checks go
  // on for every region heap of the process.
  static RegionHeap* Initialise(void* start, size_t length, uint32_t small_limit, uint32_t blocks_per_page);
  static RegionHeap* InitialiseDefault(void* start, size_t length) { return Initialise(start, length, 64, 25); }
  int AddRange(void* start, size_t length);
  void* Alloc(size_t n);
  void* Realloc(void* p, size_t n);
  int Free(void* p);
  size_t UsableSize(const void* p, bool with_word) const;
  RegionGrowCallback SetGrowCallback(RegionGrowCallback callback, void* context);
  static bool PointerChecks();

 private:
  struct Domain {
    uint8_t* start;
    uint8_t* end;  // the fence word's address
  };
  static constexpr int kBins = 32;
  static constexpr int kMaximumDomains = 64;

  bool Valid() const { return magic_ == kMagic; }
  const Domain* DomainOf(const void* p) const;
  bool CheckPointer(const void* p, const char* action) const;
  void InsertFree(uint8_t* block, uint32_t size);
  void RemoveFree(uint8_t* block, uint32_t size);
  uint8_t* FindFree(uint32_t size);
  void* Carve(uint8_t* block, uint32_t size);
  void Release(uint8_t* block, uint32_t size);
  bool AddDomain(uint8_t* start, uint8_t* end);

  uint32_t magic_;
  uint32_t smallLimit_;
  uint32_t blocksPerPage_;
  int domainCount_;
  Domain domains_[kMaximumDomains];
  uint8_t* bins_[kBins];
  RegionGrowCallback grow_;
  void* growContext_;
};

// Address space reserved in steps of `granularity` and committed as the heap inside it needs it.
class ReservedRegion {
 public:
  explicit ReservedRegion(size_t granularity = 0x100000) : granularity_(granularity) {}
  ~ReservedRegion();
  ReservedRegion(const ReservedRegion&) = delete;
  ReservedRegion& operator=(const ReservedRegion&) = delete;
  void* Alloc(size_t n);
  void* Realloc(void* p, size_t n);
  void Free(void* p);
  size_t rangeCount() const;

 private:
  struct Range {
    size_t reserved;
    size_t committed;
    Range* next;
  };
  static int Grow(RegionHeap* heap, size_t bytes, void* context);
  Range* Reserve(size_t bytes, void* hint);

  RegionHeap* heap_ = nullptr;
  Range* ranges_ = nullptr;
  size_t granularity_;
};

}  // namespace prism
