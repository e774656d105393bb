// RenderCacheInfo: the display cache of one body, a box and up to six detail slots, each with a
// face list, an edge list and a derived edge list of primitive nodes. Every live cache is in a
// process-wide registry, which the memory policy purges through.
#pragma once

#include <cstdint>
#include <vector>

#include "com/unknown.h"
#include "primitive_node.h"
#include "render_advise.h"

namespace prism {

// A display list made of a slot's list. The drawing layer here cannot delete display lists, so a
// holder is never released (E_NOTIMPL) and stays as it is.
struct DisplayListHolder {
  uint32_t name = 0, vertexCount = 0, words[2] = {0, 0};
  HRESULT Release() { return E_NOTIMPL; }
};

struct CacheLevel {
  int32_t size = 0;
  int32_t faceUsage = 0, edgeUsage = 0;
  PrimitiveNode* faces = nullptr;
  PrimitiveNode* derivedEdges = nullptr;
  PrimitiveNode* edges = nullptr;
  uint32_t words[2] = {0, 0};
  DisplayListHolder displayLists[3];  // faces, derived edges, edges
};

// What owns a render cache: the purge picks caches by their owner, and the growing level lookup asks it
// for its flag word, whose bit 5 clear makes a lookup answer the asked level's own slot.
class RenderCacheOwner {
 public:
  static constexpr uint32_t kFlagBit = 1u << 5;
  virtual uint32_t FlagWord() const = 0;

 protected:
  ~RenderCacheOwner() = default;
};

// The parts of FreeSlot.
inline constexpr uint32_t kSlotFaces = 1, kSlotEdges = 2, kSlotDerivedEdges = 4;

// The tessellation values a cache was built with, as its "Info" record keeps them.
struct CacheInfoValues {
  int32_t tessellation = 0;
  double detailFactor = 0;
  double step1 = 0;
  double density = 0;
  double step2 = 0;
};

class RenderCacheInfo final : public lumen::ComObject<IUnknown> {
 public:
  static constexpr IID kRefusedIid = lumen::MakeGuid("{19600806-1234-ABCD-1001-080036B4D602}");

  RenderCacheInfo(int32_t kind = 0, int32_t count = 0, const double* box = nullptr);
  ~RenderCacheInfo() override;

  static constexpr int kMaxSlots = 6;
  CacheLevel* Slot(int s) { return s >= 0 && s < SlotCount() ? &slots_[s] : nullptr; }
  int SlotCount() const { return static_cast<int>(std::min<size_t>(slots_.size(), kMaxSlots)); }
  // Grows the slot table to `count` rows (at most kMaxSlots) of empty slots; false when out of memory.
  bool GrowSlots(int count);
  int32_t kind() const { return kind_; }
  int32_t count() const { return count_; }
  void SetOwnerKey(const RenderCacheOwner* key) { ownerKey_ = key; }
  // Where the primitives made for this cache take their memory from (null: the shared heap).
  void SetAllocator(IMalloc* allocator) { allocator_ = allocator; }
  IMalloc* allocator() const { return allocator_; }
  CacheInfoValues& info() { return info_; }
  const CacheInfoValues& info() const { return info_; }
  // The stored box (null when the cache has none); SetBox with null drops it. False when out of memory.
  const double* box() const { return box_; }
  bool SetBox(const double* box);
  const RenderCacheOwner* ownerKey() const { return ownerKey_; }
  // The level streams that the last load found damaged and left out (bits of LevelStreamBit).
  uint32_t damagedLevels() const { return damagedLevels_; }
  void SetDamagedLevels(uint32_t bits) { damagedLevels_ = bits; }
  // The owner's flag word (the flag bit alone when there is no owner) and its bit 5.
  uint32_t OwnerFlagWord() const { return ownerKey_ ? ownerKey_->FlagWord() : RenderCacheOwner::kFlagBit; }
  bool OwnerFlag() const { return (OwnerFlagWord() & RenderCacheOwner::kFlagBit) != 0; }

  // The advise sinks (also reached through QueryInterface as the holder and the cursor enumeration).
  AdviseSinkList& advise() { return advise_; }
  // A sink that frees the slot lists itself, at loads and at destruction; held with a reference.
  void SetOwnerSink(IJRenderAdviseSink* sink);
  // The owner sink frees the lists, the usage words are cleared and the sinks told, before a load.
  void ReleaseListsForLoad();

  // Strip sets (with no strips) and meshes over this cache are new objects each time.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // Slot 0, 1 or 2 (3 only in a table of four rows), else every row: the flag byte cleared, the face
  // and edge usage set to `value` where the list exists (else 0); the sinks are told.
  void SetUsage(int s, int32_t value);
  // Of slot 0 to 3, else the OR over every row: preference 4 the face usage (the edge usage when there
  // is no face list), 1 the edge usage first, any other the OR of both; a word counts only with its list.
  uint32_t Usage(int s, int preference);

  // parts: kSlotFaces, kSlotEdges, kSlotDerivedEdges.
  void FreeSlot(int s, uint32_t parts);
  // The derived edge list of slot s made again from the outlines of its face primitives.
  void RebuildDerivedEdges(int s);
  // Slot s's edge list replaced by compact copies of its derived edges; false when none was made.
  bool EdgesFromDerivedEdges(int s);
  // The box (recomputed from the first list found in slots 2, 1, 0 when asked), or six zeros.
  void Box(double out[6], bool recompute);
  // Code 11: the 184 bytes of the cache itself; 10: the whole estimate; 0 to 2: that slot's lists.
  int32_t MemorySize(int code);

 private:
  void* QueryExtraInterface(REFIID riid) override;
  int32_t RowSize(const CacheLevel& row) const;

  int32_t kind_, count_;
  double* box_ = nullptr;
  IMalloc* allocator_ = nullptr;
  CacheInfoValues info_;
  const RenderCacheOwner* ownerKey_ = nullptr;
  uint32_t damagedLevels_ = 0;
  int32_t sizeTotal_ = 0;
  std::vector<CacheLevel> slots_;
  AdviseSinkList advise_{Identity()};
  IJRenderAdviseSink* ownerSink_ = nullptr;
};

// Frees the slots whose bit 1 << s is set in every live cache of `owner` (every cache for null).
void PurgeCaches(uint32_t slot_bits, const RenderCacheOwner* owner = nullptr);
size_t LiveCacheCount();

}  // namespace prism
