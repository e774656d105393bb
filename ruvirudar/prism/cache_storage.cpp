#include "cache_storage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "com/unknown.h"
#include "compressed_stream.h"
#include "graphic_records.h"
#include "kernel/code_pages.h"
#include "lod_policy.h"
#include "settings_readers.h"
#include "stream_open.h"

namespace prism {

namespace {

using lumen::ComPtr;

constexpr double kZeroBox = 1e-10;
// The detail test of old "Info" records: the factor the cache was built with against slot 2's now.
constexpr double kOldDetailScale = 1.46484375;
constexpr double kSmallFactor = 1.1920929e-7;

std::u16string Wide(const char* text) { return lumen::MultiByteToUtf16(CP_ACP, text); }

bool IsZeroBox(const double box[6]) {
  for (int i = 0; i < 6; ++i)
    if (std::fabs(box[i]) > kZeroBox) return false;
  return true;
}

ComPtr<IStorage> OpenCacheStorage(IStorage* parent, const std::u16string& name) {
  ComPtr<IStorage> storage;
  if (SUCCEEDED(GOpenNestedStorage(parent, name.c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put())) &&
      storage)
    return storage;
  storage = nullptr;
  storage.Attach(GOpenStorage(parent, name.c_str(), false));
  return storage;
}

// Whether the cache storage holds any level stream at all.
bool HasLevelStream(IStorage* storage) {
  for (int list : {1, 0})
    for (int level = 0; level < 3; ++level)
      if (GStreamExists(storage, Wide(LevelStreamName(level, list).c_str()).c_str())) return true;
  return false;
}

// Restores the "Info" values; true when only the first stream level is to be read.
bool ReadInfo(RenderCacheInfo& cache, IStorage* storage) {
  ComPtr<GCompressedStream> stream;
  stream.Attach(CreateGCompressedStream(storage, "Info", false));
  if (!stream) return false;
  RecordHolder record;
  if (FAILED(ReadRecord(stream.get(), cache.allocator(), &record)) || record.type != record_type::kCacheInfo ||
      !record.cacheInfo)
    return false;
  CacheInfoValues values = record.cacheInfo->info();
  if (values.step1 == 0) values.step1 = 12.0;
  if (values.step2 == 0) values.step2 = 12.0;
  cache.info() = values;
  const double* box = record.cacheInfo->box();
  if (!box || IsZeroBox(box)) {
    cache.SetBox(nullptr);
    return true;
  }
  cache.SetBox(box);
  if (record.version >= kRecordVersion) return false;
  Box b;
  for (int i = 0; i < 3; ++i) {
    b.min[i] = box[i];
    b.max[i] = box[i + 3];
  }
  double t = DetailFactor(&b, 2) * kOldDetailScale, u = values.detailFactor;
  double ratio = (std::fabs(u) > kSmallFactor && std::fabs(t) > kSmallFactor) ? std::fabs(t / u) : 50;
  return std::fabs(1 - ratio) > 1;
}

// The list of one level stream: a type-4 record, or a run of type-2 records to the end of the stream.
// S_FALSE with no list when the stream is missing; a failure when it is there but damaged.
HRESULT ReadLevelList(IStorage* storage, const std::string& name, IMalloc* allocator, PrimitiveNode** out) {
  *out = nullptr;
  const std::u16string wide = Wide(name.c_str());
  if (!GStreamExists(storage, wide.c_str())) return S_FALSE;
  ComPtr<GCompressedStream> stream;
  stream.Attach(CreateGCompressedStream(storage, wide.c_str(), false));
  if (!stream) return E_OUTOFMEMORY;
  RecordHolder record;
  if (HRESULT hr = ReadRecord(stream.get(), allocator, &record); FAILED(hr)) return hr;
  if (record.type == record_type::kList) {
    *out = record.TakeList();
    return S_OK;
  }
  if (record.type != record_type::kPrimitive) return E_FAIL;
  PrimitiveNode** tail = out;
  do {
    PrimitiveNode* node = record.type == record_type::kPrimitive ? NewPrimitiveNode() : nullptr;
    if (!node) {
      FreePrimitiveList(out, true);
      return E_FAIL;
    }
    node->kind = kPrimitiveNodeKind;
    node->data = record.TakePrimitive();
    *tail = node;
    tail = &node->next;
  } while (SUCCEEDED(ReadRecord(stream.get(), allocator, &record)));
  return S_OK;
}

void UniteFirstBoxes(RenderCacheInfo& cache) {
  double box[6];
  cache.Box(box, false);
  if (!IsZeroBox(box)) return;
  bool any = false;
  for (int s = 0; s < 3; ++s) {
    CacheLevel* row = cache.Slot(s);
    if (!row) continue;
    for (PrimitiveNode* first : {row->faces, row->edges}) {
      if (!first) continue;
      const double zeros[6] = {0, 0, 0, 0, 0, 0};
      const double* b = first->box ? first->box : zeros;
      for (int i = 0; i < 3; ++i) {
        box[i] = any ? std::min(box[i], b[i]) : b[i];
        box[i + 3] = any ? std::max(box[i + 3], b[i + 3]) : b[i + 3];
      }
      any = true;
    }
  }
  if (any && !IsZeroBox(box)) cache.SetBox(box);
}

HRESULT WriteStream(IStorage* storage, const std::string& name, uint16_t type, const void* object) {
  GDestroyElement(storage, name.c_str());
  ComPtr<GCompressedStream> stream;
  stream.Attach(CreateGCompressedStream(storage, name.c_str(), true));
  if (!stream) return E_OUTOFMEMORY;
  HRESULT hr = WriteRecord(stream.get(), type, kRecordVersion, object);
  HRESULT finished = stream->Finish();
  return FAILED(hr) ? hr : finished;
}

// Writes the level streams; S_FALSE when the mask and content flags left nothing to write.
HRESULT WriteLevels(RenderCacheInfo& cache, IStorage* storage, uint32_t mask, uint32_t content) {
  bool written = false, edgesOpen = true, facesOpen = true;
  for (int slot = 0; slot < 3; ++slot) {
    CacheLevel* row = cache.Slot(slot);
    bool counts = mask == kFirstLevelFound || (mask & (1u << slot));
    struct Part {
      int list;
      bool* open;
      uint32_t flag;
      PrimitiveNode* nodes;
    };
    for (Part part : {Part{0, &edgesOpen, kCacheEdges, row ? row->edges : nullptr},
                      Part{1, &facesOpen, kCacheFaces, row ? row->faces : nullptr}}) {
      if (!*part.open || !counts || !(content & part.flag) || !part.nodes) continue;
      if (mask == kFirstLevelFound) *part.open = false;
      HRESULT hr = WriteStream(storage, LevelStreamName(2 - slot, part.list), record_type::kList, part.nodes);
      if (FAILED(hr)) return hr;
      written = true;
    }
  }
  return written ? S_OK : S_FALSE;
}

// The storage a save writes into: the single form when the switch wants it, else a sub-storage.
HRESULT CreateCacheStorage(IStorage* parent, const std::u16string& name, ComPtr<IStorage>* out) {
  GDestroyElement(parent, name.c_str());
  if (SaveCachesAsSingle() &&
      SUCCEEDED(GOpenNestedStorage(parent, name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                   out->put())) &&
      *out)
    return S_OK;
  *out = nullptr;
  out->Attach(GOpenStorage(parent, name.c_str(), true));
  return *out ? S_OK : E_FAIL;
}

}  // namespace

std::u16string CacheElementName(uint32_t id) {
  char name[24];
  std::snprintf(name, sizeof name, "Cache%lu", static_cast<unsigned long>(id));
  return Wide(name);
}

std::vector<uint32_t> CacheIds(IStorage* display) {
  std::vector<uint32_t> ids;
  for (const StorageElement& element : GStorageElements(display)) {
    const std::u16string& name = element.name;
    if (name.size() < 6 || name.size() > 15 || !name.starts_with(u"Cache")) continue;
    uint64_t id = 0;
    for (size_t i = 5; i < name.size() && id <= UINT32_MAX; ++i)
      id = name[i] >= u'0' && name[i] <= u'9' ? id * 10 + (name[i] - u'0') : UINT64_MAX;
    // Only the spelling that a load by id opens counts ("Cache07" is no cache of body 7).
    if (id <= UINT32_MAX && CacheElementName(uint32_t(id)) == name) ids.push_back(uint32_t(id));
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::string LevelStreamName(int level, int list) {
  char name[16];
  std::snprintf(name, sizeof name, "L%d-T%d", level, list);
  return name;
}

std::string LevelStreamNames(uint32_t bits) {
  std::string names;
  for (int level = 0; level < 3; ++level)
    for (int list : {1, 0})
      if (bits & LevelStreamBit(level, list)) {
        if (!names.empty()) names += ' ';
        names += LevelStreamName(level, list);
      }
  return names;
}

bool SaveCachesAsSingle() {
  static const bool single = ReadDebugSwitch("ENABLE_GEOMETRY_CACHE_SAVE_AS_SINGLE", 1) != 0;
  return single;
}

HRESULT LoadCache(RenderCacheInfo& cache, IStorage* parent, const std::u16string& name, uint32_t mask,
                  uint32_t content) {
  cache.ReleaseListsForLoad();
  cache.SetDamagedLevels(0);
  uint32_t effective = EffectiveLoadMask(mask);
  if (FAILED(ApplyMemoryPolicy(&effective)) || effective == 0) return E_FAIL;
  ComPtr<IStorage> storage = OpenCacheStorage(parent, name);
  if (!storage) return E_FAIL;
  if (mask == 127 && StartupLodSwitches().loadMask == 127 && !HasLevelStream(storage.get())) return E_FAIL;
  const bool firstLevelOnly = ReadInfo(cache, storage.get());
  bool loaded = false, edgesWanted = true, facesWanted = true;
  uint32_t damaged = 0;
  for (int level = 0; level < 3; ++level) {
    const int slot = 2 - level;
    CacheLevel* row = cache.Slot(slot);
    if (!row) continue;
    if (effective != kFirstLevelFound) {
      if (level > 0 && firstLevelOnly) edgesWanted = facesWanted = false;
      if (!(effective & (4u >> level))) continue;
    }
    struct Part {
      int list;
      bool* wanted;
      uint32_t flag, slotPart;
      PrimitiveNode* CacheLevel::*member;
    };
    for (Part part : {Part{0, &edgesWanted, kCacheEdges, kSlotEdges, &CacheLevel::edges},
                      Part{1, &facesWanted, kCacheFaces, kSlotFaces, &CacheLevel::faces}}) {
      if (!*part.wanted || !(content & part.flag)) continue;
      PrimitiveNode* list = nullptr;
      // A damaged level is left out: the other levels show the body, and the cache says what is missing.
      if (FAILED(ReadLevelList(storage.get(), LevelStreamName(level, part.list), cache.allocator(), &list)))
        damaged |= LevelStreamBit(level, part.list);
      if (list) {
        if (effective == kFirstLevelFound) *part.wanted = false;
        loaded = true;
      }
      cache.FreeSlot(slot, part.slotPart);
      row->*part.member = list;
    }
  }
  UniteFirstBoxes(cache);
  // Derived edges of the old lists are dropped; the level choice makes them again from the new face
  // lists when a consumer first asks, so a load for the facets alone does not pay for them.
  for (int s = 0; s < 3; ++s) cache.FreeSlot(s, kSlotDerivedEdges);
  cache.SetDamagedLevels(damaged);
  return loaded ? S_OK : damaged ? E_FAIL : S_FALSE;
}

HRESULT LoadCacheById(RenderCacheInfo& cache, IStorage* parent, uint32_t id, uint32_t mask, uint32_t content) {
  return LoadCache(cache, parent, CacheElementName(id), mask, content);
}

HRESULT SaveCache(RenderCacheInfo& cache, IStorage* parent, const std::u16string& name, uint32_t mask,
                  uint32_t content) {
  if (!parent) return E_INVALIDARG;
  cache.advise().Saved();
  const uint32_t effective = EffectiveSaveMask(mask);
  // Written under a name of its own first, so that a failed save leaves the old cache as it was.
  const std::u16string pending = name + u"~";
  HRESULT hr;
  {
    ComPtr<IStorage> storage;
    if (FAILED(CreateCacheStorage(parent, pending, &storage))) return E_FAIL;
    hr = WriteStream(storage.get(), "Info", record_type::kCacheInfo, &cache);
    if (SUCCEEDED(hr)) hr = WriteLevels(cache, storage.get(), effective, content);
    if (SUCCEEDED(hr)) {
      HRESULT committed = storage->Commit(STGC_DEFAULT);
      if (FAILED(committed)) hr = committed;
    }
  }
  if (hr != S_OK) {
    // A failure, or nothing to keep: no empty cache remains, and the old one goes only when the
    // cache is known to have no lists.
    GDestroyElement(parent, pending.c_str());
    if (hr == S_FALSE) GDestroyElement(parent, name.c_str());
    return hr == S_FALSE ? S_OK : hr;
  }
  GDestroyElement(parent, name.c_str());
  return parent->RenameElement(pending.c_str(), name.c_str());
}

HRESULT SaveCacheById(RenderCacheInfo& cache, IStorage* parent, uint32_t id, uint32_t mask, uint32_t content) {
  return SaveCache(cache, parent, CacheElementName(id), mask, content);
}

}  // namespace prism
