// JMemAllocator: a named allocator that grants 8-byte-aligned blocks by moving a cursor through
// large sections (blocks of the shared private heap, or views of mapped temporary files), recycles
// freed blocks through a best-fit list, and resets its sections when everything is freed. It
// answers IMalloc and ten operations of its own.
#pragma once

#include <cstdint>
#include <string>

#include "com/malloc.h"
#include <mutex>

namespace prism {

struct MemorySection;
class FreeBlockList;

struct IJMemAllocator : IMalloc {
  LUMEN_INTERFACE(IMalloc, "{04175531-DE85-45D8-8D2C-DE1E4400629D}");

 protected:
  ~IJMemAllocator() = default;
};

class JMemAllocator final : public IJMemAllocator {
 public:
  // Section size 0: 2 MB with a name, 32 KB without. Without a name (or with DisableMMF) the
  // allocator uses the shared private heap only.
  JMemAllocator(uint32_t section_size, const char* name);
  JMemAllocator(const JMemAllocator&) = delete;
  JMemAllocator& operator=(const JMemAllocator&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  void* Alloc(SIZE_T cb) override;
  void* Realloc(void* p, SIZE_T cb) override;
  // A pointer that is no granted block of this allocator's own sections is left alone.
  void Free(void* p) override;
  SIZE_T GetSize(void* p) override;
  int DidAlloc(void*) override { return 0; }
  void HeapMinimize() override { ReleaseEmptySections(false); }

  void ReleaseEmptySections(bool all);
  SIZE_T BlockSizeOf(void* p) { return GetSize(p); }
  void* Resize(void* p, SIZE_T cb) { return Realloc(p, cb); }
  void Compact();
  MemorySection* Reset();
  int IsConsistent() { return Verify() >= 0 ? 1 : 0; }
  HRESULT Verify();
  // Appends the report to *text (without one, writes it to the debugger output).
  void Dump(void* reserved, std::string* text, const char* prefix);
  void DumpToDebugger() { Dump(nullptr, nullptr, nullptr); }
  const char* GetName() const { return name_.c_str(); }

  uint32_t sectionSize() const { return sectionSize_; }
  uint32_t sectionCount() const;
  // The name the last mapping file had (its file is gone once its view exists).
  const std::string& lastMappingFile() const { return lastMappingFile_; }

 private:
  ~JMemAllocator();
  MemorySection* SectionOf(const void* p) const;
  uint8_t* BumpAny(uint32_t cb);
  uint8_t* NewSection(uint32_t cb);
  std::string MappingFileName();
  void* GrowInPlace(uint8_t* p, uint32_t cb);

  std::recursive_mutex lock_;
  uint32_t sectionSize_;
  uint32_t reservedTotal_ = 0;
  uint64_t bytesInUse_ = 0;
  MemorySection* first_ = nullptr;
  MemorySection* current_ = nullptr;
  FreeBlockList* freeList_ = nullptr;
  uint32_t fileCounter_ = 0;
  std::string name_;
  bool hasName_ = false;
  bool passThrough_ = false;
  int32_t refs_ = 1;
  std::string lastMappingFile_;
};

}  // namespace prism
