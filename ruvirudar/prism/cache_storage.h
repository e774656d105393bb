// The display cache of one body inside a part file's "Display" storage: the element Cache<id>, either
// a stream holding a whole compound file (the single form) or a sub-storage (the plain form), with an
// "Info" stream and the level streams L<n>-T0 (edges) and L<n>-T1 (faces), n = 0, 1, 2 for slots
// 2, 1, 0. Every stream is a compressed stream of graphic-data records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render_cache.h"
#include "storage/storage.h"

namespace prism {

// Content flags: which lists a load or save reaches.
inline constexpr uint32_t kCacheFaces = 0x10, kCacheEdges = 0x20;

// "Cache<id>".
std::u16string CacheElementName(uint32_t id);
// The ids of the caches that `display` holds (elements named as CacheElementName names them), in
// increasing order.
std::vector<uint32_t> CacheIds(IStorage* display);

// The level stream "L<level>-T<list>" (list 0 edges, 1 faces) and its bit in a cache's damaged levels.
std::string LevelStreamName(int level, int list);
inline constexpr uint32_t LevelStreamBit(int level, int list) { return 1u << (2 * level + list); }
// The names of the level streams whose bits are set, finest level and faces first, blank-separated.
std::string LevelStreamNames(uint32_t bits);

// Fills the slots that `mask` selects (bits 1, 2, 4; 127 all; 128 the first level found of each list)
// from the cache storage `name` of `parent`. S_OK when a list was loaded, S_FALSE when the storage
// opened but held none, E_FAIL when the memory policy refused, the storage is missing, it holds no
// level stream or every level stream read was damaged. A level stream that is there but damaged is
// left out and the others are kept; the cache's damagedLevels says which were left out.
HRESULT LoadCache(RenderCacheInfo& cache, IStorage* parent, const std::u16string& name, uint32_t mask,
                  uint32_t content);
HRESULT LoadCacheById(RenderCacheInfo& cache, IStorage* parent, uint32_t id, uint32_t mask, uint32_t content);

// Writes the cache's "Info" and the lists `mask` and `content` select. The new cache is written beside
// the old one and takes its name only when complete, so a failed save keeps the old cache. A cache
// with no list to write leaves no element behind. S_OK, or the first failure.
HRESULT SaveCache(RenderCacheInfo& cache, IStorage* parent, const std::u16string& name, uint32_t mask,
                  uint32_t content);
HRESULT SaveCacheById(RenderCacheInfo& cache, IStorage* parent, uint32_t id, uint32_t mask, uint32_t content);

// The switch ENABLE_GEOMETRY_CACHE_SAVE_AS_SINGLE, read once per process (default 1).
bool SaveCachesAsSingle();

}  // namespace prism
