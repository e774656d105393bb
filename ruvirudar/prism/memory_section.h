// One section of a section allocator: a contiguous block of the shared private heap or a view of a
// mapped temporary file, laid out as 8-byte headers each followed by its block, then the free tail,
// the end sentinel and 8 spare bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "com/hresult.h"
#include "kernel/wintypes.h"

namespace prism {

inline constexpr uint32_t kTagGranted = 0xAAAA;
inline constexpr uint32_t kTagFreed = 0xFFFF;
inline constexpr uint32_t kTagTail = 0xCCCC;
inline constexpr uint32_t kTagSentinel = 0xDEAD;
inline constexpr uint32_t kTagAbsorbed = 0;

inline constexpr HRESULT kNoHeader = static_cast<HRESULT>(0xC0041208);
inline constexpr HRESULT kZeroSize = static_cast<HRESULT>(0x00041202);
inline constexpr HRESULT kSizeMismatch = static_cast<HRESULT>(0xC0041210);
inline constexpr HRESULT kSizeTooLarge = static_cast<HRESULT>(0xC0041220);
inline constexpr HRESULT kBadTag = static_cast<HRESULT>(0xC0041204);
inline constexpr HRESULT kListUnsorted = static_cast<HRESULT>(0x00041201);

struct BlockHeader {
  uint32_t size;
  uint32_t tag;
};
inline BlockHeader ReadHeader(const uint8_t* at) {
  BlockHeader h;
  std::memcpy(&h, at, sizeof h);
  return h;
}
inline void WriteHeader(uint8_t* at, uint32_t size, uint32_t tag) {
  BlockHeader h{size, tag};
  std::memcpy(at, &h, sizeof h);
}
// expected_size 0: no size expected.
HRESULT CheckBlockHeader(const uint8_t* header, uint32_t expected_size);

class FreeBlockList;

// A test's stand-in for the platform's mapping calls: answers false to make the named call fail.
using MappingFailureHook = std::function<bool(const char* call, uint32_t size)>;
void SetMappingFailureHook(MappingFailureHook hook);

struct MemorySection {
  uint8_t* base = nullptr;
  uint8_t* cursor = nullptr;
  void* heapBase = nullptr;
  uint32_t size = 0;
  bool clean = false;
  HANDLE file = nullptr;
  HANDLE mapping = nullptr;
  MemorySection* next = nullptr;

  ~MemorySection() { Release(); }
  // Takes memory (mapped when a file name is given, halving on failure down to minimum + 24, else
  // from the shared heap); size 0 re-initialises the section empty. S_OK or E_OUTOFMEMORY.
  HRESULT Create(uint32_t bytes, uint32_t minimum, const std::string& file_name);
  void InitialiseEmpty();
  uint8_t* Bump(uint32_t cb);
  bool GrowLast(uint8_t* block, uint32_t cb);
  void Coalesce(FreeBlockList* list, bool force);
  bool IsEmpty() const;
  bool Contains(const void* block) const;
  // The header after a block's, or null when it would lie outside the section.
  uint8_t* NextHeader(uint8_t* header) const;
  HRESULT Verify() const;
  void Release();
  uint8_t* End() const { return base + size; }

 private:
  enum MappingResult { kMapped, kFileFailed, kMappingFailed };
  MappingResult TryMapping(uint32_t bytes, const std::string& file_name);
};

}  // namespace prism
