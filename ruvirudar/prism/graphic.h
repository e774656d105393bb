// Graphic: the geometry cache object of one body, which owns its render cache, loads and saves it,
// answers value queries on it and hands out GraphicEnum, the enumerator of its face strips.
#pragma once

#include <cstdint>
#include <map>

#include "com/unknown.h"
#include "render_cache.h"
#include "storage/storage.h"
#include "strip_reader.h"

namespace prism {

inline constexpr int32_t kOwnCacheKind = 86;
inline constexpr uint8_t kCacheDataStrip = 50;

// What the enumerator hands out for one strip; valid until its next call.
struct CacheDataBlock {
  uint32_t vertexCount = 0;
  const double* positions = nullptr;  // three a vertex
  const double* normals = nullptr;    // three a vertex
  const double* u = nullptr;
  const double* v = nullptr;
  uint32_t zero = 0;
  const uint32_t* face = nullptr;  // tag word (the face id), style id
};
struct CacheDataItem {
  CacheDataBlock* block = nullptr;
  uint8_t type = 0;  // kCacheDataStrip
};

struct IEnumCACHEDATA : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{2718AC67-C76C-4A32-86EB-1421AC9168FD}");
  // One item whatever the count: S_FALSE when more were asked for, E_FAIL at the end.
  virtual HRESULT Next(ULONG count, CacheDataItem* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumCACHEDATA**) = 0;

 protected:
  ~IEnumCACHEDATA() = default;
};

// The style map that GetValue 16 fills and SetValue 16 applies: tag word to style id.
struct StyleMap {
  uint32_t flags = 0;
  uint32_t readIndex = 0, writeIndex = 0;
  std::map<uint32_t, uint32_t> styles;
};

// The record GetValue 22 writes: two parameter ranges with 24 bytes of companion data at each bound.
struct ParameterRange {
  struct Bound {
    double value;
    uint8_t companion[24];
  } bounds[4];
  double scale;
};
static_assert(sizeof(ParameterRange) == 136);

struct IEnumSTRIPSETS;

struct IJGeometryCache : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6FAFDD20-32A2-11D0-A1F2-080036B4D602}");
  virtual HRESULT SetCacheKind(int32_t kind, RenderCacheInfo* cache) = 0;
  virtual HRESULT GetCacheKind(int32_t* kind, RenderCacheInfo** cache) = 0;
  virtual HRESULT GetState(uint32_t* state) = 0;
  virtual HRESULT Mark() = 0;
  virtual HRESULT Unmark() = 0;
  virtual HRESULT AttachCache(RenderCacheInfo* cache, uint32_t value) = 0;
  virtual HRESULT GetAttachedCache(RenderCacheInfo** cache, uint32_t* value) = 0;
  virtual HRESULT TryToUnloadCache() = 0;
  virtual HRESULT UnloadCache(uint32_t, uint32_t) = 0;
  virtual HRESULT GetAuxValue(uint32_t* value) = 0;
  virtual HRESULT Hold() = 0;
  virtual HRESULT Unhold() = 0;
  virtual HRESULT Load(IStorage* parent, uint32_t id, uint32_t mask, uint32_t content) = 0;
  virtual HRESULT Save(IStorage* parent, uint32_t id, uint32_t mask, uint32_t content) = 0;
  virtual HRESULT GetValue(uint32_t code, void* out) = 0;
  virtual HRESULT SetValue(uint32_t code, uintptr_t argument) = 0;
  virtual HRESULT EnumCacheData(uint32_t, IEnumCACHEDATA** out) = 0;
  // The strip sets of one list of the working cache, chosen by `flags` as CreateStripSetEnum takes
  // them (strip_objects.h); the enumerator holds this object. Without a working cache it is empty.
  virtual HRESULT EnumStripSets(uint32_t flags, IEnumSTRIPSETS** out) = 0;
  virtual const double* GetRange() = 0;
  virtual HRESULT Mark2() = 0;
  virtual HRESULT Unmark2() = 0;

 protected:
  ~IJGeometryCache() = default;
};

namespace graphic_state {
inline constexpr uint32_t kUnloading = 0x04, kMark = 0x08, kHold = 0x20, kTransformed = 0x40, kMark2 = 0x80;
}

// A new cache object with an empty render cache of its own, held, with one reference; null when out
// of memory.
IJGeometryCache* CreateGraphic();
// Cache objects alive now.
int32_t LiveGraphicCount();

}  // namespace prism
